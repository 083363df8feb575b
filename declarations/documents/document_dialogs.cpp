/*
 * Collects the data of contracts and applications on dialog forms and prints the documents. Apart
 * from the menu ZLECUMFORM, each dialog opens PRACOW, gives up when there is no current employee,
 * declares its document variables in a PrivateScope through DocumentForm and runs the form. On OK
 * it stores the employee's record number in CONTAINER slot 2 and calls emit_document. The
 * variables live only as long as that scope, so the print has to happen before the dialog function
 * returns. ANGAZYK and WNIOSEKURL also compute variables from the confirmed entries between OK and
 * the print. The dialogs return true whether or not anything was printed.
 */
#include "declarations/documents/document_dialogs.hpp"

#include <functional>
#include <vector>

#include "catalog/table_use.hpp"
#include "declarations/documents/documents.hpp"
#include "declarations/formulas/formulas.hpp"
#include "declarations/print_support.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_table.hpp"
#include "employees/history.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

std::string dot_line(std::size_t n) { return std::string(n, '.'); }
// The text is trimmed first and then padded to n, so the field offers the full width for typing
// whatever the length of the stored text. A value that is not text gives n blanks.
std::string padded_text(const Value& v, std::size_t n) {
    return rt::fmt::padr(v.is_text() ? rt::fmt::trim_blanks(v.text()) : std::string(), static_cast<std::int64_t>(n));
}

// A PRIVATE document variable as a form field's variable (looked up by name: the variables of nested frames
// may move in the table).
rt::GetSetBlock private_block(std::string name) {
    // Both lambdas keep their own copy of the name, because the field holds the block after this
    // call has returned.
    return rt::GetSetBlock(
        [name] {
            // A variable that cannot be found reads as an empty Value.
            const Value* v = rt::memvars().find(name);
            return v ? *v : Value();
        },
        [name](const Value& v) { rt::memvars().assign(name, v); });
}
// Returns a copy, so the caller can keep the value while other variables are assigned.
Value private_value(std::string_view name) {
    const Value* v = rt::memvars().find(name);
    return v ? *v : Value();
}

BGetRef document_label(int row, int col, std::string text) {
    ButtonSpec s;
    s.kind = ButtonKind::Display;
    s.display = [text] { return text; };
    s.row = row;
    s.col = col;
    // The condition is false at all times, so the cursor passes over the label and it only shows
    // its text.
    s.when = [](BGet&, bool) { return false; };
    return BUTTONNEW(s);
}

// A dialog form of document variables, row by row.
class DocumentForm {
public:
    // The form keeps a reference to the scope, so the scope must be declared before the form and
    // outlive it, as it does in every dialog below.
    explicit DocumentForm(rt::PrivateScope& scope) : scope_(scope) {}
    // A variable declared with its initial value and its field at (row, col).
    BGetRef field(int row, int col, const char* name, Value init, std::string picture, std::string prompt = {},
                  std::string description = {}) {
        // The variable is declared before its field is built, because the field reaches it only by
        // name. It belongs to the caller's scope and not to the form, so it is still there for the
        // print.
        scope_.declare(name, std::move(init));
        fields_.push_back(ALERTGET(private_block(name), name, std::move(picture), {}, {}, std::move(prompt),
                                   std::move(description), rt::upper(name), {}, row, col));
        // The caller gets a handle to the same field and can still attach a look-up or a condition
        // to it before run.
        return fields_.back();
    }
    void label(int row, int col, std::string text) { fields_.push_back(document_label(row, col, std::move(text))); }
    // Takes a control built elsewhere. Its variable is not declared here; the caller has to do
    // that, as WNIOSEKURL does for ED_RODZAJ.
    void add(BGetRef g) { fields_.push_back(std::move(g)); }
    // OK and Przerwij on the row; true for OK.
    bool run(rt::Console& c, std::string title, int buttons_row) {
        // The buttons go in last, so they follow the data fields in the order of the form. They
        // are added to the form's own list, so run may be called only once for a form.
        fields_.push_back(BUTTONOK({}, "", buttons_row, 20));
        fields_.push_back(BUTTONCANCEL({}, "", buttons_row, 32));
        AlertArgs a;
        a.message = std::move(title);
        a.fields.assign(fields_.begin(), fields_.end());
        return MYALERT(c, a) == 1;
    }

private:
    rt::PrivateScope& scope_;
    FormFields fields_;
};

std::string text_field(rt::dbf::WorkArea& wa, std::string_view name) {
    const int i = wa.field_index(name);
    // A field the table does not have, or a table standing past its last record, gives an empty
    // string, so callers need no check of their own.
    return i < 0 || wa.eof() ? std::string() : rt::fmt::trim_blanks(wa.get_text(i));
}

// The look-up of a substitute: the list of employees by surname; the field takes surname and first name.
ValueFn substitute_lookup(std::size_t width) {
    return [width](BGet& g, bool) {
        // The table is held by this object for the time of the look-up only. If it cannot be
        // opened, the field keeps what it had.
        TableUse use(150, "PRACOW", 2);
        if (!use.ok()) return;
        rt::dbf::WorkArea& pw = use.wa();
        auto text = [&pw](const char* name, std::size_t w) {
            const int f = pw.field_index(name);
            // Padding and then cutting gives exactly w characters, even when a field is wider, so
            // the columns stay under the header: 6 + 1 + 20 + 1 + 15 = 43.
            return rt::fmt::padr(f < 0 ? std::string() : pw.get_text(f), static_cast<std::int64_t>(w)).substr(0, w);
        };
        DbList l;
        l.area = pw.number();
        l.header = "NREWID NAZWISKO             IMIĘ           "_cp;
        l.title = "Zastępstwo"_cp;
        l.display = [text] { return text("NREWID", 6) + " " + text("NAZWISKO", 20) + " " + text("IMIE", 15); };
        l.always = true;
        MYDBDEFAULT(
            rt::console(), g,
            [&pw, width] {
                // Builds the field's new value from the record the list stands on, padded to the
                // width of the field. A surname of 8 letters and a first name of 4 make 13
                // characters, followed by 33 blanks when the width is 46.
                return Value(rt::fmt::padr(text_field(pw, "NAZWISKO") + " " + text_field(pw, "IMIE"),
                                           static_cast<std::int64_t>(width)));
            },
            l);
    };
}

// The employee record in CONTAINER slot 2 for the form printer.
void employee_in_slot(rt::dbf::WorkArea& pr) { CONTAINER(2, Value::integer(pr.recno())); }

bool emit_document(rt::Console& c, rt::dbf::WorkArea& from, const std::string& code, const std::string& title,
                   bool payroll_forms = false) {
    // Opening other tables may have left another area current, so the employee's area is selected
    // again before DRUK_DOK starts.
    rt::dbf::Workspace::instance().select(from.number());
    return DRUK_DOK(c, code, title, payroll_forms);
}

}  // namespace

std::string contract_type_text(const std::string& type, rt::Date start, rt::Date end) {
    // The name is trimmed because the comparison with "ZADANIOWO" and the joined sentence need it
    // without padding.
    const std::string name = rt::fmt::trim_blanks(CZYTAJKOD(6, type, 20));
    // A text that says "na" itself ("NA CZAS OKREŚLONY") gets no second one.
    const bool says_na = rt::upper(name).starts_with("NA ");
    // The test includes the blank after "NA", so a name that merely begins with these two letters
    // still gets its "na ". The text "CZAS PRÓBNY" would become "na CZAS PRÓBNY od dnia " and the
    // start date.
    std::string out = (name == "ZADANIOWO" || says_na ? "" : "na ") + name + " od dnia " + prints::dtoc(start);
    // The row is read separately for its DODAT, which the name does not carry. When the type has
    // no row, the text ends after the start date.
    const std::optional<CodeRow> row = find_own_code(6, type);
    if (row && row->dodat.starts_with("T")) out += " do dnia " + prints::dtoc(end);
    return out;
}

std::string mandate_number(rt::Date today) {
    const int yy = today.ymd().year % 100;
    // For 2007 the year gives 7, padded to "07", and the result is "1/07" behind 21 blanks. It is
    // only a proposal, which the user can change in the field.
    return rt::fmt::padl("1/" + rt::fmt::padl(std::to_string(yy), 2, '0'), 25);
}

rt::Date month_first(rt::Date d) { return rt::Date::from_ymd(d.ymd().year, d.ymd().month, 1); }
rt::Date month_last(rt::Date d) {
    const rt::Ymd y = d.ymd();
    // The last day is the day before the first of the next month, so leap years need no case of
    // their own: February 2024 gives 1 March less one day, 29 February. December has to step into
    // the next year.
    return (y.month == 12 ? rt::Date::from_ymd(y.year + 1, 1, 1) : rt::Date::from_ymd(y.year, y.month + 1, 1)) - 1;
}

LeaveApplicationHours leave_application_hours(rt::Date from, rt::Date to) {
    LeaveApplicationHours h;
    // Works on whatever area is current, so the caller must select PRACOW on the right record
    // first.
    rt::dbf::WorkArea& pr = rt::dbf::Workspace::instance().current();
    h.working = RBGPR(text_field(pr, "KALEN"), pr.get_text(pr.field_index("NREWID")), from, to);
    // The overdue hours are needed first, as the next line takes them off the total: a total of
    // 120 with 40 overdue leaves 80 current.
    h.overdue = LWDLICZUZAL();
    h.current = LWDLICZUBIEZ() - h.overdue;
    return h;
}

bool ANGAZYK(rt::Console& c) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    // Without the table or a current record there is no one to print a contract for, so no form is
    // shown.
    if (!pr || pr->eof()) return true;
    const std::string number = pr->get_text(pr->field_index("NREWID"));
    rt::dbf::WorkArea* hist = rt::dbf::open_area("POPS");
    std::optional<std::uint32_t> hist_record;
    std::string type;
    rt::Date type_end;
    if (hist) {
        // The search below may move the history table, so its position is kept here and put back
        // at the end of the function.
        hist_record = hist->recno();
        // When the search finds nothing, type stays empty and type_end stays a default date; the
        // form is shown all the same, without the substitute fields.
        if (POPSSZUK(number, rt::Date::from_ymd(2999, 12, 31))) {
            type = hist->get_text(hist->field_index("TYPUMOWY"));
            type_end = hist->get_date(hist->field_index("D_UM"));
        }
    }
    const rt::Date hired = pr->get_date(pr->field_index("D_DEZA"));
    const rt::Date now = today();

    rt::PrivateScope scope;
    DocumentForm f(scope);
    f.field(0, 0, "ED_DATA", Value(now), "@D", "Data zawarcia umowy:   ");
    f.field(0, 36, "ED_DATAR", Value(hired), "@D", "Data rozpoczęcia pracy: "_cp);
    f.field(1, 0, "ED_DATAU", Value(hired), "@D", "Data początkowa umowy: "_cp);
    f.field(1, 36, "ED_DATAWYST", Value(now), "@D", "Data wystawienia umowy: ");
    // The variable holds 72 characters, but the field shows 36 columns and scrolls.
    f.field(2, 0, "ED_OSOBA", Value(padded_text(KADPLA(30), 72)), "@S36", "Osoba reprezentująca Pracodawcę: "_cp);
    // The rows follow each other and the long lines scroll beside their labels, so that the form with its title
    // fits a 25-row screen.
    int row = 3;
    // The type is compared with its trailing blank, as get_text gives it. For other types the two
    // variables are declared blank without fields, so the document still finds them by name.
    if (type != "S ") {
        scope.declare("ED_ZAST", Value(std::string(46, ' ')));
        scope.declare("ED_POWOD", Value(std::string(46, ' ')));
    } else {
        f.field(row, 0, "ED_ZAST", Value(std::string(46, ' ')), "@S20", "Zastępstwo p.: "_cp)->ext.value =
            substitute_lookup(46);
        // The row advances only here, because both fields of the substitute stand on the same
        // line.
        f.field(row++, 36, "ED_POWOD", Value(std::string(46, ' ')), "@S24", "z powodu: ");
    }
    f.field(row++, 0, "ED_MIEJS1", Value(padded_text(KADPLA(17), 42)), "", "Miejsce wykonywania pracy: ");
    f.field(row++, 27, "ED_MIEJS2", Value(std::string(42, ' ')), "");
    // The label does not advance the row, so the first line of the conditions stands beside it and
    // the others follow underneath. The same holds for the additional conditions below.
    f.label(row, 0, "Inne warunki zatrudnienia:");
    for (int i = 1; i <= 4; ++i)
        f.field(row++, 27, ("ED_INNE" + std::to_string(i)).c_str(), Value(dot_line(60)), "@S43");
    f.label(row, 0, "Dodatkowe warunki zatrudnienia:");
    for (int i = 1; i <= 3; ++i)
        f.field(row++, 32, ("ED_DODINF" + std::to_string(i)).c_str(), Value(dot_line(60)), "@S38");
    f.field(row++, 0, "ED_DOPRBG", Value(std::string(9, ' ')), "",
            "Dopuszczalna liczba godzin ponad określony w umowie wymiar: "_cp);
    f.field(row++, 0, "ED_PRZYCZYNA", Value(dot_line(60)), "@S29", "Przyczyny uzasadniające zawarcie umowy: "_cp);
    // The contract text cannot be made yet, because it depends on a start date the user may still
    // change. It is declared here so that it belongs to this scope.
    scope.declare("ED_OK", Value(""));
    // The counter has by now reached the line below the last field: row 14, or row 15 when the
    // substitute line is shown.
    const bool ok = f.run(c, "WYDRUK ANGAŻU"_cp, row);
    if (ok) {
        // The start comes from the form, as the user left it, whereas the end comes from the
        // history record read at the beginning.
        const Value start = private_value("ED_DATAU");
        rt::memvars().assign("ED_OK",
                             Value(contract_type_text(type, start.is_date() ? start.date() : rt::Date{}, type_end)));
        CMT(c, "DRUK UMOWY O PRACĘ"_cp);
        employee_in_slot(*pr);
        emit_document(c, *pr, "AN", "ANGAŻ"_cp);
    }
    // Runs after OK and after cancelling alike. The check of used() covers a history table that
    // was closed in the meantime.
    if (hist && hist_record && hist->used()) hist->go_to(*hist_record);
    return true;
}

bool WNIOSEKURL(rt::Console& c) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof()) return true;
    const rt::Date now = today();
    rt::PrivateScope scope;
    DocumentForm f(scope);
    f.field(0, 0, "ED_DATA3", Value(now), "@D", "Data wypisania wniosku: ");
    f.field(1, 0, "ED_DATA1", Value(now), "@D", "Data urlopu od: ");
    f.field(1, 28, "ED_DATA2", Value(now), "@D", "do: ");
    // Declared directly and not through field, because its control is the drop-down list added
    // further down.
    scope.declare("ED_RODZAJ", Value("W"));
    DropList kinds = DDARNEW(1);
    DDARADD(kinds, " wypoczynkowy", Value("W"));
    DDARADD(kinds, " okolicznościowy"_cp, Value("O"));
    // Choosing the occasional leave clears its reason.
    rt::GetSetBlock kind([] { return private_value("ED_RODZAJ"); },
                         [](const Value& v) {
                             // The old value is read before the new one is stored. The reason is
                             // cleared only on a change to "O", so choosing "O" again keeps a
                             // reason already typed.
                             const Value before = private_value("ED_RODZAJ");
                             if (v.is_text() && v.text() == "O" && !(before.is_text() && before.text() == "O"))
                                 rt::memvars().assign("ED_TYTUL", Value(std::string(30, ' ')));
                             rt::memvars().assign("ED_RODZAJ", v);
                         });
    f.label(2, 0, "Rodzaj urlopu: ");
    f.add(dropdown_button(kinds, kind, 2, 15, "ED_RODZAJ"));
    BGetRef reason = f.field(3, 0, "ED_TYTUL", Value(std::string(30, ' ')), "", "z tytułu "_cp);
    // The reason can be entered only while the kind is "O". The condition reads the variable at
    // each check, so it follows the list at once.
    reason->when_check = [](BGet&, bool) {
        const Value k = private_value("ED_RODZAJ");
        return k.is_text() && k.text() == "O";
    };
    f.field(4, 0, "ED_ZAST", Value(std::string(44, ' ')), "", "Zastępstwo p.: "_cp)->ext.value = substitute_lookup(44);
    // These three start at zero and are filled after OK, since they depend on the dates of the
    // leave. The daily norm below depends only on the employee's calendar and is set at once.
    for (const char* name : {"ED_RBG", "ED_URLZAL", "ED_URLBIEZ"}) scope.declare(name, Value::number(0, 2));
    const std::string group = text_field(*pr, "KALEN");
    scope.declare("ED_DOBRBG", Value::number(group_daily_norm(group), 2));
    if (!f.run(c, "WNIOSEK URLOPOWY", 6)) return true;

    const Value from = private_value("ED_DATA1"), to = private_value("ED_DATA2");
    // leave_application_hours reads the employee from the current area, and the form with its
    // look-up may have changed that.
    rt::dbf::Workspace::instance().select(pr->number());
    const LeaveApplicationHours h =
        leave_application_hours(from.is_date() ? from.date() : rt::Date{}, to.is_date() ? to.date() : rt::Date{});
    rt::memvars().assign("ED_RBG", Value::number(h.working, 2));
    rt::memvars().assign("ED_URLZAL", Value::number(h.overdue, 2));
    rt::memvars().assign("ED_URLBIEZ", Value::number(h.current, 2));
    employee_in_slot(*pr);
    emit_document(c, *pr, "WU", "WNIOSEK URLOPOWY");
    return true;
}

bool FORM_WLASNE(rt::Console& c) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof()) return true;
    rt::PrivateScope scope;
    DocumentForm f(scope);
    f.field(0, 0, "ED_DATA", Value(today()), "@D", "Data zawarcia umowy: ");
    f.field(1, 0, "ED_OSOBA", Value(padded_text(KADPLA(30), 72)), "@S40", "Osoba reprezent. Pracodawcę: "_cp);
    f.label(2, 0, "Inne warunki umowy:");
    // The five lines take rows 3 to 7, and the number after them stands on row 8.
    for (int i = 1; i <= 5; ++i) f.field(2 + i, 0, ("ED_INNE" + std::to_string(i)).c_str(), Value(dot_line(60)), "");
    f.field(8, 0, "ED_LICZBA", Value::integer(0), "99", "Liczba:");
    if (!f.run(c, "FORMULARZE WŁASNE"_cp, 10)) return true;
    employee_in_slot(*pr);
    emit_document(c, *pr, "$", "FORMULARZE WŁASNE"_cp);
    return true;
}

bool ZLECUMFORM(rt::Console& c) {
    // An answer other than 1 or 2, as when the menu is left without a choice, prints nothing.
    const int kind = alert_list(c, "Wybierz rodzaj umowy", {"Umowy zlecenia", "Umowy o dzieło"_cp}, 1);
    if (kind == 1) return ZLECFORM(c);
    if (kind == 2) return UMOWAFORM(c);
    return true;
}

bool ZLECFORM(rt::Console& c) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof()) return true;
    const rt::Date now = today();
    rt::PrivateScope scope;
    DocumentForm f(scope);
    // The date beside the number and the buttons right below the last line: every field and the buttons fit a
    // 25-row screen (the title gives way).
    f.field(0, 0, "UZL_NRZLEC", Value(mandate_number(now)), "", "Numer umowy:         ");
    f.field(0, 48, "UZL_DATAOD", Value(month_first(now)), "@D", "w dniu: ");
    f.field(1, 0, "UZL_MIEJSCE", Value(padded_text(KADPLA(17), 42)), "", "Umowa zawarta w:     ");
    f.field(2, 0, "UZL_OSOBA", Value(padded_text(KADPLA(30), 33)), "", "Osoba reprezentująca Pracodawcę: "_cp);
    // The first line is shorter because its prompt shares the row: 21 characters of prompt and 45
    // of text end at column 66, like the full lines below. The other prompted text lines that
    // start a group are sized the same way.
    f.field(3, 0, "UZL_CO1", Value(std::string(45, ' ')), "", "Rodzaj zobowiązania: "_cp);
    // The variables numbered 2 to 4 stand on rows 4 to 6, directly below the first line.
    for (int i = 2; i <= 4; ++i)
        f.field(2 + i, 0, ("UZL_CO" + std::to_string(i)).c_str(), Value(std::string(66, ' ')), "");
    f.field(7, 0, "UZL_TERMIN", Value(std::string(58, ' ')), "", "Termin: ");
    f.field(8, 0, "UZL_KWOTA", Value::number(0, 2), "9999999.99", "Kwota wynagrodzenia:   ");
    f.field(9, 0, "UZL_MATER1", Value(std::string(43, ' ')), "", "Materiały i narzędzia: "_cp);
    // Here the offset puts the variables numbered 2 to 4 on rows 10 to 12.
    for (int i = 2; i <= 4; ++i)
        f.field(8 + i, 0, ("UZL_MATER" + std::to_string(i)).c_str(), Value(std::string(66, ' ')), "");
    f.field(13, 0, "UZL_UPO", Value(std::string(43, ' ')), "", "Osoba upoważniona:     "_cp);
    f.field(14, 0, "UZL_POST1", Value(std::string(41, ' ')), "", "Postanowienia dodatkowe: ");
    f.field(15, 0, "UZL_POST2", Value(std::string(66, ' ')), "");
    f.field(16, 0, "UZL_POST3", Value(std::string(66, ' ')), "");
    // Cancelling leaves before anything is printed, and the scope takes the variables with it.
    if (!f.run(c, "Podaj dane do umowy zlecenia", 17)) return true;
    employee_in_slot(*pr);
    emit_document(c, *pr, "ZL", "UMOWA ZLECENIE", true);
    return true;
}

bool UMOWAFORM(rt::Console& c) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof()) return true;
    const rt::Date now = today();
    rt::PrivateScope scope;
    DocumentForm f(scope);
    f.field(0, 0, "UMD_MIEJSCE", Value(padded_text(KADPLA(17), 42)), "", "Umowa zawarta w:          ");
    // The period proposed is the whole current month; both dates can be changed.
    f.field(1, 0, "UMD_DATAOD", Value(month_first(now)), "@D", "Umowa zawarta na czas od: ");
    f.field(1, 38, "UMD_DATADO", Value(month_last(now)), "@D", "do: ");
    f.field(2, 0, "UMD_OSOBA", Value(padded_text(KADPLA(30), 32)), "", "Osoba reprezentująca Pracodawcę: "_cp);
    // The lines of this form end at column 65: 21 characters of prompt and 44 of text here, 23 and
    // 42 for the materials.
    f.field(3, 0, "UMD_CO1", Value(std::string(44, ' ')), "", "Rodzaj zobowiązania: "_cp);
    for (int i = 2; i <= 4; ++i)
        f.field(2 + i, 0, ("UMD_CO" + std::to_string(i)).c_str(), Value(std::string(65, ' ')), "");
    f.field(7, 0, "UMD_MATER1", Value(std::string(42, ' ')), "", "Materiały i narzędzia: "_cp);
    // The materials begin on row 7, so the lines numbered 2 to 4 take rows 8 to 10 and the amount
    // follows on row 11.
    for (int i = 2; i <= 4; ++i)
        f.field(6 + i, 0, ("UMD_MATER" + std::to_string(i)).c_str(), Value(std::string(65, ' ')), "");
    f.field(11, 0, "UMD_KWOTA", Value::number(0, 2), "9999999.99", "Kwota wynagrodzenia:      ");
    f.field(12, 0, "UMD_KARA", Value::number(0, 2), "9999999.99",
            "Kwota kary umownej za niedotrzymanie warunków umowy:   "_cp);
    f.field(13, 0, "UMD_KARAOP", Value(std::string(45, ' ')), "", "Kara za opóźnienie: "_cp);
    // The picture limits the delay to three digits, and the unit is passed as the field's
    // description.
    f.field(14, 0, "UMD_ZWLOKA", Value::integer(0), "999", "Maksymalny okres zwłoki:  "_cp, " dni");
    // The buttons right below the last line: the form with its title fits a 25-row screen.
    if (!f.run(c, "Podaj dane do umowy o dzieło"_cp, 15)) return true;
    employee_in_slot(*pr);
    emit_document(c, *pr, "UD", "UMOWA O DZIEŁO"_cp, true);
    return true;
}

}  // namespace hr
