// Points of the write path where a test stops its process (to see what a crash there leaves behind) or counts
// what happened. Without a probe installed each costs one test of a pointer.
#pragma once

namespace rt::dbf {

enum class Probe {
    RecordWritten,      // a record write is on disk, its index changes not yet
    IndexUpdated,       // one index of a record write has its entry moved, the next ones not yet
    AppendBeforeCount,  // a new record is on disk, the header does not count it yet
    IndexHalfWritten,   // an index update of several pages has written its first page
    IndexRebuilt,       // an index file was built again from the table
};

using ProbeFn = void (*)(Probe);
inline ProbeFn& probe_fn() {
    static ProbeFn fn = nullptr;
    return fn;
}
inline void set_probe(ProbeFn fn) { probe_fn() = fn; }
inline void probe(Probe p) {
    if (ProbeFn fn = probe_fn()) fn(p);
}

}  // namespace rt::dbf
