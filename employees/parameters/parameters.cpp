/*
 * Stores dated parameters of employees as KAPAR rows (number, type, start, end, value) and looks
 * them up, edits, adds and prints them. Look-ups, single additions and the conflict test share one
 * keyed walk over the table, for_each_parameter, which leaves the table's order changed for its
 * caller to put back. The register edits a ParameterRow through callbacks: fill reads it, the form
 * changes and checks it, write stores it. Group addition asks once for a type, period and value
 * and hands them to DOPISZPARAM for each chosen employee. Printing builds a ListPrintJob first and
 * runs it afterwards. The tables' current records are shared with the calling screens, so code
 * that moves them must restore them.
 */
#include "employees/parameters/parameters.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/values.hpp"
#include "employees/card/header.hpp"
#include "employees/container.hpp"
#include "employees/field_checks.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/menus/menus.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;

using rt::fmt::trim_blanks;
// Dates on screen, in questions and in print go through here, so they follow the date format
// currently set in the settings.
std::string show_date(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }
// Two decimals match the precision with which WARTN is written, so the shown amount agrees with
// the stored one.
std::string amount(double v) { return pictured(Value::number(v, 2), NOWYFORMAT()); }

// KAPAR for the length of a look-up: the open table, or opened in the mapped mode and closed again.
class ParametersUse {
public:
    ParametersUse() {
        // The flag is set only when the table was closed before and the opening succeeded. It
        // decides in the destructor between closing the table and restoring it.
        if (rt::dbf::open_area("KAPAR") == nullptr) opened_ = KELPDOPEN(kParametersTableId, "O");
        // Asked for again because KELPDOPEN gives back just a flag. The pointer stays null when
        // the opening failed, so users of the class must test wa().
        wa_ = rt::dbf::open_area("KAPAR");
        if (wa_ != nullptr) {
            record_ = wa_->recno();
            order_ = wa_->order();
        }
    }
    ~ParametersUse() {
        // A table opened here is closed, so it has no position to restore. One that was open
        // already belongs to a caller, perhaps a register standing on a row, and gets its order
        // and record back.
        if (opened_) {
            KELPCLOSE(kParametersTableId);
        } else if (wa_ != nullptr) {
            wa_->set_order(order_);
            if (record_ > 0) wa_->go_to(record_);
        }
    }
    // A copy would close the table or move its record a second time when it is destroyed.
    ParametersUse(const ParametersUse&) = delete;
    ParametersUse& operator=(const ParametersUse&) = delete;
    rt::dbf::WorkArea* wa() const { return wa_; }

private:
    rt::dbf::WorkArea* wa_ = nullptr;
    bool opened_ = false;
    std::uint32_t record_ = 0;
    int order_ = 0;
};

struct StoredParameter {
    std::uint32_t recno = 0;
    std::string type;
    rt::Date from, to;
    double value = 0;
};
// Reads the row the table stands on and moves nothing. The caller must make sure that it is not at
// the end of the table.
StoredParameter read_parameter(rt::dbf::WorkArea& wa) {
    return {wa.recno(), wa.get_text(wa.field_index("TYP")), wa.get_date(wa.field_index("DATAOD")),
            wa.get_date(wa.field_index("DATADO")), wa.get_number(wa.field_index("WARTN"))};
}

// Calls `each` on the employee's rows in order 1 (by type, newest first) from `key` (number, or number and type)
// while they begin with it, until it gives false. The table's order stays changed; callers put it back.
template <typename Fn>
void for_each_parameter(rt::dbf::WorkArea& wa, const std::string& key, Fn each) {
    if (wa.order_count() > 0) wa.set_order(1);
    // An empty key is refused because the prefix test below would hold for whatever row it met,
    // and the walk would run on to the end of the table.
    if (key.empty() || !wa.seek(Value(key), true)) return;
    const int nrewid = wa.field_index("NREWID"), typ = wa.field_index("TYP");
    for (; !wa.eof(); wa.skip()) {
        // Number and type are joined in the order of the index key. The key "    12" takes the
        // employee's rows of whatever type, "    12OS" just those of type OS. Callers must pad
        // both parts, or the prefix would not line up with the fields.
        const std::string k = wa.get_text(nrewid) + wa.get_text(typ);
        if (k.compare(0, key.size(), key) != 0) break;
        if (!each(read_parameter(wa))) break;
    }
}

// A row is valid on a date when it started on or before it and has no end or ends on or after it.
bool valid_on(const StoredParameter& p, rt::Date date) { return p.from <= date && (p.to.empty() || p.to >= date); }

// Blanks are trimmed before padding, so "12" and "    12" both give "    12". With equal widths,
// comparing keys as text also orders them as numbers, which the range tests for printing depend
// on.
std::string employee_key(std::string_view number) { return rt::fmt::padl(trim_blanks(number), 6); }

// Held as a local static, so it is built on first use, whichever code reaches it first: the reset
// entry below, ask_conflict or the setter.
ParameterConflictQuestion& conflict_question() {
    static ParameterConflictQuestion ask;
    return ask;
}
// After a reset the holder is empty again, and ask_conflict goes back to asking on the screen.
const rt::StateReset conflict_reset("employees: parameter conflict question", [] { conflict_question() = {}; });

ParameterConflict ask_conflict(const std::string& question) {
    // A question that has been set replaces the dialog completely, so additions can run without a
    // user at the console.
    if (conflict_question()) return conflict_question()(question);
    const int choice = alert(rt::console(), question, {"Zmień daty na zadane w funkcji"_cp, "Pozostaw bez zmian"}, 1);
    // Just the first answer permits changing the stored row. Whatever else the dialog gives back
    // counts as leaving it alone.
    return choice == 1 ? ParameterConflict::Adjust : ParameterConflict::Keep;
}

}  // namespace

// ------------------------------------------------------------------------------------------------- types

const std::vector<ParameterType>& parameter_types() {
    // Built once, at the first call, and shared by reference afterwards. The order of the rows is
    // the order in which the types appear in the drop lists and in the arrays of INICTABPARAM.
    static const std::vector<ParameterType> types = [] {
        const std::pair<const char*, const char*> rows[] = {{"OS", "PPK zmiana składki podst.pracownika"},
                                                            {"PP", "PPK zmiana składki dodat.pracownika"},
                                                            {"PZ", "PPK zmiana składki dodat.pracodawcy"},
                                                            {"DR", "PPK deklaracja rezygnacji z programu"},
                                                            {"DZ", "PPK deklaracja zawieszenia udziału"},
                                                            {"P0", "PIT0 bez ulgi - oświadczenie"},
                                                            {"KS", "Bez ulgi klasy średniej - oświadczenie"},
                                                            {"BP", "Bez zaliczek na podatek - oświadczenie"},
                                                            {"PE", "PIT0 dla emerytów"},
                                                            {"P4", "PIT0 dla rodziców 4 dzieci"},
                                                            {"PG", "PIT0 dla powracających z zagranicy"},
                                                            {"21", "Bez korekty z Rozporządzenia 7.01.2022"}};
        std::vector<ParameterType> out;
        // The literals are UTF-8, while the screen and print text is code page 852. After the
        // conversion one character is one byte, so label.size() can serve as a column width.
        for (const auto& [code, label] : rows) out.push_back({code, rt::utf8_to_cp852(label)});
        return out;
    }();
    return types;
}

std::pair<std::vector<std::string>, std::vector<std::string>> INICTABPARAM(int code_width, int label_width) {
    // A negative width is raised to 0. The blank strings built with a cast to size_t need the same
    // guard, since a negative number would turn into an enormous length.
    auto cut = [](const std::string& s, int w) { return rt::fmt::padr(s, std::max(0, w)); };
    std::pair<std::vector<std::string>, std::vector<std::string>> out;
    // The two lists run in parallel, labels first and codes second. Entry 0 stands for all types
    // and has a blank code, so with the 12 types both lists hold 13 entries. An addition to one
    // list needs its partner in the other.
    out.first.push_back(cut("WSZYSTKIE", label_width));
    out.second.push_back(std::string(static_cast<std::size_t>(std::max(0, code_width)), ' '));
    for (const auto& t : parameter_types()) {
        out.first.push_back(cut(t.label, label_width));
        out.second.push_back(cut(t.code, code_width));
    }
    return out;
}

std::string CZYTAJPARAM(std::string_view code, int width) {
    // The code must match exactly, without trailing blanks. An unknown one falls through to blanks
    // of the asked width, which keeps the columns of a printed line in place.
    for (const auto& t : parameter_types())
        if (t.code == code) return rt::fmt::padr(t.label, std::max(0, width));
    return std::string(static_cast<std::size_t>(std::max(0, width)), ' ');
}

double parameter_default_value(std::string_view code) {
    // These six types are declarations where a value of 1 marks them as given. Codes outside the
    // list start at 0, the percentage types OS, PP and PZ among them, and wait for the user's
    // figure.
    for (const char* flag : {"P0", "KS", "BP", "PE", "P4", "PG"})
        if (code == flag) return 1;
    return 0;
}

// Gives the reason for refusing an end date, or an empty string when it is accepted. Types named
// in neither test accept whatever end date is given, an empty one included.
std::string parameter_end_refusal(std::string_view type, rt::Date from, rt::Date to) {
    if (type == "DR" || type == "DZ") return to.empty() ? "Pole musi być wypełnione!"_cp : std::string();
    if (type == "P0" || type == "KS" || type == "BP") {
        // The end must exist, must not precede the start and must fall in the same calendar year.
        // From 1 March 2024, an end on 31 December 2024 passes and one on 31 January 2025 is
        // refused. The empty test comes first, so no year is taken from an empty date.
        if (to.empty() || to < from || to.ymd().year != from.ymd().year)
            return "Wniosek składa się odrębnie;dla każdego roku podatkowego"_cp;
    }
    return {};
}

std::string parameter_value_refusal(std::string_view type, double value) {
    // The sign is ignored, so values from -100 to 100, both limits included, are accepted. For the
    // other types the value has no limit here.
    if ((type == "OS" || type == "PP" || type == "PZ") && std::abs(value) > 100) return "Błędna wartość procentowa"_cp;
    return {};
}

// ------------------------------------------------------------------------------------------------- adding

rt::Date parameter_period_end(rt::Date start, char mode, char unit, int count, rt::Date to) {
    // In mode 'D' the given date is the answer, and start, unit and count play no part. Any other
    // mode letter computes the end from them.
    if (mode == 'D') return to;
    if (start.empty()) return start;
    if (unit == 'd') return start + count;
    const rt::Ymd s = start.ymd();
    // Months are counted from zero, so division and remainder carry over the year. November 2024
    // plus 3 months is 24288 + 10 + 3 = 24301, giving year 2025 and remainder 1, which is
    // February. Years, unit 'l', are turned into 12 months each.
    const int months = s.year * 12 + (s.month - 1) + (unit == 'l' ? 12 * count : count);
    const int year = months / 12, month = months % 12 + 1;
    // The same day may be absent from the target month; the first day of the following month then
    // stands in for it. One month from 31 January 2024 looks for 31 February, takes 1 March, and
    // the subtraction below gives 29 February.
    rt::Date same_day = rt::is_valid_ymd(year, month, s.day) ? rt::Date::from_ymd(year, month, s.day)
                        : month == 12                        ? rt::Date::from_ymd(year + 1, 1, 1)
                                                             : rt::Date::from_ymd(year, month + 1, 1);
    // The start day itself counts as part of the period, so it ends one day before the same date
    // comes round: one year from 1 January 2024 ends on 31 December 2024.
    return same_day - 1;
}

// Swaps the new question in and gives the former one back, so a caller can put that one back later
// by passing it in again.
ParameterConflictQuestion set_parameter_conflict_question(ParameterConflictQuestion ask) {
    std::swap(conflict_question(), ask);
    return ask;
}

// Adds one parameter to an employee, or adjusts a stored row that conflicts with it. True means
// that a row was written; a closed table, a kept conflict, a failed lock and a failed append all
// give false. KAPAR must already be open, since it is not opened here as it is for the look-ups.
bool DOPISZPARAM(std::string_view number, rt::Date hired, std::string_view type, rt::Date from, char mode, char unit,
                 int count, rt::Date to, double value) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR");
    if (wa == nullptr) return false;
    const std::string nr = employee_key(number);
    const std::string typ = rt::fmt::padr(type, 2);
    // A parameter cannot start before the employment. Hired on 15 March with 1 March asked for, it
    // starts on 15 March, and the length of the period is counted from that day too.
    const rt::Date s = std::max(hired, from);
    const rt::Date e = parameter_period_end(s, mode, unit, count, to);
    // Rounded to the two decimals that WARTN is written with, so 7.126 becomes 7.13 before it is
    // compared and stored.
    const double v = std::round(value * 100) / 100;

    const int order = wa->order();
    auto inside = [](rt::Date d, rt::Date a, rt::Date b) { return a <= d && d <= b; };
    std::optional<StoredParameter> conflict;
    for_each_parameter(*wa, nr + typ, [&](const StoredParameter& p) {
        // The first two tests find an end of the new period inside a stored one; the next two
        // catch a stored period lying within the new one, which the first two would miss. A
        // different value counts as a conflict by itself, even when the periods are apart. The
        // tolerance of 0.005 hides binary rounding noise between two-decimal amounts.
        if (inside(s, p.from, p.to) || inside(e, p.from, p.to) || inside(p.from, s, e) || inside(p.to, s, e) ||
            std::abs(p.value - v) >= 0.005)
            conflict = p;
        // Stops at the first conflicting row, so the question concerns one row, and just that one
        // can be adjusted.
        return !conflict;
    });
    // The walk switched the table to order 1; the caller's order is put back before anything is
    // asked or written.
    wa->set_order(order);

    const AreaState saved = SS_AREA();
    // LOCKREC and ADDREC are called without naming a table, so KAPAR has to be the selected area.
    // The caller's selection is saved just above and restored before returning.
    rt::dbf::Workspace::instance().select(wa->number());
    bool written = false;
    if (conflict) {
        std::string who = trim_blanks(nr);
        // The name comes from the row PRACOW stands on and is not looked up by number, so callers
        // should have that table on the same employee. Without an open table or a current row the
        // question shows the number alone.
        if (rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW"); emp != nullptr && !emp->eof())
            who += " " + trim_blanks(emp->get_text(emp->field_index("NAZWISKO"))) + " " +
                   trim_blanks(emp->get_text(emp->field_index("IMIE")));
        const std::string question = "W kartotece parametrów pracownika;"_cp + who + ";" + "istnieje już parametr "_cp +
                                     CZYTAJPARAM(typ, 40) + ";w zazębiającym się okresie;"_cp + "od " +
                                     show_date(conflict->from) + " do " + show_date(conflict->to) +
                                     ";lub z inną wartością "_cp + trim_blanks(amount(conflict->value)) + ". Wybierz:";
        if (ask_conflict(question) == ParameterConflict::Adjust) {
            // Returns to the conflicting row by its number, since the walk and the question may
            // have left the table elsewhere. Number and type need no rewriting, because the row
            // was found by them.
            wa->go_to(conflict->recno);
            if (LOCKREC()) {
                wa->put("DATAOD", Value(s));
                wa->put("DATADO", Value(e));
                wa->put("WARTN", Value::number(v, 2));
                wa->commit();
                // The row is committed before its lock is released, so others cannot take the lock
                // while the changes are still unwritten.
                wa->unlock_record(wa->recno());
                written = true;
            }
        }
    } else if (ADDREC()) {
        wa->put("NREWID", Value(nr));
        wa->put("TYP", Value(typ));
        wa->put("DATAOD", Value(s));
        wa->put("DATADO", Value(e));
        wa->put("WARTN", Value::number(v, 2));
        wa->commit();
        wa->unlock_record(wa->recno());
        written = true;
    }
    // Reached on every path after the selection was changed, also when the user kept the old row
    // or the lock failed.
    SR_AREA(saved);
    return written;
}

// ------------------------------------------------------------------------------------------------- look-ups

std::optional<double> F_KAPAR(std::string_view number, std::string_view type, rt::Date date) {
    ParametersUse use;
    // No value is a different answer from 0, which is a valid stored value and the default for DR,
    // for example. The same empty result covers a table that could not be opened and an employee
    // without a valid row.
    if (use.wa() == nullptr) return std::nullopt;
    std::optional<double> found;
    for_each_parameter(*use.wa(), employee_key(number) + rt::fmt::padr(type, 2), [&](const StoredParameter& p) {
        // The walk goes on after a hit, so when several rows are valid on the date the last one in
        // index order gives the value.
        if (valid_on(p, date)) found = p.value;
        return true;
    });
    return found;
}

std::vector<std::pair<std::string, double>> F_AKAPAR(std::string_view number, rt::Date date) {
    ParametersUse use;
    std::vector<std::pair<std::string, double>> out;
    if (use.wa() == nullptr) return out;
    // The key holds the number without a type, so one walk covers all the employee's types. Two
    // rows of one type that are both valid on the date give two pairs.
    for_each_parameter(*use.wa(), employee_key(number), [&](const StoredParameter& p) {
        if (valid_on(p, date)) out.emplace_back(p.type, p.value);
        return true;
    });
    return out;
}

// ------------------------------------------------------------------------------------------------- register

namespace {

// Used as the common width of the labels in the register, so that a longer label added to the list
// widens the column by itself.
int longest_label() {
    std::size_t w = 0;
    for (const auto& t : parameter_types()) w = std::max(w, t.label.size());
    return static_cast<int>(w);
}

// An unknown code shows as question marks over the full label width, so a row with a stray type
// stands out in the register. CZYTAJPARAM leaves such a code blank instead.
std::string type_label(std::string_view code) {
    const int w = longest_label();
    for (const auto& t : parameter_types())
        if (t.code == code) return rt::fmt::padr(t.label, w);
    return std::string(static_cast<std::size_t>(w), '?');
}

ParameterRow fill_parameter(char mode) {
    ParameterRow r;
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR");
    // Stored values are loaded just in mode 'A' and with a current row. In other modes the form
    // starts from the defaults of ParameterRow.
    if (mode == 'A' && wa != nullptr && !wa->eof()) {
        const StoredParameter p = read_parameter(*wa);
        // Padded to two characters, the length of the codes in the type list, so the drop list can
        // match it.
        r.type = rt::fmt::padr(p.type, 2);
        r.from = p.from;
        r.to = p.to;
        r.value = p.value;
    }
    return r;
}

// Writes to the row KAPAR stands on and neither appends nor locks it, so the caller must have done
// that before. The number comes from the current employee and not from the edited row, which ties
// a new row to the employee on screen.
void write_parameter(const ParameterRow& r) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR");
    if (wa == nullptr || wa->eof()) return;
    wa->put("NREWID", Value(current_employee()));
    wa->put("TYP", Value(r.type));
    wa->put("DATAOD", Value(r.from));
    wa->put("DATADO", Value(r.to));
    wa->put("WARTN", Value::number(r.value, 2));
    wa->commit();
}

void draw_parameter(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR");
    if (wa == nullptr || wa->eof()) return;
    const StoredParameter p = read_parameter(*wa);
    // The whole line is composed first and written in one go, so its blanks also wipe what stood
    // on that screen row before. Columns 46, 57 and 68 are those where parameter_form places its
    // fields, and the two must be changed together.
    std::string line(77, ' ');
    place_at(line, 1, 2, " " + type_label(p.type) + "  ");
    place_at(line, 1, 46, show_date(p.from));
    place_at(line, 1, 57, show_date(p.to));
    place_at(line, 1, 68, amount(p.value));
    c.write_at(row, 1, line, c.color_attr());
}

void draw_header(rt::Console& c) {
    draw_per_employee_frame("PARAMETRY PRACOWNIKA");
    // Heading and rule take screen rows 8 and 9. The rows of the register therefore start at 10,
    // which EWIKAPAR sets as its top.
    c.scroll(8, 1, 22, 78, 0);
    c.write_at(8, 2, " Typ                                        Od daty    Do daty       Wartość "_cp);
    c.write_at(9, 1, std::string(78, '\xC4'));
    draw_employee_order(25);
}

// The fields edit p directly, and several checks hold references to p and to locals. That works
// because READMODAL ends before this function returns.
void parameter_form(rt::Console& c, int row, ParameterRow& p) {
    const FormKeysReleased released;
    auto today_value = [](BGet& g, bool) { g.var_put(Value(today())); };
    FormFields f;
    DropList types;
    for (const auto& t : parameter_types()) DDARADD(types, t.label, Value(t.code));
    // Declared before the type list, whose action refers to it, and filled in further down once
    // the value field exists. The action tests it for null for that reason.
    BGetRef value_field;
    f.push_back(
        dropdown_button(std::move(types), field_block(p.type), row, 2, "kptyp", [&p, &value_field](BGet&, bool) {
            // Choosing a type replaces the value with that type's default, also when the user had
            // typed one. The value field has to be redrawn here because it is not the field being
            // edited.
            p.value = parameter_default_value(p.type);
            if (value_field) value_field->show(rt::console());
            return true;
        }));
    auto from = BGet::make(row, 46, field_block(p.from), "DATAOD", "@D");
    GETCARGOPREPARE(*from, "kpdataod");
    from->ext.value = today_value;
    from->valid_check = [](BGet& g, bool) {
        // An empty start is refused. When a date is present the refusal is not called, so no
        // message appears.
        return !date_of(g.var_get()).empty() || refuse_field("Pole musi być wypełnione!"_cp);
    };
    f.push_back(from);
    auto to = BGet::make(row, 57, field_block(p.to), "DATADO", "@D");
    GETCARGOPREPARE(*to, "kpdatado");
    to->ext.value = today_value;
    to->valid_check = [&p](BGet& g, bool) {
        // Type and start are read through the reference when the check runs, so the end is judged
        // against what the form holds at that moment.
        const std::string why = parameter_end_refusal(p.type, p.from, date_of(g.var_get()));
        return why.empty() || refuse_field(why);
    };
    f.push_back(to);
    value_field = BGet::make(row, 68, field_block(p.value, 2), "WARTN", NOWYFORMAT());
    GETCARGOPREPARE(*value_field, "kpwartn");
    value_field->valid_check = [&p](BGet& g, bool) {
        // The limit depends on the type currently chosen: 150 is refused for OS but accepted for
        // P0.
        const std::string why = parameter_value_refusal(p.type, number_of(g.var_get()));
        return why.empty() || refuse_field(why);
    };
    f.push_back(value_field);
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    // The form returns nothing, so its outcome is passed on as the console's last key: Esc if it
    // was left by Escape, Enter for every other way out.
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? rt::key::Esc : rt::key::Enter);
}

}  // namespace

const RowCallbacks<ParameterRow>& parameter_callbacks() {
    // One shared set of callbacks for the register. Its check and may_delete accept everything, so
    // the limits on dates and values are those enforced by the form's fields while editing.
    static const RowCallbacks<ParameterRow> cb{
        .row = [](int row, char, bool) { draw_parameter(rt::console(), row); },
        .search = [](int) { per_employee_search(); },
        .group = {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup =
            [](char mode) {
                // The bar is set up in mode 'M' alone; the other modes leave it as it is.
                if (mode == 'M') per_employee_bar(true, "KAPAR");
            },
        .write = [](char, const ParameterRow& r) { write_parameter(r); },
        .fill = fill_parameter,
        .form = [](int row, char, ParameterRow& r) { parameter_form(rt::console(), row, r); },
        .check = [](char, const ParameterRow&) { return true; },
        .may_delete = [](int) { return true; },
    };
    return cb;
}

std::shared_ptr<RegisterCallbacks> parameter_register() {
    // One object is kept for the whole run, and each call hands out a shared pointer to the same
    // one.
    static const auto r = typed_register(parameter_callbacks());
    return r;
}

bool EWIKAPAR() {
    // The mapped open mode of the table, also when the group has not opened it.
    const bool opened = rt::dbf::open_area("KAPAR") == nullptr && KELPDOPEN(kParametersTableId, "O");
    PerEmployeeRegister r;
    r.code = "KAPAR";
    r.callbacks = parameter_register();
    r.table_id = kParametersTableId;
    r.alias = "KAPAR";
    r.top = 10;
    r.bottom = 22;
    r.help_names = {"_L_SZUKAJ", "_L_NASTĘPN"_cp, "_L_POPRZED", "_K_DOPISZ",    "_K_AKTUALI", "_K_KASUJ",
                    "",          "_K_WYDRUKU",    "_K_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    r.hiring_keys = true;
    // Wraps a plain function in a native block, which must give a value back, so an empty one is
    // returned. The lambdas passed in must capture nothing, or they would not convert to a
    // function pointer.
    auto block = [](void (*fn)()) {
        return rt::make_native_block([fn](std::span<Value>) {
            fn();
            return Value();
        });
    };
    r.hot_keys.push_back({rt::key::fkey(5, rt::ModCtrl),
                          {.action = block([] {
                               GRUDOPPARA();
                               if (rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR")) {
                                   // Group addition may have put in rows for many employees, so
                                   // the table is placed on the current employee's rows again
                                   // before the list goes to its start.
                                   wa->seek(Value(current_employee()), true);
                                   LHOME();
                               }
                           }),
                           .label = "Grupowa funkcja dopisania parametru "_cp,
                           .level = 4}});
    r.hot_keys.push_back(
        {rt::key::fkey(9), {.action = block([] { WYDRUKKAPAR(); }), .label = "Wydruk parametrów pracowników"_cp}});
    run_per_employee_register(r);
    // Closed only if it was opened above. A table the group already had open stays open for it.
    if (opened) KELPCLOSE(kParametersTableId);
    return true;
}

// ------------------------------------------------------------------------------------------------- group addition

void GRUDOPPARA() {
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* kapar = rt::dbf::open_area("KAPAR");
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (kapar == nullptr || emp == nullptr) return;
    const std::uint32_t kapar_row = kapar->recno();
    const int emp_order = emp->order();
    const std::uint32_t emp_row = emp->recno();
    // The destructor puts both tables back on whichever way the function is left, also when the
    // form is cancelled. PRACOW gets its order before its record. The order of KAPAR is not kept
    // here, because DOPISZPARAM restores it itself.
    struct Restore {
        rt::dbf::WorkArea* kapar;
        rt::dbf::WorkArea* emp;
        std::uint32_t kapar_row, emp_row;
        int emp_order;
        ~Restore() {
            emp->set_order(emp_order);
            if (emp_row > 0) emp->go_to(emp_row);
            if (kapar_row > 0) kapar->go_to(kapar_row);
        }
    } restore{kapar, emp, kapar_row, emp_row, emp_order};
    const FormKeysReleased released;
    emp->set_order(1);
    emp->go_top();

    const rt::Ymd t = today().ymd();
    const rt::Date first_of_month = rt::Date::from_ymd(t.year, t.month, 1);
    std::string type = "DR";
    rt::Date from = first_of_month, to = first_of_month;
    std::string mode = "O", unit = "l";
    // The count starts at 0, which the check on its field refuses in mode "O", so the user has to
    // enter a length before going on.
    double count = 0, value = 0;
    FormFields f;
    {
        DropList types;
        for (const auto& ty : parameter_types()) DDARADD(types, ty.label, Value(ty.code));
        auto g = dropdown_button(std::move(types), field_block(type), 0, 15, "kptyp");
        g->ext.prompt = "Typ parametru: ";
        f.push_back(g);
    }
    // The prompt says that the later of two dates applies, the hiring date and this one.
    // DOPISZPARAM makes that choice for each employee.
    f.push_back(ALERTGET(field_block(from), "DATAOD", "@D", {}, {}, "Od większej z dat:      daty zatrudnienia i "_cp,
                         "", "", {}, 1, 0));
    f.back()->ext.value = [first_of_month](BGet& g, bool) { g.var_put(Value(first_of_month)); };
    // Builds the two radio buttons, "O" for a length of time and "D" for an end date. Count and
    // unit are added during the first pass, so the fields are visited in screen order: button,
    // count, unit, button, date.
    for (int i = 0; i < 2; ++i) {
        ButtonSpec s;
        s.kind = ButtonKind::Radio;
        s.row = 2;
        s.col = i == 0 ? 0 : 28;
        // Points to a string literal, which outlives the loop, so the actions may keep a copy of
        // the pointer.
        const char* letter = i == 0 ? "O" : "D";
        s.display = [&mode, letter] { return mode == letter ? std::string("(\x07)") : std::string("( )"); };
        s.action = [&mode, letter, &f](BGet&) {
            mode = letter;
            // The choice also changes the mark of the other button, so all the fields are redrawn.
            // The list is captured by reference and is complete by the time a button can be
            // pressed.
            for (auto& g : f) g->show(rt::console());
            return Value();
        };
        BGetRef g = BUTTONNEW(std::move(s));
        g->ext.description = i == 0 ? "Okres ważności "_cp : " lub  do daty";
        f.push_back(g);
        if (i == 0) {
            auto n = BGet::make(2, 19, field_block(count, 0), "ILE", "99");
            n->when_check = [&mode](BGet&, bool) { return mode == "O"; };
            n->valid_check = [&mode](BGet& g, bool) {
                // In mode "D" the count is not used and passes unchecked; otherwise a count of 0
                // could block a form that relies on the end date.
                return mode != "O" || number_of(g.var_get()) > 0 || refuse_field("Liczba musi być większa od 0"_cp);
            };
            f.push_back(n);
            DropList units;
            DDARADD(units, "lat", Value("l"));
            DDARADD(units, "mies", Value("m"));
            DDARADD(units, "dni", Value("d"));
            auto u = dropdown_button(std::move(units), field_block(unit), 2, 22, "");
            u->when_check = [&mode](BGet&, bool) { return mode == "O"; };
            f.push_back(u);
        }
    }
    auto until = BGet::make(2, 45, field_block(to), "DATADO", "@D");
    until->when_check = [&mode](BGet&, bool) { return mode == "D"; };
    until->ext.value = [first_of_month](BGet& g, bool) { g.var_put(Value(first_of_month)); };
    f.push_back(until);
    f.push_back(ALERTGET(field_block(value, 2), "WARTN", NOWYFORMAT(), {}, {}, "Wartość: "_cp, "", "", {}, 3, 0));
    f.push_back(BUTTONOK({}, "", 5, 15));
    f.push_back(BUTTONCANCEL({}, "", 5, 30));
    AlertArgs a;
    a.message = "Grupowa funkcja dopisania parametru"_cp;
    // The dialog gets its own list of the same field objects. The first list must stay alive as
    // well, because the radio buttons redraw through it.
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return;

    // Gives record numbers of PRACOW, which the loop below goes to one after another. An empty
    // choice leaves nothing to do.
    const std::vector<std::uint32_t> chosen =
        choose_employees(c, *emp, "WYBÓR PRACOWNIKÓW DO DOPISANIA PARAMETRU"_cp, " ", true);
    // The progress display draws over the screen, so the picture is kept here and put back after
    // the last employee.
    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        emp->go_to(chosen[i]);
        ODOMETER1(c, "Proszę czekać. Trwają obliczenia."_cp,
                  "Pracownik: "_cp + trim_blanks(emp->get_text(emp->field_index("NAZWISKO"))) + " " +
                      trim_blanks(emp->get_text(emp->field_index("IMIE"))),
                  static_cast<double>(chosen.size()), static_cast<double>(i));
        // PRACOW stands on this employee during the call, which gives a conflict question the
        // right name. The result is not used: an employee whose row was kept or could not be
        // locked does not stop the rest.
        DOPISZPARAM(emp->get_text(emp->field_index("NREWID")), emp->get_date(emp->field_index("D_DEZA")), type, from,
                    mode[0], unit[0], static_cast<int>(count), to, value);
    }
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
}

// ------------------------------------------------------------------------------------------------- prints

ListPrintJob kapar_print_job() {
    ListPrintJob job;
    job.code = "KAPAR";
    const std::string employee = current_employee();
    job.titles = {"Parametry pracownika " + trim_blanks(employee) + " " + trim_blanks(employee_field("NAZWISKO")) +
                  " " + trim_blanks(employee_field("IMIE"))};
    job.columns = {{"LP", "", -2}, {"Typ", "", 42}, {"Od daty", "", 10}, {"Do daty", "", 10}, {"Wartość"_cp, "", -13}};
    // The rule takes its length from the finished columns, so it must be set after them.
    job.header_lines = {std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')};
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR");
    // A job with titles and columns but no lines is returned when the table is closed or there is
    // no current employee.
    if (wa == nullptr || employee.empty()) return job;
    const std::uint32_t before = wa->recno();
    const int nrewid = wa->field_index("NREWID");
    int n = 0;
    // Rows are read in whatever order the table currently has, and the walk stops at the first row
    // of another number. It therefore needs an order that keeps an employee's rows together.
    if (wa->seek(Value(employee), true))
        for (; !wa->eof() && wa->get_text(nrewid) == employee; wa->skip()) {
            const StoredParameter p = read_parameter(*wa);
            job.lines.push_back(
                {{std::to_string(++n), CZYTAJPARAM(p.type, 42), show_date(p.from), show_date(p.to), amount(p.value)},
                 {}});
        }
    // The register may be standing on this table, so its row is restored after the walk.
    if (before > 0) wa->go_to(before);
    return job;
}

int PRINTKAPAR(bool preview) {
    ListPrintJob job = kapar_print_job();
    job.preview = preview;
    return run_list_print(job);
}

// True means that the row belongs in the print, despite the name. An empty limit in the range puts
// no condition on its field, but the list of types does: an empty list lets nothing through.
bool F_SKIPKAPARWYDR(const ParameterPrintRange& r, std::string_view number, std::string_view letter,
                     std::string_view department, std::string_view type, rt::Date from, rt::Date to) {
    if (letter != r.view) return false;
    // Both numbers are padded before the comparison. As plain text "100" would sort before "12",
    // while "    12" sorts before "   100" as it should.
    if (!trim_blanks(r.to_number).empty() && employee_key(number) > employee_key(r.to_number)) return false;
    if (!trim_blanks(r.from_number).empty() && employee_key(number) < employee_key(r.from_number)) return false;
    const std::string dept = trim_blanks(r.department);
    // The department is matched by its beginning, so a range set to "A1" also takes a department
    // stored as "A12".
    if (!dept.empty() && department.substr(0, dept.size()) != dept) return false;
    if (!r.start_from.empty() && from < r.start_from) return false;
    if (!r.start_to.empty() && from > r.start_to) return false;
    if (!r.end_from.empty() && to < r.end_from) return false;
    if (!r.end_to.empty() && to > r.end_to) return false;
    return std::find(r.types.begin(), r.types.end(), rt::fmt::padr(type, 2)) != r.types.end();
}

// Builds the print for many employees and stores the number of parameter lines in rows when that
// is not null. Headings are not counted, so 0 means that nothing matched.
ListPrintJob kapar_range_print_job(const ParameterPrintRange& r, int* rows) {
    ListPrintJob job;
    job.code = "KAPAR";
    const std::vector<ListPrintColumn> cols = {
        {"Data od", "", 10}, {"Data do", "", 10}, {"Typ parametru", "", 40}, {"Wartość"_cp, "", -13}};
    const int width = list_print_width(cols);
    const std::string rule(static_cast<std::size_t>(width), '-');
    // The groups carry their own headings: the job is one column of whole lines. A spreadsheet gets one table,
    // the employee in front of each parameter.
    job.columns = {{"", "", width}};
    job.sheet_heads = {"Nr ewid", "Nazwisko", "Imię"_cp, "Data od", "Data do", "Typ parametru", "Wartość"_cp};
    job.titles.push_back("Parametry pracowników"_cp);
    auto range = [](const std::string& what, rt::Date a, rt::Date b) {
        std::string s = what;
        if (!a.empty()) s += " od " + show_date(a);
        if (!b.empty()) s += " do " + show_date(b);
        return s;
    };
    if (!r.start_from.empty() || !r.start_to.empty())
        job.titles.push_back(range("data początku w okresie:"_cp, r.start_from, r.start_to));
    if (!r.end_from.empty() || !r.end_to.empty())
        job.titles.push_back(range("data końca w okresie:"_cp, r.end_from, r.end_to));
    if (trim_blanks(r.from_number).empty() && trim_blanks(r.to_number).empty()) {
        // A blank view stands for employed people and any other for dismissed ones. It is the same
        // letter that is compared with ZWOLN below.
        job.titles.push_back(std::string("Pracownicy:") + " wszyscy " +
                             (r.view == " " ? "pracujący"_cp : std::string("zwolnieni")));
    } else {
        std::string s = "Pracownicy:";
        if (!trim_blanks(r.from_number).empty()) s += " od nr " + trim_blanks(r.from_number);
        if (!trim_blanks(r.to_number).empty()) s += " do nr " + trim_blanks(r.to_number);
        job.titles.push_back(s);
    }
    if (trim_blanks(r.department).empty()) {
        job.titles.push_back("Dział: wszystkie"_cp);
    } else {
        job.titles.push_back("Dział: "_cp + trim_blanks(CZYTAJKOD(12, r.department, 20)));
    }
    if (r.types.size() == parameter_types().size()) job.titles.push_back("Typ parametru: wszystkie");

    int printed = 0;
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    // Opens KAPAR if needed. On leaving, it closes the table again or restores the order and row
    // changed by the loop.
    ParametersUse use;
    rt::dbf::WorkArea* wa = use.wa();
    if (emp != nullptr && wa != nullptr) {
        const int emp_order = emp->order();
        const std::uint32_t emp_row = emp->recno();
        emp->set_order(1);
        emp->seek(Value(r.view + employee_key(r.from_number.empty() ? std::string() : r.from_number)), true);
        // Without a lower limit the search above used a key of six blanks. Here it is replaced by
        // a search on the letter alone, to start at the group's first employee.
        if (trim_blanks(r.from_number).empty()) emp->seek(Value(r.view), true);
        if (wa->order_count() > 1) wa->set_order(2);
        for (; !emp->eof(); emp->skip()) {
            const std::string letter = emp->get_text(emp->field_index("ZWOLN"));
            const std::string nr = emp->get_text(emp->field_index("NREWID"));
            // This stop and the next one rely on order 1 keeping employees by letter and then by
            // number. Once the letter changes or the upper limit is passed, no later row can
            // belong to the print.
            if (letter != r.view) break;
            if (!trim_blanks(r.to_number).empty() && nr > employee_key(r.to_number)) break;
            const std::string dept = emp->get_text(emp->field_index("DZIAL"));
            bool heading = false;
            if (!wa->seek(Value(nr), true)) continue;
            for (; !wa->eof() && wa->get_text(wa->field_index("NREWID")) == nr; wa->skip()) {
                const StoredParameter p = read_parameter(*wa);
                if (!F_SKIPKAPARWYDR(r, nr, letter, dept, p.type, p.from, p.to)) continue;
                // The heading waits for the first row that passes the filter, so an employee whose
                // parameters are all left out does not appear.
                if (!heading) {
                    heading = true;
                    job.lines.push_back(
                        {{"Pracownik: " + trim_blanks(nr) + " " +
                          trim_blanks(emp->get_text(emp->field_index("NAZWISKO"))) + " " +
                          trim_blanks(emp->get_text(emp->field_index("IMIE")))},
                         {rule, list_print_line(cols, {"Data od", "Data do", "Typ parametru", "Wartość"_cp}), rule}});
                }
                std::vector<std::string> cells{show_date(p.from), show_date(p.to), CZYTAJPARAM(p.type, 40),
                                               amount(p.value)};
                std::vector<std::string> sheet{nr, emp->get_text(emp->field_index("NAZWISKO")),
                                               emp->get_text(emp->field_index("IMIE"))};
                // The number and two names followed by the four printed cells make the seven
                // columns of sheet_heads. The order must stay the same in both.
                sheet.insert(sheet.end(), cells.begin(), cells.end());
                job.lines.push_back({{list_print_line(cols, cells)}, {}, std::move(sheet)});
                ++printed;
            }
            // The last line added is then surely one of this employee's parameters, so the closing
            // rule lands under that block.
            if (heading) job.lines.back().below.push_back(rule);
        }
        emp->set_order(emp_order);
        if (emp_row > 0) emp->go_to(emp_row);
    }
    if (rows != nullptr) *rows = printed;
    return job;
}

int PRINTKAPARWYDR(const ParameterPrintRange& r, bool preview) {
    int rows = 0;
    ListPrintJob job = kapar_range_print_job(r, &rows);
    // Nothing is printed for an empty result. The caller learns of it from the 0 and shows the
    // message.
    if (rows == 0) return 0;
    job.preview = preview;
    run_list_print(job);
    return rows;
}

void GOKAPAR(bool preview) {
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (emp == nullptr) return;
    const std::uint32_t emp_row = emp->recno();
    const FormKeysReleased released;
    // A preview goes to the screen: printer configuration items 8 and 5 set for it (PRNCONFGET with a value sets
    // the item and gives the old one back), put back after the print.
    std::optional<std::pair<Value, Value>> printer;
    if (preview) printer = std::pair{PRNCONFGET(8, Value::integer(2)), PRNCONFGET(5, Value(true))};
    ParameterPrintRange r;
    // The print covers the group of the employee on screen, employed or dismissed. With no current
    // row it takes the employed ones.
    r.view = emp->eof() ? std::string(" ") : emp->get_text(emp->field_index("ZWOLN"));
    const rt::Ymd t = today().ymd();
    const rt::Date first = rt::Date::from_ymd(t.year, t.month, 1);
    // The last day is found as the day before the first of the next month, which handles month
    // lengths and leap years. December needs its own branch, because month 13 does not exist.
    const rt::Date last =
        (t.month == 12 ? rt::Date::from_ymd(t.year + 1, 1, 1) : rt::Date::from_ymd(t.year, t.month + 1, 1)) - 1;
    r.start_from = first;
    r.start_to = last;
    r.end_from = first;
    r.end_to = last;
    std::string from_nr(6, ' '), to_nr(6, ' '), dept(6, ' ');
    // The date is copied into each hook, so the hooks do not depend on the variables they were
    // made from.
    auto date_default = [](rt::Date d) { return [d](BGet& g, bool) { g.var_put(Value(d)); }; };
    FormFields f{
        ALERTGET(field_block(from_nr), "ODNR", "@K 999999", {}, {}, "Od numeru ewid: ", "", "", {}, 0, 0),
        ALERTGET(field_block(to_nr), "DONR", "@K 999999", {}, {}, "Do numeru ewid: ", "", "", {}, 0, 32),
        ALERTGET(field_block(r.start_from), "DPOD", "@D", {}, {}, "Data początku w zakresie od: "_cp, "", "", {}, 1, 0),
        ALERTGET(field_block(r.start_to), "DPDO", "@D", {}, {}, "do: ", "", "", {}, 1, 40),
        ALERTGET(field_block(r.end_from), "DKOD", "@D", {}, {}, "Data końca w zakresie od:    "_cp, "", "", {}, 2, 0),
        ALERTGET(field_block(r.end_to), "DKDO", "@D", {}, {}, "do: ", "", "", {}, 2, 40)};
    // The indexes follow the order of the list above, where 0 and 1 are the employee numbers. A
    // field inserted there shifts them.
    f[2]->ext.value = date_default(first);
    f[3]->ext.value = date_default(last);
    f[4]->ext.value = date_default(first);
    f[5]->ext.value = date_default(last);
    {
        DropList depts;
        DDARADD(depts, "WSZYSTKIE", Value(std::string(6, ' ')));
        const std::optional<Value> codes = INICTABKODY(12, 6, 20);
        // The shape is checked before use: an array holding a list of labels and a list of codes.
        // If it differs, the user can still choose the entry for all departments.
        if (codes && codes->is_array() && codes->array_items().size() >= 2 && codes->array_items()[0].is_array() &&
            codes->array_items()[1].is_array()) {
            const auto& labels = codes->array_items()[0].array_items();
            const auto& values = codes->array_items()[1].array_items();
            // The shorter list sets the limit. Entries with a blank code are left out, because a
            // blank already means all departments.
            for (std::size_t i = 0; i < labels.size() && i < values.size(); ++i)
                if (!trim_blanks(text_of(values[i])).empty()) DDARADD(depts, text_of(labels[i]), values[i]);
        }
        auto g = dropdown_button(std::move(depts), field_block(dept), 3, 7, "");
        g->ext.prompt = "Dział: "_cp;
        f.push_back(g);
    }
    f.push_back(BUTTONOK({}, "", 5, 0));
    f.push_back(BUTTONCANCEL({}, "", 5, 8));
    AlertArgs a;
    a.message = "Wydruk parametrów"_cp;
    a.fields.assign(f.begin(), f.end());
    bool asked = MYALERT(c, a) == 1;
    if (asked) {
        AlertArgs pick;
        pick.message = "Rodzaj parametru:";
        pick.everything = "Wszystkie";
        for (const auto& ty : parameter_types()) pick.items.push_back({rt::fmt::padr(ty.label, 20), ty.code});
        // Three characters for each type and three more, so 12 types give 39 blanks to start with.
        // The length follows the list when types are added.
        pick.selection = std::string(parameter_types().size() * 3 + 3, ' ');
        asked = MYALERT(c, pick) != 0;
        if (asked)
            for (const auto& ty : parameter_types())
                if (MYALCHSED(*pick.selection, Value(ty.code))) r.types.push_back(ty.code);
    }
    // Stays at -1 when either dialog is cancelled, which keeps that apart from a print that found
    // nothing. The message at the end is shown for 0 alone.
    int printed = -1;
    if (asked) {
        // A blank number becomes an empty string, meaning no limit, and is not padded into a key
        // of six blanks.
        r.from_number = trim_blanks(from_nr).empty() ? std::string() : employee_key(from_nr);
        r.to_number = trim_blanks(to_nr).empty() ? std::string() : employee_key(to_nr);
        r.department = trim_blanks(dept);
        printed = PRINTKAPARWYDR(r, preview);
    }
    if (emp_row > 0) emp->go_to(emp_row);
    // The settings were changed before the dialogs, so they are put back after a cancelled preview
    // too.
    if (printer) {
        PRNCONFGET(8, printer->first);
        PRNCONFGET(5, printer->second);
    }
    if (printed == 0) show_alert("Brak danych do wydruku!");
}

bool WYDRUKKAPAR() {
    regsupport::VariablesSetForNow hooks;
    // Slot 2 keeps the register's row across the print menu, since the prints move the table.
    if (rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR"))
        CONTAINER(2, Value::integer(static_cast<std::int64_t>(wa->recno())));
    for (bool preview : {false, true})
        hooks.put(preview ? "CZYM_PRZEG" : "CZYM_DRUK", rt::make_native_block([preview](std::span<Value>) {
                      GOKAPAR(preview);
                      return Value();
                  }));
    register_services().wydruk();
    if (rt::dbf::WorkArea* wa = rt::dbf::open_area("KAPAR")) {
        const Value row = CONTAINER(2);
        // The table returns to its row only if the slot still holds a positive number; otherwise
        // it stays where the print left it.
        if (row.is_number() && row.number() > 0) wa->go_to(static_cast<std::uint32_t>(row.number()));
    }
    return true;
}

}  // namespace hr
