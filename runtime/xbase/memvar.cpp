/*
 * Keeps the variables in two linked structures: a map from upper-case name to a slot with its
 * stack of declarations, and a list per frame of the slots declared in it. Lookups read the top of
 * a slot's stack, while pop_frame follows the frame's list to remove what that frame declared.
 * Code that adds or removes a PRIVATE must therefore update both. PrivateScope drives the frames
 * of the process-wide store.
 */
#include "runtime/xbase/memvar.hpp"

#include <algorithm>
#include <cassert>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace rt {

namespace {
std::string upper_name(std::string_view name) {
    std::string k(name);
    for (char& c : k) c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
    return k;
}

bool match_from(std::string_view n, std::string_view m) {
    // Iterative wildcard match with backtracking on the last '*'.
    std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
    while (i < n.size()) {
        if (j < m.size() && (m[j] == '?' || m[j] == n[i])) {
            ++i;
            ++j;
        } else if (j < m.size() && m[j] == '*') {
            star = j++;
            mark = i;
        } else if (star != std::string_view::npos) {
            // Lets the last '*' take one more character and tries again. For UP_DATE against UP*E,
            // i restarts at 3, 4, 5 and 6 until the E matches.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < m.size() && m[j] == '*') ++j;
    return j == m.size();
}
}  // namespace

bool name_matches_mask(std::string_view name, std::string_view mask) {
    if (mask.empty()) return true;
    return match_from(upper_name(name), upper_name(mask));
}

Memvars::Memvars() { frames_.emplace_back(); }

// Slots are held by pointer, so their addresses survive a rehash of the map. frames_ relies on
// this.
Memvars::Slot& Memvars::slot(std::string_view name) {
    std::string k = upper_name(name);
    auto it = slots_.find(k);
    if (it != slots_.end()) return *it->second;
    auto s = std::make_unique<Slot>();
    s->name = k;
    Slot& ref = *s;
    slots_.emplace(std::move(k), std::move(s));
    return ref;
}

Value* Memvars::find(std::string_view name) {
    auto it = slots_.find(upper_name(name));
    return it == slots_.end() ? nullptr : it->second->visible();
}

char Memvars::type_of(std::string_view name) {
    Value* v = find(name);
    return v ? v->type_letter() : 'U';
}

// Judges the visible declaration: a PUBLIC hidden by a PRIVATE gives false.
bool Memvars::is_public(std::string_view name) {
    auto it = slots_.find(upper_name(name));
    return it != slots_.end() && !it->second->stack.empty() && it->second->stack.back().frame == 0;
}

Value& Memvars::declare_public(std::string_view name) {
    Slot& s = slot(name);
    // A PUBLIC can only be at the bottom of the stack, so looking at the front is enough. It is
    // not entered in frames_, so no pop_frame removes it.
    if (!s.stack.empty() && s.stack.front().frame == 0) return *s.stack.front().value;
    // A public goes under any PRIVATEs of the same name: they keep hiding it.
    s.stack.insert(s.stack.begin(), Binding{0, std::make_unique<Value>(false)});
    return *s.stack.front().value;
}

Value& Memvars::declare_private(std::string_view name, Value init) {
    return declare_private_in(depth(), name, std::move(init));
}

Value& Memvars::declare_private_in(int frame, std::string_view name, Value init) {
    if (frame < 1 || frame > depth()) frame = depth();
    Slot& s = slot(name);
    // Declaring again reuses the binding, so pointers to the value stay valid and the frame's list
    // gets no second entry.
    for (Binding& b : s.stack) {
        if (b.frame == frame) {
            *b.value = std::move(init);
            return *b.value;
        }
    }
    // Keep the stack ordered by frame: an inner frame's declaration stays the visible one.
    auto pos = s.stack.end();
    while (pos != s.stack.begin() && std::prev(pos)->frame > frame) --pos;
    // With bindings of frames 1 and 3 on the stack, a declaration for frame 2 lands between them
    // and frame 3's value stays visible.
    pos = s.stack.insert(pos, Binding{frame, std::make_unique<Value>(std::move(init))});
    frames_[static_cast<std::size_t>(frame) - 1].push_back(&s);
    return *pos->value;
}

Value& Memvars::assign(std::string_view name, Value v) {
    Slot& s = slot(name);
    if (Value* cur = s.visible()) {
        *cur = std::move(v);
        return *cur;
    }
    return declare_private(name, std::move(v));
}

bool Memvars::release(std::string_view name) {
    auto it = slots_.find(upper_name(name));
    if (it == slots_.end() || it->second->stack.empty()) return false;
    Slot& s = *it->second;
    int frame = s.stack.back().frame;
    s.stack.pop_back();
    if (frame > 0) {
        auto& names = frames_[frame - 1];
        auto pos = std::find(names.rbegin(), names.rend(), &s);
        // A reverse iterator's base() is one element further on, hence the std::next. The entry
        // has to go, or the list would name a slot this frame no longer declares.
        if (pos != names.rend()) names.erase(std::next(pos).base());
    }
    return true;
}

void Memvars::push_frame() { frames_.emplace_back(); }

void Memvars::pop_frame() {
    if (frames_.size() <= 1) return;  // the base frame stays
    int frame = depth();
    for (Slot* s : frames_.back()) {
        // Only this frame's declaration goes; it is the innermost one of the name.
        for (auto it = s->stack.rbegin(); it != s->stack.rend(); ++it) {
            if (it->frame == frame) {
                s->stack.erase(std::next(it).base());
                break;
            }
        }
    }
    frames_.pop_back();
}

std::vector<std::pair<std::string, Value*>> Memvars::visible(std::string_view mask, bool like) {
    std::vector<std::pair<std::string, Value*>> out;
    for (auto& [k, s] : slots_) {
        Value* v = s->visible();
        if (!v) continue;
        bool m = mask.empty() || mask == "*" || name_matches_mask(k, mask);
        // With like false, an empty mask or "*" gives an empty result, since each name matches.
        if (m == like) out.emplace_back(k, v);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void Memvars::clear() {
    // Only the declarations are dropped. The slots stay, so slot pointers held elsewhere remain
    // valid, but pointers to values do not.
    for (auto& [k, s] : slots_) s->stack.clear();
    frames_.clear();
    frames_.emplace_back();
}

Memvars& memvars() {
    static Memvars m;
    return m;
}

PrivateScope::PrivateScope() {
    memvars().push_frame();
    // Read after the push, so this is the number of the scope's own frame and at least 2. The
    // destructor thus never pops the base frame, even if clear() ran in between.
    depth_ = memvars().depth();
}

PrivateScope::~PrivateScope() {
    // Frames pushed by callees that forgot to pop go too, so the stack is back where this scope found it.
    while (memvars().depth() >= depth_ && memvars().depth() > 1) memvars().pop_frame();
}

Value& PrivateScope::declare(std::string_view name, Value init) {
    return memvars().declare_private_in(depth_, name, std::move(init));
}

namespace {

const StateReset memvars_reset(
    "runtime: variables", [] { memvars().clear(); }, ResetStage::Runtime);

}  // namespace

}  // namespace rt
