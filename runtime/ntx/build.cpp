// Bulk build: sort the entries, fill pages bottom-up the way the reference writer does (every page full, the
// key after a full page going up a level), then even out the last page of each level with its left neighbour.
#include "runtime/ntx/index_impl.hpp"

#include <algorithm>

namespace rt::ntx {

std::vector<Sorted> sort_keys(const KeyList& keys, const unsigned char* rank, bool descending, bool unique) {
    const std::size_t n = keys.size();
    const int ks = keys.key_size();
    // The first 16 key bytes as collation weights in two integers: most comparisons end there without touching
    // the keys themselves.
    struct Item {
        std::uint64_t a, b;
        std::uint32_t recno, idx;
    };
    std::vector<Item> items(n);
    auto weights = [&](const unsigned char* k, int from, int to) {
        std::uint64_t v = 0;
        for (int j = from; j < from + 8; ++j) v = (v << 8) | (j < to ? rank[k[j]] : 0);
        return descending ? ~v : v;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto* k = reinterpret_cast<const unsigned char*>(keys.key(i).data());
        items[i] = {weights(k, 0, ks), ks > 8 ? weights(k, 8, ks) : 0, keys.recno(i), std::uint32_t(i)};
    }
    auto rest_cmp = [&](std::uint32_t x, std::uint32_t y) {
        const auto* ka = reinterpret_cast<const unsigned char*>(keys.key(x).data());
        const auto* kb = reinterpret_cast<const unsigned char*>(keys.key(y).data());
        for (int j = 16; j < ks; ++j) {
            int d = int(rank[ka[j]]) - int(rank[kb[j]]);
            if (d) return descending ? -d : d;
        }
        return 0;
    };
    auto less = [&](const Item& x, const Item& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        if (ks > 16) {
            int c = rest_cmp(x.idx, y.idx);
            if (c) return c < 0;
        }
        if (x.recno != y.recno) return x.recno < y.recno;
        return x.idx < y.idx;
    };
    if (ks <= 8) {
        // the whole key is `a`: a stable radix sort by it keeps the input order among equal keys
        std::vector<Item> tmp(n);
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
            if (!ordered) std::sort(items.begin() + i, items.begin() + j, less);
            i = j;
        }
    } else {
        std::sort(items.begin(), items.end(), less);
    }
    std::vector<Sorted> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (unique && i > 0 && items[i].a == items[i - 1].a && items[i].b == items[i - 1].b &&
            (ks <= 16 || rest_cmp(items[i].idx, items[i - 1].idx) == 0))
            continue;
        order.push_back({items[i].idx, items[i].recno});
    }
    return order;
}

namespace {

struct BuildPage {
    std::uint32_t offset = 0;
    std::vector<unsigned char> b;
    int n = 0;
};

class Builder {
public:
    Builder(const Header& h, Image& image)
        : max_(h.max_items),
          half_(h.half_items),
          isz_(h.item_size),
          ks_(h.key_size),
          base_(2 + 2 * (h.max_items + 1)),
          image_(image) {}

    void add(std::uint32_t recno, const char* key) { push(0, 0, recno, reinterpret_cast<const unsigned char*>(key)); }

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
            Level& lv = levels_[l];
            if (lv.prev && lv.open.n < half_) rebalance(*lv.prev, lv.open, levels_[l + 1].open);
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
        std::memcpy(it + 8, key, ks_);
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
        for (int j = 0; j < k - 1; ++j) std::memcpy(slot(right, j), slot(left, keep + 1 + j), isz_);
        unsigned char* last = slot(right, k - 1);
        wr32(last, rd32(slot(left, nl)));  // the left page's rightmost child
        std::memcpy(last + 4, sep + 4, 4 + ks_);
        right.n = nr + k;
        wr16(rb, std::uint16_t(right.n));
        // the new separator; its left child stays the left page, whose rightmost child becomes the separator's
        std::memcpy(sep + 4, slot(left, keep) + 4, 4 + ks_);
        left.n = keep;
        wr16(left.b.data(), std::uint16_t(keep));
    }

    std::uint32_t take_offset() {
        std::uint32_t o = next_offset_;
        next_offset_ += kPageSize;
        return o;
    }

    // Every offset handed out is written exactly once, so the image needs no clearing.
    void emit(const BuildPage& p) { std::memcpy(image_.data() + p.offset, p.b.data(), kPageSize); }

    const int max_, half_, isz_, ks_, base_;
    Image& image_;
    std::vector<Level> levels_;
    std::vector<std::vector<unsigned char>> spare_;
    std::uint32_t next_offset_ = kPageSize;
};

}  // namespace

Image build_image(const Header& hdr, const KeyList& keys, const std::vector<Sorted>& order, const Progress& progress) {
    const std::size_t total = order.size();
    // Pages per level: each full page sends one key up, the last page of a level stays open.
    std::size_t pages = 0;
    for (std::size_t m = total;;) {
        std::size_t up = m / (std::size_t(hdr.max_items) + 1);
        pages += up + 1;
        if (up == 0) break;
        m = up;
    }
    Image image;
    image.size = (pages + 1) * kPageSize;
    image.bytes.reset(new unsigned char[image.size]);
    std::memset(image.data(), 0, kPageSize);
    Builder b(hdr, image);
    if (total) b.start();
    const std::size_t step = std::max<std::size_t>(1, total / 50);
    constexpr std::size_t ahead = 16;  // the keys are read in sorted order, all over the list: fetch early
    for (std::size_t i = 0; i < total; ++i) {
        if (i + ahead < total) __builtin_prefetch(keys.key(order[i + ahead].idx).data());
        b.add(order[i].recno, keys.key(order[i].idx).data());
        if (progress && (i + 1) % step == 0 && i + 1 < total) progress(i + 1, total);
    }
    std::uint32_t root = b.finish();
    if (std::size_t(root) + kPageSize != image.size) throw std::logic_error("index build: page count mismatch");
    // the caller encodes the header into the first page; the root is all it needs from here
    wr32(image.data() + 4, root);
    if (progress) progress(total, total);
    return image;
}

}  // namespace rt::ntx
