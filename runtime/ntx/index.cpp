// The NTX engine: open, page cache, locking, updates, verification.
#include "runtime/fs/fault.hpp"
#include "runtime/fs/mapped.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/ntx/index_impl.hpp"
#include "runtime/text/codepage.hpp"

#include <pthread.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <unordered_set>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

namespace rt::ntx {

namespace {

constexpr int kMaxDepth = 32;               // no sound index is deeper; a cycle of pages is cut here
constexpr std::size_t kCacheCap = 1 << 16;  // pages kept (64 MiB)

std::array<unsigned char, 256> collation_table() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = collation_rank(static_cast<unsigned char>(b));
    return t;
}
const std::array<unsigned char, 256> kCollation = collation_table();
std::array<unsigned char, 256> identity_table() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
    return t;
}
const std::array<unsigned char, 256> kBytes = identity_table();

// Raised in every child at fork: an index opened before a fork is refused in the child without a system call
// on every operation.
std::atomic<std::uint64_t> fork_generation{1};
std::uint64_t current_fork_generation() {
    static const bool installed = [] {
        pthread_atfork(nullptr, nullptr, [] { fork_generation.fetch_add(1); });
        return true;
    }();
    (void)installed;
    return fork_generation.load(std::memory_order_relaxed);
}

// A header seen unchanged within this time of the last full check is taken as unchanged: the 16-bit counter
// cannot go round in it (65536 updates, each a locked write of a header and a page, take far longer).
constexpr std::int64_t kStampTrustNs = 20'000'000;
// Reads of the header and pages of a shared index before it is mapped (copy_from_map).
constexpr unsigned kReadsBeforeMapping = 64;

std::int64_t coarse_now_ns() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Opens without access times: in a shared open the header is read right after every write, and with relatime each
// such read would update the inode. Only the file's owner may ask for that; others open plainly.
int open_noatime(const std::filesystem::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    return fd;
}

// RAII: the update lock plus a fresh look at the header.
struct Guard {
    Index::Impl& im;
    Guard(Index::Impl& i, bool exclusive) : im(i) {
        im.take_lock(exclusive);
        try {
            im.refresh();
        } catch (...) {
            im.drop_lock();
            throw;
        }
    }
    ~Guard() { im.drop_lock(); }
};

}  // namespace

const unsigned char* rank_table(KeyType type) { return type == KeyType::Character ? kCollation.data() : kBytes.data(); }

// ---- Impl basics ------------------------------------------------------------------------------------------------

Index::Impl::~Impl() {
    unmap();
    if (fd >= 0) ::close(fd);
}

Index::~Index() {
    // An owner that wants to hear of a failed write calls flush() first; here the marker stays on disk then.
    try {
        impl_->flush();
    } catch (const NtxError&) {}
}

void Index::flush() { impl_->flush(); }

int Index::fd() const { return impl_->fd; }
std::uint64_t& Index::sync_mark() { return impl_->sync_mark; }

void Index::commit(bool force) {
    Impl& im = *impl_;
    im.flush(force);
    if (!force) {
        im.unsynced = false;
        return;
    }
    if (im.unsynced) {
        if (::fdatasync(im.fd) != 0 && errno != EINVAL) im.io_fail("cannot force the index to disk", errno);
        im.unsynced = false;
    }
}

void Index::Impl::fail(NtxError::Kind kind, const std::string& what, int os) const {
    throw NtxError(kind, name, what, os);
}

void Index::Impl::io_fail(const std::string& what, int err) const {
    fail(NtxError::Kind::Io, what + ": " + std::strerror(err), dos_error_code(err));
}

void Index::Impl::read_exact(void* buf, std::size_t n, std::uint64_t at) {
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, p + done, n - done, off_t(at + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            io_fail("read error", errno);
        }
        if (r == 0) corrupt("file is truncated (offset " + std::to_string(at + done) + ")");
        done += std::size_t(r);
    }
}

void Index::Impl::write_exact(const void* buf, std::size_t n, std::uint64_t at) {
    if (opt.read_only) fail(NtxError::Kind::Argument, "index is open read-only");
    auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    unsynced = true;
    if (auto g = rt::fs::fault::write(fd, static_cast<std::int64_t>(at), buf, n); g != rt::fs::fault::Go::ahead) {
        if (g == rt::fs::fault::Go::fail) io_fail("write error", errno);
        return;
    }
    while (done < n) {
        ssize_t r = ::pwrite(fd, p + done, n - done, off_t(at + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            io_fail("write error", errno);
        }
        done += std::size_t(r);
    }
}

namespace {

constexpr unsigned char kForTailMark[4] = {'F', 'O', 'R', '+'};

std::uint32_t for_checksum(const unsigned char* p, std::size_t n) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

std::string header_for_text(const unsigned char* h) {
    const unsigned char* field = h + 282;
    const auto* z = static_cast<const unsigned char*>(std::memchr(field, 0, 256));
    std::size_t n = z ? static_cast<std::size_t>(z - field) : kMaxExprSize;
    std::string text(reinterpret_cast<const char*>(field), n);
    const unsigned char* tail = h + kForTailOffset;
    if (n != kMaxExprSize || std::memcmp(tail, kForTailMark, 4) != 0) return text;
    std::size_t len = std::size_t(tail[4]) | (std::size_t(tail[5]) << 8);
    if (len == 0 || len > std::size_t(kMaxForSize - kMaxExprSize)) return text;
    std::uint32_t sum = std::uint32_t(tail[6]) | (std::uint32_t(tail[7]) << 8) | (std::uint32_t(tail[8]) << 16) |
                        (std::uint32_t(tail[9]) << 24);
    // A continuation left by an earlier build belongs to another first part: another program rebuilt the file.
    if (sum != for_checksum(field, n)) return text;
    return text + std::string(reinterpret_cast<const char*>(tail + 10), len);
}

void put_header_for_text(unsigned char* h, const std::string& text) {
    std::memset(h + 282, 0, 256);
    std::memcpy(h + 282, text.data(), std::min<std::size_t>(text.size(), kMaxExprSize));
    unsigned char* tail = h + kForTailOffset;
    std::memset(tail, 0, std::size_t(kMaxForSize - kMaxExprSize) + 10);
    if (text.size() <= std::size_t(kMaxExprSize)) return;
    const std::size_t len = std::min<std::size_t>(text.size(), kMaxForSize) - kMaxExprSize;
    std::memcpy(tail, kForTailMark, 4);
    tail[4] = static_cast<unsigned char>(len & 0xFF);
    tail[5] = static_cast<unsigned char>(len >> 8);
    const std::uint32_t sum = for_checksum(h + 282, kMaxExprSize);
    for (int i = 0; i < 4; ++i) tail[6 + i] = static_cast<unsigned char>(sum >> (8 * i));
    std::memcpy(tail + 10, text.data() + kMaxExprSize, len);
}

void Index::Impl::parse_header(const unsigned char* h) {
    Header x;
    x.signature = rd16(h);
    x.counter = rd16(h + 2);
    x.root = rd32(h + 4);
    x.free_page = rd32(h + 8);
    x.item_size = rd16(h + 12);
    x.key_size = rd16(h + 14);
    x.key_decimals = rd16(h + 16);
    x.max_items = rd16(h + 18);
    x.half_items = rd16(h + 20);
    if (x.signature != 6 && x.signature != 7)
        corrupt("not an index file (signature " + std::to_string(x.signature) + ")");
    if (x.key_size < 1 || x.key_size > kMaxKeySize) corrupt("bad key size " + std::to_string(x.key_size));
    if (x.item_size != x.key_size + 8) corrupt("item size does not match the key size");
    if (x.max_items < 2 || 2 + 2 * (x.max_items + 1) + (x.max_items + 1) * x.item_size > kPageSize)
        corrupt("bad number of keys per page " + std::to_string(x.max_items));
    if (x.half_items < 1 || x.half_items > x.max_items / 2) corrupt("bad half page count");
    if (x.key_decimals >= x.key_size && x.key_decimals) corrupt("bad key decimals");
    auto text = [&](int at, const char* what) {
        const unsigned char* p = h + at;
        const void* z = std::memchr(p, 0, 256);
        if (!z) corrupt(std::string(what) + " is not terminated");
        return std::string(reinterpret_cast<const char*>(p), static_cast<const unsigned char*>(z) - p);
    };
    x.key_expr = text(22, "key expression");
    x.unique = h[278] != 0;
    x.descending = h[280] != 0;
    text(282, "FOR expression");
    x.for_expr = header_for_text(h);
    if ((x.root % kPageSize) || x.root < kPageSize) corrupt("bad root page offset " + std::to_string(x.root));
    if (x.free_page % kPageSize) corrupt("bad free page offset " + std::to_string(x.free_page));
    hdr = std::move(x);
}

void Index::Impl::encode_header(unsigned char* h) const {
    std::memset(h, 0, kPageSize);
    wr16(h, hdr.for_expr.empty() ? 6 : 7);
    wr16(h + 2, hdr.counter);
    wr32(h + 4, hdr.root);
    wr32(h + 8, hdr.free_page);
    wr16(h + 12, hdr.item_size);
    wr16(h + 14, hdr.key_size);
    wr16(h + 16, hdr.key_decimals);
    wr16(h + 18, hdr.max_items);
    wr16(h + 20, hdr.half_items);
    std::memcpy(h + 22, hdr.key_expr.data(), std::min<std::size_t>(hdr.key_expr.size(), kMaxExprSize));
    h[278] = hdr.unique ? 1 : 0;
    h[280] = hdr.descending ? 1 : 0;
    put_header_for_text(h, hdr.for_expr);
}

namespace {

// File systems whose mapped pages are the pages every read and write of the machine goes through.
bool local_file_system(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53ul:      // ext2/3/4
        case 0x58465342ul:  // xfs
        case 0x9123683Eul:  // btrfs
        case 0x01021994ul:  // tmpfs
        case 0x794C7630ul:  // overlayfs
        case 0xF2F52010ul:  // f2fs
        case 0x2FC12FC1ul:  // zfs
        case 0x3153464Aul:  // jfs
        case 0x52654973ul:  // reiserfs
            return true;
        default: return false;
    }
}

}  // namespace

void Index::Impl::unmap() {
    if (map) ::munmap(const_cast<unsigned char*>(map), map_len);
    map = nullptr;
    map_len = 0;
}

bool Index::Impl::copy_from_map(void* to, std::size_t n, std::uint64_t at) {
    // A file looked at a few times only (opened for a look-up or two) is read: its mapping would cost more to make
    // and to take down again (every processor the process ran on drops its address entries) than the reads saved.
    if (!map && reads_unmapped < kReadsBeforeMapping) {
        ++reads_unmapped;
        return false;
    }
    if (!map_tried) {
        map_tried = true;
        map_local = opt.shared && local_file_system(fd);
        if (map_local) rt::fs::catch_mapping_faults();
    }
    if (!map_local) return false;
    if (at + n > map_len) {
        // mapped again with room to grow, so that new pages do not map it every time
        std::uint64_t len = std::max<std::uint64_t>(at + n, file_end);
        len += len / 4 + (std::uint64_t(1) << 20);
        unmap();
        void* p = ::mmap(nullptr, std::size_t(len), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            map_local = false;
            return false;
        }
        map = static_cast<const unsigned char*>(p);
        map_len = std::size_t(len);
    }
    if (rt::fs::copy_mapped(to, map + at, n)) return true;
    unmap();  // cut behind our back: the read reports it
    return false;
}

void Index::Impl::refresh() {
    if (have_seen && !opt.shared) return;  // nobody else writes
    // One look per operation at the header, whose counter every writer raises: in the mapping when there is one
    // (no system call), else read.
    unsigned char h[kPageSize];
    if (!copy_from_map(h, kPageSize, 0)) {
        ssize_t got;
        do {
            got = ::pread(fd, h, kPageSize, 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) io_fail("read error", errno);
        if (got < kPageSize) corrupt("file is truncated (" + std::to_string(got) + " bytes of header)");
    }
    if (std::memcmp(h + kMarkerOffset, kMarker, 4) == 0)
        fail(NtxError::Kind::Inconsistent, "an update of the index was interrupted; the index must be rebuilt");
    const bool same_head = have_seen && std::memcmp(seen_head.data(), h, seen_head.size()) == 0;
    const std::int64_t now = coarse_now_ns();
    if (same_head && now - stamp_checked_ns < kStampTrustNs) {
        // the same header so soon after it was known good: the counter cannot have gone round since
        if (cache.size() > kCacheCap) cache.clear();
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) io_fail("cannot stat", errno);
    if (same_head && stamp_known && same_stamp(st)) {
        stamp_checked_ns = now;
        if (cache.size() > kCacheCap) cache.clear();
        return;
    }
    if (std::uint64_t(st.st_size) < 2 * kPageSize)
        corrupt("file is truncated (" + std::to_string(st.st_size) + " bytes)");
    parse_header(h);
    std::memcpy(seen_head.data(), h, seen_head.size());
    file_end = (std::uint64_t(st.st_size) + kPageSize - 1) / kPageSize * kPageSize;
    if (hdr.root >= file_end) corrupt("root page lies beyond the end of the file");
    if (hdr.free_page >= file_end) corrupt("free page lies beyond the end of the file");
    remember_stamp(st);
    stamp_checked_ns = now;
    cache.clear();
    ++generation;
    have_seen = true;
}

bool Index::Impl::unchanged_unlocked() {
    // The cache holds what the file held when the header was last known good; a writer changes the header at the
    // latest when its update is complete (before its pages when it writes one page), so while the header stays the
    // same, what the cache says is a state no later change has replaced yet. Within the trust window the counter
    // cannot have gone round.
    if (!opt.shared || !map || lock_depth > 0 || writing || !have_seen || current_fork_generation() != owner)
        return false;
    if (coarse_now_ns() - stamp_checked_ns >= kStampTrustNs) return false;
    unsigned char head[std::tuple_size_v<decltype(seen_head)>], marker[4];
    if (map_len < kPageSize || !rt::fs::copy_mapped(head, map, sizeof head) ||
        !rt::fs::copy_mapped(marker, map + kMarkerOffset, sizeof marker))
        return false;
    return std::memcmp(head, seen_head.data(), sizeof head) == 0 && std::memcmp(marker, kMarker, 4) != 0;
}

void Index::Impl::remember_stamp(const struct stat& st) {
    seen_mtime_sec = st.st_mtim.tv_sec;
    seen_mtime_nsec = st.st_mtim.tv_nsec;
    seen_size = std::uint64_t(st.st_size);
    stamp_known = true;
}

bool Index::Impl::same_stamp(const struct stat& st) const {
    return st.st_mtim.tv_sec == seen_mtime_sec && st.st_mtim.tv_nsec == seen_mtime_nsec &&
           std::uint64_t(st.st_size) == seen_size;
}

void Index::Impl::take_lock(bool exclusive) {
    if (lock_depth > 0) {
        // a nested call cannot turn a shared lock into an exclusive one without letting others in between
        if (exclusive && !lock_exclusive && opt.shared)
            fail(NtxError::Kind::Argument, "write nested in a read of the index");
        ++lock_depth;
        return;
    }
    if (opt.shared && current_fork_generation() != owner) {
        // Locks of an open file description are shared by every process holding it: they would not keep
        // parent and child apart.
        fail(NtxError::Kind::Argument,
             "index was opened by another process (inherited across fork); open it again here");
    }
    ++lock_depth;
    lock_exclusive = exclusive;
    if (!opt.shared) return;
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(kUpdateLockOffset);
    fl.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno == EINTR) continue;
        int e = errno;
        --lock_depth;
        io_fail("cannot lock the index", e);
    }
}

void Index::Impl::drop_lock() {
    if (--lock_depth > 0) return;
    if (!opt.shared) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(kUpdateLockOffset);
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

void Index::Impl::check_page(const Page& p) const {
    const int max = hdr.max_items;
    if (p.n() > max) corrupt("page " + std::to_string(p.offset) + " holds too many keys");
    const int base = 2 + 2 * (max + 1);
    std::uint64_t seen[(kPageSize / 9 + 64) / 64] = {};
    for (int i = 0; i <= max; ++i) {
        int o = p.off(i);
        if (o < base || o + hdr.item_size > kPageSize || (o - base) % hdr.item_size)
            corrupt("page " + std::to_string(p.offset) + " has a bad item offset");
        int s = (o - base) / hdr.item_size;
        if (seen[s / 64] & (1ULL << (s % 64))) corrupt("page " + std::to_string(p.offset) + " uses an item twice");
        seen[s / 64] |= 1ULL << (s % 64);
    }
}

Page& Index::Impl::page(std::uint32_t off) {
    auto it = cache.find(off);
    if (it != cache.end()) return *it->second;
    if (off >= kPageSize && off % kPageSize == 0 && off + std::uint64_t(kPageSize) > file_end) {
        // another program may have grown the file without a header change we noticed
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            file_end = std::max<std::uint64_t>(file_end, std::uint64_t(st.st_size) / kPageSize * kPageSize);
    }
    if (off < kPageSize || off % kPageSize || off + std::uint64_t(kPageSize) > file_end)
        corrupt("page offset " + std::to_string(off) + " out of range");
    std::unique_ptr<Page> p(new Page);  // no need to clear what the read fills
    p->offset = off;
    if (!copy_from_map(p->b, kPageSize, off)) read_exact(p->b, kPageSize, off);
    check_page(*p);
    Page& ref = *p;
    cache.emplace(off, std::move(p));
    return ref;
}

void Index::Impl::mark_dirty(Page& p) {
    if (std::find(dirty.begin(), dirty.end(), p.offset) == dirty.end()) dirty.push_back(p.offset);
}

Page& Index::Impl::new_page() {
    std::uint32_t off;
    if (hdr.free_page) {
        off = hdr.free_page;
        Page& f = page(off);
        if (f.n() != 0) corrupt("free page " + std::to_string(off) + " is in use");
        std::uint32_t next = f.child(0);
        if (next % kPageSize || (next && next >= file_end)) corrupt("bad free list");
        hdr.free_page = next;
    } else {
        off = std::uint32_t(file_end);
        file_end += kPageSize;
        auto p = std::make_unique<Page>();
        p->offset = off;
        cache.emplace(off, std::move(p));
    }
    if (opt.shared) fresh.push_back(off);
    Page& p = *cache[off];
    std::memset(p.b, 0, kPageSize);
    const int base = 2 + 2 * (hdr.max_items + 1);
    for (int i = 0; i <= hdr.max_items; ++i) p.set_off(i, std::uint16_t(base + i * hdr.item_size));
    mark_dirty(p);
    return p;
}

void Index::Impl::free_page(Page& p) {
    p.set_n(0);
    if (opt.shared) {
        // joins the free list once no page on disk points to it any more (stage())
        freed.push_back(p.offset);
        return;
    }
    p.set_child(0, hdr.free_page);
    hdr.free_page = p.offset;
    mark_dirty(p);
}

void Index::Impl::put_head(std::uint32_t root, std::uint32_t free_list) {
    unsigned char h[kPageSize];
    encode_header(h);
    wr32(h + 4, root);
    wr32(h + 8, free_list);
    if (!opt.multi_page) std::memcpy(h + kMarkerOffset, kMarker, 4);
    write_exact(h, kPageSize, 0);
    disk_root = root;
    disk_free = free_list;
    if (opt.multi_page) opt.multi_page(MultiPage::PageWritten);
}

void Index::Impl::start_staged() {
    if (staged) return;
    staged = true;
    if (!counter_raised) {
        hdr.counter = std::uint16_t(hdr.counter + 1);
        counter_raised = true;
    }
    if (opt.multi_page) {
        opt.multi_page(MultiPage::Begin);
    } else {
        // our own readers see the marker until the update is complete (the root and free list stay as on disk)
        put_head(disk_root, disk_free);
    }
}

void Index::Impl::put_page(std::uint32_t off) {
    auto it = std::find(dirty.begin(), dirty.end(), off);
    if (it == dirty.end()) return;
    dirty.erase(it);
    start_staged();
    write_exact(cache[off]->b, kPageSize, off);
    if (opt.multi_page) {
        if (!page_put) opt.multi_page(MultiPage::FirstPageWritten);
        page_put = true;
        opt.multi_page(MultiPage::PageWritten);
    }
}

void Index::Impl::stage(std::initializer_list<std::uint32_t> order) {
    if (!opt.shared || !writing) return;
    start_staged();
    // A page taken from the free list leaves it before it holds keys: a free page with keys would give the next
    // writer a page of the tree (a crash here leaves the page unused, no key lost).
    if (hdr.free_page != disk_free) put_head(disk_root, hdr.free_page);
    // new pages are reached from nowhere until the pages below are written
    for (std::uint32_t off : fresh) put_page(off);
    fresh.clear();
    if (hdr.root != disk_root) put_head(hdr.root, disk_free);
    for (std::uint32_t off : order) put_page(off);
    if (!freed.empty()) {
        for (std::uint32_t off : freed) {
            Page& p = page(off);
            p.set_n(0);
            p.set_child(0, hdr.free_page);
            hdr.free_page = off;
            mark_dirty(p);
            put_page(off);
        }
        freed.clear();
        put_head(hdr.root, hdr.free_page);
    }
}

void Index::Impl::begin_update() {
    if (opt.read_only) fail(NtxError::Kind::Argument, "index is open read-only");
    if (broken) fail(NtxError::Kind::Inconsistent, "an earlier update failed half-way; the index must be rebuilt");
    writing = true;
    dirty.clear();
    begin_root = hdr.root;
    begin_free = hdr.free_page;
    disk_root = hdr.root;
    disk_free = hdr.free_page;
    fresh.clear();
    freed.clear();
    staged = false;
    page_put = false;
    counter_raised = false;
}

void Index::Impl::write_header(bool marker) {
    unsigned char h[kPageSize];
    encode_header(h);
    if (marker) {
        std::memcpy(h + kMarkerOffset, kMarker, 4);
        // held exclusively, changes wait in memory: no reader may take what is on disk for a complete index
        if (!opt.shared) {
            wr16(h, 0);
            // The marker first, on its own: a header write torn by a power cut leaves an index found interrupted
            // (and rebuilt), never one with the signature gone and no marker, which reads as damaged.
            write_exact(h + kMarkerOffset, 4, kMarkerOffset);
        }
    }
    write_exact(h, kPageSize, 0);
    if (!marker) std::memcpy(seen_head.data(), h, seen_head.size());
}

void Index::Impl::write_header_start() {
    unsigned char h[kPageSize];
    encode_header(h);
    write_exact(h, 12, 0);
    std::memcpy(seen_head.data(), h, seen_head.size());
}

void Index::Impl::commit_update() {
    if (opt.shared && (staged || !freed.empty())) {
        // the rest of a staged update: what no stage wrote, then the finished header
        stage({});
        std::sort(dirty.begin(), dirty.end());
        for (std::uint32_t off : std::vector<std::uint32_t>(dirty)) put_page(off);
        writing = false;
        ++generation;
        if (opt.multi_page) {
            write_header_start();
            opt.multi_page(MultiPage::End);
        } else {
            write_header(false);
        }
        disk_root = hdr.root;
        disk_free = hdr.free_page;
        staged = false;
        stamp_known = false;
        stamp_checked_ns = coarse_now_ns();
        return;
    }
    writing = false;
    if (dirty.empty()) return;
    if (!counter_raised) hdr.counter = std::uint16_t(hdr.counter + 1);
    counter_raised = false;
    ++generation;
    if (!opt.shared) {
        // Nobody else reads the file: the pages go out at flush(). Until then the marker says that this
        // session has changes not yet written, so a crash is found at the next open.
        if (!marker_on_disk) {
            write_header(true);
            marker_on_disk = true;
        }
        for (auto off : dirty) {
            Page& p = *cache[off];
            if (!p.queued) {
                p.queued = true;
                pending.push_back(off);
            }
        }
        dirty.clear();
        if (pending.size() > 32768) flush();
        return;
    }
    std::sort(dirty.begin(), dirty.end());
    if (dirty.size() == 1 && hdr.root == begin_root && hdr.free_page == begin_free) {
        // One page: the header first (others drop their caches), then the page in a single write, which a
        // killed process either made or not.
        write_header_start();
        write_exact(cache[dirty[0]]->b, kPageSize, dirty[0]);
    } else if (opt.multi_page) {
        // The owner records the update in its own crash state; the header changes last.
        opt.multi_page(MultiPage::Begin);
        bool first = true;
        for (std::uint32_t off : dirty) {
            write_exact(cache[off]->b, kPageSize, off);
            if (first) opt.multi_page(MultiPage::FirstPageWritten);
            first = false;
        }
        write_header_start();
        opt.multi_page(MultiPage::End);
    } else {
        // Several pages: the marker stays in the header until every page is written, so that a process killed
        // in between leaves an index the next reader reports as interrupted.
        write_header(true);
        for (std::uint32_t off : dirty) write_exact(cache[off]->b, kPageSize, off);
        write_header(false);
    }
    dirty.clear();
    // The lock is still ours: what the file looks like now is what this cache holds. Its new time stamp is
    // learnt only when it matters (refresh after the trust window).
    stamp_known = false;
    stamp_checked_ns = coarse_now_ns();
}

void Index::Impl::flush(bool sync) {
    if (!marker_on_disk && pending.empty()) return;
    if (broken) fail(NtxError::Kind::Inconsistent, "an earlier update failed half-way; the index must be rebuilt");
    std::sort(pending.begin(), pending.end());
    // neighbouring pages go out in one write
    std::vector<unsigned char> run;
    std::uint32_t run_start = 0;
    auto put = [&] {
        if (!run.empty()) write_exact(run.data(), run.size(), run_start);
        run.clear();
    };
    for (std::uint32_t off : pending) {
        Page& p = *cache[off];
        if (run.empty() || off != run_start + run.size() || run.size() >= 256 * kPageSize) {
            put();
            run_start = off;
        }
        run.insert(run.end(), p.b, p.b + kPageSize);
        p.queued = false;
    }
    put();
    pending.clear();
    // the finished header may reach the disk only after the pages it describes
    if (sync && ::fdatasync(fd) != 0 && errno != EINVAL) io_fail("cannot force the index to disk", errno);
    write_header(false);
    marker_on_disk = false;
}

void Index::Impl::abort_update() {
    writing = false;
    dirty.clear();
    fresh.clear();
    freed.clear();
    staged = false;
    counter_raised = false;
    if (!opt.shared && (marker_on_disk || !pending.empty())) {
        // earlier changes of this session are mixed with the failed one in the cache: keep the marker on disk
        broken = true;
    }
    cache.clear();
    pending.clear();
    have_seen = false;  // the header in memory may hold changes never written
    ++generation;
}

// ---- Searching --------------------------------------------------------------------------------------------------

std::string Index::Impl::norm_key(std::string_view key) const {
    std::string k(key.substr(0, hdr.key_size));
    k.resize(hdr.key_size, ' ');
    return k;
}

int Index::Impl::bound(const Page& p, const unsigned char* s, std::size_t len, bool upper) const {
    int lo = 0, hi = p.n();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = cmp(p.key(mid), s, len);
        if (c < 0 || (upper && c == 0))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void Index::Impl::descend_bound(std::vector<PathStep>& path, const unsigned char* s, std::size_t len, bool upper) {
    path.clear();
    std::uint32_t off = hdr.root;
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) corrupt("the page tree is too deep (a cycle of pages)");
        const Page& p = page(off);
        int i = bound(p, s, len, upper);
        path.push_back({off, i});
        if (p.leaf()) break;
        off = p.child(i);
    }
    settle_forward(path);
}

// The path's last step may stand past the end of its page: move up to the first ancestor key that follows.
bool Index::Impl::settle_forward(std::vector<PathStep>& path) {
    while (!path.empty()) {
        const Page& p = page(path.back().page);
        if (path.back().idx < p.n()) return true;
        path.pop_back();
    }
    return false;
}

bool Index::Impl::go_first(std::vector<PathStep>& path) {
    path.clear();
    std::uint32_t off = hdr.root;
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) corrupt("the page tree is too deep (a cycle of pages)");
        const Page& p = page(off);
        path.push_back({off, 0});
        std::uint32_t c = p.child(0);
        if (c == 0) break;
        off = c;
    }
    return settle_forward(path);
}

bool Index::Impl::go_last(std::vector<PathStep>& path) {
    path.clear();
    std::uint32_t off = hdr.root;
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) corrupt("the page tree is too deep (a cycle of pages)");
        const Page& p = page(off);
        int n = p.n();
        path.push_back({off, n});
        if (p.leaf()) break;
        off = p.child(n);
    }
    // stand on the key before the last position, climbing while a page has none
    while (!path.empty()) {
        if (path.back().idx > 0) {
            --path.back().idx;
            return true;
        }
        path.pop_back();
    }
    return false;
}

bool Index::Impl::step_next(std::vector<PathStep>& path) {
    if (path.empty()) return false;
    {
        const Page& p = page(path.back().page);
        int i = path.back().idx;
        if (!p.leaf()) {
            path.back().idx = i + 1;
            std::uint32_t off = p.child(i + 1);
            for (;;) {
                if (path.size() >= kMaxDepth) corrupt("the page tree is too deep (a cycle of pages)");
                const Page& q = page(off);
                path.push_back({off, 0});
                std::uint32_t d = q.child(0);
                if (d == 0) break;
                off = d;
            }
            return settle_forward(path);
        }
        path.back().idx = i + 1;
    }
    return settle_forward(path);
}

bool Index::Impl::step_prev(std::vector<PathStep>& path) {
    if (path.empty()) return false;
    const Page& p = page(path.back().page);
    int i = path.back().idx;
    if (!p.leaf()) {
        std::uint32_t off = p.child(i);
        for (;;) {
            if (path.size() >= kMaxDepth) corrupt("the page tree is too deep (a cycle of pages)");
            const Page& q = page(off);
            int n = q.n();
            path.push_back({off, n});
            if (q.leaf()) break;
            off = q.child(n);
        }
    }
    // climb to the nearest key before the position
    while (!path.empty()) {
        if (path.back().idx > 0) {
            --path.back().idx;
            return true;
        }
        path.pop_back();
    }
    return false;
}

bool Index::Impl::find_entry(std::vector<PathStep>& path, const std::string& key, std::uint32_t recno) {
    const auto* s = reinterpret_cast<const unsigned char*>(key.data());
    descend_bound(path, s, key.size(), false);
    while (!path.empty()) {
        const Page& p = page(path.back().page);
        int i = path.back().idx;
        if (cmp(p.key(i), s, key.size()) != 0) {
            // where the entry would go: after the equal keys
            return false;
        }
        if (p.recno(i) == recno) return true;
        step_next(path);
    }
    return false;
}

// ---- Updates ------------------------------------------------------------------------------------------------------

void Index::Impl::insert_item(Page& p, int pos, std::uint32_t child, std::uint32_t recno, const unsigned char* key) {
    int n = p.n();
    std::uint16_t o = p.off(n + 1);
    for (int i = n + 1; i > pos; --i) p.set_off(i, p.off(i - 1));
    p.set_off(pos, o);
    unsigned char* it = p.b + o;
    wr32(it, child);
    wr32(it + 4, recno);
    std::memcpy(it + 8, key, hdr.key_size);
    p.set_n(std::uint16_t(n + 1));
    mark_dirty(p);
}

void Index::Impl::delete_item(Page& p, int pos) {
    int n = p.n();
    std::uint16_t o = p.off(pos);
    for (int i = pos; i < n; ++i) p.set_off(i, p.off(i + 1));
    p.set_off(n, o);
    p.set_n(std::uint16_t(n - 1));
    mark_dirty(p);
}

bool Index::Impl::do_insert(const std::string& key, std::uint32_t recno) {
    const auto* s = reinterpret_cast<const unsigned char*>(key.data());
    std::vector<PathStep> path;
    if (hdr.unique) {
        descend_bound(path, s, key.size(), false);
        if (!path.empty() && cmp(page(path.back().page).key(path.back().idx), s, key.size()) == 0) return false;
    }
    // down to the leaf position after every equal key; a full leaf first passes keys to a sibling with room
    // (once), so that pages fill up before they split
    for (int attempt = 0;; ++attempt) {
        path.clear();
        std::uint32_t off = hdr.root;
        for (int depth = 0;; ++depth) {
            if (depth >= kMaxDepth) corrupt("the page tree is too deep (a cycle of pages)");
            const Page& p = page(off);
            int i = bound(p, s, key.size(), true);
            path.push_back({off, i});
            if (p.leaf()) break;
            off = p.child(i);
        }
        if (attempt > 0 || page(path.back().page).n() < hdr.max_items || !make_room(path)) break;
    }
    const int max = hdr.max_items, half = max / 2, isz = hdr.item_size;
    std::vector<unsigned char> item(isz);
    wr32(item.data(), 0);
    wr32(item.data() + 4, recno);
    std::memcpy(item.data() + 8, key.data(), hdr.key_size);
    int split_height = -1;  // the highest level split, counted from the leaves
    for (int level = int(path.size()) - 1;; --level) {
        Page& p = page(path[level].page);
        int pos = path[level].idx;
        if (p.n() < max) {
            insert_item(p, pos, rd32(item.data()), rd32(item.data() + 4), item.data() + 8);
            break;
        }
        split_height = int(path.size()) - 1 - level;
        // Full page: the first half goes to a new page on the left, the middle key up, the rest stays.
        Page& left = new_page();
        Page& right = page(path[level].page);  // (new_page may have read a free page; refetch)
        std::vector<const unsigned char*> v;   // the max+1 items in order
        v.reserve(max + 1);
        for (int i = 0; i < max; ++i) {
            if (i == pos) v.push_back(item.data());
            v.push_back(right.item(i));
        }
        if (pos == max) v.push_back(item.data());
        std::vector<unsigned char> sep(v[half], v[half] + isz);
        for (int i = 0; i < half; ++i) std::memcpy(left.item(i), v[i], isz);
        wr32(left.item(half), rd32(sep.data()));  // rightmost child of the left page
        left.set_n(std::uint16_t(half));
        wr32(sep.data(), left.offset);
        // the right page keeps its own later keys; the slots they leave are rotated behind them
        const std::uint32_t right_child = right.leaf() ? 0 : right.child(max);  // a leaf's last slot may hold anything
        const int taken = pos <= half ? half : half + 1;                        // old keys that went left or up
        const int remain = max - taken;
        for (int i = 0; i < remain; ++i) {
            std::uint16_t a = right.off(i), b = right.off(i + taken);
            right.set_off(i, b);
            right.set_off(i + taken, a);
        }
        right.set_n(std::uint16_t(remain));
        right.set_child(remain, right_child);
        mark_dirty(right);
        if (pos > half) insert_item(right, pos - taken, rd32(item.data()), rd32(item.data() + 4), item.data() + 8);
        item = sep;
        if (level == 0) {
            Page& root = new_page();
            insert_item(root, 0, rd32(item.data()), rd32(item.data() + 4), item.data() + 8);
            root.set_child(1, path[0].page);
            hdr.root = root.offset;
            break;
        }
    }
    if (split_height >= 0) {
        // new pages, the new root, then the old pages from the top down: each parent holds its new child before
        // the page that gave it half its keys is written shrunken
        const int top = int(path.size()) - 1 - split_height - 1;
        for (int level = std::max(0, top); level < int(path.size()); ++level) stage({path[level].page});
    }
    for (int h = 0; h <= split_height; ++h) even_out(s, key.size(), h);
    return true;
}

void Index::Impl::even_out(const unsigned char* s, std::size_t len, int height) {
    std::vector<PathStep> path;
    std::uint32_t off = hdr.root;
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) corrupt("the page tree is too deep (a cycle of pages)");
        const Page& p = page(off);
        int i = bound(p, s, len, true);
        path.push_back({off, i});
        if (p.leaf()) break;
        off = p.child(i);
    }
    const int level = int(path.size()) - 1 - height;
    if (level < 1) return;
    const std::uint32_t parent = path[level - 1].page;
    const int j = path[level - 1].idx;
    const int pn = page(parent).n();
    // a parent of few pages keeps the two halves, as the reference writer leaves them
    if (pn + 1 < 4) return;
    const int a = std::max(0, j - 3), b = std::min(pn, j + 3), n = b - a + 1;
    const int max = hdr.max_items;
    std::vector<int> have(n), want(n);
    int total = 0;
    for (int i = 0; i < n; ++i) total += have[i] = page(page(parent).child(a + i)).n();
    for (int i = 0; i < n; ++i) want[i] = total / n + (i < total % n ? 1 : 0);
    // across each boundary in the direction its side lacks, as many keys as the page taking them has room for
    for (bool moved = true; moved;) {
        moved = false;
        int surplus = 0;  // of the pages left of the boundary
        for (int i = 0; i + 1 < n; ++i) {
            surplus += have[i] - want[i];
            int k = 0;
            if (surplus > 0)
                k = -std::min({surplus, max - have[i + 1], have[i]});
            else if (surplus < 0)
                k = std::min({-surplus, max - have[i], have[i + 1]});
            if (k == 0) continue;
            move_keys(parent, a + i, k);
            have[i] += k;
            have[i + 1] -= k;
            surplus += k;
            moved = true;
        }
    }
}

void Index::Impl::move_keys(std::uint32_t parent, int sep, int k) {
    for (int i = 0; i < k; ++i) shift_left(parent, sep);
    for (int i = 0; i < -k; ++i) shift_right(parent, sep);
    const std::uint32_t l = page(parent).child(sep), r = page(parent).child(sep + 1);
    if (k > 0)
        stage({l, parent, r});
    else
        stage({r, parent, l});
}

bool Index::Impl::do_remove(const std::string& key, std::uint32_t recno) {
    std::vector<PathStep> path;
    if (!find_entry(path, key, recno)) return false;
    Page& p = page(path.back().page);
    int i = path.back().idx;
    if (!p.leaf()) {
        // an inner key: put its in-order neighbour from a leaf in its place and remove that one instead
        std::vector<PathStep> q = path;
        bool ok = step_prev(q) && page(q.back().page).leaf();
        if (!ok) {
            q = path;
            ok = step_next(q) && page(q.back().page).leaf();
        }
        if (!ok) fail(NtxError::Kind::Inconsistent, "an inner key has no neighbour on a leaf page");
        Page& inner = page(path.back().page);
        const Page& src = page(q.back().page);
        std::memcpy(inner.item(i) + 4, src.item(q.back().idx) + 4, 4 + hdr.key_size);
        mark_dirty(inner);
        Page& leaf = page(q.back().page);
        delete_item(leaf, q.back().idx);
        // the neighbour stands in the inner page before it leaves its leaf
        stage({path.back().page, q.back().page});
        path = q;
    } else {
        Page& leaf = page(path.back().page);
        delete_item(leaf, path.back().idx);
    }
    fix_underflow(path);
    return true;
}

void Index::Impl::shift_left(std::uint32_t parent, int sep) {
    Page& par = page(parent);
    Page& l = page(par.child(sep));
    Page& r = page(par.child(sep + 1));
    const int ln = l.n();
    const std::uint32_t r0 = r.child(0);
    insert_item(l, ln, l.leaf() ? 0 : l.child(ln), par.recno(sep), par.key(sep));
    l.set_child(ln + 1, r0);
    std::memcpy(par.item(sep) + 4, r.item(0) + 4, 4 + hdr.key_size);
    delete_item(r, 0);
    mark_dirty(par);
}

void Index::Impl::shift_right(std::uint32_t parent, int sep) {
    Page& par = page(parent);
    Page& l = page(par.child(sep));
    Page& r = page(par.child(sep + 1));
    const int ln = l.n();
    insert_item(r, 0, l.leaf() ? 0 : l.child(ln), par.recno(sep), par.key(sep));
    std::memcpy(par.item(sep) + 4, l.item(ln - 1) + 4, 4 + hdr.key_size);
    l.set_n(std::uint16_t(ln - 1));
    mark_dirty(l);
    mark_dirty(par);
}

bool Index::Impl::make_room(const std::vector<PathStep>& path) {
    if (path.size() < 2) return false;
    const int max = hdr.max_items;
    const std::uint32_t parent = path[path.size() - 2].page;
    const int j = path[path.size() - 2].idx;  // the full leaf is child j
    const int pn = page(parent).n();
    // The nearest sibling up to three pages away with room for two at least takes half its room's worth of keys,
    // passed along through the full pages between (starting at its end, so that no page overflows).
    for (int d = 1; d <= 3; ++d) {
        for (int side : {-1, 1}) {
            const int t = j + side * d;
            if (t < 0 || t > pn) continue;
            const int tn = page(page(parent).child(t)).n();
            if (tn >= max - 1) continue;
            const int k = (max - tn) / 2;
            if (side < 0)
                for (int i = t + 1; i <= j; ++i) move_keys(parent, i - 1, k);
            else
                for (int i = t - 1; i >= j; --i) move_keys(parent, i, -k);
            return true;
        }
    }
    return false;
}

// After a removal from the page at the path's end: while a page is under half full it borrows from a sibling
// that has more than half, or merges with one when both together fill no more than three quarters of a page (so
// that a key added next does not split what was just merged); an emptied inner root gives way to its only child.
void Index::Impl::fix_underflow(std::vector<PathStep>& path) {
    const int half = hdr.half_items, max = hdr.max_items, isz = hdr.item_size;
    for (int level = int(path.size()) - 1; level >= 0; --level) {
        Page& x = page(path[level].page);
        if (level == 0) {
            if (x.n() == 0 && x.child(0) != 0) {
                hdr.root = x.child(0);
                free_page(x);
                stage({});
            }
            return;
        }
        if (x.n() >= half) return;
        const std::uint32_t parent_off = path[level - 1].page;
        Page& parent = page(parent_off);
        const int j = path[level - 1].idx;  // x is the child of item j
        std::uint32_t loff = j > 0 ? parent.child(j - 1) : 0;
        std::uint32_t roff = j < parent.n() ? parent.child(j + 1) : 0;
        if (loff && page(loff).n() > half) {
            shift_right(parent_off, j - 1);
            stage({path[level].page, parent_off, loff});
            return;
        }
        if (roff && page(roff).n() > half) {
            shift_left(parent_off, j);
            stage({path[level].page, parent_off, roff});
            return;
        }
        // merge x with a sibling: left + separator + right into the left one
        std::uint32_t a, b;
        int sep;
        if (loff) {
            a = loff;
            b = path[level].page;
            sep = j - 1;
        } else if (roff) {
            a = path[level].page;
            b = roff;
            sep = j;
        } else {
            return;  // an only child: nothing to merge with
        }
        Page& l = page(a);
        Page& r = page(b);
        if (x.n() > 0 && l.n() + r.n() + 1 > max * 3 / 4) return;
        Page& par = page(parent_off);
        int ln = l.n();
        const bool leaves = l.leaf();
        std::vector<unsigned char> tmp(isz);
        wr32(tmp.data(), leaves ? 0 : l.child(ln));
        std::memcpy(tmp.data() + 4, par.item(sep) + 4, 4 + hdr.key_size);
        insert_item(l, ln, rd32(tmp.data()), rd32(tmp.data() + 4), tmp.data() + 8);
        for (int k = 0; k < r.n(); ++k) insert_item(l, l.n(), r.child(k), r.recno(k), r.key(k));
        l.set_child(l.n(), leaves ? 0 : r.child(r.n()));
        par.set_child(sep + 1, a);
        delete_item(par, sep);
        free_page(r);
        // the merged page before the parent lets go of the emptied one
        stage({a, parent_off});
        path[level - 1].idx = sep;
    }
}

// ---- Index ------------------------------------------------------------------------------------------------------

Index::Index(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {

std::unique_ptr<Index::Impl> make_impl(const std::filesystem::path& path, const OpenOptions& options) {
    auto im = std::make_unique<Index::Impl>();
    im->path = path;
    im->name = path.string();
    im->opt = options;
    im->rank = rank_table(options.type);
    im->owner = current_fork_generation();
    return im;
}

}  // namespace

std::unique_ptr<Index> Index::open(const std::filesystem::path& path, const OpenOptions& options) {
    auto im = make_impl(path, options);
    // no access times (see open_noatime)
    im->fd = open_noatime(path, (options.read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (im->fd < 0) im->io_fail("cannot open", errno);
    {
        Guard g(*im, false);
        im->page(im->hdr.root);
    }
    return std::unique_ptr<Index>(new Index(std::move(im)));
}

namespace {

void check_spec(const std::string& n, const IndexSpec& spec, const KeySorter& keys, const OpenOptions& options) {
    if (spec.key_size < 1 || spec.key_size > kMaxKeySize)
        throw NtxError(NtxError::Kind::Argument, n, "bad key size " + std::to_string(spec.key_size));
    if (!sorter_fits(keys, spec.type, spec.key_size, spec.descending, spec.unique))
        throw NtxError(NtxError::Kind::Argument, n, "key list does not match the index");
    if (spec.key_expr.size() > kMaxExprSize || spec.for_expr.size() > kMaxForSize)
        throw NtxError(NtxError::Kind::Argument, n, "expression too long for an index");
    if (spec.key_decimals < 0 || (spec.key_decimals && spec.key_decimals >= spec.key_size))
        throw NtxError(NtxError::Kind::Argument, n, "bad key decimals");
    if (options.read_only) throw NtxError(NtxError::Kind::Argument, n, "cannot create a read-only index");
}

void header_from_spec(Header& h, const IndexSpec& spec) {
    h.key_expr = spec.key_expr;
    h.for_expr = spec.for_expr;
    h.signature = spec.for_expr.empty() ? 6 : 7;
    h.counter = 1;
    h.key_size = std::uint16_t(spec.key_size);
    h.item_size = std::uint16_t(spec.key_size + 8);
    h.key_decimals = std::uint16_t(spec.key_decimals);
    h.max_items = std::uint16_t(max_keys_for(spec.key_size));
    h.half_items = std::uint16_t(h.max_items / 2);
    h.unique = spec.unique;
    h.descending = spec.descending;
}

void truncate_to(Index::Impl& im, std::uint64_t size) {
    const rt::fs::fault::Go g = rt::fs::fault::change(rt::fs::fault::Kind::write);
    if (g == rt::fs::fault::Go::fail || (g == rt::fs::fault::Go::ahead && ::ftruncate(im.fd, off_t(size)) != 0))
        im.io_fail("cannot truncate", errno);
}

// Writes a fresh build over the open file: the header with the marker first, the pages as they fill (neighbouring
// ones in pieces of 64 KB, see build.cpp), the file cut to its new length, the finished header last. The caller holds
// the update lock and has set the header's fields but the root and the free list.
void write_built(Index::Impl& im, KeySorter& keys, bool truncate_first, const Progress& progress) {
    unsigned char h[kPageSize];
    im.encode_header(h);
    std::memcpy(h + kMarkerOffset, kMarker, 4);
    if (truncate_first) truncate_to(im, 0);
    im.write_exact(h, kPageSize, 0);
    const Built built = write_pages(im, keys, progress);
    truncate_to(im, built.end);
    im.hdr.root = built.root;
    im.hdr.free_page = 0;
    im.encode_header(h);
    im.write_exact(h, kPageSize, 0);
    im.cache.clear();
    im.have_seen = false;
    im.refresh();
    ++im.generation;
}

// A plain list taken as a build takes entries: sorted whole in memory.
KeySorter sorter_of(const KeyList& keys, KeyType type, bool descending, bool unique) {
    KeySorter s(type, keys.key_size(), descending, unique, std::numeric_limits<std::size_t>::max());
    s.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) s.add(keys.key(i), keys.recno(i));
    return s;
}

struct Unlock {
    Index::Impl& im;
    ~Unlock() { im.drop_lock(); }
};

}  // namespace

std::unique_ptr<Index> Index::create(const std::filesystem::path& path, const IndexSpec& spec, KeySorter& keys,
                                     const OpenOptions& options, const Progress& progress) {
    auto im = make_impl(path, options);
    check_spec(im->name, spec, keys, options);
    header_from_spec(im->hdr, spec);
    im->fd = rt::fs::create_native(path, O_RDWR);
    if (im->fd < 0) im->io_fail("cannot create", errno);
    {
        im->take_lock(true);
        Unlock unlock{*im};
        write_built(*im, keys, true, progress);
    }
    return std::unique_ptr<Index>(new Index(std::move(im)));
}

std::unique_ptr<Index> Index::create(const std::filesystem::path& path, const IndexSpec& spec, const KeyList& keys,
                                     const OpenOptions& options, const Progress& progress) {
    if (keys.key_size() != spec.key_size)
        throw NtxError(NtxError::Kind::Argument, path.string(), "key list does not match the key size");
    KeySorter s = sorter_of(keys, spec.type, spec.descending, spec.unique);
    return create(path, spec, s, options, progress);
}

std::unique_ptr<Index> Index::rebuild_in_place(const std::filesystem::path& path, const IndexSpec& spec,
                                               KeySorter& keys, const OpenOptions& options) {
    auto im = make_impl(path, options);
    check_spec(im->name, spec, keys, options);
    Header& h = im->hdr;
    header_from_spec(h, spec);
    im->fd = open_noatime(path, O_RDWR | O_CLOEXEC);
    if (im->fd < 0) im->io_fail("cannot open", errno);
    {
        im->take_lock(true);
        Unlock unlock{*im};
        // the counter goes on from the file's, so that every reader notices the change
        unsigned char old[4];
        if (::pread(im->fd, old, 4, 0) == 4) h.counter = std::uint16_t(rd16(old + 2) + 1);
        write_built(*im, keys, false, {});
    }
    return std::unique_ptr<Index>(new Index(std::move(im)));
}

std::unique_ptr<Index> Index::rebuild_in_place(const std::filesystem::path& path, const IndexSpec& spec,
                                               const KeyList& keys, const OpenOptions& options) {
    if (keys.key_size() != spec.key_size)
        throw NtxError(NtxError::Kind::Argument, path.string(), "key list does not match the key size");
    KeySorter s = sorter_of(keys, spec.type, spec.descending, spec.unique);
    return rebuild_in_place(path, spec, s, options);
}

void Index::begin_changes() {
    Impl& im = *impl_;
    if (im.opt.shared || im.opt.read_only || im.marker_on_disk) return;
    im.write_header(true);
    im.marker_on_disk = true;
}

const std::filesystem::path& Index::path() const { return impl_->path; }
KeyType Index::type() const { return impl_->opt.type; }
const Header& Index::header() const { return impl_->hdr; }
std::uint64_t Index::generation() const { return impl_->generation; }

void Index::invalidate() {
    impl_->cache.clear();
    impl_->have_seen = false;
    ++impl_->generation;
}

bool Index::insert(std::string_view key, std::uint32_t recno) {
    Impl& im = *impl_;
    Guard g(im, true);
    std::string k = im.norm_key(key);
    im.begin_update();
    try {
        bool r = im.do_insert(k, recno);
        im.commit_update();
        return r;
    } catch (...) {
        im.abort_update();
        throw;
    }
}

bool Index::remove(std::string_view key, std::uint32_t recno) {
    Impl& im = *impl_;
    Guard g(im, true);
    std::string k = im.norm_key(key);
    im.begin_update();
    try {
        bool r = im.do_remove(k, recno);
        im.commit_update();
        return r;
    } catch (...) {
        im.abort_update();
        throw;
    }
}

namespace {

// Visits every page of the tree once, depth first; a cycle is corruption.
template <class F>
void walk_pages(Index::Impl& im, F&& visit) {
    std::vector<std::pair<std::uint32_t, int>> stack{{im.hdr.root, 0}};
    std::uint64_t visits = 0, limit = im.file_end / kPageSize + 1;
    while (!stack.empty()) {
        auto [off, depth] = stack.back();
        stack.pop_back();
        if (depth >= kMaxDepth || ++visits > limit) im.corrupt("the page tree has a cycle");
        visit(static_cast<const Page&>(im.page(off)));
        if (!im.page(off).leaf())
            for (int i = im.page(off).n(); i >= 0; --i) stack.push_back({im.page(off).child(i), depth + 1});
    }
}

}  // namespace

std::size_t Index::remove_record(std::uint32_t recno) {
    Impl& im = *impl_;
    Guard g(im, true);
    std::vector<std::string> keys;
    const auto size = static_cast<std::size_t>(im.hdr.key_size);
    walk_pages(im, [&](const Page& p) {
        for (int i = 0; i < p.n(); ++i)
            if (p.recno(i) == recno) keys.emplace_back(reinterpret_cast<const char*>(p.key(i)), size);
    });
    if (keys.empty()) return 0;
    im.begin_update();
    try {
        for (const std::string& k : keys) im.do_remove(k, recno);
        im.commit_update();
    } catch (...) {
        im.abort_update();
        throw;
    }
    return keys.size();
}

bool Index::replace(const std::optional<std::string_view>& before, const std::optional<std::string_view>& after,
                    std::uint32_t recno) {
    Impl& im = *impl_;
    Guard g(im, true);
    im.begin_update();
    try {
        bool found = true;
        if (before) found = im.do_remove(im.norm_key(*before), recno);
        if (after) im.do_insert(im.norm_key(*after), recno);
        im.commit_update();
        return found;
    } catch (...) {
        im.abort_update();
        throw;
    }
}

void Index::rebuild(KeySorter& keys) {
    Impl& im = *impl_;
    if (im.opt.read_only) im.fail(NtxError::Kind::Argument, "index is open read-only");
    if (!sorter_fits(keys, im.opt.type, im.hdr.key_size, im.hdr.descending, im.hdr.unique))
        im.fail(NtxError::Kind::Argument, "key list does not match the index");
    im.take_lock(true);
    struct Unlock {
        Index::Impl& im;
        ~Unlock() { im.drop_lock(); }
    } unlock{im};
    // the header may be unreadable (that is why one rebuilds): the counter goes on from what we know
    try {
        im.have_seen = false;
        im.refresh();
    } catch (const NtxError&) {}
    im.pending.clear();
    im.broken = false;
    im.marker_on_disk = false;
    im.hdr.counter = std::uint16_t(im.hdr.counter + 1);
    write_built(im, keys, false, {});
}

void Index::rebuild(const KeyList& keys) {
    Impl& im = *impl_;
    if (keys.key_size() != im.hdr.key_size) im.fail(NtxError::Kind::Argument, "key list does not match the key size");
    KeySorter s = sorter_of(keys, im.opt.type, im.hdr.descending, im.hdr.unique);
    rebuild(s);
}

IndexSpec Index::spec() const {
    const Header& h = impl_->hdr;
    IndexSpec s;
    s.key_expr = h.key_expr;
    s.for_expr = h.for_expr;
    s.type = impl_->opt.type;
    s.key_size = h.key_size;
    s.key_decimals = h.key_decimals;
    s.unique = h.unique;
    s.descending = h.descending;
    return s;
}

std::uint64_t Index::count() {
    Impl& im = *impl_;
    Guard g(im, false);
    std::uint64_t total = 0;
    walk_pages(im, [&](const Page& p) { total += p.n(); });
    return total;
}

std::vector<Entry> Index::entries() {
    std::vector<Entry> out;
    Cursor c(*this);
    for (bool ok = c.first(); ok; ok = c.next()) out.push_back({std::string(c.key()), c.recno()});
    return out;
}

std::optional<std::string> Index::verify() {
    Impl& im = *impl_;
    try {
        Guard g(im, false);
        const std::uint64_t pages = im.file_end / kPageSize;
        // structure: every page in range, reached once, inner pages with all children, leaves at one depth
        std::unordered_set<std::uint32_t> seen;
        int leaf_depth = -1;
        std::vector<std::pair<std::uint32_t, int>> stack{{im.hdr.root, 0}};
        while (!stack.empty()) {
            auto [off, depth] = stack.back();
            stack.pop_back();
            if (off < kPageSize || off % kPageSize || off / kPageSize >= pages)
                return "page offset " + std::to_string(off) + " out of range";
            if (depth >= kMaxDepth || !seen.insert(off).second)
                return "page " + std::to_string(off) + " is reached twice (a cycle or a shared page)";
            const Page& p = im.page(off);
            if (p.leaf()) {
                for (int i = 0; i < p.n(); ++i)  // (a leaf's last slot is not read)
                    if (p.child(i) != 0) return "page " + std::to_string(off) + " mixes leaf and inner items";
                if (leaf_depth < 0)
                    leaf_depth = depth;
                else if (leaf_depth != depth)
                    return "leaf page " + std::to_string(off) + " lies at another depth than the others";
                continue;
            }
            std::vector<std::uint32_t> kids;
            for (int i = 0; i <= p.n(); ++i) {
                if (p.child(i) == 0) return "inner page " + std::to_string(off) + " lacks a child pointer";
                kids.push_back(p.child(i));
            }
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, depth + 1});
        }
        // order: the in-order walk never goes down
        {
            std::vector<PathStep> path;
            std::string prev;
            bool have = false;
            const bool unique = im.hdr.unique;
            for (bool ok = im.go_first(path); ok; ok = im.step_next(path)) {
                const Page& p = im.page(path.back().page);
                int i = path.back().idx;
                const auto* k = p.key(i);
                if (have) {
                    int c = im.cmp(reinterpret_cast<const unsigned char*>(prev.data()), k, im.hdr.key_size);
                    if (c > 0 || (unique && c == 0))
                        return std::string(c > 0 ? "keys out of order" : "UNIQUE index holds a key twice") +
                               " at page " + std::to_string(path.back().page) + " entry " + std::to_string(i) +
                               " (record " + std::to_string(p.recno(i)) + ")";
                }
                prev.assign(reinterpret_cast<const char*>(k), im.hdr.key_size);
                have = true;
            }
        }
        // the free list: empty pages, in range, not in the tree, no cycle
        std::uint32_t f = im.hdr.free_page;
        std::uint64_t steps = 0;
        while (f) {
            if (f % kPageSize || f / kPageSize >= pages)
                return "free page offset " + std::to_string(f) + " out of range";
            if (!seen.insert(f).second) return "free page " + std::to_string(f) + " is in the tree or listed twice";
            if (++steps > pages) return "the free list has a cycle";
            const Page& p = im.page(f);
            if (p.n() != 0) return "free page " + std::to_string(f) + " holds keys";
            f = p.child(0);
        }
        return std::nullopt;
    } catch (const NtxError& e) {
        return std::string(e.what());
    }
}

}  // namespace rt::ntx
