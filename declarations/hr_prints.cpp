/*
 * Builds and prints employee cards, employee and absence lists, tax office lists and stored forms,
 * as text lines on paper or as rows of cells when a spreadsheet is active. The list functions walk
 * the dbf work areas, collect cells into an ItemsPrint and hand it to run_items, which feeds
 * MYPRINT inside run_print; report tables go through NPRINTNEW and forms through print_form
 * instead. Much of the input is shared state: the current records of PRACOW and POPS, the
 * container slots and the active spreadsheet, so tables must stand on the right record before the
 * cells are read. Results count what was printed: 0 means there was nothing, and nullopt means the
 * user has already been told why not, a difference print_for_hook relies on.
 */
#include "declarations/hr_prints.hpp"

#include "declarations/leave_cards.hpp"
#include "declarations/print_support.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "employees/absences/absence_register.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_registers.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "employees/disability/disability.hpp"
#include "employees/family/family.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "employees/history.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "employees/parameters/parameters.hpp"
#include "employees/seniority.hpp"
#include "employees/today.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "employees/utilities.hpp"
#include "printing/lists/list_print.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/printer_module.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "worktime/absence_days.hpp"
#include "worktime/calendar_print.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace prints;

namespace {

using rt::fmt::padl;
using rt::fmt::padr;

// A print of items through the print-call wrapper; the items printed. An item is a list of lines: texts, or for a
// spreadsheet rows of cells (each item then a list of rows, never of texts, which would be one row).
struct ItemsPrint {
    std::vector<Value> items;
    std::vector<std::string> titles;
    Value headers;                                    // heading lines (texts or rows of cells), or the line width
    std::optional<std::vector<std::string>> closing;  // none: the list print's own closing line
    std::vector<Value> sheet_closing;                 // the closing rows a spreadsheet gets instead
};

// Asked while the rows are being built and again in run_items, so the spreadsheet has to be active
// before a print function is called, or cells and closing lines would take different forms.
bool to_sheet() { return active_spreadsheet() != nullptr; }

// Also wraps a single row of cells: an item must be a list of rows, so one row still needs this
// outer array.
Value lines_value(std::vector<Value> lines) { return Value::array(std::move(lines)); }

// Turns the item vector into the fetch and detail blocks that MYPRINT pulls from. The blocks refer
// to p without copying it, so p must live until the print has ended; callers keep it as a local
// variable across the call.
int run_items(bool preview, const ItemsPrint& p) {
    return run_print(preview, [&p] {
        // Both blocks share this position: fetch moves it and detail reads it.
        auto at = std::make_shared<std::size_t>(0);
        const std::size_t n = p.items.size();
        MyPrintArgs a;
        // A call with true goes back to the first item, any other call steps forward, and the
        // result tells whether an item is there. With two items the answers are true at 0, true at
        // 1 and false at 2; with none the first call already gives false.
        a.fetch = Value(rt::make_native_block([at, n](std::span<Value> args) {
            const bool first = !args.empty() && args[0].is_logical() && args[0].logical();
            *at = first ? 0 : *at + 1;
            return Value(*at < n);
        }));
        // The index is not checked here, so detail may be asked for only after fetch has answered
        // true.
        a.detail = Value(rt::make_native_block([at, &p](std::span<Value>) { return p.items[*at]; }));
        a.titles = texts(p.titles);
        a.headers = p.headers;
        // A spreadsheet gets its closing rows even when the list is empty, which replaces the
        // default closing line; on paper the default stays unless p.closing is set.
        if (to_sheet()) {
            a.closing = lines_value(p.sheet_closing);
        } else if (p.closing) {
            // The end line is added after the caller's own lines, so a closing that is set but
            // empty still prints that one line.
            std::vector<std::string> closing = *p.closing;
            closing.push_back(list_print_end_line());
            a.closing = texts(closing);
        }
        // A negative result is reported as 0, the value that print_for_hook takes for nothing
        // printed.
        const int printed = MYPRINT(a);
        return printed < 0 ? 0 : printed;
    });
}

// A list's columns (negative width right-aligned) and its rows laid out in them: a line, or for a spreadsheet
// the row of cells.
struct Column {
    // UTF-8 text; headings_of converts it to code page 852 before it meets the other cells.
    const char* heading;
    int width;
};
// The sign of the width becomes the alignment flag: {"LP", -4} gives {4, 1} and {"Nazwisko", 20}
// gives {20, 0}.
OutlineLayout layout_of(const std::vector<Column>& cols) {
    OutlineLayout l;
    for (const Column& c : cols) l.push_back({std::abs(c.width), c.width < 0 ? 1 : 0});
    return l;
}
// Cells are matched to columns by position, so both lists must keep the same order. The current
// cell form decides whether a text line or a row of cells comes back.
Value row_of(const std::vector<Column>& cols, const std::vector<std::string>& cells) {
    return YOUTLINE(layout_of(cols), texts(cells), " ", current_cell_form());
}
// Asks for the line form whatever the current form is, because the result is read as text; a row
// of cells would not do here.
std::string line_of(const std::vector<Column>& cols, const std::vector<std::string>& cells) {
    return YOUTLINE(layout_of(cols), texts(cells), " ", CellForm::Line).text();
}
std::vector<std::string> headings_of(const std::vector<Column>& cols) {
    std::vector<std::string> h;
    for (const Column& c : cols) h.emplace_back(rt::utf8_to_cp852(c.heading));
    return h;
}
// The running number: "7." on paper, 7 in a spreadsheet.
std::string ordinal(int n) { return std::to_string(n) + (to_sheet() ? "" : "."); }

// A list with a running number: the rows' cells after "LP".
int run_list(bool preview, std::vector<std::string> titles, const std::vector<Column>& cols,
             const std::vector<std::vector<std::string>>& rows) {
    ItemsPrint p;
    p.titles = std::move(titles);
    p.headers = lines_value({row_of(cols, headings_of(cols))});
    // The number counts the rows handed in and starts at 1.
    int lp = 0;
    for (const auto& r : rows) {
        // The number takes the first column, so cols must have one column more than each row has
        // cells.
        std::vector<std::string> cells{ordinal(++lp)};
        cells.insert(cells.end(), r.begin(), r.end());
        p.items.push_back(lines_value({row_of(cols, cells)}));
    }
    return run_items(preview, p);
}

// A blank code gives an empty string rather than a lone dash, which lets address leave the part
// out; "00950" becomes "00-950".
std::string postcode(const std::string& code) {
    std::string t(rt::fmt::alltrim(code));
    if (t.empty()) return {};
    return pictured(Value(code), "@R 99-999");
}

// Joins only the parts that are filled in, each with its separator. Street Lipowa, house 5, flat
// 3, code 00950 and town Opole give "Lipowa 5/3, 00-950 Opole"; with the town alone the result is
// just "Opole", without a leading comma.
std::string address(rt::dbf::WorkArea* pr, const char* street, const char* house, const char* flat, const char* code,
                    const char* town) {
    std::string s = trimmed(pr, street);
    const std::string h = trimmed(pr, house), f = trimmed(pr, flat);
    if (!h.empty()) s += (s.empty() ? "" : " ") + h;
    if (!f.empty()) s += "/" + f;
    const std::string pc = postcode(text(pr, code));
    const std::string t = trimmed(pr, town);
    std::string place = pc;
    if (!t.empty()) place += (place.empty() ? "" : " ") + t;
    if (!place.empty()) s += (s.empty() ? "" : ", ") + place;
    return s;
}

std::string name_of(rt::dbf::WorkArea* pr) { return trimmed(pr, "NAZWISKO") + " " + trimmed(pr, "IMIE"); }

// A code's description without its trailing blanks.
std::string code_text(int type, const std::string& code) { return std::string(rt::fmt::rtrim(CZYTAJKOD(type, code))); }

}  // namespace

// ---------------------------------------------------------------- the employee card

std::vector<std::string> card_titles(std::string_view status) {
    // Reads the record PRACOW stands on and moves nothing, so the caller has to have the area open
    // and positioned.
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    // Any value other than "M" selects the feminine wording.
    const bool man = text(pr, "PLEC") == "M";
    std::string kind;
    if (status == " ")
        kind = man ? "pracownika" : "pracownicy";
    else if (status == "T")
        kind = man ? "pracownika zwolnionego" : "pracownicy zwolnionej"_cp;
    else
        kind = "zleceniobiorcy";
    return {"Karta " + kind, trimmed(pr, "NREWID"), name_of(pr)};
}

namespace {

// One line of the card: its label (dots included) and value; a spreadsheet gets the label without its dots and
// the value as a cell of its own (a number without its thousands separators and currency).
struct CardField {
    std::string label, value;
    // Left empty when the paper texts will do; PRINTKARTA then uses label and value and strips the
    // dots itself.
    std::string sheet_label, sheet_value;
};

// Collects the card from the current PRACOW record and the current POPS record without moving
// either. Both must be positioned first, as PRINTKARTA does; the status decides which lines
// appear, and contractors get no education, rate or seniority lines.
std::vector<CardField> card_fields(std::string_view status) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    const bool contractor = status != " " && status != "T";
    std::vector<CardField> out;
    // Converts only the label. Values and spreadsheet labels go in as they are, so literals with
    // Polish letters in them need the _cp suffix.
    auto line = [&out](const char* label, const std::string& value, std::string sheet_label = {},
                       std::string sheet_value = {}) {
        out.push_back({rt::utf8_to_cp852(label), value, std::move(sheet_label), std::move(sheet_value)});
    };
    // A dismissed employee has the leaving line in every case, a contractor only once the end date
    // is filled in, and a current employee not at all.
    const rt::Date end = date(pr, "D_ZW");
    if (status == "T")
        line("Zwolnienie............... ", dtoc(end) + " " + CZYTAJKOD(8, text(pr, "KODZWOLN"), 50));
    else if (contractor && !end.empty())
        line("Koniec współpracy........ ", dtoc(end) + " " + CZYTAJKOD(8, text(pr, "KODZWOLN"), 50));
    line("Imiona rodziców.......... ", trimmed(pr, "IMIEO") + " " + trimmed(pr, "IMIEM"));
    line("Data i miejsce urodzenia: ", dtoc(date(pr, "D_UR")) + " - " + trimmed(pr, "MIEJUR"));
    line("Poprzednie nazwisko...... ", trimmed(pr, "NAZW_POPR"));
    line("Zamieszkanie............. ", address(pr, "ULICA", "NRDOM", "NRMIE", "KOD", "MIASTO"));
    line("Adres zameldowania....... ", address(pr, "ZULICA", "ZNRDOM", "ZNRMIE", "ZKOD", "ZMIASTO"));
    line("Adres do korespondencji.. ", address(pr, "KULICA", "KNRDOM", "KNRMIE", "KKOD", "KMIASTO"));
    line("Telefon.................. ", trimmed(pr, "TELEFON"));
    line("Dowód osobisty........... ", trimmed(pr, "DO_NR") + " wydany w dniu: "_cp + dtoc(date(pr, "DO_DWYD")) +
                                           " przez: " + trimmed(pr, "DO_WYD") + " ważny: "_cp +
                                           dtoc(date(pr, "DO_WA")));
    line("Paszport................. ", trimmed(pr, "PASP_NR") + " ważny: "_cp + dtoc(date(pr, "PASP_WA")));
    line("Numer PESEL.............. ", trimmed(pr, "PESEL"));
    line("Numer NIP................ ", trimmed(pr, "NIP"));
    if (!contractor) {
        line("Stan cywilny............. ", code_text(2, text(pr, "STANCYW")));
        line("Wykształcenie............ ", code_text(3, text(pr, "WYKSZT")));
        // A year of 0 counts as not entered and leaves the place after the label blank.
        const double year = number(pr, "UCZRO");
        line("Szkoła................... ", trimmed(pr, "UCZEL") + " ukończenie: "_cp +
                                               (year > 0 ? std::to_string(static_cast<int>(year)) : std::string()));
        line("Zawód wyuczony........... ", code_text(13, text(pr, "ZAWODUCZ")));
        // On paper this label continues the line above it and would mean little alone, so the
        // spreadsheet gets a full label of its own.
        line("      wykonywany......... ", code_text(13, text(pr, "ZAWODWYK")), "Zawód wykonywany"_cp);
    }
    // POPS must already stand on the entry valid for the wanted date; the position, working time
    // and rate are all read from it.
    rt::dbf::WorkArea* hist = rt::dbf::open_area("POPS");
    const std::string dept = text(pr, "DZIAL");
    line(contractor ? "Rozpoczęcie współpracy... " : "Zatrudnienie od.......... ",
         dtoc(date(pr, "D_DEZA")) + " na stanowisku: " + code_text(11, text(hist, "STANO")));
    // Added directly because the label is put together at run time and is already in code page
    // 852; the helper above expects UTF-8. The spreadsheet label drops the department code, so the
    // code moves into the value.
    out.push_back({"Dział "_cp + dept + " ............ ", code_text(12, dept), "Dział"_cp,
                   std::string(rt::fmt::alltrim(dept)) + " " + code_text(12, dept)});
    if (!contractor) {
        const double rate = number(hist, "WYNZAS");
        const std::string per = text(hist, "SGM") == "G" ? "Godz." : "Mies.";
        line("Etat.....................", num(number(hist, "ETAT"), 5, 3, "9.999"));
        // The same rate is formatted twice: 1234.5 reads "1,234.50 zł" on paper and, once trimmed,
        // "1234.50" in the spreadsheet cell, where the currency moves to the label.
        out.push_back({"Stawka " + per + "............ ", num(rate, 13, 2, "99,999,999.99") + " zł"_cp,
                       "Stawka " + per + " (zł)"_cp, num(rate, 13, 2, "99999999.99")});
        // Seniority stops at the leaving date for a dismissed employee and runs to today for the
        // others.
        const rt::Date until = status == "T" ? end : today();
        line("Staż.....................", PODAJSTAZ(date(pr, "D_ST"), until));
    }
    return out;
}

}  // namespace

// Gives the card as plain lines even when a spreadsheet is active. It does not search for the
// employee, so PRACOW and POPS must be on the wanted records beforehand.
std::vector<std::string> KARTA(std::string_view status) {
    std::vector<std::string> out;
    for (const CardField& f : card_fields(status)) out.push_back(f.label + f.value);
    return out;
}

// Prints the card of the employee whose record number is in slot 2, with the status taken from
// slot 3. The order matters: PRACOW is positioned first, then POPS is looked up by the employee's
// number, and only then are the fields read.
int PRINTKARTA(bool preview) {
    const std::string status = slot_text(3);
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return 0;
    TablesKept kept{"PRACOW", "POPS"};
    const Value rec = CONTAINER(2);
    // Without a positive record number PRACOW stays where it is and that employee is printed.
    if (rec.is_number() && rec.number() > 0) pr->go_to(static_cast<std::uint32_t>(rec.number()));
    // Ends with nothing printed when the record does not carry the expected status, since titles
    // and lines would otherwise be worded for the wrong group.
    if (pr->eof() || text(pr, "ZWOLN") != status) return 0;
    // Moves POPS to the entry for the leaving date of a dismissed employee, or for today;
    // card_fields reads whatever record this leaves current.
    POPSSZUK(text(pr, "NREWID"), status == "T" ? date(pr, "D_ZW") : today());
    ItemsPrint p;
    p.titles = card_titles(status);
    // A number in place of heading lines gives only the line width.
    p.headers = Value::integer(116);
    std::vector<Value> lines;
    for (const CardField& f : card_fields(status)) {
        if (!to_sheet()) {
            lines.emplace_back(f.label + f.value);
            continue;
        }
        // Trailing dots, colons and blanks are cut in any mixture, so "Telefon.................. "
        // becomes "Telefon" and "Data i miejsce urodzenia: " loses its colon. Dots inside the text
        // stay.
        std::string label = f.sheet_label.empty() ? f.label : f.sheet_label;
        while (!label.empty() && std::string_view(". :").find(label.back()) != std::string_view::npos) label.pop_back();
        lines.push_back(texts({std::string(rt::fmt::alltrim(label)),
                               std::string(rt::fmt::alltrim(f.sheet_value.empty() ? f.value : f.sheet_value))}));
    }
    // The whole card is a single item made of many lines.
    p.items.push_back(lines_value(std::move(lines)));
    // Set but empty, so that run_items prints the end line alone.
    p.closing = std::vector<std::string>{};
    return run_items(preview, p);
}

// ---------------------------------------------------------------- lists

namespace {

// The order of the cells follows kEmployeeColumns after its LP column. The end date is added only
// for PRLISTAZW, which appends the matching column.
std::vector<std::string> employee_cells(rt::dbf::WorkArea* pr, bool with_end) {
    std::vector<std::string> r{trimmed(pr, "NREWID"), text(pr, "NAZWISKO"), text(pr, "IMIE"),
                               CZYTAJKOD(12, text(pr, "DZIAL"), 20), dtoc(date(pr, "D_DEZA"))};
    if (with_end) r.push_back(dtoc(date(pr, "D_ZW")));
    return r;
}

const std::vector<Column> kEmployeeColumns{{"LP", -4},   {"Nr ewid", -7}, {"Nazwisko", 20},
                                           {"Imię", 15}, {"Dział", 20},   {"Data deza.", 10}};

}  // namespace

// Reads the whole table and filters by status, so the result does not depend on the active index;
// the index only decides the order of the rows.
int PRLISTA(bool preview) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return 0;
    const std::string status = slot_text(3);
    TablesKept kept{"PRACOW"};
    std::vector<std::vector<std::string>> rows;
    for (pr->go_top(); !pr->eof(); pr->skip())
        if (text(pr, "ZWOLN") == status) rows.push_back(employee_cells(pr, false));
    return run_list(preview, {"Lista pracowników"_cp}, kEmployeeColumns, rows);
}

int PRLISTAZW(bool preview) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return 0;
    const std::string status = slot_text(3);
    TablesKept kept{"PRACOW"};
    std::vector<std::vector<std::string>> rows;
    // Seeks the first record of the status and stops at the first other one. This needs an active
    // index that starts with ZWOLN, as no order is set here; under another order the loop could
    // end too early.
    for (pr->seek(Value(status), true); !pr->eof() && text(pr, "ZWOLN") == status; pr->skip())
        rows.push_back(employee_cells(pr, true));
    // Works on a copy, because PRLISTA shares the column table.
    std::vector<Column> cols = kEmployeeColumns;
    cols.push_back({"Data zwoln", 10});
    return run_list(preview, {status == "T" ? "Lista pracowników zwolnionych"_cp : "Lista zleceniobiorców"_cp}, cols,
                    rows);
}

int PRINTPOPZ(bool preview) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* popz = rt::dbf::open_area("POPZ");
    if (!pr || !popz) return 0;
    // Kept untrimmed, since it serves as the search key and is compared with the full width field
    // in the loop below.
    const std::string nr = text(pr, "NREWID");
    TablesKept kept{"POPZ"};
    std::vector<std::vector<std::string>> rows;
    // With no entry for the employee the number test fails at once and the list stays empty.
    for (popz->seek(Value(nr), true); !popz->eof() && text(popz, "NREWID") == nr; popz->skip()) {
        const std::string s = text(popz, "STAZ");
        rows.push_back({text(popz, "NAZWA"), dtoc(date(popz, "DATAP")), dtoc(date(popz, "DATAZ")),
                        CZYTAJKOD(8, text(popz, "PRZYCZYNA"), 50),
                        s == "F"   ? "Firma"
                        : s == "O" ? "Ogólny"_cp
                        : s == "N" ? "Nie"
                                   : ""});
    }
    return run_list(preview, {"Poprzednie zatrudnienie pracownika ", trimmed(pr, "NREWID"), name_of(pr)},
                    {{"LP", -4},
                     {"Nazwa zakładu pracy", 20},
                     {"Data od", 10},
                     {"Data do", 10},
                     {"Przyczyna zwolnienia", 50},
                     {"Staż", 7}},
                    rows);
}

int PRINTAB(bool preview) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC");
    if (!pr || !ab) return 0;
    const std::string nr = text(pr, "NREWID");
    TablesKept kept{"ABSENC"};
    // The loop below relies on order 1 keeping one employee's absences together under the number.
    ab->set_order(1);
    std::vector<std::vector<std::string>> rows;
    // The last cell is DNI less ROZLICZ: an absence with 10 and 3 shows 7.
    for (ab->seek(Value(nr), true); !ab->eof() && text(ab, "NREWID") == nr; ab->skip())
        rows.push_back({dtoc(date(ab, "DATA1")), dtoc(date(ab, "DATA2")), CZYTAJKOD(9, text(ab, "TYP_ABSEN"), 20),
                        text(ab, "KODCH"), std::to_string(static_cast<int>(number(ab, "DNI"))),
                        num(number(ab, "ARBG"), 7, 2, "9999.99"),
                        std::to_string(static_cast<int>(number(ab, "DNI") - number(ab, "ROZLICZ")))});
    return run_list(preview, {"Absencje pracownika ", trimmed(pr, "NREWID"), name_of(pr)},
                    {{"LP", -4},
                     {"Data od", 11},
                     {"Data do", 11},
                     {"Rodzaj zwolnienia", 20},
                     {"Kod", 3},
                     {"Dni", 3},
                     {"Godziny", 7},
                     {"Rozl", 4}},
                    rows);
}

// All three filters are prefixes, and an empty one accepts every office. The symbol also limits
// the range that is read, while town and province are only tested record by record.
int PRINTUSKARB(bool preview, std::string_view symbol, std::string_view town, std::string_view province) {
    rt::dbf::WorkArea* us = rt::dbf::open_area("USKARB");
    if (!us) return 0;
    TablesKept kept{"USKARB"};
    us->set_order(1);
    auto starts = [](const std::string& value, std::string_view prefix) { return value.starts_with(prefix); };
    const std::vector<Column> first{{"Lp", -4},          {"Symbol", 6},       {"Nazwa", 30}, {"Kod", 6},
                                    {"Miejscowość", 20}, {"Województwo", 20}, {"Ulica", 25}, {"Nr Domu", 7}};
    // The unnamed first column is an indent as wide as the number column above it, so that the
    // bank line starts under the symbol.
    const std::vector<Column> second{{"", 4}, {"Nazwa banku", 40}, {"Rachunek Bankowy", 40}, {"Konto księg.", 13}};
    ItemsPrint p;
    p.titles = {"ZESTAWIENIE URZĘDÓW SKARBOWYCH"_cp};
    if (!symbol.empty() || !town.empty())
        p.titles.push_back("Symbol: " + std::string(symbol) + "  Miejscowość: "_cp + std::string(town));
    if (!province.empty()) p.titles.push_back("Województwo: "_cp + std::string(province));
    // On paper two lines an office; a spreadsheet gets one row of both lines' columns.
    const bool sheet = to_sheet();
    std::vector<Column> both = first;
    // Skips the indent column, leaving 8 + 3 = 11 columns, the same count as the cells of the two
    // lists joined further down.
    both.insert(both.end(), second.begin() + 1, second.end());
    if (sheet) {
        p.headers = lines_value({row_of(both, headings_of(both))});
    } else {
        p.headers =
            texts({padr(line_of(first, headings_of(first)), 124), padr(line_of(second, headings_of(second)), 124)});
    }
    int lp = 0;
    // Order 1 has to be by KODUS: offices sharing the prefix then lie together, and the first code
    // without it ends the loop.
    for (us->seek(Value(std::string(symbol)), true); !us->eof() && starts(text(us, "KODUS"), symbol); us->skip()) {
        // Rejected offices are skipped before the number is raised, so the numbering has no gaps.
        if (!starts(text(us, "MIASTO"), town) || !starts(text(us, "WOJEWOD"), province)) continue;
        const std::vector<std::string> one{
            ordinal(++lp),      text(us, "KODUS"),   text(us, "NAZWAUS"), postcode(text(us, "KOD")),
            text(us, "MIASTO"), text(us, "WOJEWOD"), text(us, "ULICA"),   text(us, "NRDOM")};
        const std::vector<std::string> two{text(us, "BANK"), text(us, "NRRACH"), text(us, "KONTOKS")};
        if (sheet) {
            std::vector<std::string> all = one;
            all.insert(all.end(), two.begin(), two.end());
            p.items.push_back(lines_value({row_of(both, all)}));
        } else {
            // The empty first cell fills the indent column.
            std::vector<std::string> below{""};
            below.insert(below.end(), two.begin(), two.end());
            p.items.push_back(texts({line_of(first, one), line_of(second, below)}));
        }
    }
    return run_items(preview, p);
}

// ---------------------------------------------------------------- non-contributory periods

NonContributory non_contributory_periods(rt::Date from, rt::Date to) {
    // Gathers the current employee's absences of these kinds within the period. The result holds
    // each one twice, as a ready paper line and as spreadsheet cells in the same order, together
    // with the total of days.
    static const char* const kinds[] = {"CD", "CS", "RH", "RK", "RW", "OP", "UY", "MW", "WP", "WD", "UB", "CW", "CZ"};
    NonContributory out;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC");
    if (!pr || !ab) return out;
    const std::string nr = text(pr, "NREWID");
    const std::string group = text(pr, "KALEN");
    TablesKept kept{"ABSENC"};
    ab->set_order(1);
    for (ab->seek(Value(nr), true); !ab->eof() && text(ab, "NREWID") == nr; ab->skip()) {
        const std::string kind = text(ab, "TYP_ABSEN");
        if (std::none_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return kind == k; })) continue;
        const rt::Date a = date(ab, "DATA1"), b = date(ab, "DATA2");
        // Keeps absences that share at least one day with the period, both ends included; an empty
        // date leaves that side open.
        if ((!to.empty() && a > to) || (!from.empty() && b < from)) continue;
        // The absence is cut to the period before its days are counted. For 1 to 31 March, an
        // absence from 25 February to 3 March is counted from 1 to 3 March.
        const rt::Date o1 = !from.empty() && a < from ? from : a;
        const rt::Date o2 = !to.empty() && b > to ? to : b;
        const int days = DAYSI(group, o1, o2, kind);
        out.total += days;
        // Shows the stored dates, not the cut ones, so the day count can be smaller than the dates
        // suggest.
        out.lines.push_back("| " + dtoc(a) + " | " + dtoc(b) + " | " + CZYTAJKOD(9, kind, 20) + " |   " +
                            padl(std::to_string(days), 3) + "   |");
        out.rows.push_back(
            {dtoc(a), dtoc(b), std::string(rt::fmt::rtrim(CZYTAJKOD(9, kind, 20))), std::to_string(days)});
    }
    return out;
}

// Prints nothing and returns 0 when no absence falls in the period, so the headings never appear
// alone.
int PRINTABNIES(bool preview, rt::Date from, rt::Date to) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return 0;
    NonContributory n = non_contributory_periods(from, to);
    // 60 is the full width of a detail line with 10-character dates: 2 + 10 + 3 + 10 + 3 + 20 + 5
    // + 3 + 4.
    const std::string rule = std::string(60, '-');
    ItemsPrint p;
    p.titles = {"Specyfikacja okresów nieskładkowych"_cp,
                "od " + dtoc(from) + " do " + dtoc(to) + " dla pracownika:", trimmed(pr, "NREWID") + " " + name_of(pr)};
    if (to_sheet()) {
        p.headers = lines_value({texts({"Absencja od", "Absencja do", "Nazwa absencji", "Ilość dni absencji"_cp})});
        for (const std::vector<std::string>& r : n.rows) p.items.push_back(lines_value({texts(r)}));
        if (n.total != 0) p.sheet_closing = {texts({"Razem:", "", "", std::to_string(n.total)})};
        return p.items.empty() ? 0 : run_items(preview, p);
    }
    p.headers = texts({"|        Absencja         |                      |  Ilość  |"_cp,
                       "|-------------------------|    Nazwa absencji    |   dni   |",
                       "|     od     |     do     |                      | absencji|", rule});
    for (std::string& l : n.lines) p.items.push_back(texts({std::move(l)}));
    std::vector<std::string> closing{rule};
    if (n.total != 0) {
        // 8 characters of label, 48 of number and 4 of border make 60 again, which puts the last
        // digit of the total under the last digit of the day counts.
        closing.push_back("Razem: |" + padl(std::to_string(n.total), 48) + "   |");
        closing.push_back(rule);
    }
    p.closing = closing;
    if (p.items.empty()) return 0;
    return run_items(preview, p);
}

// ---------------------------------------------------------------- absences across employees

std::vector<std::string> absence_print_titles(const AbsenceFilter& f) {
    // The period and employee lines name only the bounds that are set, so a start date alone gives
    // " od " and no " do ". The line about kinds is added only when all kinds are wanted.
    std::vector<std::string> t{"Absencje pracowników"_cp};
    if (!f.from.empty() || !f.to.empty())
        t.push_back(" za okres:" + (f.from.empty() ? std::string() : " od " + dtoc(f.from)) +
                    (f.to.empty() ? std::string() : " do " + dtoc(f.to)));
    const std::string a(rt::fmt::alltrim(f.from_no)), b(rt::fmt::alltrim(f.to_no));
    if (a.empty() && b.empty())
        t.push_back("Pracownicy: wszyscy "_cp + (f.status == " " ? "pracujący"_cp : "zwolnieni"));
    else
        t.push_back("Pracownicy:" + (a.empty() ? std::string() : " od nr " + a) +
                    (b.empty() ? std::string() : " do nr " + b));
    t.push_back("Dział: "_cp + (f.department.empty() ? std::string("wszystkie")
                                                     : std::string(rt::fmt::rtrim(CZYTAJKOD(12, f.department)))));
    if (f.kinds.empty()) t.push_back("Rodzaj absencji: wszystkie");
    return t;
}

namespace {

// The widths come to 73 and the five separators to 5, which makes the 78 used for the rules and
// the line width. A changed width has to be carried over there.
const std::vector<Column> kAbsenceColumns{{"Data od", 10},    {"Data do", 10},     {"Rodzaj absencji", 20},
                                          {"Ilość dni", -10}, {"Rozliczono", -10}, {"Dni w okresie", -13}};

// One employee's absences of the print: the cells of each (as the columns above) and the days in the period.
struct AbsenceGroup {
    std::string number, surname, first_name;
    std::vector<std::vector<std::string>> rows;
    int total = 0;
};

// Goes through the employees of the wanted status and, for each, through the absences touching the
// period. Paper and spreadsheet output both start from these groups, so the filter rules live here
// alone.
std::vector<AbsenceGroup> absence_groups(const AbsenceFilter& f) {
    std::vector<AbsenceGroup> out;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC");
    if (!pr || !ab) return out;
    TablesKept kept{"PRACOW", "ABSENC"};
    pr->set_order(1);
    ab->set_order(1);
    // Numbers are compared as text, so the bounds are padded on the left to 6 characters: "42"
    // becomes four blanks and 42. Unpadded, "42" would sort after a padded "   100".
    const std::string to_no = f.to_no.empty() ? std::string() : padl(std::string(rt::fmt::alltrim(f.to_no)), 6);
    const std::string from_no = f.from_no.empty() ? std::string() : padl(std::string(rt::fmt::alltrim(f.from_no)), 6);
    // The stored kind loses its trailing blanks before the search, so the entries in f.kinds must
    // have none. An empty list accepts every kind.
    auto chosen = [&f](const std::string& kind) {
        return f.kinds.empty() ||
               std::find(f.kinds.begin(), f.kinds.end(), std::string(rt::fmt::rtrim(kind))) != f.kinds.end();
    };
    // The key is the status followed by the padded number, so order 1 must be built that way.
    // Without a lower bound the search starts at the first employee of the status.
    for (pr->seek(Value(f.status + from_no), true); !pr->eof() && text(pr, "ZWOLN") == f.status; pr->skip()) {
        const std::string nr = text(pr, "NREWID");
        // Numbers rise within a status, so the first one above the bound ends the whole search; a
        // wrong department only skips one employee.
        if (!to_no.empty() && nr > to_no) break;
        if (!text(pr, "DZIAL").starts_with(f.department)) continue;
        const std::string group = text(pr, "KALEN");
        AbsenceGroup g{trimmed(pr, "NREWID"), trimmed(pr, "NAZWISKO"), trimmed(pr, "IMIE"), {}, 0};
        for (ab->seek(Value(nr), true); !ab->eof() && text(ab, "NREWID") == nr; ab->skip()) {
            const rt::Date a = date(ab, "DATA1"), b = date(ab, "DATA2");
            if ((!f.from.empty() && b < f.from) || (!f.to.empty() && f.to < a)) continue;
            const std::string kind = text(ab, "TYP_ABSEN");
            if (!chosen(kind)) continue;
            // Only this figure is limited to the period. The dates, DNI and the difference from
            // ROZLICZ describe the absence as a whole, so they can exceed it.
            const int in_period =
                DAYSI(group, !f.from.empty() && a < f.from ? f.from : a, !f.to.empty() && f.to < b ? f.to : b, kind);
            g.total += in_period;
            const double days = number(ab, "DNI");
            g.rows.push_back({dtoc(a), dtoc(b), CZYTAJKOD(9, kind, 20), std::to_string(static_cast<int>(days)),
                              std::to_string(static_cast<int>(days - number(ab, "ROZLICZ"))),
                              std::to_string(in_period)});
        }
        // Employees with no matching absence are left out altogether, so an empty result means
        // there is nothing to print.
        if (!g.rows.empty()) out.push_back(std::move(g));
    }
    return out;
}

}  // namespace

// Gives one block of paper lines per employee, with its own heading and total, regardless of any
// active spreadsheet.
std::vector<std::vector<std::string>> absence_print_groups(const AbsenceFilter& f) {
    const std::string rule(78, '-');
    std::vector<std::vector<std::string>> out;
    for (const AbsenceGroup& g : absence_groups(f)) {
        std::vector<std::string> lines{"Pracownik: " + g.number + " " + g.surname + " " + g.first_name, rule,
                                       line_of(kAbsenceColumns, headings_of(kAbsenceColumns)), rule};
        for (const auto& r : g.rows) lines.push_back(line_of(kAbsenceColumns, r));
        lines.push_back(rule);
        // 6 + 72 = 78, so the total ends at the right edge, under the days in the period.
        lines.push_back("Razem:" + padl(std::to_string(g.total), 72));
        lines.push_back(rule);
        out.push_back(std::move(lines));
    }
    return out;
}

int PRINTABSWYDR(bool preview, const AbsenceFilter& f) {
    ItemsPrint p;
    if (to_sheet()) {
        // One table: the employee in the first columns of every row, his total in a row of its own.
        std::vector<std::string> heads{"Nr ewid", "Nazwisko", "Imię"_cp};
        for (const std::string& h : headings_of(kAbsenceColumns)) heads.push_back(h);
        p.headers = lines_value({texts(heads)});
        for (const AbsenceGroup& g : absence_groups(f)) {
            std::vector<Value> rows;
            for (const auto& r : g.rows) {
                std::vector<std::string> cells{g.number, g.surname, g.first_name};
                // Padding serves only the paper columns, so it is removed from the cells.
                for (const std::string& c : r) cells.emplace_back(rt::fmt::alltrim(c));
                rows.push_back(texts(cells));
            }
            // Nine cells to match 3 employee columns and 6 absence columns; the four empty ones
            // carry the total to the last column.
            rows.push_back(
                texts({g.number, g.surname, g.first_name, "Razem:", "", "", "", "", std::to_string(g.total)}));
            p.items.push_back(lines_value(std::move(rows)));
        }
    } else {
        for (auto& lines : absence_print_groups(f)) p.items.push_back(texts(lines));
        p.headers = Value::integer(78);
    }
    if (p.items.empty()) return 0;
    p.titles = absence_print_titles(f);
    return run_items(preview, p);
}

// ---------------------------------------------------------------- report tables

namespace {

// Prints the lines kept in TMP: its first three records are the page heading and the rest are the
// body. A table with no more than the heading prints nothing and returns 0.
int print_report_table(bool preview, bool statistics) {
    rt::dbf::WorkArea* tmp = rt::dbf::open_area("TMP");
    if (!tmp) return 0;
    TablesKept kept{"TMP"};
    // Order 0 is the natural record order, which keeps the lines in the sequence in which they
    // were stored.
    tmp->set_order(0);
    std::vector<std::string> head;
    // Holds record numbers instead of texts, so the print callback can return to the record and
    // read WSK along with the line.
    Value lines = Value::array(0);
    for (tmp->go_top(); !tmp->eof(); tmp->skip()) {
        if (head.size() < 3)
            head.push_back(std::string(rt::fmt::rtrim(text(tmp, "LINIA"))));
        else
            lines.array_items().push_back(Value::integer(tmp->recno()));
    }
    if (lines.array_items().empty()) return 0;
    return run_print(preview, [&] {
        int printed = 0;
        auto report = NPRINTNEW([tmp, statistics, &printed](NPrint& o, const Value& item) {
            if (!item.is_number()) return;  // the closing call
            tmp->go_to(static_cast<std::uint32_t>(item.number()));
            // Statistics lines are trimmed but keep the width of the header box; benefits lines go as stored.
            std::string line = text(tmp, "LINIA");
            // A line of 50 characters is padded to 78, while one of 100 keeps its length and is
            // not cut.
            if (statistics) line = padr(rt::fmt::rtrim(line), std::max<std::int64_t>(78, rt::fmt::rtrim(line).size()));
            o.ADDLINE(Value(line));
            // In the benefits table, a "T" in WSK asks for a page break after the line.
            if (!statistics && text(tmp, "WSK") == "T") o.PAGEAFTER();
            ++printed;
        });
        report->NAME(head.empty() ? std::string() : head.front());
        // Heading lines are numbered from 1.
        for (std::size_t i = 0; i < head.size(); ++i) report->RHEADER(head[i], static_cast<int>(i) + 1);
        report->AREXECUTE(lines);
        return printed;
    });
}

}  // namespace

int PRINTSTAT(bool preview) { return print_report_table(preview, true); }
int PRINTZAS(bool preview) { return print_report_table(preview, false); }

// ---------------------------------------------------------------- printable forms

namespace {

// The employee of slot 2 as the current PRACOW record; false when there is none.
bool slot_employee(rt::dbf::WorkArea* pr) {
    const Value rec = CONTAINER(2);
    // The area is tested before it is used, and record numbers start at 1, so anything lower means
    // that no employee is chosen.
    if (!pr || !rec.is_number() || rec.number() < 1) return false;
    pr->go_to(static_cast<std::uint32_t>(rec.number()));
    return !pr->eof();
}

// The form printed once; nullopt when the form printer printed nothing and said why itself.
std::optional<int> print_form_once(const std::string& path, bool preview) {
    // run_print hands back only a number, so this flag carries the form printer's failure out of
    // the callback. It keeps that case apart from a plain 0, for which print_for_hook would show a
    // second message.
    bool said = false;
    const int n = run_print(preview, [&path, &said] {
        if (print_form(path)) return 1;
        said = true;
        return 0;
    });
    if (said) return std::nullopt;
    return n;
}

}  // namespace

std::optional<int> PRFORM(const std::string& path, bool preview) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    TablesKept kept{"PRACOW"};
    // Returns 0, not nullopt, because nothing has been shown to the user yet.
    if (!slot_employee(pr)) return 0;
    return print_form_once(path, preview);
}

std::optional<int> PRDOLARFORM(const std::string& path, bool preview) { return PRFORM(path, preview); }

// Prints a form for the employment entry of one date. It needs the employee from slot 2 and the
// date from slot 9, and returns 0 if POPSSZUK finds no entry in POPS.
std::optional<int> PRZASWFORM(const std::string& path, bool preview) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* hist = rt::dbf::open_area("POPS");
    if (!hist) return 0;
    TablesKept kept{"PRACOW", "POPS"};
    if (!slot_employee(pr)) return 0;
    const Value key = CONTAINER(9);
    if (!POPSSZUK(text(pr, "NREWID"), key.is_date() ? key.date() : rt::Date{})) return 0;
    // An entry without a contract type takes the type and contract date from PRACOW before the
    // form is printed, in a preview as well. The record is changed only if the lock is obtained;
    // otherwise the form is printed from the entry as it stands.
    if (rt::fmt::alltrim(text(hist, "TYPUMOWY")).empty() && hist->lock_record(hist->recno(), true)) {
        hist->put("TYPUMOWY", Value(text(pr, "TYPUMOWY")));
        hist->put("D_UM", Value(date(pr, "D_UM")));
        // Committed while the lock is still held, so the change is written before another user can
        // lock the record.
        hist->commit();
        hist->unlock_record(hist->recno());
    }
    return print_form_once(path, preview);
}

rt::Value PREWIDEF(const rt::Value& form, bool preview) {
    // A Value result has no room for the nullopt case, so it comes back as 0 too.
    const auto printed = PRFORM(text_of(form), preview);
    return printed ? rt::Value::integer(*printed) : rt::Value::integer(0);
}

// ---------------------------------------------------------------- the column layout with borders

Value ZXOUTLINE(const Value& values, std::string_view separator, std::string_view border) {
    // Only the first character of the separator is used, and an empty one means a blank.
    const std::string sep = separator.empty() ? std::string(" ") : std::string(separator.substr(0, 1));
    Value row = YOUTLINE(stored_outline(), values, sep, current_cell_form());
    // A row of cells is returned untouched, since a border can only be joined to text; text meant
    // for a spreadsheet also goes without it.
    if (!row.is_text()) return row;
    if (active_spreadsheet()) return row;
    return Value(std::string(border) + row.text() + std::string(border));
}

// ---------------------------------------------------------------- a print from a hook

namespace {

// Configuration items 5 (automatic paper feed) and 8 set for a screen preview, and put back.
class PreviewSettings {
public:
    // The old values are read before the new ones are set, and the destructor writes them back.
    // With preview false the configuration is neither read nor changed.
    explicit PreviewSettings(bool preview) : on_(preview) {
        if (!on_) return;
        feed_ = PRNCONFGET(5);
        item8_ = PRNCONFGET(8);
        PRNCONFGET(5, Value(true));
        PRNCONFGET(8, Value::integer(2));
    }
    ~PreviewSettings() {
        if (!on_) return;
        // A destructor may run while another exception is passing through, and one leaving it
        // would end the program.
        try {
            PRNCONFGET(5, feed_);
            PRNCONFGET(8, item8_);
        } catch (...) {
            // The print's own error is the one to report.
        }
    }
    // A copy would put the settings back a second time, possibly while the preview is still
    // running.
    PreviewSettings(const PreviewSettings&) = delete;
    PreviewSettings& operator=(const PreviewSettings&) = delete;

private:
    bool on_;
    Value feed_, item8_;
};

bool contains_form(const std::string& code) {
    std::string up = code;
    // Taken as unsigned char because toupper is undefined for negative values, which letters above
    // 127 can give where char is signed.
    std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return std::toupper(c); });
    return up.find("FORM") != std::string::npos;
}

}  // namespace

void print_for_hook(bool preview, const std::function<std::optional<int>()>& print) {
    std::optional<int> printed;
    {
        // The inner block ends before the message below, so the user's own settings are back by
        // the time it is shown.
        PreviewSettings settings(preview);
        printed = print();
    }
    // Only a real 0 brings the message; nullopt stays silent because the reason was already given.
    if (printed && *printed == 0) show_alert("Brak danych do wydruku!");
}

// Chooses the print by the form code, and the order of the tests counts: a "$" anywhere wins over
// a leading "&", so "&A$B" goes to PRDOLARFORM with its "&" still on.
std::optional<int> print_form_code(const std::string& code, bool preview, const Value& document) {
    if (code.find('$') != std::string::npos) return PRDOLARFORM(code, preview);
    if (code.starts_with("&")) return static_cast<int>(PREWIDEF(Value(code.substr(1)), preview).number());
    // The size and type tests come first, so a short array or a second element that is not text
    // falls through to the next test.
    if (document.is_array() && document.array_items().size() >= 2 && document.array_items()[1].is_text() &&
        document.array_items()[1].text() == "PR")
        return PRZASWFORM(code, preview);
    if (contains_form(code)) return PRFORM(code, preview);
    show_alert("Drukowanie jeszcze nie zaimplementowane.");
    // The message has just been shown, so nullopt keeps print_for_hook from adding its own.
    return std::nullopt;
}

}  // namespace hr
