/*
 * Runs the register of an employee's family members in table RODZINA: its rows, the edit form and
 * the printed list. A record travels as a FamilyMember: read_member loads it, the form edits it in
 * place and write_member stores it, each called through the callback set that the register engine
 * drives. The form reports its outcome through the console's last key. The label lists turn stored
 * codes into words for both screen and print, and the print opens the table itself and walks
 * through the employee's records.
 */
#include "employees/family/family.hpp"

#include <algorithm>
#include <vector>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "employees/card/card_fields.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "employees/field_checks.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/register_support.hpp"
#include "employees/seniority.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;

using rt::fmt::trim_blanks;
std::string show_date(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

// A label list: the label of a value, padded to the longest label; question marks of that width when absent.
struct Labels {
    // The two lists run in parallel: values[i] is shown as labels[i], so there must be a label for
    // each value.
    std::vector<const char*> values;
    std::vector<std::string> labels;
    std::string of(std::string_view value, bool padded = true) const {
        std::size_t width = 0;
        for (const auto& l : labels) width = std::max(width, l.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            if (value == values[i])
                return padded ? rt::fmt::padr(labels[i], static_cast<std::int64_t>(width)) : labels[i];
        return std::string(width, '?');
    }
};
Labels make_labels(std::vector<const char*> values, std::initializer_list<const char*> utf8) {
    Labels l{std::move(values), {}};
    // Converted before any width is taken: in CP852 a Polish letter is one byte, so size() counts
    // columns, while in UTF-8 it would count two.
    for (const char* s : utf8) l.labels.push_back(rt::utf8_to_cp852(s));
    return l;
}

const Labels& allowance_labels() {
    // "T" is the older code of group 1 and shares the label of "1", so records not edited since
    // then still read correctly.
    static const Labels l = make_labels({"T", "N", "1", "2", "3"}, {"Gr.1", " Nie", "Gr.1", "Gr.2", "Gr.3"});
    return l;
}
const Labels& yes_no_labels() {
    static const Labels l = make_labels({"T", "N"}, {"Tak", "Nie"});
    return l;
}
const Labels& rehabilitation_labels(bool screen) {
    // The screen set has leading blanks that place the short words within their column; the
    // printed set goes without them.
    static const Labels shown = make_labels({"N", "1", "2"}, {"     Nie", "St.npspr.1", "St.npspr.2-3"});
    static const Labels printed = make_labels({"N", "1", "2"}, {"Nie", "St.npspr.1", "St.npspr.2-3"});
    return screen ? shown : printed;
}
const Labels& away_labels(bool screen) {
    static const Labels shown = make_labels({"T", "N", "D"}, {"  Tak", "  Nie", "Dojazd"});
    static const Labels printed = make_labels({"T", "N", "D"}, {"Tak", "Nie", "Dojazd"});
    return screen ? shown : printed;
}

std::string kinship_description(const std::string& code, int width) {
    // A blank code gives blanks of the full width without asking the dictionary, so the result can
    // overwrite an older description.
    if (trim_blanks(code).empty()) return std::string(static_cast<std::size_t>(width), ' ');
    return CZYTAJKOD(10, code, width);
}

// Looks each field up by name without testing that it exists, so the area must be RODZINA and
// stand on a record; callers test for the end of file first. The pairs here mirror write_member: a
// field added to just one of the two would be lost or blanked on saving.
FamilyMember read_member(rt::dbf::WorkArea& wa) {
    FamilyMember m;
    auto t = [&wa](const char* name) { return wa.get_text(wa.field_index(name)); };
    m.surname = t("NAZWR");
    m.first_name = t("IMIER");
    m.birth = wa.get_date(wa.field_index("D_URR"));
    m.kinship = t("POKREW");
    m.allowance = t("ZASRODZ");
    m.care = t("ZASPIEL");
    m.rehabilitation = t("DODREH");
    m.school_start = t("DODWYP");
    m.away = t("DODDOJ");
    m.pesel = t("RPESEL");
    m.nip = t("RNIP");
    m.relief = t("ULGAPROR");
    return m;
}

void write_member(rt::dbf::WorkArea& wa, const FamilyMember& m) {
    // The number comes from the current employee and not from the struct, which read_member fills
    // without one. The record therefore belongs to whoever is current at the moment of writing.
    wa.put("NREWID", Value(current_employee()));
    wa.put("NAZWR", Value(m.surname));
    wa.put("IMIER", Value(m.first_name));
    wa.put("D_URR", Value(m.birth));
    wa.put("POKREW", Value(m.kinship));
    wa.put("ZASRODZ", Value(m.allowance));
    wa.put("ZASPIEL", Value(m.care));
    wa.put("DODREH", Value(m.rehabilitation));
    wa.put("DODWYP", Value(m.school_start));
    wa.put("DODDOJ", Value(m.away));
    wa.put("RPESEL", Value(m.pesel));
    wa.put("RNIP", Value(m.nip));
    wa.put("ULGAPROR", Value(m.relief));
}

}  // namespace

// ------------------------------------------------------------------------------------------------- labels

std::string PODAJZASRODZ(std::string_view value) { return allowance_labels().of(value); }
std::string yes_no_label(std::string_view value) { return yes_no_labels().of(value); }
// The flag chooses both the label set and the padding: "1" gives "St.npspr.1" with two blanks
// behind it on the screen, to match the 12 characters of "St.npspr.2-3", and the bare label in
// print.
std::string rehabilitation_label(std::string_view value, bool screen) {
    return rehabilitation_labels(screen).of(value, screen);
}
std::string away_label(std::string_view value, bool screen) { return away_labels(screen).of(value, screen); }

// ------------------------------------------------------------------------------------------------- register

namespace {

// The dialog that edits one family member. Its fields are bound directly to the caller's struct,
// so edits land there while the dialog runs, and the caller has to go by the last key to know
// whether to store them. The field blocks hold `this`, so the object must last as long as the
// dialog.
class FamilyForm {
public:
    // Starting from the stored birth date keeps an existing PESEL untouched until the user enters
    // another date.
    FamilyForm(rt::Console& c, FamilyMember& m) : c_(c), m_(m), birth_seen_(m.birth) {}

    void run() {
        // A named object and not a temporary, so it lasts until run() ends and covers the whole
        // dialog.
        const FormKeysReleased released;
        build();
        AlertArgs a;
        a.fields.assign(f_.begin(), f_.end());
        const bool saved = MYALERT(c_, a) == 1;
        // run() returns nothing; the last key carries the answer: Enter when the first button
        // closed the dialog, Esc for any other ending.
        c_.set_last_key(saved ? rt::key::Enter : rt::key::Esc);
    }

private:
    // Adds one entry field to the form and returns it, so that build() can attach further blocks
    // such as a value to pick.
    BGetRef field(int row, int col, rt::GetSetBlock var, const char* name, const char* prompt, std::string picture,
                  const char* help, FieldCheck valid = {}) {
        BGetRef g = ALERTGET(std::move(var), name, std::move(picture), {}, std::move(valid), rt::utf8_to_cp852(prompt),
                             {}, help, {}, row, col);
        f_.push_back(g);
        return g;
    }
    void drop(int row, int col, std::string& var, const char* name, const char* prompt,
              std::initializer_list<const char*> labels, std::initializer_list<const char*> codes, const char* help) {
        DropList l;
        // Codes are stepped through beside the labels, so both lists must have the same length and
        // order: "Gr.2" as the third label stores the third code, "2".
        auto code = codes.begin();
        for (const char* label : labels) DDARADD(l, rt::utf8_to_cp852(label), Value(std::string(*code++)));
        BGetRef g = dropdown_button(std::move(l), field_block(var), row, col, help);
        g->ext.prompt = rt::utf8_to_cp852(prompt);
        // Set here because dropdown_button is given no field name.
        g->name = name;
        f_.push_back(g);
    }
    static bool filled(BGet& g) {
        const Value v = g.var_get();
        // A date is judged by its own empty test, anything else by its text without blanks, so a
        // field of spaces counts as not filled.
        if (v.is_date() ? !v.date().empty() : !trim_blanks(text_of(v)).empty()) return true;
        return refuse_field("Pole musi być wypełnione!"_cp);
    }
    // Looked up by name when needed, because the birth date's check is set up before the PESEL
    // field is added to the form.
    BGet* pesel_field() {
        for (auto& g : f_)
            if (g->name == "RPESEL") return g.get();
        return nullptr;
    }

    void build() {
        field(0, 9, field_block(m_.surname), "NAZWR", "Nazwisko ", "@!K@S20", "dznazwr",
              [](BGet& g, bool) { return filled(g); });
        field(0, 46, field_block(m_.first_name), "IMIER", "Imię ", "@!K", "dzimier",
              [](BGet& g, bool) { return filled(g); });
        field(1, 3, field_block(m_.birth), "D_URR", "Data urodzenia ", "@D", "dzd_urr",
              [this](BGet& g, bool final_pass) {
                  // The empty case is refused first, so SPRD_UR gets a date that is filled in.
                  if (!filled(g) || !SPRD_UR(date_of(g.var_get()))) return false;
                  const rt::Date d = date_of(g.var_get());
                  // The date part of the PESEL is replaced when the date has really changed and
                  // never on the final pass. Leaving the field again, or confirming the form,
                  // therefore does not overwrite a number that the user has since corrected.
                  if (!final_pass && d != birth_seen_) {
                      birth_seen_ = d;
                      m_.pesel = pesel_for_birth_date(m_.pesel, d);
                      if (BGet* p = pesel_field()) {
                          // The number changed behind the field's back: its buffer must be loaded
                          // again before it is shown, or the old number would stay there and could
                          // be written back.
                          p->update_buffer();
                          p->show(c_);
                      }
                      // The new date code may leave a check digit that no longer fits.
                      pesel_check_digit_warning(m_.pesel);
                  }
                  return true;
              })
            ->ext.value = [](BGet& g, bool) { g.var_put(Value(today())); };
        BGetRef kinship = field(1, 32, field_block(m_.kinship), "POKREW", "Pokrewieństwo ", "@!K", "dzpokrew",
                                [this](BGet& g, bool) { return kinship_check(g); });
        // Filled in here for the first display; later kinship_check renews it after each check or
        // pick.
        kinship->ext.description = " " + kinship_description(m_.kinship, 18);
        kinship->ext.value = [this](BGet& g, bool) { kinship_pick(g); };
        // The notices warn without holding the user back: the check passes whatever the number is,
        // and the final pass is silent, so the same warnings do not come twice.
        BGetRef pesel = field(2, 12, field_block(m_.pesel), "RPESEL", "PESEL ", "99999999999", "dzrpesel",
                              [this](BGet& g, bool final_pass) {
                                  if (!final_pass) pesel_notices(g);
                                  return true;
                              });
        // A number already typed is entered after its date part.
        pesel_typing(*pesel, [](const BGet& g) { return !trim_blanks(text_of(g.var_get())).empty(); });
        field(2, 47, field_block(m_.nip), "RNIP", "NIP ", "@!K", "dzrnip");
        ButtonSpec rule;
        rule.kind = ButtonKind::Display;
        rule.row = 3;
        // 0xC4 is the horizontal line of the code page; 66 of them divide the personal data from
        // the allowances.
        rule.display = [] { return std::string(66, '\xC4'); };
        f_.push_back(BUTTONNEW(rule));
        // The list offers no "T", the older code of group 1, which is why fill_member turns it
        // into "1" before the form opens.
        drop(4, 0, m_.allowance, "ZASRODZ", "ZASIŁKI: Rodzinny ", {"Nie", "Gr.1", "Gr.2", "Gr.3"}, {"N", "1", "2", "3"},
             "dzzasrodz");
        drop(4, 37, m_.care, "ZASPIEL", "Pielęgnacyjny ", {"Tak", "Nie"}, {"T", "N"}, "dzzaspiel");
        drop(5, 0, m_.rehabilitation, "DODREH", "DODATKI:      Z tytułu kształcenia i rehabilitacji ",
             {"Nie", "St.npspr.1", "St.npspr.2-3"}, {"N", "1", "2"}, "dzdodreh");
        drop(6, 9, m_.school_start, "DODWYP", "Wyprawka szkolna ", {"Tak", "Nie"}, {"T", "N"}, "dzdodwyp");
        drop(6, 34, m_.away, "DODDOJ", "Nauka poza domem ", {"Tak", "Nie", "Dojazd"}, {"T", "N", "D"}, "dzdoddoj");
        drop(7, 0, m_.relief, "ULGAPROR", "ULGA z tyt. wychowywania dzieci (formularz PIT-40) ", {"Tak", "Nie"},
             {"T", "N"}, "dzulgapror");
    }

    // SPRKOD of the code dictionaries with the description two columns right of the field.
    bool kinship_check(BGet& g) {
        // The description is written two columns right of the field and limited to 18 characters,
        // the same width as in the stored description below.
        const bool known = SPRKOD(c_, 10, g, {g.row, g.col + 2, 18});
        // The form shows the description again whenever it redraws the field.
        g.ext.description = " " + kinship_description(text_of(g.var_get()), 18);
        return known;
    }
    void kinship_pick(BGet& g) {
        auto& ws = rt::dbf::Workspace::instance();
        const int area = ws.area_of("KODY");
        // Area 0 means that KODY is not open; then there is nothing to pick from and the field
        // stays as it is.
        if (area == 0) return;
        auto& k = ws.area(area);
        DbList l;
        l.area = area;
        l.order = 1;
        // Limits the list to group 10, the group that the check and the description also use; the
        // keys of order 1 must begin with it.
        l.prefix = Value("10");
        l.header = "KOD  OPIS KODU "_cp;
        l.title = "Podpowiedź dla pola Pokrewieństwo:"_cp;
        l.display = [&k] {
            return trim_blanks(k.get_text(k.field_index("KOD"))) + "    " +
                   rt::fmt::left(k.get_text(k.field_index("OPIS")), 20);
        };
        // The check runs after a pick so that the description follows the new code; a list left
        // without a pick changes nothing.
        if (MYDBDEFAULT(
                c_, g, [&k] { return Value(k.get_text(k.field_index("KOD"))); }, l))
            kinship_check(g);
    }
    void pesel_notices(BGet& g) {
        // Padded to 11, so that a short number shows itself by its blanks: "8501" becomes four
        // digits and seven blanks and is reported as incomplete.
        const std::string p = rt::fmt::padr(text_of(g.var_get()), 11);
        if (p.find(' ') != std::string::npos) {
            show_alert("Pole powinno być wypełnione całkowicie!"_cp);
            // The first six digits of a PESEL encode the birth date, so typing goes on behind
            // them.
            g.move_to(6);
            // An incomplete number gets this one message; the tests below need all 11 digits.
            return;
        }
        // Both tests run for a complete number, so one entry can bring a notice about the date and
        // another about the check digit.
        if (!F_CZYPESEL(p, m_.birth)) show_alert("PESEL niezgodny z datą urodzenia członka rodziny"_cp);
        pesel_check_digit_warning(p);
    }

    rt::Console& c_;
    FamilyMember& m_;
    FormFields f_;
    // The birth date that the PESEL was last matched to; the date check compares with it to tell a
    // real change from a repeated check.
    rt::Date birth_seen_;
};

FamilyMember fill_member(char mode) {
    FamilyMember m;
    rt::dbf::WorkArea* wa = rt::dbf::open_area("RODZINA");
    // Mode 'A' loads the current record. Any other mode, or 'A' without a record to read, starts a
    // new member.
    if (mode == 'A' && wa != nullptr && !wa->eof()) {
        m = read_member(*wa);
        if (m.allowance == "T") m.allowance = "1";  // the older code of group 1
    } else {
        // A new member begins with the employee's own surname, which the user can type over.
        m.surname = rt::fmt::padr(employee_field("NAZWISKO"), 31);
    }
    return m;
}

void draw_member(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("RODZINA");
    if (wa == nullptr || wa->eof()) return;
    const FamilyMember m = read_member(*wa);
    // The row is put together as one text of 78 columns and written at once, so its colour also
    // fills the gaps. The 1 passed to place_at is the screen column where the text begins, so the
    // other numbers are screen columns: 23 is where the first name stands under its heading.
    std::string line(78, ' ');
    place_at(line, 1, 2, rt::fmt::left(m.surname, 20));
    place_at(line, 1, 23, rt::fmt::left(m.first_name, 13));
    place_at(line, 1, 37, PODAJZASRODZ(m.allowance));
    place_at(line, 1, 43, yes_no_label(m.care));
    place_at(line, 1, 47, rehabilitation_label(m.rehabilitation, true));
    place_at(line, 1, 60, yes_no_label(m.school_start));
    place_at(line, 1, 67, away_label(m.away, true));
    place_at(line, 1, 75, yes_no_label(m.relief));
    // Uses the colour that is set at the moment, so the caller decides how the row looks; the
    // details below are drawn in the fixed colour C_S.
    c.write_at(row, 1, line, c.color_attr());
    // The details of the row drawn last, which is the current one.
    const rt::Attr standard = color_slot(color_var("C_S"));
    c.write_at(21, 18, rt::fmt::padr(m.pesel, 11), standard);
    c.write_at(21, 56, rt::fmt::padr(m.nip, 13), standard);
    c.write_at(22, 18, show_date(m.birth), standard);
    c.write_at(22, 56, rt::fmt::padr(m.kinship, 1), standard);
    c.write_at(22, 58, kinship_description(m.kinship, 20), standard);
}

void draw_header(rt::Console& c) {
    // The frame is drawn first and its inside cleared after it; the headings and lines must come
    // last, or the scroll would wipe them.
    draw_per_employee_frame("RODZINA PRACOWNIKA");
    c.scroll(8, 1, 22, 78, 0);
    c.write_at(8, 2, "Nazwisko             Imię           Zasiłki   Dodatki do zas.rodzinnego Ulga "_cp);
    c.write_at(9, 2, "                                   Rodz Piel Kształcenie Wypr.  Nauka   pro- "_cp);
    c.write_at(10, 2, "                                             i rehabil.  szkol. p.domem rodz.");
    // This line and the one on row 20 enclose rows 12 to 19, the list area that EWIRODZ sets as
    // top and bottom. Moving one means moving the other.
    c.write_at(11, 1, std::string(78, '\xC4'));
    c.write_at(20, 1, std::string(78, '\xC4'));
    c.write_at(21, 2, "         PESEL:                                  NIP:                        ");
    c.write_at(22, 2, "Data urodzenia:                        Pokrewieństwo:                        "_cp);
    draw_employee_order(25);
}

}  // namespace

const RowCallbacks<FamilyMember>& family_callbacks() {
    // One set for the whole program. The check and the delete test accept everything, because
    // refusals come from the field checks inside the form.
    static const RowCallbacks<FamilyMember> cb{
        .row = [](int row, char, bool) { draw_member(rt::console(), row); },
        .search = [](int) { per_employee_search(); },
        .group = [] {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup =
            [](char mode) {
                if (mode == 'M') per_employee_bar(true, "RODZINA");
            },
        .write =
            [](char, const FamilyMember& m) {
                // Writes into the record that is current, so the engine must have put the area on
                // the right one; at the end of file nothing is written. The mode is ignored, as
                // new and changed members are stored alike.
                if (rt::dbf::WorkArea* wa = rt::dbf::open_area("RODZINA"); wa != nullptr && !wa->eof())
                    write_member(*wa, m);
            },
        .fill = fill_member,
        .form = [](int, char, FamilyMember& m) { FamilyForm(rt::console(), m).run(); },
        .check = [](char, const FamilyMember&) { return true; },
        .may_delete = [](int) { return true; },
    };
    return cb;
}

std::shared_ptr<RegisterCallbacks> family_register() {
    // Built on the first call and shared afterwards, so every caller gets the same callbacks
    // object.
    static const auto r = typed_register(family_callbacks());
    return r;
}

bool EWIRODZ() {
    PerEmployeeRegister r;
    r.code = "RODZ";
    r.callbacks = family_register();
    r.table_id = kFamilyTableId;
    r.alias = "RODZINA";
    // Rows 12 to 19 show eight members at a time, between the two lines that draw_header puts on
    // rows 11 and 20.
    r.top = 12;
    r.bottom = 19;
    // The names go by position; the empty seventh one keeps its place so that those after it do
    // not shift.
    r.help_names = {"_L_SZUKAJ", "_L_NASTĘPN"_cp, "_L_POPRZED", "_K_DOPISZ",    "_K_AKTUALI", "_K_KASUJ",
                    "",          "_K_WYDRUKU",    "_K_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    r.hiring_keys = true;
    run_per_employee_register(r);
    return true;
}

// ------------------------------------------------------------------------------------------------- print

ListPrintJob rodz_print_job() {
    ListPrintJob job;
    job.code = "RODZ";
    // Taken once at the start, so that the title, the seek and the loop all work with the same
    // employee.
    const std::string employee = current_employee();
    job.titles = {"Osoby związane z pracownikiem "_cp + employee,
                  trim_blanks(employee_field("NAZWISKO")) + " " + trim_blanks(employee_field("IMIE"))};
    // Each of the 13 columns needs its cell at the same place in line.cells below; a column added
    // here without a cell there would shift the rest.
    job.columns = {{"LP", "", -2},
                   {"Nazwisko członka rodziny"_cp, "", 24},
                   {"Imię "_cp, "", 15},
                   {"Data urodz", "", 10},
                   {"Pokrewieństwo"_cp, "", 20},
                   {"PESEL", "", 11},
                   {"NIP", "", 13},
                   {"Rodz", "", 5},
                   {"Piel", "", 5},
                   {"Rehab", "", 12},
                   {"Wypr.", "", 5},
                   {"Poza domem", "", 10},
                   {"Ulga pror.", "", 10}};
    // The table is in use for as long as this object lives, so all reading has to be finished
    // before the function returns.
    TableUse use(kFamilyTableId, "RODZINA");
    // Titles and columns are already set, so a job without the table or without an employee comes
    // back with headings and no lines. ok() is asked before wa() is used.
    if (!use.ok() || employee.empty()) return job;
    auto& wa = use.wa();
    const int nrewid = wa.field_index("NREWID");
    int n = 0;
    // The seek finds the employee's first record and the loop ends at the first one with another
    // number. This needs an order by NREWID in which the employee's members stand next to each
    // other.
    if (wa.seek(Value(employee), true))
        for (; !wa.eof() && wa.get_text(nrewid) == employee; wa.skip()) {
            const FamilyMember m = read_member(wa);
            ListPrintLine line;
            // The running number counts this employee's members from 1, in the order of the table.
            line.cells = {std::to_string(++n),
                          rt::fmt::left(m.surname, 20),
                          m.first_name,
                          show_date(m.birth),
                          kinship_description(m.kinship, 20),
                          m.pesel,
                          m.nip,
                          PODAJZASRODZ(m.allowance),
                          yes_no_label(m.care),
                          rehabilitation_label(m.rehabilitation, false),
                          yes_no_label(m.school_start),
                          away_label(m.away, false),
                          yes_no_label(m.relief)};
            job.lines.push_back(std::move(line));
        }
    return job;
}

int PRINTRODZ(bool preview) {
    ListPrintJob job = rodz_print_job();
    // The flag alone tells a preview from a print; the job is built the same way for both, so they
    // show the same lines.
    job.preview = preview;
    return run_list_print(job);
}

}  // namespace hr
