// The gate every change of a file passes on its way to the system: data writes and truncations, renames and
// unlinks (the table layer, the index engine and the file toolkit call it just before the system call). Normally
// it only says "go ahead". Armed, it counts the changes of one kind and makes the N-th one fail, or plays the
// process's end there, so that tests can see what every crash point leaves behind:
// - fail: that change fails with EIO (ENOSPC for a write when asked), the ones after it go ahead;
// - crash: from that change on nothing reaches the files any more (each is left out and reported done), as if
//   the process had died there while its code runs on; the test then closes everything and opens again;
// - torn: as crash, but a data write puts the first half of its bytes down first (a power cut in the middle);
// - kill, torn_kill: the process kills itself (SIGKILL) there, after half the bytes for torn_kill.
// DOVUR_FAULT="<effect>:<kind>:<n>[:op]" (effect fail, enospc, kill or torn; kind write or name) arms it in a
// program at its start, so that a test can kill a real process at its n-th change; with ":op" the changes are
// counted from the beginning of the first operation that spans tables (operation_begins()).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rt::fs::fault {

// What is counted: data writes (and truncations), or renames and unlinks.
enum class Kind { write, name };
// Not counted: forcing to disk (left out while a plan is armed), creating a file (refused after a crash).
enum class Quiet { sync, create };
enum class Effect { fail, enospc, crash, torn, kill, torn_kill };

struct Plan {
    Kind kind = Kind::write;
    std::uint64_t at = 1;  // the n-th change of the kind, from 1
    Effect effect = Effect::crash;
    bool from_operation = false;  // counted from operation_begins() on
};

// Counts from zero again and arms the plan; disarm() ends it (and a crash's dead state).
void arm(const Plan& plan);
void disarm();
// The changes of a kind seen since arm(), and whether the plan's change was reached.
std::uint64_t seen(Kind kind);
bool fired();
// After a crash or torn effect: nothing reaches the files.
bool dead();
// The process ends here (a test playing an error the program ends on): from now on nothing reaches the files.
void end_here();
// "<effect>:<kind>:<n>[:op]", nullopt when the text is no plan.
std::optional<Plan> parse(std::string_view text);
// An operation spanning tables begins (catalog/journal.hpp): a plan counted from there starts counting.
void operation_begins();

// The answer of a gate.
enum class Go {
    ahead,  // make the change
    skip,   // leave it out and report it done
    fail    // report a failure (errno set)
};

namespace detail {
extern std::atomic<bool> g_armed;  // looked at by every change: set only while a test or the environment arms it
Go write_slow(int fd, std::int64_t off, const void* buf, std::size_t n);
Go change_slow(Kind kind);
Go quiet_slow(Quiet what);
}  // namespace detail

// Before a data write of n bytes at off (-1: at the file position) of fd.
inline Go write(int fd, std::int64_t off, const void* buf, std::size_t n) {
    return detail::g_armed.load(std::memory_order_relaxed) ? detail::write_slow(fd, off, buf, n) : Go::ahead;
}
// Before a truncation (Kind::write), a rename or an unlink (Kind::name).
inline Go change(Kind kind) {
    return detail::g_armed.load(std::memory_order_relaxed) ? detail::change_slow(kind) : Go::ahead;
}
inline Go quiet(Quiet what) {
    return detail::g_armed.load(std::memory_order_relaxed) ? detail::quiet_slow(what) : Go::ahead;
}

// An unlink through the gate (the file toolkit's erase checks more first); false with errno set when it failed.
bool unlink(const char* native);

}  // namespace rt::fs::fault
