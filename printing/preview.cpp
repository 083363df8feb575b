/*
 * Shows a report on the screen page by page and lets the user move through it, search it and
 * narrow it to a group. EKRAN0 declares the PRIVATE variables for layout, menu and row count, runs
 * the start hook and hands over to PRZEGLADAJ, whose loop turns keys and clicks into movements.
 * The movements share one agreement: preview().first is the record in the top row, LW is the
 * number of rows filled, and the record pointer rests just after the last record shown. Page
 * movements place the pointer on the wanted first record and let STRONA draw; line movements
 * scroll and restore the agreement themselves.
 */
#include "printing/preview.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The preview open now: the first record on the screen (0 when none).
struct PreviewState {
    bool open = false;
    std::uint32_t first = 0;
};

PreviewState& preview() {
    static PreviewState p;
    return p;
}

// The layout is read from the variables at each use, so a change made by a report routine counts
// from the next call on. The defaults below repeat the values that EKRAN0 declares.
int var_int(std::string_view name, int def) { return static_cast<int>(run_number(name, def)); }
int rows_per_screen() { return var_int("AILR", 18); }
int top_row() { return var_int("APOCZ", 5); }
int bottom_row() { return var_int("DL", 22); }
int shown() { return var_int("LW", 0); }

rt::dbf::WorkArea* table() {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    return wa.used() ? &wa : nullptr;
}

// Where the record pointer stands, to come back to it.
struct Position {
    std::uint32_t record = 0;
    bool at_end = true;
    static Position of(rt::dbf::WorkArea& wa) { return {wa.recno(), wa.eof()}; }
    void restore(rt::dbf::WorkArea& wa) const {
        // At end of file there is no real record to return to. Going one past the last record
        // number brings that state back, for example go_to(101) in a table of 100 records.
        if (at_end) {
            wa.go_to(wa.reccount() + 1);
        } else {
            wa.go_to(record);
        }
    }
};

void show_record(int row) { call_report_routine("ELIN", {Value::integer(row)}); }

void mark(int row, bool more, std::string_view arrow) {
    rt::Console& c = rt::console();
    if (more) {
        c.write_at(row, 79, arrow, color_var("C_I"));
    } else {
        // Drawing the frame's vertical line again wipes an arrow left by an earlier page.
        c.write_at(row, 79, "│"_cp);
    }
}

// After the last record on the screen.
void go_after_screen(rt::dbf::WorkArea& wa) {
    if (preview().first == 0) {
        wa.go_to(wa.reccount() + 1);
        return;
    }
    wa.go_to(preview().first);
    // The step is made with skip so that it follows the active order and filter, where adding to
    // the record number would not. In a plain table, first 10 with 18 rows shown leads to record
    // 28.
    wa.skip(shown());
}

void notice(std::string_view text) { UWAGA(rt::console(), text); }

// Tries one step back from the first record and asks for bof, since under an order or a filter the
// record number does not tell what comes before. The probe moves the pointer, so the old position
// is restored before returning; an empty screen counts as the first one.
bool at_first_screen(rt::dbf::WorkArea& wa) {
    if (preview().first == 0) return true;
    Position here = Position::of(wa);
    wa.go_to(preview().first);
    wa.skip(-1);
    const bool first = wa.bof();
    here.restore(wa);
    return first;
}

// A text literal of the expression language for any text: pieces between quotation marks joined with CHR(34).
std::string text_literal(std::string_view s) {
    std::string out;
    std::size_t from = 0;
    for (;;) {
        auto q = s.find('"', from);
        out += "\"" + std::string(s.substr(from, q == std::string_view::npos ? q : q - from)) + "\"";
        if (q == std::string_view::npos) break;
        out += "+CHR(34)+";
        from = q + 1;
    }
    return out;
}

// The first field compared as text with a typed value: the value is a literal, never expression text.
std::string group_filter(const rt::dbf::FieldDef& f, std::string_view value) {
    const std::string field = "FIELD->" + f.name;
    std::string as_text;
    switch (f.type) {
        case 'N':
        case 'F': as_text = "LTRIM(STR(" + field + "))"; break;
        case 'D': as_text = "DTOC(" + field + ")"; break;
        case 'L': as_text = "IIF(" + field + ",\"T\",\"F\")"; break;
        default: as_text = "RTRIM(" + field + ")";
    }
    return as_text + "==" + text_literal(value);
}

// One upper-case field under a message; the trimmed text, or nullopt for Esc.
std::optional<std::string> ask_value(std::string_view message, int width, const char* name, const char* help) {
    Value v(std::string(static_cast<std::size_t>(std::max(width, 1)), ' '));
    FormFields fields{ALERTGET(rt::GetSetBlock::of(v), name, "@!", {}, {}, {}, {}, help)};
    AlertArgs a;
    a.message = std::string(message);
    a.fields.assign(fields.begin(), fields.end());
    if (MYALERT(rt::console(), a) != 1) return std::nullopt;
    return std::string(rt::fmt::alltrim(v.is_text() ? v.text() : std::string()));
}

void search() {
    if (rt::memvars().exists("szukekr")) {
        call_hook("WYDSZUK");
        return;
    }
    rt::dbf::WorkArea* wa = table();
    if (!wa || wa->field_count() == 0) return;
    std::string key = wa->order_key();
    std::string field;
    if (!key.empty()) {
        // Only the first part of a compound key is asked for: FIELD->NAZ+FIELD->IMIE gives NAZ
        // once the alias is removed below.
        field = key.substr(0, key.find('+'));
        std::string up = rt::upper(field);
        // The longer prefix goes first, because removing FIELD-> from _FIELD->NAZ would leave
        // _NAZ. The upper-case copy finds the prefix in any case, and both strings are cut
        // together so that the offsets keep matching.
        for (const char* prefix : {"_FIELD->", "FIELD->"}) {
            for (auto at = up.find(prefix); at != std::string::npos; at = up.find(prefix)) {
                up.erase(at, std::char_traits<char>::length(prefix));
                field.erase(at, std::char_traits<char>::length(prefix));
            }
        }
        field = std::string(rt::fmt::alltrim(field));
    } else {
        field = wa->field(0).name;
    }
    const int idx = wa->field_index(field);
    // A key part that is not a plain field of the table, such as a function call, ends the search
    // before anything is asked.
    if (idx < 0) return;
    auto value = ask_value("Podaj wartość klucza "_cp + field, wa->field(idx).len, "KLUCZ0", "_WYDRSZUK");
    if (!value) return;
    Position before = Position::of(*wa);
    bool found = false;
    if (wa->controlling()) {
        found = wa->seek(Value(*value));
    } else {
        // Without a controlling order the table is read from the top for the first field text that
        // begins with the value. The "@!" picture made the value upper case, so the field text is
        // raised too; an empty value matches the first record.
        for (wa->go_top(); !wa->eof(); wa->skip(1)) {
            std::string text = rt::upper(rt::fmt::alltrim(rt::devout_text(wa->get(idx))));
            if (text.compare(0, value->size(), *value) == 0) {
                found = true;
                break;
            }
        }
    }
    if (!found) {
        CMT(rt::console(), "Brak rekordu");
        ring(rt::console());
        // The screen still shows the old page, so the pointer must go back to just after it or the
        // next movement would start from the wrong place.
        before.restore(*wa);
        return;
    }
    STRONA();
}

void group(bool& filter_changed) {
    if (rt::memvars().exists("gr")) {
        call_hook("STARTGR");
        return;
    }
    rt::dbf::WorkArea* wa = table();
    if (!wa || wa->field_count() == 0) return;
    const rt::dbf::FieldDef& f = wa->field(0);
    auto value = ask_value("Podaj zakres pola "_cp + f.name, f.len, "GGGG", "_WYDRZAKR");
    if (!value) return;
    wa->set_filter(group_filter(f, *value));
    // Tells PRZEGLADAJ that the filter in force is no longer the caller's, so that it can put the
    // earlier one back on leaving.
    filter_changed = true;
    call_hook("STARTGR");
    // The hook is report code and may leave another table or none selected, so the pointer taken
    // before it is not used again.
    if ((wa = table()) == nullptr) return;
    wa->go_top();
    STRONA();
}

// The menu line: the enabled items of WM_P side by side; the chosen position, 0 for Esc, or a Ctrl key.
struct MenuItem {
    std::string label;
    bool enabled = true;
    int col = 0;
};

// An element of WM_P that is not text is a disabled item, shown under its standard label. It keeps
// its place in the list, because the browser picks the action by position.
std::vector<MenuItem> menu_items() {
    std::vector<MenuItem> items;
    Value* wm = rt::memvars().find("WM_P");
    if (!wm || !wm->is_array()) return items;
    int col = 1;
    for (const Value& v : wm->array_items()) {
        MenuItem m;
        m.enabled = v.is_text();
        m.label = v.is_text() ? v.text() : std::string();
        if (!m.enabled) {
            static const char* names[] = {"Następny_ekr", "Poprzedni_ekr",       "1-szy", "Ostatni", "Szukaj",
                                          "Grupa",        "Zakończ_przeglądanie"};
            std::size_t i = items.size();
            m.label = i < 7 ? rt::utf8_to_cp852(names[i]) : std::string();
        }
        m.col = col;
        // Labels are in CP852, one byte to a character, so size() is also the width on the screen.
        // The first label has 12 characters and starts at column 1, which puts the second at 14.
        col += static_cast<int>(m.label.size()) + 1;
        items.push_back(std::move(m));
    }
    return items;
}

void draw_menu(const std::vector<MenuItem>& items, int current) {
    rt::Console& c = rt::console();
    const std::string colour = color_var("C_S");
    c.fill(kPreviewMenuRow, 0, kPreviewMenuRow, c.maxcol(), ' ', color_slot(colour, 0));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& m = items[i];
        rt::Attr a = static_cast<int>(i) + 1 == current ? color_slot(colour, 1) : color_slot(colour, 0);
        // Set last so that a disabled item keeps its own colour even when it is the current one.
        if (!m.enabled) a = color_slot(colour, 4);
        c.write_at(kPreviewMenuRow, m.col, m.label, a);
    }
}

int next_enabled(const std::vector<MenuItem>& items, int from, int step) {
    const int n = static_cast<int>(items.size());
    for (int i = 1; i <= n; ++i) {
        // Positions count from 1 and wrap round. From 1 with step -1 and 7 items, (0 - 1) % 7 is
        // -1 in C++, adding 7 gives 6, and the result is position 7. The last round comes back to
        // the starting item itself.
        int at = ((from - 1 + step * i) % n + n) % n + 1;
        if (items[static_cast<std::size_t>(at - 1)].enabled) return at;
    }
    return from;
}

}  // namespace

void SPR_GR() {
    rt::dbf::WorkArea* wa = table();
    mark(top_row(), wa && !at_first_screen(*wa), "«"_cp);
}

// Relies on the pointer standing just after the last record shown: if that is end of file, nothing
// lies below.
void SPR_DL() {
    rt::dbf::WorkArea* wa = table();
    mark(top_row() + rows_per_screen() - 1, wa && !wa->eof(), "»"_cp);
}

// Draws a page starting at the current record. The pointer is left after the last record drawn and
// LW holds the rows filled, which the other movements build on.
void STRONA() {
    rt::Console& c = rt::console();
    c.scroll(top_row(), 1, bottom_row(), 78, 0);
    rt::dbf::WorkArea* wa = table();
    preview().first = wa && !wa->eof() ? wa->recno() : 0;
    SPR_GR();
    int n = 0;
    // The table is looked up again around the report's line routine, since that routine may change
    // the current work area.
    while (n < rows_per_screen() && (wa = table()) != nullptr && !wa->eof()) {
        show_record(top_row() + n);
        if ((wa = table()) != nullptr) wa->skip(1);
        ++n;
    }
    set_run_number("LW", n);
    SPR_DL();
}

void PRZEPGDN() {
    rt::dbf::WorkArea* wa = table();
    if (!wa || wa->eof()) {
        notice("Koniec zbioru.");
        return;
    }
    // One step back makes the last record of this page the first of the next, so consecutive pages
    // share a line.
    wa->skip(-1);
    STRONA();
}

void PRZEPGUP() {
    rt::dbf::WorkArea* wa = table();
    if (!wa || at_first_screen(*wa)) {
        notice("Początek zbioru."_cp);
        return;
    }
    go_after_screen(*wa);
    // The old first record becomes the last line of the new page. With 18 rows, first 35 and all
    // 18 shown, the pointer goes to 53 and then back 35 to 18, so the page covers 18 to 35.
    wa->skip(-(shown() + rows_per_screen() - 1));
    // Fewer records lie above than a page holds, so the page starts at the first one.
    if (wa->bof()) wa->go_top();
    STRONA();
}

void PRZEPOCZ() {
    if (rt::dbf::WorkArea* wa = table()) wa->go_top();
    STRONA();
}

void PRZEKON() {
    if (rt::dbf::WorkArea* wa = table()) {
        wa->go_bottom();
        // With 100 records and 18 rows this lands on 83, and the page ends exactly at the last
        // record.
        wa->skip(-(rows_per_screen() - 1));
        if (wa->bof()) wa->go_top();
    }
    STRONA();
}

void PRZEGORA() {
    rt::dbf::WorkArea* wa = table();
    if (!wa) return;
    if (at_first_screen(*wa)) {
        mark(top_row(), false, {});
        notice("Początek zbioru."_cp);
        return;
    }
    rt::Console& c = rt::console();
    wa->go_to(preview().first);
    wa->skip(-1);
    c.scroll(top_row(), 1, top_row() + rows_per_screen() - 1, 78, -1);
    preview().first = wa->recno();
    show_record(top_row());
    // A short page grows by the new line until it is full; on a full page the bottom line has
    // scrolled away. This must be stored before go_after_screen, which counts with it.
    set_run_number("LW", std::min(shown() + 1, rows_per_screen()));
    if ((wa = table()) == nullptr) return;
    go_after_screen(*wa);
    SPR_GR();
    SPR_DL();
}

void PRZEDOL() {
    rt::dbf::WorkArea* wa = table();
    if (!wa || wa->eof()) {
        mark(top_row() + rows_per_screen() - 1, false, {});
        notice("Koniec zbioru.");
        return;
    }
    rt::Console& c = rt::console();
    c.scroll(top_row(), 1, top_row() + rows_per_screen() - 1, 78, 1);
    // The line routine may move the pointer, so the position is kept and the step to the next
    // record is made from there.
    const Position here = Position::of(*wa);
    show_record(top_row() + std::max(shown(), 1) - 1);
    if ((wa = table()) == nullptr) return;
    here.restore(*wa);
    wa->skip(1);
    // The top line has scrolled away, so the first record moves on by one too, while LW stays as
    // it was.
    if (preview().first != 0) {
        Position after = Position::of(*wa);
        wa->go_to(preview().first);
        wa->skip(1);
        preview().first = wa->eof() ? 0 : wa->recno();
        after.restore(*wa);
    }
    SPR_GR();
    SPR_DL();
}

void PRZEGLADAJ() {
    RT_PROC("PRZEGLADAJ");
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* wa = table();
    struct Leave {
        Value cargo = report_cargo();
        bool exact = rt::settings().exact;
        std::optional<rt::dbf::WorkArea::FilterState> filter;
        int area = rt::dbf::Workspace::instance().current_number();
        bool filter_changed = false;
        PreviewState outer = preview();
        // Runs on each way out, including an exception. The catch keeps a second exception from
        // leaving the destructor, which would end the program, and the outer preview's state is
        // put back even if an earlier step failed.
        ~Leave() {
            try {
                rt::settings().exact = exact;
                rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().area(area);
                if (filter_changed && filter && filter->condition && wa.used()) wa.set_filter(*filter);
                report_cargo() = cargo;
            } catch (...) {}
            preview() = outer;
        }
    } leave;
    if (wa) leave.filter = wa->filter_state();
    preview() = PreviewState{true, 0};

    c.scroll(4, 1, 22, 78, 0);
    call_report_routine("ENAG");
    STRONA();
    // With EXACT off, an xBase = compares text only up to the length of its right operand.
    rt::settings().exact = false;

    std::vector<MenuItem> items = menu_items();
    int current = std::max(1, var_int("WW_WYB", 1));
    if (current > static_cast<int>(items.size())) current = 1;
    rt::ModalLoop loop(c, rt::MaskKeyboard | rt::MaskLeftDown);
    std::vector<int> views;
    // The areas are added in item order, because a click's view number is used below as an index
    // into items.
    for (const MenuItem& m : items)
        views.push_back(
            loop.add_view({kPreviewMenuRow, m.col, kPreviewMenuRow, m.col + static_cast<int>(m.label.size()) - 1}));
    loop.on_resize = [&] { draw_menu(items, current); };
    // The function-key macros are off while the menu waits and on again for the chosen action.
    struct Macros {
        // Makes both calls harmless when repeated, so the destructor turns the macros on only if
        // they are still off, as when next() throws.
        bool off = false;
        void set_off() {
            if (!off) register_services().macros_off();
            off = true;
        }
        void set_on() {
            if (off) register_services().macros_on();
            off = false;
        }
        ~Macros() {
            try {
                set_on();
            } catch (...) {}
        }
    } macros;
    for (;;) {
        draw_menu(items, current);
        c.set_cursor_shape(rt::CursorShape::None);
        macros.set_off();
        rt::ModalEvent e = loop.next();
        macros.set_on();
        int choice = 0;
        switch (e.key) {
            case rt::key::Esc: return;
            case rt::key::ctrl('c'): choice = 1; break;
            case rt::key::ctrl('r'): choice = 2; break;
            case rt::key::ctrl('a'): choice = 3; break;
            case rt::key::ctrl('f'): choice = 4; break;
            case rt::key::ctrl('x'): PRZEDOL(); continue;
            case rt::key::ctrl('e'): PRZEGORA(); continue;
            case rt::key::Left: current = next_enabled(items, current, -1); continue;
            case rt::key::Right: current = next_enabled(items, current, 1); continue;
            case rt::key::Enter: choice = current; break;
            case rt::key::LeftDown:
                if (e.view >= 0 && items[static_cast<std::size_t>(e.view)].enabled) choice = e.view + 1;
                break;
            default: break;
        }
        // The Ctrl keys and Enter also pass through here, so they cannot start a disabled or
        // absent item.
        if (choice == 0 || choice > static_cast<int>(items.size()) ||
            !items[static_cast<std::size_t>(choice - 1)].enabled)
            continue;
        current = choice;
        set_run_number("WW_WYB", choice);
        switch (choice) {
            case 1: PRZEPGDN(); break;
            case 2: PRZEPGUP(); break;
            case 3: PRZEPOCZ(); break;
            case 4: PRZEKON(); break;
            case 5: search(); break;
            case 6: group(leave.filter_changed); break;
            // Position 7 closes the preview, as would an item placed after it.
            default: return;
        }
    }
}

void EKRAN0() {
    RT_PROC("EKRAN0");
    const Value nz = report_code();
    rt::PrivateScope vars;
    vars.declare("T", Value("E"));
    vars.declare("AILL", Value::integer(1));
    vars.declare("AILR", Value::integer(18));
    vars.declare("APOCZ", Value::integer(5));
    vars.declare("DL", Value::integer(22));
    vars.declare("NZ", nz);
    vars.declare("ZBS", nz);
    vars.declare("TWYB", Value(" "));
    Value menu = Value::array(0);
    for (const char* item :
         {"Następny_ekr", "Poprzedni_ekr", "1-szy", "Ostatni", "Szukaj", "Grupa", "Zakończ_przeglądanie"})
        menu.array_items().push_back(Value(rt::utf8_to_cp852(item)));
    vars.declare("WM_P", menu);
    vars.declare("LW", Value::integer(0));
    vars.declare("WW_WYB", Value::integer(1));
    vars.declare("KLUCZ0", Value(""));
    vars.declare("HHHH", Value(""));
    vars.declare("GGGG", Value(""));
    vars.declare("RRRR", Value(""));
    // Done before the start hook, so that the hook can choose another starting record.
    if (rt::dbf::WorkArea* wa = table()) wa->go_top();
    call_hook("STARTWYDR");
    // A cancelled run leaves without the preview and without the end hook.
    if (run_cancelled()) return;
    // Text names a function to call, a block is evaluated, and anything else means the built-in
    // browser.
    Value* how = rt::memvars().find("CZYM_PRZEG");
    if (how && how->is_text()) {
        std::vector<Value> none;
        rt::functions().call(rt::fmt::alltrim(how->text()), none);
    } else if (how && how->is_block()) {
        rt::eval_block(*how);
    } else {
        PRZEGLADAJ();
    }
    call_hook("ENDWYDR");
}

namespace {

const rt::StateReset preview_reset("printing: preview", [] { preview() = PreviewState{}; });

}  // namespace

}  // namespace hr
