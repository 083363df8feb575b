/*
 * Puts the archive's questions, entry forms, progress display and reports on the text console. The
 * two entry forms share one pattern: local Values hold padded copies of the input, the fields edit
 * those Values, MYALERT runs the dialog, and the result is passed on only after a confirmation. A
 * cancelled form is reported as false or an empty optional. The constructor saves the whole screen
 * in screen_, which restore_screen later puts back.
 */
#include <algorithm>

#include "archive/archive_ui.hpp"
#include "printing/lists/tmp_report.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/datasets/paths.hpp"

namespace hr::arc {

using rt::operator""_cp;
using rt::Value;

namespace {

// The callback captures its own copy of text, so the label does not depend on the caller's string
// staying alive.
BGetRef label_at(std::string text, int row, int col) {
    ButtonSpec s;
    s.kind = ButtonKind::Display;
    s.display = [text] { return text; };
    s.row = row;
    s.col = col;
    return BUTTONNEW(std::move(s));
}

}  // namespace

ConsoleArchiveUi::ConsoleArchiveUi() {
    rt::Console& c = rt::console();
    // Saves from 0,0 to the last row and column, because restore_screen writes back a full screen
    // too.
    screen_ = c.save_screen(0, 0, c.maxrow(), c.maxcol());
}

ConsoleArchiveUi::~ConsoleArchiveUi() = default;

void ConsoleArchiveUi::restore_screen() {
    rt::Console& c = rt::console();
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen_);
}

int ConsoleArchiveUi::ask(std::string_view message, const std::vector<std::string>& buttons) {
    // An empty list takes the overload without buttons instead of passing on an empty set of
    // choices.
    if (buttons.empty()) return alert(rt::console(), message);
    return alert(rt::console(), message, buttons, 1);
}

int ConsoleArchiveUi::choose(std::string_view message, const std::vector<std::string>& items, int start) {
    return alert_list(rt::console(), message, items, start);
}

// Items are keyed by their 1-based position as text. With the first and third of three items
// selectable, the keys are "1", none and "3"; marking the third puts 3 into marked. The
// highlighted line is returned besides the marks and need not be one of them.
std::optional<ArchiveUi::Picked> ConsoleArchiveUi::pick(std::string_view message, const std::vector<PickItem>& items,
                                                        std::string_view help) {
    AlertArgs a;
    a.message = std::string(message);
    for (std::size_t i = 0; i < items.size(); ++i)
        a.items.push_back(
            {items[i].label, items[i].selectable ? std::optional<std::string>(std::to_string(i + 1)) : std::nullopt});
    // Built from the finished item list, so it has to follow the loop.
    a.selection = selection_room(a.items);
    a.help.all = std::string(help);
    const int line = MYALERT(rt::console(), a);
    if (line == 0) return std::nullopt;
    Picked p;
    p.highlighted = line;
    // Asks for the same keys the first loop handed out, so both numberings must change together.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].selectable && MYALCHSED(*a.selection, Value(std::to_string(i + 1))))
            p.marked.push_back(static_cast<int>(i + 1));
    return p;
}

// Name, description and compression can be edited on part 1 only; on later parts just the drive is
// open. The run state stays untouched unless the dialog is confirmed.
bool ConsoleArchiveUi::backup_dialog(RunState& s, std::string_view title, const std::vector<std::string>& drives) {
    const bool first = s.part == 1;
    // These Values are edited through the GetSetBlocks and read back afterwards, so they must stay
    // alive until MYALERT has returned.
    Value name(rt::fmt::padr(s.name, 8));
    Value description(rt::fmt::padr(s.description, 100));
    Value drive(s.drive.substr(0, 1));
    Value compression(Value::integer(s.compression));
    auto only_first = [first](BGet&, bool) { return first; };
    FormFields f;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(name), "ARCNAME", "@!K NNNNNNNN", only_first, [](BGet& g, bool) { return NKONTRW(g); },
        "Nazwa zbioru   ", "", "__ARCFNAME", {}, 0, 0));
    // In xBase pictures @S30 scrolls the field within 30 columns, so the 100-character description
    // fits the dialog.
    f.push_back(ALERTGET(rt::GetSetBlock::of(description), "ARCDESC", "@S30", only_first, {}, "Opis archiwum  ", "",
                         "__ARCFDESC", {}, 1, 0));
    DropList drive_list;
    // Takes only texts of the form "C:", which is listed with the value "C"; a bare "C" or a "C:\"
    // is passed over.
    for (const std::string& d : drives)
        if (d.find(':') == 1 && d.size() == 2) DDARADD(drive_list, d, Value(d.substr(0, 1)));
    // A drive that is not ready is not offered: the first ready one is shown instead of an empty choice.
    const bool offered = std::any_of(drives.begin(), drives.end(), [&](const std::string& d) {
        return d.size() == 2 && !s.drive.empty() && d[0] == s.drive.front();
    });
    if (!offered && !drive_list.values.empty()) drive = drive_list.values.front();
    f.push_back(label_at("Napęd docelowy "_cp, 2, 0));
    f.push_back(dropdown_button(drive_list, rt::GetSetBlock::of(drive), 2, 15, "__ARCDRIVE"));
    // The values are the method numbers of the chunk format: 0 stores, 2 packs.
    DropList packing;
    DDARADD(packing, "Brak", Value::integer(0));
    DDARADD(packing, "Szybka", Value::integer(2));
    f.push_back(label_at("Kompresja      ", 3, 0));
    BGetRef pack = dropdown_button(packing, rt::GetSetBlock::of(compression), 3, 15, "__ARCPACKI");
    // The drive list gets no such check, which keeps it open on every part.
    pack->when_check = only_first;
    f.push_back(pack);
    f.push_back(BUTTONOK({}, "", 5, 12));
    f.push_back(BUTTONCANCEL({}, "", 5, 25));
    AlertArgs a;
    a.message = std::string(title) + ";;Podaj parametry archiwacji";
    a.fields.assign(f.begin(), f.end());
    // Esc as the last key cancels even when the dialog returned 1.
    if (MYALERT(rt::console(), a) != 1 || rt::console().last_key() == rt::key::Esc) return false;
    if (first) {
        // Removes the blanks that padding to 8 characters added for the field.
        s.name = std::string(rt::fmt::alltrim(name.is_text() ? name.text() : s.name));
        s.description = rt::fmt::padr(description.is_text() ? description.text() : s.description, 100);
        // Anything but 2 becomes 0, so no other method number enters the run state here.
        s.compression = compression.is_number() && compression.number() == 2 ? 2 : 0;
    }
    // Stands outside the first-part block because each part may go to another drive; an empty
    // choice keeps the former one.
    if (drive.is_text() && !drive.text().empty()) s.drive = drive.text().substr(0, 1);
    return true;
}

// The confirmed text comes back as edited and may still carry blanks from the padding to 40;
// callers get nullopt on a cancel.
std::optional<std::string> ConsoleArchiveUi::folder_form(std::string_view group, std::string_view folder) {
    Value entry(rt::fmt::padr(folder, 40));
    FormFields f;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(entry), "KATALOG", "@!", {}, [](BGet&, bool) { return SPR_SC(true); }, "Katalog: ", "",
        "__RESGPATH", {}, 0, 0));
    f.push_back(BUTTONOK({}, "", 2, 0));
    f.push_back(BUTTONCANCEL({}, "", 2, 8));
    AlertArgs a;
    a.message = "Podaj katalog dla grupy: "_cp + std::string(group);
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1 || rt::console().last_key() == rt::key::Esc) return std::nullopt;
    return entry.is_text() ? std::optional<std::string>(entry.text()) : std::nullopt;
}

void ConsoleArchiveUi::progress(std::string_view title, std::string_view text, double total, double done) {
    ODOMETER1(rt::console(), title, text, total, done, true);
}

void ConsoleArchiveUi::status(std::string_view text) { CMT(rt::console(), text); }

void ConsoleArchiveUi::print(const Report& r) {
    // The block holds r by reference, so it is valid only while print is running and must not be
    // kept for later.
    Value fill(rt::make_native_block([&r](std::span<Value>) {
        for (const std::string& line : r.lines) TMPADDLINE(line);
        // The heading is one array in fixed order: title, subtitle, column header.
        rt::memvars().assign("TMPHEAD", Value::array({Value(r.title), Value(r.subtitle), Value(r.header)}));
        return Value(true);
    }));
    TMPREPORT(fill);
}

}  // namespace hr::arc
