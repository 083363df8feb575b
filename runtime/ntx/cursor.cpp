// Cursors: a path of (page, item) steps to an entry, found again by (key, recno) after the file changed.
#include "runtime/ntx/index_impl.hpp"

namespace rt::ntx {

struct Cursor::State {
    std::vector<PathStep> path;
    bool valid = false;
    std::string key;
    std::uint32_t recno = 0;
    std::uint64_t gen = 0;
};

namespace {

struct ReadGuard {
    Index::Impl& im;
    explicit ReadGuard(Index::Impl& i) : im(i) {
        im.take_lock(false);
        try {
            im.refresh();
        } catch (...) {
            im.drop_lock();
            throw;
        }
    }
    ~ReadGuard() { im.drop_lock(); }
};

}  // namespace

Cursor::Cursor(Index& index) : index_(index), st_(std::make_unique<State>()) {}
Cursor::~Cursor() = default;

namespace {

// Copies the entry the path stands on into the state (or marks it off the entries).
bool capture(Index::Impl& im, Cursor::State& st, bool ok) {
    st.gen = im.generation;
    st.valid = ok && !st.path.empty();
    if (!st.valid) {
        st.path.clear();
        st.key.clear();
        st.recno = 0;
        return false;
    }
    const Page& p = im.page(st.path.back().page);
    int i = st.path.back().idx;
    st.key.assign(reinterpret_cast<const char*>(p.key(i)), im.hdr.key_size);
    st.recno = p.recno(i);
    return true;
}

// After a change of the file: 1 = back on the same entry, 0 = the entry is gone and the path stands on the
// entry after it, -1 = gone and nothing follows.
int resync(Index::Impl& im, Cursor::State& st) {
    if (st.gen == im.generation) return 1;
    if (im.find_entry(st.path, st.key, st.recno)) return 1;
    // find_entry stops on the first entry with a greater key, or runs off the end
    if (st.path.empty()) return -1;
    return 0;
}

}  // namespace

bool Cursor::first() {
    auto& im = index_.impl();
    ReadGuard g(im);
    return capture(im, *st_, im.go_first(st_->path));
}

bool Cursor::last() {
    auto& im = index_.impl();
    ReadGuard g(im);
    return capture(im, *st_, im.go_last(st_->path));
}

namespace {

// The cursor's leaf page when it is cached as it stood at the cursor's last step and nothing changed since: a step
// within it needs no lock (Impl::unchanged_unlocked).
const Page* quiet_leaf(Index::Impl& im, const Cursor::State& st) {
    if (!st.valid || st.gen != im.generation || st.path.empty()) return nullptr;
    auto it = im.cache.find(st.path.back().page);
    if (it == im.cache.end() || !it->second->leaf()) return nullptr;
    return im.unchanged_unlocked() ? it->second.get() : nullptr;
}

}  // namespace

bool Cursor::next() {
    auto& im = index_.impl();
    if (const Page* p = quiet_leaf(im, *st_); p && st_->path.back().idx + 1 < p->n()) {
        ++st_->path.back().idx;
        return capture(im, *st_, true);
    }
    ReadGuard g(im);
    if (!st_->valid) return capture(im, *st_, false);
    int r = resync(im, *st_);
    if (r < 0) return capture(im, *st_, false);
    if (r == 0) return capture(im, *st_, true);  // already on the entry that followed
    return capture(im, *st_, im.step_next(st_->path));
}

bool Cursor::prev() {
    auto& im = index_.impl();
    if (const Page* p = quiet_leaf(im, *st_); p && st_->path.back().idx > 0 && st_->path.back().idx <= p->n()) {
        --st_->path.back().idx;
        return capture(im, *st_, true);
    }
    ReadGuard g(im);
    if (!st_->valid) return capture(im, *st_, false);
    int r = resync(im, *st_);
    if (r < 0) return capture(im, *st_, im.go_last(st_->path));
    return capture(im, *st_, im.step_prev(st_->path));
}

bool Cursor::seek(std::string_view key, bool last) {
    auto& im = index_.impl();
    ReadGuard g(im);
    std::string s(key.substr(0, im.hdr.key_size));
    const auto* sp = reinterpret_cast<const unsigned char*>(s.data());
    if (!last) {
        im.descend_bound(st_->path, sp, s.size(), false);
        bool on = capture(im, *st_, !st_->path.empty());
        return on && im.cmp(reinterpret_cast<const unsigned char*>(st_->key.data()), sp, s.size()) == 0;
    }
    // the last entry beginning with the key is the one before the first greater entry
    im.descend_bound(st_->path, sp, s.size(), true);
    std::vector<PathStep> after = st_->path;
    bool have_after = !after.empty();
    std::vector<PathStep> before = after;
    bool have_before = have_after ? im.step_prev(before) : im.go_last(before);
    if (have_before) {
        const Page& p = im.page(before.back().page);
        if (im.cmp(p.key(before.back().idx), sp, s.size()) == 0) {
            st_->path = before;
            return capture(im, *st_, true);
        }
    }
    st_->path = after;
    capture(im, *st_, have_after);
    return false;
}

bool Cursor::locate(std::string_view key, std::uint32_t recno) {
    auto& im = index_.impl();
    ReadGuard g(im);
    std::string k = im.norm_key(key);
    bool found = im.find_entry(st_->path, k, recno);
    capture(im, *st_, !st_->path.empty());
    return found;
}

std::size_t Cursor::read_ahead(std::vector<Entry>& out, std::size_t max) {
    auto& im = index_.impl();
    ReadGuard g(im);
    if (!st_->valid || max == 0) return 0;
    int r = resync(im, *st_);
    if (r < 0) {
        capture(im, *st_, false);
        return 0;
    }
    std::size_t n = 0;
    bool ok = r == 0 ? true : im.step_next(st_->path);
    std::vector<PathStep> last_on;
    while (ok) {
        const Page& p = im.page(st_->path.back().page);
        int i = st_->path.back().idx;
        out.push_back({std::string(reinterpret_cast<const char*>(p.key(i)), im.hdr.key_size), p.recno(i)});
        last_on = st_->path;
        if (++n == max) break;
        ok = im.step_next(st_->path);
    }
    if (n == 0) return capture(im, *st_, false), 0;
    st_->path = std::move(last_on);
    capture(im, *st_, true);
    return n;
}

bool Cursor::valid() const { return st_->valid; }
std::string_view Cursor::key() const { return st_->key; }
std::uint32_t Cursor::recno() const { return st_->valid ? st_->recno : 0; }

std::uint32_t Cursor::peek_next() const {
    if (!st_->valid || st_->path.empty()) return 0;
    const auto& cache = index_.impl().cache;
    const PathStep& at = st_->path.back();
    auto it = cache.find(at.page);
    if (it == cache.end()) return 0;
    const Page& p = *it->second;
    if (!p.leaf() || at.idx + 1 >= p.n()) return 0;
    return p.recno(at.idx + 1);
}

void Cursor::reset() {
    st_->valid = false;
    st_->path.clear();
    st_->key.clear();
    st_->recno = 0;
}

}  // namespace rt::ntx
