// Bulk build in bounded memory: the entries are sorted in runs (a full buffer goes to a temporary file), merged, and
// laid into pages bottom-up the way the reference writer does (every page full, the key after a full page going up
// a level; the last page of each level evened out with its left neighbour at the end). Pages go to the file as they
// fill, neighbouring ones through one reused buffer: no image of the whole file is ever held.
#include "runtime/ntx/index_impl.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace rt::ntx {

namespace {

// The first 16 key bytes as collation weights in two integers: most comparisons end there without touching the
// keys themselves.
struct Item {
    std::uint64_t a, b;
    std::uint32_t recno, idx;
};

constexpr std::size_t kPiece = 64 * 1024;  // writes of the runs and of the pages, reads of the runs

}  // namespace

struct KeySorter::Impl {
    KeyType type;
    int ks;
    bool descending, unique;
    const unsigned char* rank;
    std::size_t cap;  // entries a buffer holds before it is set aside (grows when no temporary file can be had)

    std::vector<unsigned char> keys;  // the buffer: keys in the order added (as many as items; the rest is room)
    std::vector<Item> items;
    std::vector<Item> radix_tmp;  // kept from run to run
    std::uint64_t added = 0;

    // runs set aside: entries of ks + 4 bytes (key, record number) in sorted order
    struct Run {
        std::uint64_t at, count;
    };
    int fd = -1;
    bool no_file = false;
    std::uint64_t file_end = 0;
    std::vector<Run> runs;

    // taking the entries out
    struct Source {
        const unsigned char* key = nullptr;
        std::uint32_t recno = 0;
        std::uint64_t a = 0, b = 0;
        bool memory = false;
        std::size_t i = 0;  // memory: next item
        std::vector<unsigned char> buf;
        std::size_t pos = 0, len = 0;
        std::uint64_t at = 0, left = 0;  // a run: where its unread entries start, how many are left
    };
    std::vector<Source> sources;
    std::vector<int> heap;  // sources with an entry, smallest on top
    bool reading = false;
    bool have_last = false;
    std::vector<unsigned char> last;  // UNIQUE: the key put out last
    std::uint64_t taken = 0;          // entries taken out, those UNIQUE passes over included
    std::uint64_t last_a = 0, last_b = 0;

    Impl(KeyType t, int key_size, bool desc, bool uniq, std::size_t memory)
        : type(t), ks(key_size), descending(desc), unique(uniq), rank(rank_table(t)) {
        // a buffer entry: its key, its item, and a second item for the radix sort of short keys
        const std::size_t per = std::size_t(ks) + sizeof(Item) * (ks <= 8 ? 2 : 1);
        cap = std::max<std::size_t>(1024, memory / per);
    }
    ~Impl() {
        if (fd >= 0) ::close(fd);
    }

    std::uint64_t weights(const unsigned char* k, int from) const {
        std::uint64_t v = 0;
        if (from + 8 <= ks) {
            for (int j = 0; j < 8; ++j) v = (v << 8) | rank[k[from + j]];
        } else {
            for (int j = from; j < from + 8; ++j) v = (v << 8) | (j < ks ? rank[k[j]] : 0);
        }
        return descending ? ~v : v;
    }
    // keys equal in their first 16 bytes: the rest by collation
    int rest_cmp(const unsigned char* x, const unsigned char* y) const {
        for (int j = 16; j < ks; ++j) {
            int d = int(rank[x[j]]) - int(rank[y[j]]);
            if (d) return descending ? -d : d;
        }
        return 0;
    }
    const unsigned char* key_at(std::uint32_t idx) const { return keys.data() + std::size_t(idx) * ks; }

    void add(std::string_view key, std::uint32_t recno) {
        if (reading) throw std::logic_error("index build: entry added after the build began");
        if (items.size() >= cap) set_aside();
        const std::size_t at = items.size() * std::size_t(ks);
        if (at + std::size_t(ks) > keys.size()) {
            // grows by doubling, never past one buffer's worth
            std::size_t want = 2 * keys.size();
            if (cap < std::numeric_limits<std::size_t>::max() / std::size_t(ks))
                want = std::min(want, cap * std::size_t(ks));
            keys.resize(std::max(want, at + std::size_t(ks)));
        }
        unsigned char* k = keys.data() + at;
        const std::size_t n = std::min<std::size_t>(key.size(), std::size_t(ks));
        std::memcpy(k, key.data(), n);
        if (n < std::size_t(ks)) std::memset(k + n, ' ', std::size_t(ks) - n);
        items.push_back({weights(k, 0), ks > 8 ? weights(k, 8) : 0, recno, std::uint32_t(items.size())});
        ++added;
    }

    // Sorts the buffer by key, record number and the order added; UNIQUE keeps the first of each key.
    void sort_buffer() {
        const std::size_t n = items.size();
        auto less = [&](const Item& x, const Item& y) {
            if (x.a != y.a) return x.a < y.a;
            if (x.b != y.b) return x.b < y.b;
            if (ks > 16) {
                int c = rest_cmp(key_at(x.idx), key_at(y.idx));
                if (c) return c < 0;
            }
            if (x.recno != y.recno) return x.recno < y.recno;
            return x.idx < y.idx;
        };
        if (ks <= 8) {
            // the whole key is `a`: a stable radix sort by it keeps the order added among equal keys
            std::vector<Item>& tmp = radix_tmp;
            tmp.resize(n);
            std::size_t count[8][256] = {};
            for (const auto& it : items)
                for (int p = 0; p < 8; ++p) ++count[p][(it.a >> (8 * p)) & 0xFF];
            for (int p = 0; p < 8; ++p) {
                if (count[p][(items.empty() ? 0 : (items[0].a >> (8 * p)) & 0xFF)] == n) continue;  // one value
                std::size_t pos[256], sum = 0;
                for (int d = 0; d < 256; ++d) {
                    pos[d] = sum;
                    sum += count[p][d];
                }
                for (const auto& it : items) tmp[pos[(it.a >> (8 * p)) & 0xFF]++] = it;
                items.swap(tmp);
            }
            // equal keys by record number (already so when the keys came in record order)
            for (std::size_t i = 0; i < n;) {
                std::size_t j = i + 1;
                bool ordered = true;
                while (j < n && items[j].a == items[i].a) {
                    if (items[j].recno < items[j - 1].recno) ordered = false;
                    ++j;
                }
                if (!ordered) std::sort(items.begin() + std::ptrdiff_t(i), items.begin() + std::ptrdiff_t(j), less);
                i = j;
            }
        } else {
            std::sort(items.begin(), items.end(), less);
        }
        if (!unique) return;
        std::size_t out = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (out > 0 && items[i].a == items[out - 1].a && items[i].b == items[out - 1].b &&
                (ks <= 16 || rest_cmp(key_at(items[i].idx), key_at(items[out - 1].idx)) == 0))
                continue;
            items[out++] = items[i];
        }
        items.resize(out);
    }

    // A temporary file nobody else can reach, gone with the process.
    bool open_file() {
        if (fd >= 0) return true;
        if (no_file) return false;
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) {
            no_file = true;
            return false;
        }
        fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::string name = (dir / "ntxsortXXXXXX").string();
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) ::unlink(name.c_str());
        }
        if (fd < 0) no_file = true;
        return fd >= 0;
    }

    [[noreturn]] void io_fail(const char* what, int err) const {
        throw NtxError(NtxError::Kind::Io, "(index build)", std::string(what) + ": " + std::strerror(err),
                       dos_error_code(err));
    }

    bool write_run_bytes(const unsigned char* p, std::size_t n, std::uint64_t& at) {
        while (n > 0) {
            ssize_t r = ::pwrite(fd, p, n, off_t(at));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            n -= std::size_t(r);
            at += std::uint64_t(r);
        }
        return true;
    }

    // The full buffer, sorted, goes to the temporary file as a run. Without a file, or when it cannot take the run
    // (a full disk), the buffer grows instead: the build needs more memory, but it is made.
    void set_aside() {
        if (!open_file()) {
            cap = std::numeric_limits<std::size_t>::max();
            return;
        }
        sort_buffer();
        const std::size_t entry = std::size_t(ks) + 4;
        std::vector<unsigned char> out;
        out.reserve(kPiece / entry * entry);
        std::uint64_t at = file_end;
        bool written = true;
        for (const Item& it : items) {
            if (out.size() + entry > out.capacity()) {
                if (!(written = write_run_bytes(out.data(), out.size(), at))) break;
                out.clear();
            }
            const std::size_t o = out.size();
            out.resize(o + entry);
            std::memcpy(out.data() + o, key_at(it.idx), ks);
            wr32(out.data() + o + ks, it.recno);
        }
        if (written) written = write_run_bytes(out.data(), out.size(), at);
        if (!written) {
            no_file = true;
            cap = std::numeric_limits<std::size_t>::max();
            return;
        }
        runs.push_back({file_end, items.size()});
        file_end = at;
        items.clear();
    }

    // ---- taking the entries out ----

    // Loads the next entry of a source; false when it has none.
    bool advance(Source& s) {
        if (s.memory) {
            if (s.i >= items.size()) return false;
            const Item& it = items[s.i++];
            s.key = key_at(it.idx);
            s.recno = it.recno;
            s.a = it.a;
            s.b = it.b;
            return true;
        }
        const std::size_t entry = std::size_t(ks) + 4;
        if (s.pos >= s.len) {
            if (s.left == 0) return false;
            const std::uint64_t n = std::min<std::uint64_t>(s.left, s.buf.size() / entry);
            const std::size_t bytes = std::size_t(n) * entry;
            std::size_t done = 0;
            while (done < bytes) {
                ssize_t r = ::pread(fd, s.buf.data() + done, bytes - done, off_t(s.at + done));
                if (r < 0 && errno == EINTR) continue;
                if (r < 0) io_fail("cannot read a temporary file", errno);
                if (r == 0) io_fail("cannot read a temporary file", EIO);
                done += std::size_t(r);
            }
            s.at += bytes;
            s.left -= n;
            s.pos = 0;
            s.len = bytes;
        }
        s.key = s.buf.data() + s.pos;
        s.recno = rd32(s.key + ks);
        s.pos += entry;
        s.a = weights(s.key, 0);
        s.b = ks > 8 ? weights(s.key, 8) : 0;
        return true;
    }

    // Sources in the order their entries were added: among entries equal in key and record the earlier one first.
    bool before(int x, int y) const {
        const Source& p = sources[std::size_t(x)];
        const Source& q = sources[std::size_t(y)];
        if (p.a != q.a) return p.a < q.a;
        if (p.b != q.b) return p.b < q.b;
        if (ks > 16) {
            int c = rest_cmp(p.key, q.key);
            if (c) return c < 0;
        }
        if (p.recno != q.recno) return p.recno < q.recno;
        return x < y;
    }

    void sift_down(std::size_t i) {
        const std::size_t n = heap.size();
        for (;;) {
            std::size_t l = 2 * i + 1, m = i;
            if (l < n && before(heap[l], heap[m])) m = l;
            if (l + 1 < n && before(heap[l + 1], heap[m])) m = l + 1;
            if (m == i) return;
            std::swap(heap[i], heap[m]);
            i = m;
        }
    }

    void start() {
        if (reading) throw std::logic_error("index build: the entries were taken out already");
        reading = true;
        sort_buffer();
        sources.resize(runs.size() + 1);
        const std::size_t entry = std::size_t(ks) + 4;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            Source& s = sources[r];
            s.buf.resize(std::max<std::size_t>(1, kPiece / 2 / entry) * entry);
            s.at = runs[r].at;
            s.left = runs[r].count;
        }
        sources.back().memory = true;
        for (std::size_t r = 0; r < sources.size(); ++r)
            if (advance(sources[r])) heap.push_back(int(r));
        for (std::size_t i = heap.size() / 2; i-- > 0;) sift_down(i);
        if (unique) last.resize(std::size_t(ks));
    }

    // The next entry in order; false after the last. `key` stays valid until the next call.
    bool next(const unsigned char*& key, std::uint32_t& recno) {
        for (;;) {
            if (heap.empty()) return false;
            Source& s = sources[std::size_t(heap[0])];
            const unsigned char* k = s.key;
            const std::uint32_t r = s.recno;
            const std::uint64_t a = s.a, b = s.b;
            ++taken;
            bool dup = false;
            if (unique) {
                dup = have_last && a == last_a && b == last_b && (ks <= 16 || rest_cmp(k, last.data()) == 0);
                if (!dup) {
                    std::memcpy(last.data(), k, std::size_t(ks));
                    last_a = a;
                    last_b = b;
                    have_last = true;
                    k = last.data();
                }
            } else if (!s.memory && s.pos >= s.len) {
                // the source's buffer is read again next: the caller keeps the key meanwhile
                last.resize(std::size_t(ks));
                std::memcpy(last.data(), k, std::size_t(ks));
                k = last.data();
            }
            if (advance(s)) {
                sift_down(0);
            } else {
                heap[0] = heap.back();
                heap.pop_back();
                if (!heap.empty()) sift_down(0);
            }
            if (dup) continue;
            key = k;
            recno = r;
            return true;
        }
    }
};

KeySorter::KeySorter(KeyType type, int key_size, bool descending, bool unique, std::size_t memory)
    : impl_(std::make_unique<Impl>(type, key_size, descending, unique, memory)) {
    if (key_size < 1 || key_size > kMaxKeySize)
        throw NtxError(NtxError::Kind::Argument, "(index build)", "bad key size " + std::to_string(key_size));
}
KeySorter::~KeySorter() = default;
KeySorter::KeySorter(KeySorter&&) noexcept = default;
KeySorter& KeySorter::operator=(KeySorter&&) noexcept = default;

void KeySorter::reserve(std::size_t n) {
    n = std::min(n, impl_->cap);
    if (impl_->keys.size() < n * std::size_t(impl_->ks)) impl_->keys.resize(n * std::size_t(impl_->ks));
    impl_->items.reserve(n);
}
void KeySorter::add(std::string_view key, std::uint32_t recno) { impl_->add(key, recno); }
std::uint64_t KeySorter::size() const { return impl_->added; }
int KeySorter::key_size() const { return impl_->ks; }

bool sorter_fits(const KeySorter& keys, KeyType type, int key_size, bool descending, bool unique) {
    const KeySorter::Impl& s = const_cast<KeySorter&>(keys).impl();
    return s.rank == rank_table(type) && s.ks == key_size && s.descending == descending && s.unique == unique;
}

namespace {

// Pages go out at their offsets. Most arrive in file order, one or two pages late (the leaves): they gather in a
// 64 KB window written in one piece; a page whose window has gone out already (an upper level's, finished long after
// its offset was handed out) is written by itself.
class PageWriter {
public:
    explicit PageWriter(Index::Impl& im) : im_(im), buf_(kPiece) {}

    void put(std::uint32_t off, const unsigned char* page) {
        if (off < base_) {
            im_.write_exact(page, kPageSize, off);
            return;
        }
        if (off >= base_ + kPiece) {
            flush();
            base_ = off;
        }
        const std::size_t slot = (off - base_) / kPageSize;
        std::memcpy(buf_.data() + slot * kPageSize, page, kPageSize);
        filled_[slot] = true;
    }

    // Writes each run of neighbouring pages in the window.
    void flush() {
        constexpr std::size_t slots = kPiece / kPageSize;
        for (std::size_t i = 0; i < slots;) {
            if (!filled_[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < slots && filled_[j]) filled_[j++] = false;
            im_.write_exact(buf_.data() + i * kPageSize, (j - i) * kPageSize, base_ + i * kPageSize);
            i = j;
        }
    }

private:
    Index::Impl& im_;
    std::vector<unsigned char> buf_;
    bool filled_[kPiece / kPageSize] = {};
    std::uint64_t base_ = kPageSize;
};

struct BuildPage {
    std::uint32_t offset = 0;
    std::vector<unsigned char> b;
    int n = 0;
};

class Builder {
public:
    Builder(const Header& h, PageWriter& out)
        : max_(h.max_items),
          half_(h.half_items),
          isz_(h.item_size),
          ks_(h.key_size),
          base_(2 + 2 * (h.max_items + 1)),
          out_(out) {}

    void add(std::uint32_t recno, const unsigned char* key) { push(0, 0, recno, key); }

    std::uint32_t finish() {
        // The open page of each level is finished bottom-up; the top one is the root.
        std::uint32_t below = 0;
        for (std::size_t l = 0; l < levels_.size(); ++l) {
            BuildPage& p = levels_[l].open;
            set_right_child(p, below);
            p.offset = take_offset();
            below = p.offset;
        }
        // Even out the last page of each level (top-down, so that every parent holds the separator).
        for (int l = int(levels_.size()) - 2; l >= 0; --l) {
            Level& lv = levels_[std::size_t(l)];
            if (lv.prev && lv.open.n < half_) rebalance(*lv.prev, lv.open, levels_[std::size_t(l) + 1].open);
        }
        for (auto& lv : levels_) {
            if (lv.prev) emit(*lv.prev);
            emit(lv.open);
        }
        if (levels_.empty()) {  // no entries: one empty leaf
            BuildPage p = fresh();
            p.offset = take_offset();
            emit(p);
            return p.offset;
        }
        return levels_.back().open.offset;
    }

    void start() { levels_.push_back(Level{fresh(), nullptr}); }
    std::uint32_t end() const { return next_offset_; }

private:
    struct Level {
        BuildPage open;
        std::unique_ptr<BuildPage> prev;  // finished, not yet written: the last page may borrow from it
    };

    BuildPage fresh() {
        BuildPage p;
        if (!spare_.empty()) {
            p.b = std::move(spare_.back());
            spare_.pop_back();
            std::memset(p.b.data(), 0, kPageSize);
        } else {
            p.b.assign(kPageSize, 0);
        }
        for (int i = 0; i <= max_; ++i) wr16(p.b.data() + 2 + 2 * i, std::uint16_t(base_ + i * isz_));
        return p;
    }
    unsigned char* slot(BuildPage& p, int pos) { return p.b.data() + rd16(p.b.data() + 2 + 2 * pos); }
    void set_right_child(BuildPage& p, std::uint32_t child) {
        wr16(p.b.data(), std::uint16_t(p.n));
        wr32(slot(p, p.n), child);
    }

    void push(std::size_t level, std::uint32_t child, std::uint32_t recno, const unsigned char* key) {
        if (level == levels_.size()) levels_.push_back(Level{fresh(), nullptr});
        BuildPage& p = levels_[level].open;
        if (p.n == max_) {
            // the page is full: it is finished, and this key goes up with it as its left child
            set_right_child(p, child);
            p.offset = take_offset();
            Level& lv = levels_[level];
            if (lv.prev) {
                emit(*lv.prev);
                spare_.push_back(std::move(lv.prev->b));
            }
            lv.prev = std::make_unique<BuildPage>(std::move(lv.open));
            lv.open = fresh();
            push(level + 1, lv.prev->offset, recno, key);
            return;
        }
        unsigned char* it = slot(p, p.n);
        wr32(it, child);
        wr32(it + 4, recno);
        std::memcpy(it + 8, key, std::size_t(ks_));
        ++p.n;
        wr16(p.b.data(), std::uint16_t(p.n));
    }

    // left (full), its separator (the parent's last key) and the short right page: the left keeps half of
    // them all, the rest move to the front of the right page through its free slots.
    void rebalance(BuildPage& left, BuildPage& right, BuildPage& parent) {
        const int nl = left.n, nr = right.n;
        const int keep = (nl + nr + 1) / 2;
        const int k = nl - keep;  // items the right page receives: left keys keep+1.. and the old separator
        if (k <= 0 || parent.n == 0) return;
        unsigned char* sep = slot(parent, parent.n - 1);
        unsigned char* rb = right.b.data();
        for (int i = nr; i >= 0; --i) {
            unsigned char* a = rb + 2 + 2 * i;
            unsigned char* c = rb + 2 + 2 * (i + k);
            std::swap(a[0], c[0]);
            std::swap(a[1], c[1]);
        }
        for (int j = 0; j < k - 1; ++j) std::memcpy(slot(right, j), slot(left, keep + 1 + j), std::size_t(isz_));
        unsigned char* last = slot(right, k - 1);
        wr32(last, rd32(slot(left, nl)));  // the left page's rightmost child
        std::memcpy(last + 4, sep + 4, 4 + std::size_t(ks_));
        right.n = nr + k;
        wr16(rb, std::uint16_t(right.n));
        // the new separator; its left child stays the left page, whose rightmost child becomes the separator's
        std::memcpy(sep + 4, slot(left, keep) + 4, 4 + std::size_t(ks_));
        left.n = keep;
        wr16(left.b.data(), std::uint16_t(keep));
    }

    std::uint32_t take_offset() {
        std::uint32_t o = next_offset_;
        next_offset_ += kPageSize;
        return o;
    }

    // Every offset handed out is written exactly once.
    void emit(const BuildPage& p) { out_.put(p.offset, p.b.data()); }

    const int max_, half_, isz_, ks_, base_;
    PageWriter& out_;
    std::vector<Level> levels_;
    std::vector<std::vector<unsigned char>> spare_;
    std::uint32_t next_offset_ = kPageSize;
};

}  // namespace

Built write_pages(Index::Impl& im, KeySorter& keys, const Progress& progress) {
    KeySorter::Impl& s = keys.impl();
    const std::uint64_t total = s.added;
    s.start();
    PageWriter out(im);
    Builder b(im.hdr, out);
    const std::uint64_t step = std::max<std::uint64_t>(1, total / 50);
    std::uint64_t i = 0;
    const unsigned char* key = nullptr;
    std::uint32_t recno = 0;
    std::uint64_t reported = 0;
    while (s.next(key, recno)) {
        if (i++ == 0) b.start();
        b.add(recno, key);
        if (progress && s.taken - reported >= step && s.taken < total) progress(reported = s.taken, total);
    }
    const std::uint32_t root = b.finish();
    out.flush();
    if (std::uint64_t(root) + kPageSize != b.end()) throw std::logic_error("index build: page count mismatch");
    if (progress) progress(total, total);
    return {root, b.end()};
}

}  // namespace rt::ntx
