// What the lists and the browse move through: a source of rows that can go to either end and skip, counted (an
// array) or not (a work area, a condition over another source).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

namespace rt {

// What a browse skips through. The browse keeps the source positioned on its current row between calls.
class BrowseSource {
public:
    virtual ~BrowseSource() = default;
    virtual void go_top() = 0;
    virtual void go_bottom() = 0;
    // Moves n rows (negative: back) and returns how many it moved, signed; it stops on the first or last row.
    virtual long skip(long n) = 0;
    // No row to show (a work area: end of file after going to the top of its scope).
    virtual bool empty() = 0;
    // {index of the current row, count of rows} when the source counts its rows (the scroll thumb needs it).
    virtual std::optional<std::pair<long, long>> position() { return std::nullopt; }
};

// Rows 0 .. count-1 of an array (or of anything counted); the columns read the row at pos().
class ArraySource final : public BrowseSource {
public:
    explicit ArraySource(std::function<std::size_t()> count) : count_(std::move(count)) {}
    explicit ArraySource(std::size_t count) : count_([count] { return count; }) {}
    void go_top() override { pos_ = 0; }
    void go_bottom() override;
    long skip(long n) override;
    bool empty() override { return count_() == 0; }
    std::optional<std::pair<long, long>> position() override {
        return std::pair<long, long>(static_cast<long>(pos_), static_cast<long>(count_()));
    }
    std::size_t pos() const { return pos_; }
    void set_pos(std::size_t p) { pos_ = p; }

private:
    std::function<std::size_t()> count_;
    std::size_t pos_ = 0;
};

// Passes over the rows of another source for which a condition is false (a work area scoped by a condition, as
// CONDSKIP does). The condition is evaluated with the inner source on the row.
class ConditionSource final : public BrowseSource {
public:
    ConditionSource(BrowseSource& inner, std::function<bool()> condition)
        : inner_(inner), cond_(std::move(condition)) {}
    void go_top() override;
    void go_bottom() override;
    long skip(long n) override;
    // Asked after go_top()/go_bottom(): whether they found a row for which the condition holds.
    bool empty() override { return empty_; }

private:
    // From the inner source's row, the nearest row in direction dir (1, -1) for which the condition holds.
    bool settle(int dir);
    BrowseSource& inner_;
    std::function<bool()> cond_;
    bool empty_ = false;
};

}  // namespace rt
