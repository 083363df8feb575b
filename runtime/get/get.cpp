/*
 * Edits one value as text laid over a template. Taking focus reads the variable, derives the
 * template from the picture and the value, and fills the buffer; the editing calls then change
 * only the buffer and the cursor, and assign() turns the buffer back into a value and writes it.
 * Buffer and template keep equal length, so one index serves both, and template places that are
 * not editable are stepped over. The cursor may stand one past the buffer after the last place is
 * typed. Drawing slides the visible part to follow the cursor, so display() comes before
 * place_cursor().
 */
#include "runtime/get/get.hpp"

#include "runtime/format/date_functions.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"

#include <algorithm>

namespace rt {

// One shared object handed out by reference: a change made through it is seen by every later
// caller. It is built on the first call.
ReadSettings& read_settings() {
    static ReadSettings s;
    return s;
}

// ---------------------------------------------------------------- get/set block

GetSetBlock::GetSetBlock(Value block) {
    // Both callables share this one block value, which lives as long as either of them does.
    auto b = std::make_shared<Value>(std::move(block));
    get_ = [b] { return eval_block(*b); };
    set_ = [b](const Value& v) { eval_block(*b, std::vector<Value>{v}); };
}

GetSetBlock GetSetBlock::of(Value& var) {
    Value* p = &var;
    return GetSetBlock([p] { return *p; }, [p](const Value& v) { *p = v; });
}

// Without a reader the result is an empty Value, and set() without a writer does nothing, so a
// default-constructed block can be used.
Value GetSetBlock::get() const { return get_ ? get_() : Value(); }

void GetSetBlock::set(const Value& v) const {
    if (set_) set_(v);
}

GetCheck block_check(Value block) {
    return [block](Get& g) {
        // shared_from_this() needs the Get to be owned by a shared_ptr already, as Get::make()
        // arranges; on a Get built on the stack it throws.
        Value r = eval_block(block, std::vector<Value>{Value(ObjectRef(g.shared_from_this()))});
        return !(r.is_logical() && !r.logical());
    };
}

KeyBlock key_block_of(Value block) {
    return [block](const KeyCallContext& ctx) {
        eval_block(block, std::vector<Value>{Value(ctx.proc), Value::integer(ctx.line), Value(ctx.var)});
    };
}

// ---------------------------------------------------------------- Get

Get::Get(int r, int c, GetSetBlock block, std::string n, std::string picture, std::string clr)
    : row(r), col(c), name(std::move(n)), color(std::move(clr)), block_(std::move(block)) {
    set_picture(std::move(picture));
}

// Only the parsed picture changes here. The edit template is derived from it in set_focus(), so a
// field in focus keeps its present template.
void Get::set_picture(std::string picture) {
    picture_text_ = std::move(picture);
    pic_ = fmt::parse_picture(picture_text_);
}

namespace {

fmt::ValueKind kind_of(const Value& v) {
    switch (v.type()) {
        case Type::Number: return fmt::ValueKind::Number;
        case Type::Date: return fmt::ValueKind::Date;
        case Type::Logical: return fmt::ValueKind::Logical;
        default: return fmt::ValueKind::Text;
    }
}

}  // namespace

// Formats a value for editing through a copy of the picture that carries the edit template. It
// relies on kind_ and templ_, so set_focus() sets both before calling it. A value of another type
// than kind_ is shown as empty text, zero, an empty date or false.
std::string Get::make_buffer(const Value& v) const {
    fmt::Picture ep = pic_;
    ep.templ = templ_;
    // The buffer holds the whole text; display() picks the part to show.
    ep.scroll = 0;
    const auto& s = settings();
    std::string out;
    switch (kind_) {
        case fmt::ValueKind::Text: out = fmt::transform(v.is_text() ? std::string_view(v.text()) : "", ep); break;
        case fmt::ValueKind::Number: {
            // These decorations are switched off in the copy only, so display_text() still shows
            // them when the field has no focus.
            ep.parens = ep.debit = ep.credit = ep.left_justify = ep.zero_blank = false;
            fmt::Num n = v.is_number() ? v.num() : fmt::Num{};
            out = fmt::transform(n, ep, s);
            // @Z edits a zero as blanks, keeping the decimal point where the template has it.
            if (pic_.zero_blank && n.value == 0) {
                // The lengths must agree before the loop indexes both strings with the same i.
                out.resize(templ_.size(), ' ');
                for (std::size_t i = 0; i < out.size(); ++i)
                    if (fmt::is_edit_position(templ_[i], kind_)) out[i] = ' ';
            }
            break;
        }
        case fmt::ValueKind::Date: out = fmt::transform(v.is_date() ? v.date() : Date(), ep, s); break;
        case fmt::ValueKind::Logical: out = fmt::transform(v.is_logical() && v.logical(), ep); break;
    }
    // Keeps the rule that buffer and template are equally long, whatever length the formatting
    // gave.
    out.resize(templ_.size(), ' ');
    return out;
}

// The order matters: the value gives the kind, width and decimals, these give the template, and
// the template gives the buffer. The entry value stays in original_ for undo().
void Get::set_focus() {
    original_ = var_get();
    kind_ = kind_of(original_);
    int width = 0, decimals = 0;
    if (original_.is_text()) width = static_cast<int>(original_.text().size());
    if (original_.is_number()) {
        // Kept for buffer_value(), which needs the number's format to build a number from the
        // typed digits.
        shape_ = original_.num().fmt;
        width = display_width(original_.num());
        decimals = shape_.decimals;
    }
    templ_ = fmt::edit_template(pic_, kind_, width, decimals, settings());
    decpos_ = -1;
    if (kind_ == fmt::ValueKind::Number) {
        auto d = templ_.find('.');
        if (d != std::string::npos) decpos_ = static_cast<int>(d);
    }
    buffer_ = make_buffer(original_);
    focus_ = true;
    changed_ = false;
    type_out_ = false;
    clear_ = kind_ == fmt::ValueKind::Number || pic_.clear_on_key;
    exit_state = ExitState::None;
    scroll_ = 0;
    pos_ = first_editable();
    // With no editable place the cursor stands on 0, and typing is refused by put_char().
    if (pos_ < 0) pos_ = 0;
}

void Get::kill_focus() {
    focus_ = false;
    scroll_ = 0;
}

// Indexes outside the template answer false, which lets run_of() and the cursor moves probe one
// step beyond either end.
bool Get::editable(int i) const {
    return i >= 0 && i < static_cast<int>(templ_.size()) &&
           fmt::is_edit_position(templ_[static_cast<std::size_t>(i)], kind_);
}

int Get::next_editable(int i) const {
    for (int k = std::max(i, 0); k < static_cast<int>(templ_.size()); ++k)
        if (editable(k)) return k;
    return -1;
}

int Get::prev_editable(int i) const {
    for (int k = std::min(i, static_cast<int>(templ_.size()) - 1); k >= 0; --k)
        if (editable(k)) return k;
    return -1;
}

int Get::first_editable() const { return next_editable(0); }
int Get::last_editable() const { return prev_editable(static_cast<int>(templ_.size()) - 1); }

// Expects i to be editable. With the template 999.99, position 1 gives {0, 2}: the point ends the
// run, so shifting digits before it leaves the decimals alone.
std::pair<int, int> Get::run_of(int i) const {
    int a = i, b = i;
    while (editable(a - 1)) --a;
    while (editable(b + 1)) ++b;
    return {a, b};
}

bool Get::bad_date() const {
    if (kind_ != fmt::ValueKind::Date || !focus_) return false;
    // A date left blank is accepted; only a buffer with digits that form no date counts as bad.
    bool digits = std::any_of(buffer_.begin(), buffer_.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    return digits && fmt::date_from_buffer(buffer_, settings()).empty();
}

Value Get::buffer_value() const {
    switch (kind_) {
        case fmt::ValueKind::Text:
            // Values with no edit form of their own are also treated as Text; they come back
            // unchanged instead of being replaced by a string.
            if (!original_.is_text()) return original_;
            return Value(fmt::text_from_buffer(buffer_, pic_));
        case fmt::ValueKind::Number: return Value(fmt::number_from_buffer(buffer_, pic_, shape_));
        case fmt::ValueKind::Date: return Value(fmt::date_from_buffer(buffer_, settings()));
        case fmt::ValueKind::Logical: return Value(fmt::logical_from_buffer(buffer_));
    }
    return original_;
}

void Get::assign() {
    // changed_ stays set after writing, so a later call writes the buffer again.
    if (focus_ && changed_) var_put(buffer_value());
}

void Get::reset() {
    if (!focus_) return;
    // The variable's present value is fitted to the template made at focus time; original_ is left
    // alone, so undo() still returns to the entry value.
    buffer_ = make_buffer(var_get());
    changed_ = false;
    type_out_ = false;
    pos_ = std::max(first_editable(), 0);
}

void Get::update_buffer() {
    if (!focus_) return;
    // reset() sends the cursor home, so its place is saved first. The limit is the buffer size
    // itself, since one past the end is a valid cursor place.
    int keep = pos_;
    reset();
    pos_ = std::min(keep, static_cast<int>(buffer_.size()));
}

void Get::undo() {
    if (!focus_) return;
    // Only the buffer goes back; a value already written by assign() stays in the variable until
    // the next write.
    buffer_ = make_buffer(original_);
    changed_ = false;
    type_out_ = false;
    pos_ = std::max(first_editable(), 0);
}

std::string Get::display_text() const {
    Value v = var_get();
    const auto& s = settings();
    switch (v.type()) {
        case Type::Text: return fmt::transform(v.text(), pic_);
        case Type::Number: return fmt::transform(v.num(), pic_, s);
        case Type::Date: return fmt::transform(v.date(), pic_, s);
        case Type::Logical: return fmt::transform(v.logical(), pic_);
        default: return {};
    }
}

int Get::width() const {
    int w = focus_ ? static_cast<int>(buffer_.size()) : static_cast<int>(display_text().size());
    if (pic_.scroll > 0 && kind_ == fmt::ValueKind::Text) w = std::min(w, pic_.scroll);
    return w;
}

// Blanks the editable places only, so template literals such as a decimal point survive.
void Get::clear_buffer() {
    for (int i = 0; i < static_cast<int>(buffer_.size()); ++i)
        if (editable(i)) buffer_[static_cast<std::size_t>(i)] = ' ';
    changed_ = true;
}

// Types one character at the next editable place from the cursor, in insert or overwrite mode. In
// a number, point and comma are not stored but jump to the decimals.
bool Get::put_char(unsigned char c, bool ins) {
    if (!focus_) return false;
    if (kind_ == fmt::ValueKind::Number && (c == '.' || c == ',')) {
        to_decpos();
        return true;
    }
    int p = next_editable(pos_);
    if (p < 0) {
        type_out_ = true;
        return false;
    }
    auto ch = fmt::accept_char(templ_[static_cast<std::size_t>(p)], c, kind_, pic_);
    // Refused before clear_ is looked at, so a wrong first key does not wipe the old contents.
    if (!ch) return false;
    pos_ = p;
    // Typing replaces the old contents only from the first place; the cursor keys drop clear_, so
    // moving first means editing what is there.
    if (clear_ && pos_ == first_editable()) clear_buffer();
    clear_ = false;
    if (ins) {
        auto [a, b] = run_of(pos_);
        (void)a;
        // Works from the right so that no character is overwritten before it is copied. The last
        // one in the run falls out: inserting 9 at position 1 of 1234 gives 1923.
        for (int i = b; i > pos_; --i) buffer_[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(i - 1)];
    }
    buffer_[static_cast<std::size_t>(pos_)] = *ch;
    changed_ = true;
    int n = next_editable(pos_ + 1);
    // The last place was filled: the cursor goes one past the buffer and type_out_ marks the field
    // as typed full.
    if (n < 0) {
        pos_ = static_cast<int>(buffer_.size());
        type_out_ = true;
    } else {
        pos_ = n;
    }
    return true;
}

bool Get::insert(unsigned char c) { return put_char(c, true); }

void Get::keep_cursor_in_field() {
    type_out_ = false;
    if (kind_ == fmt::ValueKind::Date) {
        pos_ = std::max(first_editable(), 0);
        return;
    }
    int last = last_editable();
    if (last >= 0 && pos_ > last) pos_ = last;
}
bool Get::overstrike(unsigned char c) { return put_char(c, false); }

void Get::home() {
    clear_ = false;
    type_out_ = false;
    pos_ = std::max(first_editable(), 0);
}

// Goes just after the last non-blank character: AB followed by two blanks gives position 2. A full
// field gives its last editable place, an empty one its first.
void Get::end() {
    clear_ = false;
    type_out_ = false;
    int last = last_editable();
    if (last < 0) return;
    int k = last;
    while (k >= 0 && (!editable(k) || buffer_[static_cast<std::size_t>(k)] == ' ')) --k;
    int after = k < 0 ? first_editable() : next_editable(k + 1);
    pos_ = after < 0 ? last : after;
}

void Get::left() {
    clear_ = false;
    type_out_ = false;
    int p = prev_editable(pos_ - 1);
    if (p >= 0) pos_ = p;
}

void Get::right() {
    clear_ = false;
    int p = next_editable(pos_ + 1);
    if (p >= 0) pos_ = p;
}

void Get::word_left() {
    clear_ = false;
    type_out_ = false;
    // First passes the blanks before the cursor, then the word itself. From position 5 in "ab cd",
    // i stops on the blank at 2 and the cursor lands on 3.
    int i = std::min(pos_, static_cast<int>(buffer_.size())) - 1;
    while (i >= 0 && buffer_[static_cast<std::size_t>(i)] == ' ') --i;
    while (i >= 0 && buffer_[static_cast<std::size_t>(i)] != ' ') --i;
    int p = next_editable(i + 1);
    if (p >= 0) pos_ = p;
}

void Get::word_right() {
    clear_ = false;
    int n = static_cast<int>(buffer_.size());
    int i = pos_;
    while (i < n && buffer_[static_cast<std::size_t>(i)] != ' ') ++i;
    while (i < n && buffer_[static_cast<std::size_t>(i)] == ' ') ++i;
    if (i >= n) return;  // no further word
    int p = next_editable(i);
    if (p >= 0) pos_ = p;
}

// With the template 999.99, typing 12 and then a point turns "12 .  " into " 12.  " and puts the
// cursor on position 4, the first decimal.
void Get::to_decpos() {
    if (kind_ != fmt::ValueKind::Number) return;
    // A point as the very first key also replaces the old number, just as a digit would.
    if (clear_) clear_buffer();
    clear_ = false;
    type_out_ = false;
    int limit = decpos_ >= 0 ? decpos_ : static_cast<int>(buffer_.size());
    // The integer part typed so far moves to the right, against the decimal point.
    std::string chars;
    // The digits are collected before any place is rewritten, and literals between them are left
    // out, so the loop below can fill the editable places from the right.
    for (int i = 0; i < limit; ++i)
        if (editable(i) && buffer_[static_cast<std::size_t>(i)] != ' ') chars += buffer_[static_cast<std::size_t>(i)];
    int k = static_cast<int>(chars.size()) - 1;
    for (int i = limit - 1; i >= 0; --i) {
        if (!editable(i)) continue;
        buffer_[static_cast<std::size_t>(i)] = k >= 0 ? chars[static_cast<std::size_t>(k--)] : ' ';
    }
    changed_ = true;
    if (decpos_ >= 0) {
        int p = next_editable(decpos_ + 1);
        pos_ = p >= 0 ? p : decpos_;
    }
}

void Get::del() {
    if (!focus_ || !editable(pos_)) return;
    clear_ = false;
    auto [a, b] = run_of(pos_);
    (void)a;
    // Closes the gap within the run and blanks its last place: deleting at position 1 of 1234
    // gives 134 and a blank.
    for (int i = pos_; i < b; ++i) buffer_[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(i + 1)];
    buffer_[static_cast<std::size_t>(b)] = ' ';
    changed_ = true;
}

void Get::back_space() {
    if (!focus_) return;
    int p = prev_editable(pos_ - 1);
    if (p < 0) return;
    type_out_ = false;
    pos_ = p;
    del();
}

// word_left() moves the cursor to the word's start, and the distance covered is the number of
// deletes done there. "ab cd" at position 5 gives two deletes and leaves "ab".
void Get::del_word_left() {
    if (!focus_) return;
    int end = pos_;
    word_left();
    int n = end - pos_;
    for (int i = 0; i < n; ++i) del();
}

void Get::del_word_right() {
    if (!focus_ || !editable(pos_)) return;
    int n = static_cast<int>(buffer_.size());
    int i = pos_;
    while (i < n && buffer_[static_cast<std::size_t>(i)] != ' ') ++i;
    while (i < n && buffer_[static_cast<std::size_t>(i)] == ' ') ++i;
    auto [a, b] = run_of(pos_);
    (void)a;
    // The blanks after the word go too, but not past the run's end. In "ab cd" at position 0, i is
    // 3, so three deletes leave "cd".
    int count = std::min(i, b + 1) - pos_;
    for (int k = 0; k < count; ++k) del();
}

void Get::del_end() {
    if (!focus_) return;
    clear_ = false;
    for (int i = pos_; i < static_cast<int>(buffer_.size()); ++i)
        if (editable(i)) buffer_[static_cast<std::size_t>(i)] = ' ';
    changed_ = true;
}

void Get::set_pos(int i) {
    if (!focus_) return;
    clear_ = false;
    type_out_ = false;
    // The offset counts from the first character shown, so the scroll is added. A click beyond the
    // last editable place falls back to that place.
    int p = next_editable(scroll_ + i);
    if (p < 0) p = last_editable();
    if (p >= 0) pos_ = p;
}

// The colour string is split at its first comma; a part that is empty or cannot be parsed takes
// the console's colour.
void Get::display(Console& c) const {
    std::string spec = color;
    auto comma = spec.find(',');
    std::string unsel = comma == std::string::npos ? spec : spec.substr(0, comma);
    std::string sel = comma == std::string::npos ? std::string() : spec.substr(comma + 1);
    Attr a_unsel =
        unsel.empty() ? c.color_attr(ClrUnselected) : parse_color_pair(unsel).value_or(c.color_attr(ClrUnselected));
    Attr a_sel = sel.empty() ? c.color_attr(ClrEnhanced) : parse_color_pair(sel).value_or(c.color_attr(ClrEnhanced));
    if (!focus_) {
        std::string t = display_text();
        c.write_at(row, col, t, a_unsel);
        return;
    }
    int w = width();
    // A cursor one past the buffer is treated as on the last character, so that scrolling does not
    // show an empty column.
    int cursor = std::min(pos_, static_cast<int>(buffer_.size()) - 1);
    if (cursor < scroll_) scroll_ = std::max(cursor, 0);
    // Scrolls just far enough to show the cursor in the last column: width 10 and cursor 14 give a
    // scroll of 5, showing positions 5 to 14.
    if (cursor >= scroll_ + w) scroll_ = cursor - w + 1;
    c.write_at(row, col,
               std::string_view(buffer_).substr(static_cast<std::size_t>(scroll_), static_cast<std::size_t>(w)), a_sel);
}

void Get::place_cursor(Console& c) const {
    int w = std::max(width(), 1);
    int off = std::clamp(pos_ - scroll_, 0, w);
    if (pos_ >= static_cast<int>(buffer_.size())) off = std::min(off, w);  // typed full: just past the field
    c.set_cursor(row, col + off);
}

namespace {

// Assigning a fresh object restores the defaults written in the struct, so a new setting needs no
// change here.
const StateReset read_settings_reset(
    "runtime: read settings", [] { read_settings() = ReadSettings{}; }, ResetStage::Runtime);

}  // namespace

}  // namespace rt
