// Internals of the NTX engine shared by its source files (not for other pieces).
#pragma once

#include "runtime/ntx/ntx.hpp"

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace rt::ntx {

inline std::uint16_t rd16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t rd32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void wr16(unsigned char* p, std::uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = v >> 8;
}
inline void wr32(unsigned char* p, std::uint32_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = v >> 24;
}

// One 1024-byte page as stored: key count, max+1 item offsets, item slots (child, recno, key).
struct Page {
    std::uint32_t offset = 0;
    bool queued = false;  // changed, waiting for flush()
    unsigned char b[kPageSize];
    std::uint16_t n() const { return rd16(b); }
    void set_n(std::uint16_t v) { wr16(b, v); }
    std::uint16_t off(int i) const { return rd16(b + 2 + 2 * i); }
    void set_off(int i, std::uint16_t v) { wr16(b + 2 + 2 * i, v); }
    unsigned char* item(int i) { return b + off(i); }
    const unsigned char* item(int i) const { return b + off(i); }
    std::uint32_t child(int i) const { return rd32(item(i)); }
    void set_child(int i, std::uint32_t c) { wr32(item(i), c); }
    std::uint32_t recno(int i) const { return rd32(item(i) + 4); }
    const unsigned char* key(int i) const { return item(i) + 8; }
    bool leaf() const { return child(0) == 0; }
};

// Change marker written in the header while an update is under way (bytes the format leaves zero).
constexpr int kMarkerOffset = 1020;
constexpr unsigned char kMarker[4] = {'U', 'P', 'D', '!'};

struct PathStep {
    std::uint32_t page;
    int idx;
};

struct Index::Impl {
    std::filesystem::path path;
    std::string name;  // for messages
    int fd = -1;
    std::uint64_t sync_mark = 0;
    OpenOptions opt;
    Header hdr;
    const unsigned char* rank = nullptr;  // weight of each byte in key order (rank_table)

    // cache and change detection
    std::unordered_map<std::uint32_t, std::unique_ptr<Page>> cache;
    std::uint64_t generation = 0;
    std::uint64_t file_end = 0;
    bool have_seen = false;
    std::array<unsigned char, 16> seen_head{};
    // The file's modification time and size when seen_head was taken: the 16-bit counter wraps, so a station
    // idle through 65536 updates could otherwise find the same header bytes over a changed tree.
    std::int64_t seen_mtime_sec = 0, seen_mtime_nsec = 0;
    std::uint64_t seen_size = 0;
    bool stamp_known = false;           // the seen_mtime/seen_size stand for seen_head (not so after our own write)
    std::int64_t stamp_checked_ns = 0;  // when cache and file were last known to agree (monotonic, coarse)
    std::uint64_t owner = 0;            // fork generation of the opening process; a forked child shares its locks
    // Shared, on a local file system: the file mapped, so that the header and the pages are looked at without a
    // system call (another process's write shows through the page cache at once). Not on a network file system,
    // whose client refreshes what it caches only when a read asks for it after a lock.
    const unsigned char* map = nullptr;
    std::size_t map_len = 0;
    bool map_tried = false, map_local = false;
    unsigned reads_unmapped = 0;  // reads before the mapping is made

    // locking
    int lock_depth = 0;
    bool lock_exclusive = false;

    // the update under way
    bool writing = false;
    std::vector<std::uint32_t> dirty;
    std::uint32_t begin_root = 0, begin_free = 0;
    // held exclusively: changed pages wait in the cache until flush(); the marker is on disk meanwhile
    std::vector<std::uint32_t> pending;
    bool marker_on_disk = false;
    bool broken = false;    // an update failed half-way with changes not written: only a rebuild helps
    bool unsynced = false;  // written since the last commit()
    // A shared update of several pages goes out in stages, each leaving every key reachable from the root on
    // disk (see stage()). The header's root and free list as they are on disk, pages taken during this stage,
    // and pages freed (linked into the free list only once nothing points to them).
    std::uint32_t disk_root = 0, disk_free = 0;
    std::vector<std::uint32_t> fresh;
    std::vector<std::uint32_t> freed;
    bool staged = false;          // this update has begun writing in stages
    bool page_put = false;        // a page of this update is on disk
    bool counter_raised = false;  // this update's counter is in hdr

    ~Impl();

    [[noreturn]] void fail(NtxError::Kind kind, const std::string& what, int os = 0) const;
    [[noreturn]] void io_fail(const std::string& what, int err) const;
    [[noreturn]] void corrupt(const std::string& what) const { fail(NtxError::Kind::Corrupt, what); }

    void read_exact(void* buf, std::size_t n, std::uint64_t at);
    void write_exact(const void* buf, std::size_t n, std::uint64_t at);

    void parse_header(const unsigned char* h);
    void encode_header(unsigned char* h) const;
    void refresh();  // re-reads the header; drops the cache when the file changed
    // Shared through a mapping, outside any lock: the header is the one the cache was last known good under, and
    // recently (refresh()); a step within a cached page may then be taken without the lock.
    bool unchanged_unlocked();
    // n bytes at `at` from the mapping (made, or made again longer, to cover them); false: read them instead
    bool copy_from_map(void* to, std::size_t n, std::uint64_t at);
    void unmap();
    void remember_stamp(const struct stat& st);
    bool same_stamp(const struct stat& st) const;
    void take_lock(bool exclusive);
    void drop_lock();

    Page& page(std::uint32_t off);  // cached, validated
    void check_page(const Page& p) const;
    void mark_dirty(Page& p);
    Page& new_page();
    void free_page(Page& p);
    void begin_update();
    void commit_update();
    void abort_update();
    void write_header(bool marker);
    void write_header_start();  // the bytes an update changes (signature, counter, root, free list)
    void flush(bool sync = false);
    // Shared: writes the pages this update changed so far, so that a reader knowing nothing of our crash state
    // finds every key at each point a process can die: free pages taken leave the free list in the header first,
    // new pages are written next, then a changed root in the header, then `order` (the pages that gained keys
    // before the parent before those that lost them), then the freed pages and the header's free list.
    void stage(std::initializer_list<std::uint32_t> order);
    void start_staged();
    void put_page(std::uint32_t off);
    void put_head(std::uint32_t root, std::uint32_t free_list);

    // key order
    int cmp(const unsigned char* a, const unsigned char* b, std::size_t len) const {
        // equal bytes weigh the same: skip them eight at a time, weigh only where the bytes differ
        std::size_t i = 0;
        for (;;) {
            for (; i + 8 <= len; i += 8) {
                std::uint64_t x, y;
                std::memcpy(&x, a + i, 8);
                std::memcpy(&y, b + i, 8);
                if (x != y) break;
            }
            while (i < len && a[i] == b[i]) ++i;
            if (i >= len) return 0;
            int d = int(rank[a[i]]) - int(rank[b[i]]);
            if (d) return hdr.descending ? -d : d;
            ++i;
        }
    }
    // first position whose key (over len bytes) is >= s (upper: > s)
    int bound(const Page& p, const unsigned char* s, std::size_t len, bool upper) const;
    std::string norm_key(std::string_view key) const;

    // tree walking (path ends on an entry or is empty)
    void descend_bound(std::vector<PathStep>& path, const unsigned char* s, std::size_t len, bool upper);
    bool settle_forward(std::vector<PathStep>& path);
    bool step_next(std::vector<PathStep>& path);
    bool step_prev(std::vector<PathStep>& path);
    bool go_first(std::vector<PathStep>& path);
    bool go_last(std::vector<PathStep>& path);
    bool find_entry(std::vector<PathStep>& path, const std::string& key, std::uint32_t recno);

    // updates
    void insert_item(Page& p, int pos, std::uint32_t child, std::uint32_t recno, const unsigned char* key);
    void delete_item(Page& p, int pos);
    bool do_insert(const std::string& key, std::uint32_t recno);
    bool do_remove(const std::string& key, std::uint32_t recno);
    void fix_underflow(std::vector<PathStep>& path);
    // Between the children sep and sep+1 of a page: the first key of the right one up, the separator down to the
    // end of the left one (shift_left), or the other way round (shift_right).
    void shift_left(std::uint32_t parent, int sep);
    void shift_right(std::uint32_t parent, int sep);
    // Moves k keys across the boundary between children sep and sep+1 (k > 0: to the left one, k < 0: to the right
    // one) and stages the three pages.
    void move_keys(std::uint32_t parent, int sep, int k);
    // A full leaf at the path's end passes keys to a nearby sibling with room; false when none has any.
    bool make_room(const std::vector<PathStep>& path);
    // After a split: the pages `height` levels above the leaves around the one where key s belongs (up to three
    // on each side, under the same parent) even out their keys, so that the two halves do not stay half empty.
    void even_out(const unsigned char* s, std::size_t len, int height);
};

// Weight of each byte in key order: the collation for character keys, the byte itself for the others.
const unsigned char* rank_table(KeyType type);

// A fresh build's pages, written into the file from offset kPageSize on, taking the sorted entries out of `keys`:
// the root's offset and the length of the file.
struct Built {
    std::uint32_t root;
    std::uint64_t end;
};
Built write_pages(Index::Impl& im, KeySorter& keys, const Progress& progress);
// Whether `keys` sorts as an index of this type, key size and flags does.
bool sorter_fits(const KeySorter& keys, KeyType type, int key_size, bool descending, bool unique);

}  // namespace rt::ntx
