// MYALERT: the kind of dialog chosen from its arguments, the xBase argument list turned into typed arguments, the
// shorthands and the hooks that let code below the dialogs show a message.
#include "screen/dialogs/dialog.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "common/alert_hook.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/dialogs/dialog_internal.hpp"

namespace hr {

using rt::Console;
using rt::Value;
using rt::operator""_cp;

namespace {

// A message alone: timed (at most `wait` seconds, 0 until a key, negative closes at once) or until a key.
int run_notice(Console& c, const AlertArgs& a, const Geometry& g, std::vector<std::string> lines, double wait) {
    Layout l = layout(g, std::move(lines), false, false, 0, 0, false, a.align);
    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    if (wait >= 0)
        if (const int k = rt::wait_key(c, wait); k != 0 && a.key_stays) c.put_key_first(k, c.last_mods());
    return 0;
}

}  // namespace

// The first match decides the kind: fields, then wait, then selection, then start; what remains is
// a row of buttons. A caller that fills several of these gets the earliest. The arguments are
// changed in place: default options and trimmed texts are stored in them, and the multi-select
// writes its result there.
int MYALERT(Console& c, AlertArgs& a) {
    RT_PROC("MYALERT");
    DialogScope scope(c);
    const bool form = !a.fields.empty();
    Geometry g = geometry(c, form);
    // A caller can only lower the height: with greatest at 23, a max_height of 40 gives 23 and 1
    // gives 3. Zero or less sets no limit.
    if (a.max_height > 0) g.greatest = std::clamp(a.max_height, 3, g.greatest);
    std::vector<std::string> lines;
    if (!rt::fmt::empty_text(a.message)) lines = wrap_message(a.message, g.wrap, a.trim);

    if (form) return run_form(c, a, std::move(lines));
    if (a.wait) return run_notice(c, a, g, std::move(lines), *a.wait);
    if (a.selection) return run_multi(c, a, g, std::move(lines));
    // Only absent options get this button, which returns 1 on Enter. An empty option list is kept
    // as it is and ends in the notice below.
    if (!a.options) a.options = std::vector<AlertOption>{AlertOption{"Naciśnij ENTER lub ESC"_cp, {}}};
    if (a.trim)
        for (auto& o : *a.options) o.text = trimmed(o.text);
    if (a.start) return run_choice_list(c, a, g, std::move(lines));
    std::vector<std::pair<int, std::string>> shown;
    // Blank options are dropped but the rest keep their place in the array: "Tak", "", "Nie" gives
    // buttons numbered 1 and 3, and those are the numbers returned.
    for (std::size_t i = 0; i < a.options->size(); ++i)
        if (!rt::fmt::empty_text((*a.options)[i].text))
            shown.emplace_back(static_cast<int>(i) + 1, (*a.options)[i].text);
    // Nothing to press: the message stays until a key.
    if (shown.empty()) return run_notice(c, a, g, std::move(lines), 0);
    return run_buttons(c, a, g, std::move(lines), shown);
}

// ---------------------------------------------------------------- the xBase argument list

namespace {

// Options: texts, {text, enabled} and {block} (the block, given the item, returns the text). Anything else keeps
// its number but is not shown.
std::vector<AlertOption> alert_options(const Value& options) {
    std::vector<AlertOption> out;
    auto items = options.array_items();  // a copy: a block may change the array
    for (const auto& it : items) {
        AlertOption o;
        Value text;
        if (it.is_text()) {
            text = it;
        } else if (it.is_array() && !it.array_items().empty()) {
            const auto& sub = it.array_items();
            if (sub[0].is_block()) {
                // The block receives the whole item, itself included as the first element, so it
                // can use the other elements to build its text.
                Value arg = it;
                text = sub[0].block()->call(std::span<Value>(&arg, 1));
            } else {
                text = sub[0];
            }
            // Without a logical second element enabled stays unset, which the choice list tells
            // apart from false.
            if (sub.size() > 1 && sub[1].is_logical()) o.enabled = sub[1].logical();
        }
        if (text.is_text()) o.text = text.text();
        // Pushed even when no text was found, because the position in this vector becomes the
        // option's number.
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace

// Maps positions to fields by type: an argument that is missing or of another type leaves the
// field's default. The type of the second argument and of the fifth selects the kind of dialog,
// and the fourth is either the text of the "everything" line or the number of the default button.
AlertArgs alert_args(std::span<const Value> args) {
    auto arg = [&](std::size_t i) -> const Value& {
        // Static, because the lambda returns a reference that must outlive the call.
        static const Value nil;
        return i < args.size() ? args[i] : nil;
    };
    AlertArgs a;
    if (arg(0).is_text()) a.message = arg(0).text();
    // Read ahead of the other flags because multi_items below already needs it.
    if (arg(9).is_logical()) a.trim = arg(9).logical();
    const Value& options = arg(1);
    const Value& start = arg(4);
    // The first element alone decides that this is a form; later elements that are not fields are
    // then skipped.
    bool form = options.is_array() && !options.array_items().empty() && options.array_items()[0].is_object();
    if (form) {
        for (const auto& it : options.array_items())
            if (it.is_object())
                if (auto gp = std::dynamic_pointer_cast<rt::Get>(it.object())) a.fields.push_back(gp);
    } else if (options.is_number()) {
        a.wait = options.number();
    } else if (start.is_text()) {
        a.items = multi_items(options, a.trim);
        a.selection = start.text();
        if (arg(3).is_text()) a.everything = arg(3).text();
    } else {
        if (options.is_array()) a.options = alert_options(options);
        if (start.is_number()) a.start = static_cast<int>(start.number());
    }
    if (arg(2).is_text()) a.footer = arg(2).text();
    if (arg(3).is_number()) a.deflt = static_cast<int>(arg(3).number());
    a.help = help_names(arg(5));
    if (arg(6).is_number()) a.row = static_cast<int>(arg(6).number());
    if (arg(7).is_number()) a.col = static_cast<int>(arg(7).number());
    if (arg(10).is_number()) a.align = static_cast<int>(arg(10).number());
    if (arg(11).is_logical()) a.title_bar = arg(11).logical();
    if (arg(12).is_logical()) a.on_top = arg(12).logical();
    return a;
}

Value MYALERT(Console& c, std::span<Value> args) {
    AlertArgs a = alert_args(args);
    int r = MYALERT(c, a);
    // The selection works as a by-reference argument: the fifth one is overwritten with the
    // result. After Esc it gets its old text back, since run_multi changes the selection only when
    // the list is accepted.
    if (a.selection && args.size() > 4) args[4] = Value(*a.selection);
    return Value::integer(r);
}

HelpNames help_names(const Value& help) {
    HelpNames h;
    if (help.is_text()) h.all = help.text();
    if (help.is_array()) {
        h.given_per_option = true;
        // An entry that is not text becomes an empty name instead of being skipped, so the later
        // names stay with their options.
        for (const auto& v : help.array_items()) h.per_option.push_back(v.is_text() ? v.text() : std::string());
    }
    return h;
}

// ---------------------------------------------------------------- shorthands

namespace {
std::vector<AlertOption> options_of(const std::vector<std::string>& texts) {
    std::vector<AlertOption> out;
    for (const auto& t : texts) out.push_back(AlertOption{t, {}});
    return out;
}
}  // namespace

int alert(Console& c, std::string_view message) {
    AlertArgs a;
    a.message = std::string(message);
    return MYALERT(c, a);
}

int alert(Console& c, std::string_view message, const std::vector<std::string>& buttons, int deflt) {
    AlertArgs a;
    a.message = std::string(message);
    a.options = options_of(buttons);
    a.deflt = deflt;
    return MYALERT(c, a);
}

// Setting start, even to 0, is what selects the list instead of buttons. Returns the item's number
// from 1, or 0 when the list is left or has nothing to show.
int alert_list(Console& c, std::string_view message, const std::vector<std::string>& items, int start) {
    AlertArgs a;
    a.message = std::string(message);
    a.options = options_of(items);
    a.start = start;
    return MYALERT(c, a);
}

void alert_timed(Console& c, std::string_view message, double seconds) {
    AlertArgs a;
    a.message = std::string(message);
    a.wait = seconds;
    MYALERT(c, a);
}

// ---------------------------------------------------------------- hooks of the helpers

void install_dialog_hooks() {
    set_alert_hook([](std::string_view message) {
        if (rt::has_console()) {
            alert(rt::console(), message);
            return;
        }
        std::string text(message);
        // On stderr a semicolon in the message becomes a line break, and the CP852 text is
        // converted to UTF-8.
        std::replace(text.begin(), text.end(), ';', '\n');
        std::fprintf(stderr, "%s\n", rt::cp852_to_utf8(text).c_str());
    });
    set_choice_hook([](std::string_view title, const std::vector<std::string>& items, int initial) {
        // A message can fall back to stderr, but a choice needs an answer, so this hook throws.
        if (!rt::has_console()) throw std::logic_error("choose_from_list: no console to ask on");
        return alert_list(rt::console(), title, items, initial);
    });
}

}  // namespace hr
