// MYALERT's choice list and multi-select list, and the multi-select helpers.
#include <algorithm>
#include <charconv>

#include "runtime/console/modal_loop.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog_internal.hpp"
#include "screen/forms/list_view.hpp"

namespace hr {

using rt::Console;
using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

namespace {

// A list laid out in the content area: the bar's column is part of the content when the list scrolls.
struct PlacedList {
    Layout layout;
    int width = 0;  // label column
};

PlacedList place_list(const AlertArgs& a, const Geometry& g, const std::vector<std::string>& lines, int n,
                      int longest) {
    PlacedList p;
    // Whether a bar is needed is known only once the height is fixed, so the layout is first tried
    // without one. If 30 lines get 10 rows, the second call asks for one more column: with a
    // longest label of 12 the content is 13 wide and the labels keep 12.
    p.layout = layout(g, lines, true, a.footer.has_value(), n, longest, true, a.align);
    if (p.layout.content_rows < n)
        p.layout = layout(g, lines, true, a.footer.has_value(), n, longest + 1, true, a.align);
    p.width = p.layout.content_width - (p.layout.content_rows < n ? 1 : 0);
    return p;
}

// Runs a list until it is chosen from or left: `key` is asked first with each event (true: taken), then the
// list's own keys, then the first letters: the next line with the letter is highlighted, and with `letter_takes`
// a letter (or digit) that only one line starts with chooses it, as the menus do. The chosen line's index, or -1
// for Esc.
template <class KeyFn>
int run_list(Console& c, ListView& lv, const std::string& proc, KeyFn&& key_first, std::size_t letter_skip,
             bool letter_takes) {
    // The list redraws before every event, so key_first may change labels or the highlight without
    // drawing them itself.
    rt::ModalLoop loop(c);
    loop.context = {proc, 0, {}};
    const int view = loop.add_view(lv.rect());
    for (;;) {
        lv.draw(c);
        rt::ModalEvent e = loop.next();
        if (key_first(e)) continue;
        switch (lv.apply(e, e.view == view)) {
            case ListView::Act::Escape: return -1;
            case ListView::Act::Choose: return lv.cur();
            case ListView::Act::None: break;
        }
        // Reached only when the list had no use of its own for the event, so its movement keys
        // come before the letter search.
        if (int i = lv.find_by_letter(e.key, letter_skip); i >= 0) {
            lv.select(i);
            if (letter_takes && lv.count_by_letter(e.key, letter_skip) == 1) {
                // Drawn once more so that the line chosen by its letter is seen highlighted before
                // the dialog closes.
                lv.draw(c);
                return i;
            }
        }
    }
}

}  // namespace

// Indexes of the list run over the non-blank options only; numbers maps them back to positions in
// the option array, which the result and the help names use. Returns 0 when the list is left or
// every option is blank.
int run_choice_list(Console& c, const AlertArgs& a, const Geometry& g, std::vector<std::string> lines) {
    std::vector<const AlertOption*> shown;
    std::vector<int> numbers;
    const auto& options = *a.options;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (!rt::fmt::empty_text(options[i].text)) {
            shown.push_back(&options[i]);
            numbers.push_back(static_cast<int>(i) + 1);
        }
    if (shown.empty()) return 0;
    // The enabled flags count only if every shown option has one; a single option without a flag
    // makes the list ignore them all.
    bool flags = std::all_of(shown.begin(), shown.end(), [](const AlertOption* o) { return o->enabled.has_value(); });
    int longest = 0;
    for (const auto* o : shown) longest = std::max(longest, len(o->text));
    const int n = static_cast<int>(shown.size());
    PlacedList p = place_list(a, g, lines, n, longest);
    const Layout& l = p.layout;
    std::vector<std::string> labels;
    for (const auto* o : shown) labels.push_back(rt::fmt::left(o->text, p.width));
    ListView lv(std::move(labels), l.content_top, l.content_left, l.content_rows, p.width);
    if (flags)
        for (const auto* o : shown) lv.enabled.push_back(*o->enabled);
    // Takes the first shown option at or after the wanted number: with numbers 1 and 3, a start of
    // 2 highlights 3. A start past the last number falls back to the first line.
    int start = 0;
    if (a.start)
        for (int i = 0; i < n; ++i)
            if (numbers[static_cast<std::size_t>(i)] >= *a.start) {
                start = i;
                break;
            }
    // The starting option at most half a list height from the top.
    lv.start_at(start, l.content_rows / 2);

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    draw_footer(c, l, a.footer);
    int chosen = run_list(
        c, lv, "MYALERT",
        [&](const rt::ModalEvent& e) {
            return help_key(e.key, a.help.at(numbers[static_cast<std::size_t>(lv.cur())]));
        },
        0, true);
    return chosen < 0 ? 0 : numbers[static_cast<std::size_t>(chosen)];
}

// ---------------------------------------------------------------- multi-select

namespace {

// One line of the multi-select; the value, not the label, is what goes into the selection text.
struct MultiLine {
    std::string label;
    std::optional<std::string> value;  // none: cannot be chosen
    bool chosen = false;
};

// Values are joined by single blanks in list order, whatever the order in which they were marked.
std::string join_selection(const std::vector<MultiLine>& ml) {
    std::string s;
    for (const auto& m : ml) {
        if (!m.chosen || !m.value) continue;
        if (!s.empty()) s += ' ';
        s += *m.value;
    }
    return s;
}

bool in_selection(std::string_view selection, const std::string& value) {
    // The blanks on both sides make only whole values match: "10" is not found in "100 20".
    std::string hay = " " + trimmed(selection) + " ";
    return hay.find(" " + value + " ") != std::string::npos;
}

}  // namespace

// Marks are kept in ml and turned into the selection text only on acceptance, so leaving with Esc
// changes nothing in the arguments.
int run_multi(Console& c, AlertArgs& a, const Geometry& g, std::vector<std::string> lines) {
    std::vector<MultiLine> ml;
    for (const auto& it : a.items) ml.push_back(MultiLine{a.trim ? trimmed(it.label) : it.label, it.value});
    // The "everything" line is offered only if each item can be chosen. It goes first, so its
    // marker also leads the joined text, where MYALCHSED looks for it.
    if (!rt::fmt::empty_text(a.everything) &&
        std::all_of(ml.begin(), ml.end(), [](const MultiLine& m) { return m.value.has_value(); }))
        ml.insert(ml.begin(), MultiLine{"»"_cp + a.everything, everything_marker()});
    if (ml.empty()) return 0;
    const std::string original = a.selection.value_or(std::string());
    // The length of the incoming text, trailing blanks included, is the room for the answer, so a
    // caller must pad it first, as selection_room does. An empty selection leaves room for no
    // value that has any text.
    const std::size_t capacity = original.size();
    for (auto& m : ml) m.chosen = m.value && in_selection(original, *m.value);

    int longest = 0;
    for (const auto& m : ml) longest = std::max(longest, len(m.label));
    const int n = static_cast<int>(ml.size());
    // Two extra columns hold the mark and the blank after it.
    PlacedList p = place_list(a, g, lines, n, longest + 2);
    const Layout& l = p.layout;
    ListView lv({}, l.content_top, l.content_left, l.content_rows, p.width);
    // The marks are part of the label text, so each change of a choice must rebuild the labels
    // before the next draw.
    auto relabel = [&] {
        lv.labels.clear();
        for (const auto& m : ml) {
            std::string mark = !m.value ? "■"_cp : (m.chosen ? std::string(">") : std::string(" "));
            lv.labels.push_back(rt::fmt::padr(mark + " " + m.label, p.width));
        }
    };
    relabel();
    lv.start_at(0, 0);
    std::string help = a.help.at(1);
    if (help.empty()) help = "___CHOOSER";

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    draw_footer(c, l, a.footer);
    auto toggle = [&] {
        MultiLine& m = ml[static_cast<std::size_t>(lv.cur())];
        if (!m.value) {
            c.tone(100, 1);
            return;
        }
        m.chosen = !m.chosen;
        // The mark is set first and the joined length measured after it. With a capacity of 5, "AB
        // CD" fits; adding "E" would make 7, so the mark is taken back and a message shown.
        if (m.chosen && join_selection(ml).size() > capacity) {
            m.chosen = false;
            alert(c, "Zbyt dużo wybranych!"_cp);
        }
        relabel();
    };
    int closed = run_list(
        c, lv, "MYALERT",
        [&](const rt::ModalEvent& e) {
            if (help_key(e.key, help)) return true;
            // Space is taken before the list sees it and toggles the current line. Choosing a line
            // only closes the dialog and does not mark that line.
            if (e.key != key::Space) return false;
            toggle();
            return true;
        },
        2, false);
    if (closed < 0) return 0;
    // Padded back to the incoming length, so the text can be passed in again with the same room.
    a.selection = rt::fmt::padr(join_selection(ml), static_cast<std::int64_t>(capacity));
    return closed + 1;
}

// ---------------------------------------------------------------- multi-select helpers

Value MYALCHADD(const Value& label, const Value& value, const Value& extra) {
    Value copy = extra;
    if (extra.is_array()) copy = Value::array(extra.array_items());  // the caller's array may change later
    return Value::array(rt::Array{label, value, copy});
}

// Three bytes in CP852, the length that MYALCHSED compares at the start of a selection.
std::string everything_marker() { return std::string("\x01") + "÷"_cp + "\x02"; }

std::string selection_room(const std::vector<MultiItem>& items, std::string_view chosen) {
    // Room for every line marked at once: the marker plus a blank and the value for each item.
    // Values "A" and "BC" need 3 + 2 + 3 = 8. A chosen text that is already longer sets the length
    // itself, so it is not cut.
    std::size_t room = everything_marker().size();
    for (const MultiItem& m : items)
        if (m.value) room += 1 + m.value->size();
    return rt::fmt::padr(chosen, static_cast<std::int64_t>(std::max(room, chosen.size())));
}

// The text form under which a value is stored and later looked up, so both sides must go through
// here. Numbers use their shortest form, 5 as "5" and 2.5 as "2.5"; types without a case give an
// empty text.
std::string selection_text(const Value& v) {
    switch (v.type()) {
        case rt::Type::Text: return trimmed(v.text());
        case rt::Type::Number: {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, v.number());
            return std::string(buf, r.ptr);
        }
        case rt::Type::Date: return rt::fmt::dtos(v.date());
        case rt::Type::Logical: return v.logical() ? "T" : "F";
        default: return {};
    }
}

std::vector<MultiItem> multi_items(const Value& items, bool trim) {
    std::vector<MultiItem> out;
    if (!items.is_array()) return out;
    for (const auto& it : items.array_items()) {
        MultiItem m;
        if (it.is_array() && !it.array_items().empty()) {
            const auto& sub = it.array_items();
            m.label = sub[0].is_text() ? sub[0].text() : rt::display_text(sub[0]);
            // An item without a second element, or with nil there, keeps no value: it is shown but
            // cannot be marked. A plain text item is treated the same way.
            if (sub.size() > 1 && !sub[1].is_nil()) m.value = selection_text(sub[1]);
        } else if (it.is_text()) {
            m.label = it.text();
        } else {
            continue;
        }
        if (trim) m.label = trimmed(m.label);
        out.push_back(std::move(m));
    }
    return out;
}

bool MYALCHSED_exact(std::string_view selection, const Value& value) {
    return !value.is_nil() && in_selection(selection, selection_text(value));
}

bool MYALCHSED(std::string_view selection, const Value& value) {
    if (value.is_nil()) return false;
    // The marker counts as every value chosen, but only at the very start and only for a value
    // that is not nil; MYALCHSED_exact asks for the value itself.
    if (selection.substr(0, 3) == everything_marker()) return true;
    return MYALCHSED_exact(selection, value);
}

std::string CHOOSER(Console& c, const std::string& selection, const std::vector<MultiItem>& items,
                    std::string_view message, bool everything) {
    AlertArgs a;
    a.message = std::string(message);
    a.items = items;
    if (everything) a.everything = "░WSZYSTKIE"_cp;
    a.selection = selection;
    // Zero means the list was left or had no lines, and the caller's text is returned as it came.
    // The room for the choice is the length of selection.
    if (MYALERT(c, a) == 0) return selection;
    return *a.selection;
}

}  // namespace hr
