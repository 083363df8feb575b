/*
 * Changes the pay of a department's employees one after another from a single list. ANGAZ_GR locks
 * PRACOW, asks for the date and the department, builds a temporary index of the matching employees
 * and runs a register over it. An employee takes two screen lines, whose eight cells come from the
 * POPS row valid on the date; an edited cell is checked and then stored as a changed or an added
 * POPS row. The date, department, current cell and cell values sit in one shared GroupPayState,
 * which must be filled before the index, the drawing, the search or the print reads it.
 */
#include "employees/group_pay/group_pay.hpp"

#include <cmath>
#include <vector>

#include "catalog/journal.hpp"
#include "catalog/locks.hpp"
#include "catalog/tempindex.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/values.hpp"
#include "employees/card/header.hpp"
#include "employees/card/number_lookup.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card/search.hpp"
#include "employees/dictionaries/code_picker.hpp"
#include "employees/document_emission.hpp"
#include "employees/history.hpp"
#include "employees/maintenance.hpp"
#include "employees/register_support.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "screen/registers/typed_register.hpp"
#include "startup/stores/stores.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;
namespace key = rt::key;
using rt::dbf::ws;

using rt::fmt::trim_blanks;
std::string show_date(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

const rt::StateReset state_reset("employees: group pay change", [] { group_pay_state() = GroupPayState{}; });

// The cells in their order, with the history field, the form field's name, its help name and place.
struct CellSpec {
    const char* field;
    const char* name;
    const char* help;
    // The line counts from the first of the employee's two screen lines (0 or 1), while the column
    // is the screen's own.
    int line, col;
    bool text;
};
// The index into this table is also the case number in text_cell, number_cell and percent_cell and
// in the lists of stored_form, so a new order has to be made in all of them. GroupPayState::cell
// counts from 1 and keeps 0 for no cell: cell 4 is index 3, PRDODFUN, on the second line at column
// 39.
constexpr CellSpec kCells[8] = {
    {"GRWYNZAS", "grwynzas", "ggrwynzas", 0, 60, true},  {"WYNZAS", "wynzas", "gwynzas", 0, 69, false},
    {"GRDODFUN", "grdodfun", "ggrdodfun", 1, 30, true},  {"PRDODFUN", "prdodfun", "gprdodfun", 1, 39, false},
    {"DODFUN", "dodfun", "gdodfun", 1, 45, false},       {"GRPREREG", "grprereg", "ggrprereg", 1, 57, true},
    {"PRPREREG", "prprereg", "gprprereg", 1, 63, false}, {"PREREG", "prereg", "gprereg", 1, 69, false},
};

// Between them text_cell and number_cell cover the indices 0 to 7 with no overlap, so a null here
// means that number_cell's result can be used without a test. The pointer leads into the caller's
// record.
std::string* text_cell(PayCells& p, int i) {
    switch (i) {
        case 0: return &p.basic_group;
        case 2: return &p.allowance_group;
        case 5: return &p.bonus_group;
        default: return nullptr;
    }
}
double* number_cell(PayCells& p, int i) {
    switch (i) {
        case 1: return &p.basic;
        case 3: return &p.allowance_percent;
        case 4: return &p.allowance;
        case 6: return &p.bonus_percent;
        case 7: return &p.bonus;
        default: return nullptr;
    }
}
bool percent_cell(int i) { return i == 3 || i == 6; }

int open_year() {
    const Value y = KADRYUP(4);
    return y.is_number() && y.number() > 0 ? static_cast<int>(y.number()) : rt::Date::today().ymd().year;
}

std::string cell_picture(int i, int year) {
    if (kCells[i].text) return "";
    return percent_cell(i) ? "@E 999.9" : group_pay_amount_picture(year);
}

std::string cell_text(PayCells& p, int i, int year) {
    if (const std::string* t = text_cell(p, i)) return *t;
    return pictured(Value::number(*number_cell(p, i), percent_cell(i) ? 1 : 2), cell_picture(i, year));
}

// The groups as stored (three characters), so that a cell compares with the history row.
PayCells stored_form(PayCells p) {
    // Both sides of a comparison go through the same padding and rounding, so a typed "A" equals a
    // stored "A  " and 1234.567 becomes 1234.57; without it store_pay_cells would take such
    // differences for a change of pay.
    for (int i : {0, 2, 5}) *text_cell(p, i) = rt::fmt::padr(*text_cell(p, i), 3);
    for (int i : {1, 3, 4, 6, 7}) *number_cell(p, i) = std::round(*number_cell(p, i) * 100) / 100;
    return p;
}

// Reads the row POPS stands on, so the caller has to find the valid row with POPSSZUK first.
PayCells read_cells(rt::dbf::WorkArea& pops) {
    PayCells p;
    for (int i = 0; i < 8; ++i) {
        const int f = pops.field_index(kCells[i].field);
        if (std::string* t = text_cell(p, i))
            *t = pops.get_text(f);
        else
            *number_cell(p, i) = pops.get_number(f);
    }
    return p;
}

}  // namespace

GroupPayState& group_pay_state() {
    static GroupPayState s;
    return s;
}

// The department matches by its beginning: "12" takes in "1201", and an empty one takes in every
// department. A filled ZWOLN shuts the employee out, and a hire on the date itself still counts.
bool group_pay_member(std::string_view zwoln, std::string_view dzial, rt::Date hired, std::string_view department,
                      rt::Date date) {
    const std::string dept = trim_blanks(department);
    return trim_blanks(zwoln).empty() && dzial.substr(0, dept.size()) == dept && hired <= date;
}

// On success POPS is left on the row found, and draw_row counts on that when it reads further
// fields of the row afterwards.
std::optional<PayCells> group_pay_cells(std::string_view employee, rt::Date date) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (pops == nullptr || !POPSSZUK(employee, date)) return std::nullopt;
    return read_cells(*pops);
}

std::string group_pay_amount_picture(int year) { return year >= 1995 ? "@E 999999.99" : "999999999"; }

// Returns the refusal, or empty text when the value passes. A percentage and its amount exclude
// each other: a positive value in one clears the other in `cells`, so 10 entered in prdodfun sets
// an allowance of 300 to 0. A zero leaves the partner alone, and the entered value itself is not
// stored here.
std::string SPRANGGET(std::string_view field, double value, PayCells& cells) {
    const struct {
        const char* field;
        const char* refusal;
        double* other;
    } rules[] = {
        {"wynzas", "Ujemna wartość wynagrodzenia zasadniczego", nullptr},
        {"prdodfun", "Ujemna wartość % dodatku funkcyjnego", &cells.allowance},
        {"dodfun", "Ujemna wartość dodatku funkcyjnego", &cells.allowance_percent},
        {"prprereg", "Ujemna wartość % premii regulaminowej", &cells.bonus},
        {"prereg", "Ujemna wartość premii regulaminowej", &cells.bonus_percent},
    };
    for (const auto& r : rules) {
        if (field != r.field) continue;
        if (value < 0) return rt::utf8_to_cp852(r.refusal);
        if (value > 0 && r.other != nullptr) *r.other = 0;
    }
    return {};
}

// Writes a row only when the cells differ from those valid on the date; NoHistory, Unchanged and
// NotLocked come back with nothing written to POPS.
PayChange store_pay_cells(std::string_view employee, rt::Date date, const PayCells& cells) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (pops == nullptr) return PayChange::NoHistory;
    const std::uint32_t before = pops->recno();
    if (!POPSSZUK(employee, date)) return PayChange::NoHistory;
    const PayCells valid = stored_form(read_cells(*pops));
    if (valid == stored_form(cells)) {
        pops->go_to(before);
        return PayChange::Unchanged;
    }
    const std::uint32_t valid_row = pops->recno();
    // These fields are not among the eight cells but belong to a complete row. They are read
    // before ADDREC leaves the valid row and then put into the new one, so they carry over
    // unchanged.
    const char* taken_fields[] = {"NREWID", "STANO", "ETAT", "SGM", "KAR_PRA", "TYPUMOWY", "D_UM"};
    std::vector<Value> taken;
    for (const char* f : taken_fields) taken.push_back(pops->get(std::string_view(f)));
    // A row dated on the day of the change is corrected in place; an older one stays as history
    // and a new row is added. With the change on 1 March, a row of 1 January is kept and a row of
    // 1 March is overwritten.
    const bool same_day = pops->get_date(pops->field_index("D_WYNZAS")) == date;
    OperationJournal journal("Grupowa zmiana płacy"_cp, std::string(employee), "PRACOW");
    const AreaState saved = SS_AREA();
    // LOCKREC and ADDREC name no table and work on the selected area, so POPS is selected first;
    // SR_AREA brings the caller's area back on both outcomes.
    ws().select(pops->number());
    const bool locked = same_day ? LOCKREC() : ADDREC();
    PayChange result = PayChange::NotLocked;
    if (locked) {
        for (std::size_t i = 0; i < taken.size(); ++i) pops->put(std::string_view(taken_fields[i]), taken[i]);
        pops->put("D_WYNZAS", Value(date));
        PayCells c = stored_form(cells);
        for (int i = 0; i < 8; ++i) {
            if (const std::string* t = text_cell(c, i))
                pops->put(std::string_view(kCells[i].field), Value(*t));
            else
                pops->put(std::string_view(kCells[i].field),
                          Value::number(*number_cell(c, i), percent_cell(i) ? 1 : 2));
        }
        pops->commit();
        journal.finish();
        pops->unlock_record(pops->recno());
        result = PayChange::Written;
    } else {
        pops->go_to(valid_row);
    }
    SR_AREA(saved);
    return result;
}

// ------------------------------------------------------------------------------------------------- the list

namespace {

// The department's description for the print and the search.
std::string department_name(const std::string& code, int width) { return CZYTAJKOD(12, code, width); }

// USTGRUPY's form: the date and, without a restriction, the department. False on Esc.
bool ask_date_and_department(bool restricted) {
    GroupPayState& s = group_pay_state();
    // The form works on copies, so leaving it without OK keeps the state's former date and
    // department.
    rt::Date date = s.date;
    std::string dept = s.department;
    FormFields f;
    auto d = ALERTGET(
        field_block(date), "DATAZM", "@KD", {},
        [](BGet& g, bool) {
            if (!date_of(g.var_get()).empty()) return true;
            rt::refuse_value("Pole musi być wypełnione!"_cp);
            return false;
        },
        "Podaj datę zmiany: "_cp, "", "pgdatazm", {}, 0, 0);
    d->ext.value = [](BGet& g, bool) { g.var_put(Value(rt::Date::today())); };
    f.push_back(d);
    if (!restricted) {
        auto g = ALERTGET(field_block(dept), "DZIAL", "@K!", {}, {}, "Podaj kod działu:  "_cp, "", "pgdzial", {}, 1, 0);
        g->ext.value = code_picker(12, 30, " KOD  OPIS KODU ");
        f.push_back(g);
    }
    f.push_back(BUTTONOK({}, "", restricted ? 2 : 3, 0));
    f.push_back(BUTTONCANCEL({}, "", restricted ? 2 : 3, 8));
    AlertArgs a;
    a.message = "Grupowa zmiana płacy:"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1) return false;
    s.date = date;
    if (!restricted) s.department = rt::fmt::padr(dept, 6);
    return true;
}

// The list's index on PRACOW: members of the state's department and date, by department and surname. The
// department and the date enter the conditions as values.
}  // namespace

// Returns null when the index cannot be made. The state's date and department must be set
// beforehand, because they are copied into the conditions here, and the caller has to keep the
// result for as long as the list runs.
std::unique_ptr<TempIndex> group_pay_index(rt::dbf::WorkArea& emp) {
    const GroupPayState& s = group_pay_state();
    const std::string dept = trim_blanks(s.department);
    const rt::Date date = s.date;
    const int zwoln = emp.field_index("ZWOLN"), dzial = emp.field_index("DZIAL"), hired = emp.field_index("D_DEZA");
    emp.set_order(3);
    // The build starts at the current record (rest), so the seek has to land on the first row with
    // a blank ZWOLN and the department's code. Order 3 must keep such rows together, as the while
    // condition stops at the first row that fails.
    emp.seek(Value(" " + dept), true);
    IndexBuild spec;
    spec.key = "FIELD->DZIAL+FIELD->NAZWISKO";
    spec.rest = true;
    rt::dbf::WorkArea* wa = &emp;
    spec.while_check = [wa, zwoln, dzial, dept] {
        // The two empty dates make the hire test of group_pay_member hold. A later hire may stand
        // between matching employees, so here it would end the build too early; the for condition
        // skips that one row instead.
        return group_pay_member(wa->get_text(zwoln), wa->get_text(dzial), {}, dept, {});
    };
    spec.for_check = [wa, hired, date] { return wa->get_date(hired) <= date; };
    try {
        auto index = std::make_unique<TempIndex>(spec);
        if (index->built()) return index;
    } catch (const std::exception&) {
        // No file for it: said below.
    }
    return nullptr;
}

namespace {

// ---- callbacks

struct AngRow {
    // The register wants a row type, but this one has no slots: the cells are kept in
    // GroupPayState and stored by the editor itself.
    void slots(auto&&) {}
};

void draw_frame() {
    rt::Console& c = rt::console();
    c.scroll(3, 0, 23, 79, 0);
    c.dispbox(3, 0, 23, 79, 1);
    c.write_at(6, 0, "\xC3" + std::string(78, '\xC4') + "\xB4");
    c.write_at(4, 1, " NR EWID NAZWISKO             IMIĘ            DZIAŁ    GR.ZASADN.  ZASADNICZA "_cp);
    c.write_at(5, 1, "                          GR.FUNKC. %FUNKC.    FUNKC. GR.REG. %REG.   PR.REG. ");
}

// Draws the employee PRACOW stands on, over `row` and the line below it. Mode 'A' marks the cell
// being edited. Drawing the highlighted row also loads its cells into the state, and WCZYTREK
// edits from there, so a row must be drawn highlighted before a cell of it is read.
void draw_row(int row, char mode, bool highlight) {
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (emp == nullptr || emp->eof()) return;
    GroupPayState& s = group_pay_state();
    const std::string nr = emp->get_text(emp->field_index("NREWID"));
    const auto found = group_pay_cells(nr, s.date);
    // The amounts follow the year of the history row; the open year serves when there is none.
    int year = open_year();
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (found && pops != nullptr) year = pops->get_date(pops->field_index("D_WYNZAS")).ymd().year;
    PayCells cells = found.value_or(PayCells{});
    if (highlight) s.cells = cells;
    const rt::Attr normal = color_slot(color_var(highlight ? "C_1" : "C_S"));
    const rt::Attr editing = color_slot(color_var("C_I1"));
    std::string line(77, ' ');
    place_at(line, 1, 3, nr);
    place_at(line, 1, 10, rt::fmt::left(emp->get_text(emp->field_index("NAZWISKO")), 20));
    place_at(line, 1, 31, emp->get_text(emp->field_index("IMIE")));
    place_at(line, 1, 47, emp->get_text(emp->field_index("DZIAL")));
    c.write_at(row, 1, line, normal);
    c.write_at(row + 1, 1, std::string(77, ' '), normal);
    for (int i = 0; i < 8; ++i) {
        const bool edited = highlight && mode == 'A' && s.cell == i + 1;
        c.write_at(row + kCells[i].line, kCells[i].col, cell_text(cells, i, year), edited ? editing : normal);
    }
    if (highlight) {
        std::string comment = "Brak danych w historii zatrudnienia w firmie";
        if (found && pops != nullptr) {
            const std::string system = pops->get_text(pops->field_index("SGM"));
            comment = "Stawka: " + std::string(trim_blanks(system) == "G" ? "Godz." : "Mies.") +
                      ", Stanowisko: " + trim_blanks(CZYTAJKOD(11, pops->get_text(pops->field_index("STANO")), 30)) +
                      ", deza. " + show_date(emp->get_date(emp->field_index("D_DEZA")));
        }
        CMT(c, comment);
    }
}

// The field of the current cell over a copy the check may change.
bool read_cell(int row, PayCells& cells, int first, int& last) {
    rt::Console& c = rt::console();
    GroupPayState& s = group_pay_state();
    const int i = s.cell - 1;
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    const std::string nr = emp->get_text(emp->field_index("NREWID"));
    int year = open_year();
    if (pops != nullptr && POPSSZUK(nr, s.date)) year = pops->get_date(pops->field_index("D_WYNZAS")).ymd().year;
    rt::GetSetBlock block = text_cell(cells, i) != nullptr
                                ? field_block(*text_cell(cells, i))
                                : field_block(*number_cell(cells, i), percent_cell(i) ? 1 : 2);
    auto g = BGet::make(row + kCells[i].line, kCells[i].col, block, kCells[i].name, cell_picture(i, year));
    GETCARGOPREPARE(*g, kCells[i].help);
    // The key that started the edit is the cell's first character, typed before whatever the user typed after
    // it (the keys waiting in the type-ahead stay in their order).
    if (first > 0 && first < 256 && first != key::Enter)
        g->on_focus = [first](BGet& get) { get.paste(rt::console(), std::string(1, static_cast<char>(first))); };
    // Amounts and percentages go through SPRANGGET, which may clear the partner cell in `cells`;
    // groups are accepted as typed.
    g->valid_check = [&cells, i](BGet& get, bool) {
        if (text_cell(cells, i) != nullptr) return true;
        const std::string why = SPRANGGET(kCells[i].name, number_of(get.var_get()), cells);
        if (why.empty()) return true;
        rt::refuse_value(why);
        return false;
    };
    // The moving keys check the cell first and end the read when it passes.
    std::vector<std::pair<int, rt::KeyBlock>> saved;
    for (int k : {key::Up, key::Down, key::PgUp, key::PgDn, key::Home, key::End}) {
        const rt::KeyBlock* old = c.key_block(k);
        saved.emplace_back(k, old ? *old : rt::KeyBlock{});
        c.set_key(k, [g, k](const rt::KeyCallContext&) {
            // When the check refuses, the read goes on. When it passes, the key becomes the last
            // key, which cell_editor gets back as its next one, so Down both ends the field and
            // moves to the next employee.
            if (g->check_valid(false)) {
                rt::console().set_last_key(k);
                g->exit_state = rt::ExitState::Write;
            }
        });
    }
    FormFields f{g};
    c.set_cursor_shape(rt::CursorShape::Normal);
    READMODAL(f);
    c.set_cursor_shape(rt::CursorShape::None);
    // The blocks hold this field, so they must be taken off before the keys are used for moving
    // the list again.
    for (auto& [k, b] : saved) c.set_key(k, b);
    last = c.last_key();
    return last_form_exit() != rt::ExitState::Escape;
}

// WCZYTREK: edits the current cell and saves the employee's cells; `k` comes back as the key that ended the read.
void WCZYTREK(int row, int& k) {
    GroupPayState& s = group_pay_state();
    PayCells cells = s.cells;
    int last = 0;
    const bool read = read_cell(row, cells, k, last);
    // The ending key goes back even after Esc, so that cell_editor takes it next and leaves the
    // editor.
    k = last;
    if (!read) return;
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    const std::string nr = emp->get_text(emp->field_index("NREWID"));
    if (!group_pay_cells(nr, s.date)) {
        show_alert("Brak danych w historii zatrudnienia;w firmie na dzień "_cp + show_date(s.date) + ";" +
                   "Pracownik zatrudniony od dnia " + show_date(emp->get_date(emp->field_index("D_DEZA"))));
        return;
    }
    store_pay_cells(nr, s.date, cells);
    s.cells = cells;
    // Enter goes on to the next cell; from cell 8 this Right ends the editor. Unchanged, the Enter
    // would open the same cell again.
    if (k == key::Enter) k = key::Right;
}

// GT_ANG: the cell editor.
void cell_editor() {
    // Runs until the current cell is 0. A pass redraws the employee's two lines, takes one key and
    // either edits the cell or moves, so a change of row or cell shows on the next pass.
    rt::Console& c = rt::console();
    GroupPayState& s = group_pay_state();
    RegisterState* reg = running_register();
    if (s.cell == 0) s.cell = 1;
    c.set_cursor_shape(rt::CursorShape::None);
    int pending = 0;
    while (s.cell > 0 && reg != nullptr) {
        const int row = reg->top() + reg->cursor_row() * 2;
        draw_row(row, 'A', true);
        int k = pending != 0 ? pending : c.inkey(0);
        pending = 0;
        // Codes from 32 up start an edit with that key, so the switch below sees only smaller
        // codes other than Enter.
        if (k >= 32 || k == key::Enter) {
            WCZYTREK(row, k);
            draw_row(row, 'A', true);
            if (k > 0) pending = k;
            continue;
        }
        switch (k) {
            // Left from the first cell and Right from the last set 0, which ends the editor.
            case key::Left: s.cell = s.cell == 1 ? 0 : s.cell - 1; break;
            case key::Right: s.cell = s.cell == 8 ? 0 : s.cell + 1; break;
            case key::Up:
            case key::Down:
            case key::PgUp:
            case key::PgDn:
            case key::Home:
            case key::End:
                // The row is drawn without highlight before the list moves, while PRACOW still
                // stands on it. The cell number stays, so the same column is edited for the next
                // employee.
                draw_row(row, 'S', false);
                switch (k) {
                    case key::Up: LUP(); break;
                    case key::Down: LDOWN(); break;
                    case key::PgUp: LPGUP(); break;
                    case key::PgDn: LPGDN(); break;
                    case key::Home: LHOME(); break;
                    default: LEND(); break;
                }
                break;
            default: s.cell = 0; break;
        }
    }
    if (reg != nullptr) draw_row(reg->top() + reg->cursor_row() * 2, 'S', true);
    s.cell = 0;
    // Whatever key ended the loop, the last key reads as Esc from here on. Nothing waits to be
    // written at this point: WCZYTREK stores cells as they are left, and the write callback is
    // empty.
    c.set_last_key(key::Esc);
}

// A picker over the employed in `order`, each shown as number, surname, first name and department; the field
// takes `field` of the one chosen.
void employed_picker(BGet& g, int order, const char* field) {
    // The list under the search form uses this same PRACOW area, so the picker's order and record
    // must not stay: the former order is put back first, then the record.
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (emp == nullptr) return;
    auto text = [emp](const char* n) { return emp->get_text(emp->field_index(n)); };
    DbList l;
    l.area = emp->number();
    l.order = order;
    l.prefix = Value(" ");
    l.always = true;
    l.display = [text] {
        return text("NREWID") + " " + rt::fmt::left(text("NAZWISKO"), 20) + " " + text("IMIE") + " " + text("DZIAL");
    };
    const std::uint32_t was = emp->recno();
    const int was_order = emp->order();
    if (order == 1)
        pick_employee_number(rt::console(), g, l);
    else
        MYDBDEFAULT(
            rt::console(), g, [text, field] { return Value(text(field)); }, l);
    emp->set_order(was_order);
    emp->go_to(was);
}

// SZUKANG: the number, surname and first name (and, when the change has no department, the department) sought
// among the list's employees from the top of the list.
void search_employee() {
    GroupPayState& s = group_pay_state();
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (emp == nullptr) return;
    const bool with_department = trim_blanks(s.department).empty();
    Value number(s.search_number), surname(s.search_surname), first(s.search_first), dept(s.search_department);
    FormFields f{
        ALERTGET(rt::GetSetBlock::of(number), "NREWID", "@K999999", {}, {}, "Nr ewid.: ", "", "gsznrew", {}, 0, 0),
        ALERTGET(rt::GetSetBlock::of(surname), "NAZWISKO", "@!K", {}, {}, "Nazwisko: ", "", "grsznazwis", {}, 1, 0),
        ALERTGET(rt::GetSetBlock::of(first), "IMIE", "@!K", {}, {}, "    Imię: "_cp, "", "grszimie", {}, 2, 0)};
    f[0]->ext.value = [](BGet& g, bool is_default) {
        if (!is_default) employed_picker(g, 1, "NREWID");
    };
    f[1]->ext.value = [](BGet& g, bool is_default) {
        if (!is_default) employed_picker(g, 2, "NAZWISKO");
    };
    f[2]->ext.value = [](BGet& g, bool is_default) {
        if (!is_default) employed_picker(g, 2, "IMIE");
    };
    if (with_department) {
        f.push_back(ALERTGET(
            rt::GetSetBlock::of(dept), "DZIAL", "@!K", {},
            [](BGet& g, bool) { return PISZOPIS(g.row, g.col + 7, 12, text_of(g.var_get())); }, "Dział: "_cp, "",
            "grszdzial", {}, 3, 3));
        f.back()->ext.value = code_picker(12, 30, "");
    }
    const int buttons = with_department ? 5 : 4;
    f.push_back(BUTTONOK({}, "", buttons, 0));
    f.push_back(BUTTONCANCEL({}, "", buttons, 8));
    AlertArgs a;
    a.message = "Szukaj";
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1) return;
    s.search_number = rt::fmt::padl(trim_blanks(text_of(number)), 6);
    s.search_surname = rt::fmt::padr(text_of(surname), 20);
    s.search_first = rt::fmt::padr(text_of(first), 15);
    s.search_department = rt::fmt::padr(text_of(dept), 6);
    const std::string nr = trim_blanks(s.search_number), sn = trim_blanks(s.search_surname),
                      fn = trim_blanks(s.search_first);
    // The department counts only when the form asked for it; otherwise an old value in the state
    // would narrow the search unseen.
    const std::string dp = with_department ? trim_blanks(s.search_department) : std::string();
    const std::uint32_t was = emp->recno();
    // The walk follows the list's index, so it meets the list's employees alone. The first match
    // ends it and leaves PRACOW there. An empty condition is skipped, so a form left blank finds
    // the first employee.
    for (emp->go_top(); !emp->eof(); emp->skip()) {
        if (!nr.empty() && trim_blanks(emp->get_text(emp->field_index("NREWID"))) != nr) continue;
        // A match at position 0 tests the beginning: KOW finds KOWALSKI. The number above, by
        // contrast, must match whole.
        if (!sn.empty() && rt::upper(emp->get_text(emp->field_index("NAZWISKO"))).rfind(sn, 0) != 0) continue;
        if (!fn.empty() && rt::upper(emp->get_text(emp->field_index("IMIE"))).rfind(fn, 0) != 0) continue;
        if (!dp.empty() && emp->get_text(emp->field_index("DZIAL")).rfind(dp, 0) != 0) continue;
        return;
    }
    emp->go_to(was);
    alert(rt::console(), "Brak rekordów spełniających warunki."_cp);
}

// Binds the list to the register engine. A row is edited through `form`, which runs cell_editor;
// write, fill and check have no work of their own, since the editor checks and stores the cells by
// itself.
RowCallbacks<AngRow> callbacks() {
    return {
        .row = [](int row, char mode, bool highlight) { draw_row(row, mode, highlight); },
        .search = [](int) { search_employee(); },
        .group = {},
        .header = [] { draw_frame(); },
        .bar_setup =
            [](char mode) {
                if (mode != 'M') return;
                for (int n : {4, 6, 7, 9}) set_bar_item(n, Value::integer(0));
            },
        .write = [](char, const AngRow&) {},
        .fill = [](char) { return AngRow{}; },
        .form = [](int, char, AngRow&) { cell_editor(); },
        .check = [](char, const AngRow&) { return true; },
        .may_delete = {},
    };
}

// One object, built at the first call, serves both the register list and the functions called by
// name.
std::shared_ptr<RegisterCallbacks> ang_register() {
    static const auto r = typed_register(callbacks());
    return r;
}

}  // namespace

// ------------------------------------------------------------------------------------------------- print

ListPrintJob group_pay_print_job() {
    // Collects one line per employee, with the pay in a page form and in a spreadsheet form. The
    // job holds its own texts, so the state may change once it is returned.
    const GroupPayState& s = group_pay_state();
    ListPrintJob job;
    job.code = "ANG";
    // The pay column is 56 wide because its figures add up to that: three groups of 3, three
    // amounts of 10, two percentages of 5 and seven blanks between them. A change of a picture
    // below has to be carried over to this width and to the second heading line.
    job.columns = {{"LP", "", -4},       {"Nr ew.", "", 6},
                   {"Nazwisko", "", 20}, {"Imię"_cp, "", 15},
                   {"Dział"_cp, "", 20}, {"Wynagr.zasadn    Dodatek funkcyjny   Premia regulaminowa", "", 56}};
    job.header_lines = {
        list_print_line(job.columns, {"", "", "", "", "", "Gr.     Stawka Gr.     %     Stawka Gr.     %     Stawka"}),
        std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')};
    job.titles = {"Grupowa zmiana płac na dzień: "_cp + show_date(s.date)};
    const std::string dept = trim_blanks(s.department);
    if (!dept.empty())
        job.titles.push_back("Dla działu: "_cp + dept + " " + trim_blanks(department_name(s.department, 30)));
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (emp == nullptr) return job;
    // The loop moves PRACOW and group_pay_cells moves POPS, so both records are noted here and put
    // back after it.
    const std::uint32_t emp_row = emp->recno(), pops_row = pops != nullptr ? pops->recno() : 0;
    // The picture is chosen once, from the date of the change and not from a row's own date, so
    // the column keeps one form down the page.
    const std::string rate = s.date.ymd().year < 1995 ? "99,999,999" : "@E 999,999.99";
    // A spreadsheet gets each figure of the pay column in a column of its own (amounts without thousands marks).
    job.sheet_heads = {"LP",
                       "Nr ew.",
                       "Nazwisko",
                       "Imię"_cp,
                       "Dział"_cp,
                       "Wynagr. zasadnicze grupa",
                       "Wynagr. zasadnicze stawka",
                       "Dodatek funkcyjny grupa",
                       "Dodatek funkcyjny %",
                       "Dodatek funkcyjny stawka",
                       "Premia regulaminowa grupa",
                       "Premia regulaminowa %",
                       "Premia regulaminowa stawka"};
    const std::string sheet_rate = s.date.ymd().year < 1995 ? "99999999" : "@E 999999.99";
    int n = 0;
    for (emp->go_top(); !emp->eof(); emp->skip()) {
        // Only the department is tested here. Employees who left or were hired later are kept out
        // by the list's index, when that is the current order.
        if (emp->get_text(emp->field_index("DZIAL")).substr(0, dept.size()) != dept) continue;
        const std::string nr = emp->get_text(emp->field_index("NREWID"));
        std::string pay = "Brak danych w historii zatrudnienia w firmie";
        const std::string surname = rt::fmt::left(emp->get_text(emp->field_index("NAZWISKO")), 20);
        const std::string name = emp->get_text(emp->field_index("IMIE"));
        const std::string dept_name = department_name(emp->get_text(emp->field_index("DZIAL")), 20);
        ListPrintLine line;
        line.sheet_cells = {std::to_string(n + 1), nr, surname, name, dept_name};
        if (auto c = group_pay_cells(nr, s.date)) {
            auto amount = [](double v, const std::string& picture) { return pictured(Value::number(v, 2), picture); };
            auto percent = [](double v) { return pictured(Value::number(v, 1), "@E 999.9"); };
            pay = c->basic_group + " " + amount(c->basic, rate) + " " + c->allowance_group + " " +
                  percent(c->allowance_percent) + " " + amount(c->allowance, rate) + " " + c->bonus_group + " " +
                  percent(c->bonus_percent) + " " + amount(c->bonus, rate);
            line.sheet_cells.insert(line.sheet_cells.end(),
                                    {c->basic_group, amount(c->basic, sheet_rate), c->allowance_group,
                                     percent(c->allowance_percent), amount(c->allowance, sheet_rate), c->bonus_group,
                                     percent(c->bonus_percent), amount(c->bonus, sheet_rate)});
        } else {
            // Without a history row the message takes the place of the eight pay figures, so this
            // sheet row has six cells instead of thirteen.
            line.sheet_cells.push_back(pay);
        }
        line.cells = {std::to_string(++n), nr, surname, name, dept_name, pay};
        job.lines.push_back(std::move(line));
    }
    job.lines.push_back({{}, {std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')}});
    if (emp_row > 0) emp->go_to(emp_row);
    if (pops != nullptr && pops_row > 0) pops->go_to(pops_row);
    return job;
}

std::optional<int> PRINTANG(bool preview) {
    GroupPayState& s = group_pay_state();
    // A department asked for here serves this print alone. group_pay_print_job reads it from the
    // state, so it is put there for that call and the former one comes back before the print runs;
    // left in place, it would take the department field out of the list's search.
    const std::string kept = s.department;
    if (trim_blanks(s.department).empty()) {
        std::string dept(6, ' ');
        auto g = ALERTGET(field_block(dept), "DZIAL", "@K!", {}, {}, "Podaj kod działu:"_cp, "", "pgdzial", {}, 0, 0);
        g->ext.value = code_picker(12, 30, " KOD  OPIS KODU ");
        FormFields f{g, BUTTONOK({}, "", 2, 0), BUTTONCANCEL({}, "", 2, 8)};
        AlertArgs a;
        a.fields.assign(f.begin(), f.end());
        if (MYALERT(rt::console(), a) != 1) return std::nullopt;
        s.department = rt::fmt::padr(dept, 6);
    }
    ListPrintJob job = group_pay_print_job();
    s.department = kept;
    job.preview = preview;
    return run_list_print(job);
}

// ------------------------------------------------------------------------------------------------- the run

bool ANGAZ_GR() {
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (emp == nullptr) return true;
    const auto restriction = department_restriction();
    const std::string screen = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    rt::PrivateScope priv;
    for (const char* n : {"NZ", "NT", "ZB", "ZBS"}) priv.declare(n, Value("ANG"));
    for (bool preview : {false, true}) priv.declare(preview ? "CZYM_PRZEG" : "CZYM_DRUK", print_block("ANG", preview));
    RAMA0("Zmiana płacy pracowników"_cp);
    const AreaState area_before = SS_AREA();
    // LOCKFILE works on the selected area, so PRACOW is selected first. When the lock fails, Back
    // does not exist yet, and the area and screen are put back by hand.
    ws().select(emp->number());
    // Held from here to the end: no station changes an employee while the list is open.
    if (!LOCKFILE()) {
        SR_AREA(area_before);
        c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
        return true;
    }
    GroupPayState& s = group_pay_state();
    const std::uint32_t record = emp->recno();
    const int order = emp->order();
    // Undoes the run at the end of the block below: after Esc in the form, after a failed index
    // and after the list. The date, department and search values stay in the state, so the next
    // run offers them again.
    struct Back {
        rt::dbf::WorkArea* emp;
        std::uint32_t record;
        int order;
        const AreaState& area;
        rt::Console& c;
        const std::string& screen;
        ~Back() {
            emp->unlock_all();
            emp->set_order(order);
            if (record > 0) emp->go_to(record);
            GroupPayState& st = group_pay_state();
            st.cell = 0;
            st.cells = PayCells{};
            SR_AREA(area);
            c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
        }
    };
    {
        // Declared first in the block, so it is destroyed last: the key tables go back first, then
        // the index is dropped, then the order and record return.
        const Back back{emp, record, order, area_before, c, screen};
        s.cells = PayCells{};
        emp->set_order(3);
        // With no date in the state yet, the form offers the first day of the current month: on 17
        // March, 1 March.
        if (s.date.empty()) {
            const rt::Ymd t = rt::Date::today().ymd();
            s.date = rt::Date::from_ymd(t.year, t.month, 1);
        }
        if (restriction) s.department = rt::fmt::padr(restriction->code, 6);
        if (!ask_date_and_department(restriction.has_value())) return true;
        // Gone before the order and the record come back, whichever way the run ends.
        const std::unique_ptr<TempIndex> index = group_pay_index(*emp);
        if (!index) {
            show_alert("Realizacja przeszeregowania grupowego chwilowo niemożliwa;Spróbuj jeszcze raz"_cp);
            return true;
        }
        const KeyTables tables = GETFSPEC();
        struct Tables {
            const KeyTables& t;
            ~Tables() { SETFSPEC(t); }
        } put_back{tables};
        EWGRCLEAR();
        if (!find_register("ANG")) add_register("ANG", ang_register());
        RegisterArgs a;
        a.top = 7;
        a.left = 1;
        a.bottom = 22;
        a.right = 78;
        a.area = Value::integer(emp->number());
        a.scope = Value("");
        a.filter = "";
        a.code = "ANG";
        a.lines_per_record = 2;
        run_register(a);
    }
    return true;
}

void register_group_pay_functions(rt::FunctionRegistry& r) {
    r.add("ANGAZ_GR", [](std::span<Value>) { return Value(ANGAZ_GR()); });
    // Only a logical true asks for the preview; a missing or other argument prints. A cancelled
    // department form gives NIL instead of a number.
    r.add("PRINTANG", [](std::span<Value> a) {
        const auto n = PRINTANG(!a.empty() && a[0].is_logical() && a[0].logical());
        return n ? Value::integer(*n) : Value();
    });
    add_callback_functions(r, "ANG", ang_register());
}

}  // namespace hr
