/*
 * Lets the user design a list report on screen and saves it. WYD_DEF leads through the steps in
 * order: the form with name, paper and titles, the choice of columns within the line width, the
 * limiting conditions, the columns to sum, and the final question about saving. The definition is
 * changed in memory along the way and written after the last confirmation, so leaving earlier
 * keeps the stored file as it was. OGRANICZ builds the conditions and tries the result on a table
 * of the working structure before accepting it; ask_runtime_condition uses the same dialog outside
 * the designer.
 */
#include "declarations/user_reports/designer.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "declarations/print_support.hpp"
#include "declarations/user_reports/conditions.hpp"
#include "declarations/user_reports/run.hpp"
#include "declarations/user_reports/screens.hpp"
#include "employees/field_checks.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/screen_helpers.hpp"
#include "startup/stores/stores.hpp"

namespace hr::user_reports {

using rt::operator""_cp;
using rt::Value;

// ---------------------------------------------------------------- column choice

bool ColumnChoice::toggle(const CatalogueEntry& e, std::string* refusal) {
    auto it = std::find_if(cols_.begin(), cols_.end(), [&](const auto& c) { return c.first == e.code; });
    if (it != cols_.end()) {
        // Choosing a column again removes it, and the columns after it move up one place.
        cols_.erase(it);
        return true;
    }
    // A column after the first also needs a blank before it, so a field of 5 characters takes 6.
    const int need = e.width + (cols_.empty() ? 0 : 1);
    if (need > free()) {
        if (refusal) *refusal = "Pole zbyt długie - dopisanie niemożliwe"_cp;
        return false;
    }
    // The width is stored with the code, so used() counts the width the entry had when it was
    // chosen.
    cols_.emplace_back(e.code, e.width);
    return true;
}

int ColumnChoice::position(const std::string& code) const {
    // Places count from 1, which leaves 0 for a column not chosen.
    for (std::size_t i = 0; i < cols_.size(); ++i)
        if (cols_[i].first == code) return static_cast<int>(i) + 1;
    return 0;
}

int ColumnChoice::used() const {
    int u = 0;
    for (const auto& c : cols_) u += c.second;
    // One blank between neighbours: widths of 10 and 20 use 31 characters.
    return u + (cols_.empty() ? 0 : static_cast<int>(cols_.size()) - 1);
}

std::string ColumnChoice::list() const {
    std::string s;
    // The codes are joined without a separator, in the order chosen; ReportDefinition::columns
    // cuts them apart again by threes.
    for (const auto& c : cols_) s += c.first;
    return s;
}

std::string toggle_sum(const std::string& sums, const std::string& code) {
    // FINSUM's answer is used as a place counted in codes from 1, with 0 for absent. Place 2
    // therefore erases three characters from offset 3.
    const int at = FINSUM(sums, code);
    if (at == 0) return sums + code;
    std::string s = sums;
    s.erase(static_cast<std::size_t>(at - 1) * 3, 3);
    return s;
}

std::optional<RegisterShape> register_shape(const std::string& number) {
    TableUse use(kDefesId, "DEFES", 1);
    if (!use.ok()) return std::nullopt;
    rt::dbf::WorkArea& wa = use.wa();
    // A number without a register gives nullopt, and WYD_DEF then offers the register fields
    // unadjusted.
    if (!wa.seek(Value(number))) return std::nullopt;
    RegisterShape r;
    r.name = rt::fmt::trimmed(wa.get("NAZWAES").text());
    // The type is tested before the value is read, so a field that is not logical counts as no.
    r.has_end = wa.get("DATA2DE").is_logical() && wa.get("DATA2DE").logical();
    r.has_code = wa.get("KODDE").is_logical() && wa.get("KODDE").logical();
    // At least one character, so the code column cannot vanish from the width count.
    r.code_width = std::max(1, static_cast<int>(wa.get("DLKODDE").number()));
    return r;
}

std::vector<std::pair<std::string, std::string>> AUZUPTAB(const std::string& employees) {
    std::vector<std::pair<std::string, std::string>> out = {{"Absencje", "ABSENC"}, {"Rodzinę"_cp, "RODZINA"}};
    // Contractors get a shorter list. The check on the extra data in definition_form names the
    // same choices and must change with it.
    if (employees != "ZL") {
        out.push_back({"Poprzednie zatrudnienie", "POPZ"});
        out.push_back({"Urlopy", "URLOP"});
    }
    out.push_back({"Historię zatrudnienia"_cp, "POPS"});
    if (employees != "ZL") {
        out.push_back({"Historię stopni niepełnospr."_cp, "POPI"});
        out.push_back({"Kasę zapomogowo-pożyczkową"_cp, "KZP"});
    }
    {
        TableUse use(kDefesId, "DEFES", 1);
        if (use.ok()) {
            rt::dbf::WorkArea& wa = use.wa();
            for (wa.go_top(); !wa.eof(); wa.skip()) {
                const std::string nr = wa.get("NRES").text();
                // The value joins EWIDEF and the register's number, the form in which WYD_DEF and
                // extra_set recognise a register. If DEFES cannot be opened, the list simply has
                // no registers.
                out.push_back({nr + " " + rt::fmt::trimmed(wa.get("NAZWAES").text()), "EWIDEF" + nr});
            }
        }
    }
    out.push_back({"Bez uzupełnienia"_cp, "++"});
    return out;
}

// ---------------------------------------------------------------- condition check

namespace {

// Compiles in the report mode and evaluates against the selected work area, so the field names
// must resolve there. An error in either step counts as a condition that is not logical.
bool logical_here(const std::string& text) {
    try {
        rt::ExprRef e = rt::compile(text, rt::CompileMode::Report);
        return e->eval().is_logical();
    } catch (const rt::Error&) {
        return false;
    }
}

}  // namespace

bool condition_is_logical(const std::string& text) {
    auto& ws = rt::dbf::Workspace::instance();
    const int before = ws.current_number();
    // Selects the former work area again on every way out, after an error as well.
    struct Back {
        rt::dbf::Workspace& ws;
        int area;
        ~Back() { ws.select(area); }
    } back{ws, before};
    // An open working table serves directly, and no scratch table is made.
    if (const int rd = ws.area_of("RD"); rd != 0) {
        ws.select(rd);
        return logical_here(text);
    }
    // A scratch table of the working table's structure, made exclusively under a name of its own.
    std::vector<int> opened;
    for (const auto& [id, alias] :
         std::vector<std::pair<int, const char*>>{{150, "PRACOW"}, {157, "POPS"}, {52, "POPI"}}) {
        // Remembers just the tables opened here; the ones already open must stay open when the
        // list is closed below.
        if (ws.area_of(alias) == 0 && KELPOPEN(id)) opened.push_back(id);
    }
    const std::vector<rt::dbf::FieldDef> fields = working_structure();
    bool ok = false;
    rt::fs::TempFile file;
    try {
        file = rt::fs::make_temp_file("", "wd", ".dbf");
        rt::dbf::Workspace::create(file.path(), fields);
        const int area = ws.first_free();
        ws.use(area, file.path(), "RDCHECK", {rt::dbf::OpenMode::Exclusive, false});
        ws.select(area);
        // Errors in the condition are caught inside logical_here, so the scratch table is still
        // closed on the next line.
        ok = logical_here(text);
        ws.close(area);
    } catch (const rt::Error&) {
        ok = false;
    }
    if (!file.path().empty()) {
        std::error_code ec;
        // A memo file would stand beside the table under the same stem: the last four characters,
        // ".dbf", give way to ".dbt". The error code is ignored, since there may be no such file.
        rt::fs::erase_file(file.path().substr(0, file.path().size() - 4) + ".dbt", ec);
    }
    for (int id : opened) KELPCLOSE(id);
    return ok;
}

// ---------------------------------------------------------------- OGRANICZ

namespace {

// A fixed list of values of a field (the hint), empty when the field has none.
std::vector<std::string> fixed_values(const std::string& field) {
    // A field listed here is answered from a menu in ask_value and not typed. The blank that fills
    // up values such as "1 " is trimmed again by condition_piece.
    if (field == "GINV") return {"0 ", "1 ", "1s", "2 ", "2s", "3 ", "3s", "4 "};
    if (field == "PLEC") return {"K", "M"};
    if (field == "SGM") return {"G", "M"};
    if (field == "EMERYT") return {"T", "N", "R"};
    if (field == "ZASRODZ") return {"N", "1", "2", "3"};
    if (field == "DODREH") return {"N", "1", "2"};
    if (field == "DODDOJ") return {"N", "T", "D"};
    if (field == "KAR_PRA" || field == "ZASPIEL" || field == "ZASWYCH" || field == "DODWYP") return {"T", "N"};
    return {};
}

// INICPODP / PODPOW: the hint of a field's value (Tab): its codes, the employees, the calendar groups, today's date.
void INICPODP(BGet& g, const CatalogueEntry& e) {
    rt::Console& c = rt::console();
    // Two lists kept in step: the line shown, and at the same index the value that goes into the
    // field.
    std::vector<std::string> labels, values;
    if (const int type = code_type_of(e.field); type != 0) {
        for (const CodeChoice& k : active_codes(type, static_cast<int>(kCodeWidth), 40)) {
            labels.push_back(rt::fmt::padr(k.code, 6) + " " + k.label);
            values.push_back(std::string(rt::fmt::alltrim(k.code)));
        }
    } else if (e.field == "NREWID" || e.field == "NAZWISKO") {
        TableUse pr(150, "PRACOW", 1);
        if (pr.ok())
            for (pr.wa().go_top(); !pr.wa().eof(); pr.wa().skip()) {
                const std::string nr = pr.wa().get("NREWID").text(), name = pr.wa().get("NAZWISKO").text();
                labels.push_back(nr + " " + rt::fmt::trimmed(name) + " " +
                                 rt::fmt::trimmed(pr.wa().get("IMIE").text()));
                // One list serves both fields: the line shows number and name, and the field
                // decides which of them is taken over.
                values.push_back(e.field == "NREWID" ? std::string(rt::fmt::alltrim(nr)) : rt::fmt::trimmed(name));
            }
    } else if (e.field == "KALEN") {
        const Value t = INICTABKALEN();
        const auto& names = t.array_items()[0].array_items();
        const auto& codes = t.array_items()[1].array_items();
        // Starts at 1, so the first element of both arrays is left out, and stops at the shorter
        // array.
        for (std::size_t i = 1; i < names.size() && i < codes.size(); ++i) {
            labels.push_back(names[i].text());
            values.push_back(std::string(rt::fmt::alltrim(codes[i].text())));
        }
    } else if (g.var_get().is_date()) {
        // A date needs no list: today's date goes straight in.
        g.var_put(Value(today()));
        g.reset();
        return;
    }
    if (labels.empty()) return;
    const int n = alert_list(c, "Podpowiedź dla pola "_cp + rt::fmt::trimmed(e.description) + ":", labels, 1);
    // Leaving the list keeps what was typed.
    if (n < 1) return;
    const Value now = g.var_get();
    std::string v = values[static_cast<std::size_t>(n - 1)];
    // Padded to the length of the present value, so the variable keeps its length while it is
    // being edited.
    if (now.is_text()) v = rt::fmt::padr(v, static_cast<std::int64_t>(now.text().size()));
    g.var_put(Value(v));
    g.reset();
}

// The value of a condition on a field: nullopt for Esc.
std::optional<std::string> ask_value(const CatalogueEntry& e, const std::string& op) {
    rt::Console& c = rt::console();
    const std::vector<std::string> fixed = fixed_values(e.field);
    if (!fixed.empty()) {
        const int n = alert_list(c, rt::fmt::trimmed(e.description) + " " + op, fixed, 1);
        if (n < 1) return std::nullopt;
        return fixed[static_cast<std::size_t>(n - 1)];
    }
    std::string picture = PICER(e.type, e.width, e.field);
    Value v;
    // The operator for the state on a day needs a date whatever the field's type.
    if (e.type == "D" || op == ":") {
        v = Value(rt::Date{});
        picture = "";
    } else if (e.type == "N" || (e.type == "A" && e.field != "NREWID")) {
        v = Value::number(0, 2);
    } else if (e.type == "S") {
        // Six blanks for years, months and days of two digits; the picture from PICER puts slashes
        // between them.
        v = Value(std::string(6, ' '));
    } else {
        v = Value(std::string(static_cast<std::size_t>(std::max(e.width, 1)), ' '));
    }
    for (;;) {
        AlertArgs a;
        a.message = rt::fmt::trimmed(e.description) + " " + op + (e.type == "S" ? " (lat, mies., dni)" : "");
        // The field edits v through a reference, so the result is read from v after the dialog; v
        // has to outlive the field.
        BGetRef g = ALERTGET(rt::GetSetBlock::of(v), "WARTOSC", picture, {}, {}, "", "", "", {}, 1, 0);
        // The entry is captured by copy, so the hint does not depend on the caller's object.
        g->ext.value = [e](BGet& b, bool is_default) {
            if (!is_default) INICPODP(b, e);
        };
        a.fields.push_back(g);
        a.fields.push_back(BUTTONOK({}, "", 3, 0));
        a.fields.push_back(BUTTONCANCEL({}, "", 3, 8));
        if (MYALERT(c, a) != 1) return std::nullopt;
        std::string text;
        if (v.is_date()) {
            const rt::Ymd y = v.date().ymd();
            // A blank date leaves the text empty, which condition_piece takes as a blank date and
            // not as a wrong one.
            if (!v.date().empty()) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04d%02d%02d", y.year, y.month, y.day);
                text = buf;
            }
        } else if (v.is_number()) {
            // Plain digits with a decimal point and two places, free of the picture's grouping:
            // 1234.5 becomes 1234.50.
            text = rt::fmt::trimmed(rt::fmt::str(v.num(), 20, 2));
        } else {
            text = v.is_text() ? v.text() : std::string();
        }
        return text;
    }
}

void DRULL1(const std::string& readable) {
    rt::Console& c = rt::console();
    const std::vector<std::string> lines = readable_lines(readable);
    // Three lines from the fourth row above the last one, starting in column 1; each is padded to
    // 78, so a shorter text wipes out a longer one.
    for (std::size_t i = 0; i < lines.size(); ++i) c.write_at(c.maxrow() - 4 + static_cast<int>(i), 1, lines[i]);
}

}  // namespace

std::optional<Condition> OGRANICZ(const ReportDefinition& d, const std::vector<CatalogueEntry>& catalogue, bool fixed) {
    rt::Console& c = rt::console();
    std::vector<CatalogueEntry> fields;
    // For these two fields condition_piece writes the computing functions under types N and A, not
    // under B, so their type B entries are left out.
    for (const CatalogueEntry& e : offered_entries(catalogue, d.zb, d.zb1))
        if (!(e.type == "B" && (e.field == "URLOP" || e.field == "POZOSTAJE"))) fields.push_back(e);
    if (fields.empty()) return std::nullopt;
    std::vector<std::string> labels;
    for (const CatalogueEntry& e : fields)
        labels.push_back(rt::fmt::padr(e.description, 40) + " " + rt::fmt::padr(rt::fmt::trimmed(e.table), 10));
    const ScreenGivenBack back;
    ConditionBuilder b;
    // The join chosen after one condition is kept for the next; the builder ignores it for the
    // first piece.
    bool or_join = false;
    int last = 1;
    for (;;) {
        AlertArgs a;
        a.message = "Proszę podać warunki ograniczające wydruk"_cp + std::string(fixed ? " na stałe"_cp : "") + ": ";
        a.options.emplace();
        for (const std::string& l : labels) a.options->push_back({l, {}});
        a.footer = "(Esc kończy wybór ograniczeń)"_cp;
        a.start = last;
        const int n = MYALERT(c, a);
        if (n < 1 || n > static_cast<int>(fields.size())) {
            // Leaving the field list without a condition means no limit. With conditions built,
            // leaving finishes them, provided they pass the check.
            if (b.count() == 0) return std::nullopt;
            if (condition_is_logical(b.expr())) return Condition{b.expr(), b.readable()};
            show_alert("Błędne warunki - proszę podać powtórnie"_cp);
            // A condition that fails the check is thrown away as a whole, and the user starts
            // again from the field list.
            b.clear();
            continue;
        }
        last = n;
        const CatalogueEntry& e = fields[static_cast<std::size_t>(n - 1)];
        const std::vector<std::string> ops = operators_for(e);
        std::vector<std::string> op_labels;
        for (const std::string& o : ops) op_labels.push_back(operator_label(o));
        const int k = alert_list(c, rt::fmt::trimmed(e.description), op_labels, 1);
        // Esc here, or at the value below, drops the condition in hand and goes back to the
        // fields; those already joined remain.
        if (k < 1) continue;
        const std::string op = ops[static_cast<std::size_t>(k - 1)];
        const std::optional<std::string> value = ask_value(e, op);
        if (!value) continue;
        std::string why;
        const std::optional<ConditionPiece> piece = condition_piece(e, op, *value, &why);
        if (!piece) {
            show_alert(why);
            continue;
        }
        if (!b.add(*piece, or_join, &why)) {
            show_alert(why);
        }
        for (bool again = true; again;) {
            again = false;
            DRULL1(b.readable());
            const int m = alert_list(
                c, "", {"LUB warunek", "I warunek", "Nawiasy", "Koniec definiowania", "Rezygnacja z warunków"_cp});
            if (m == 1 || m == 2) {
                // Sets the join for the next condition, then the outer loop shows the fields
                // again.
                or_join = m == 1;
            } else if (m == 3) {
                // The parentheses close over all conditions so far, so a join has to follow; the
                // menu after it no longer offers to finish.
                b.parenthesise();
                DRULL1(b.readable());
                const int p = alert_list(c, "", {"LUB warunek", "I warunek", "Rezygnacja z warunków"_cp});
                if (p == 1 || p == 2) {
                    or_join = p == 1;
                } else {
                    b.clear();
                    show_alert("Błędny warunek"_cp);
                }
            } else if (m == 4 || m == 0) {
                // Esc in this menu counts as finishing, the same as the fourth choice.
                if (condition_is_logical(b.expr())) return Condition{b.expr(), b.readable()};
                show_alert("Błędne warunki - proszę podać powtórnie"_cp);
                b.clear();
            } else {
                // Giving up empties the builder but stays in the dialog; Esc at the field list
                // then ends it without a condition.
                b.clear();
                show_alert("Błędny warunek"_cp);
            }
        }
    }
}

std::optional<std::string> ask_runtime_condition(const ReportDefinition& d,
                                                 const std::vector<CatalogueEntry>& catalogue) {
    // Without a console there is nobody to ask, and the answer is the same as for no condition.
    if (!rt::has_console()) return std::nullopt;
    const std::optional<Condition> c = OGRANICZ(d, catalogue, false);
    if (!c) return std::nullopt;
    return c->expr;
}

// ---------------------------------------------------------------- WYD_DEF

namespace {

const std::vector<std::pair<std::string, std::string>>& employee_choices() {
    static const std::vector<std::pair<std::string, std::string>> v = {
        {"Aktualnie pracujący"_cp, "PR"}, {"Zwolnieni", "ZW"}, {"Zleceniobiorcy", "ZL"}, {"Wszyscy", "AL"}};
    return v;
}

// The first form: name, employees, extra data, paper, density, numbering and titles. False on Esc.
bool definition_form(const std::string& mode, std::string& name, ReportDefinition& d) {
    rt::Console& c = rt::console();
    // Padded to the eight characters a name may have, so the field offers the full length; the
    // blanks are trimmed off after the dialog.
    Value vname(rt::fmt::padr(name, 8));
    // The fields edit these copies. The definition itself is changed after OK, so Esc leaves it as
    // it was.
    Value zb(d.zb), zb1(d.zb1), p1(d.p1), p2 = Value::integer(d.p2), p3(d.p3);
    const bool change = mode == "Z";
    // Read afresh at each call, so it follows the paper and density now chosen: narrow paper at 10
    // CPI gives 80 - 38 = 42. The floor of 1 keeps the padding valid.
    auto title_width = [&] { return std::max(line_width(p1.text(), static_cast<int>(p2.number())) - 38, 1); };
    Value t1(rt::fmt::padr(d.tyt1, title_width())), t2(rt::fmt::padr(d.tyt2, title_width())),
        t3(rt::fmt::padr(d.tyt3, title_width()));
    FormFields f;
    BGetRef g_name = ALERTGET(rt::GetSetBlock::of(vname), "NAZWA", "@!", {}, {}, "Nazwa wydruku: ", "", "", {}, 1, 0);
    g_name->valid_check = [change](BGet& g, bool) {
        const std::string n = rt::fmt::trimmed(g.var_get().is_text() ? g.var_get().text() : std::string());
        if (const std::string why = name_refusal(n); !why.empty()) return refuse_field(why);
        // In a change the definition's own file exists already, so this test is for new ones.
        if (!change && rt::fs::file_exists(definition_file(n)))
            return refuse_field("Wydruk definiowany;o tej nazwie już istnieje"_cp);
        return true;
    };
    f.push_back(g_name);
    // In a change the fields that use this cannot be entered: employees, extra data, paper,
    // density and numbering stay as they were defined.
    auto fixed_when = [change](BGet&, bool) { return !change; };
    DropList emp;
    for (const auto& [l, v] : employee_choices()) DDARADD(emp, l, Value(v));
    BGetRef g_emp = dropdown_button(emp, rt::GetSetBlock::of(zb), 2, 0);
    g_emp->ext.prompt = "Pracownicy: ";
    g_emp->when_check = fixed_when;
    f.push_back(g_emp);
    DropList extra;
    // Built once with the full choice, before the employees are known; the check below refuses
    // what does not go with contractors.
    for (const auto& [l, v] : AUZUPTAB("PR")) DDARADD(extra, l, Value(v));
    BGetRef g_extra = dropdown_button(extra, rt::GetSetBlock::of(zb1), 3, 0);
    g_extra->ext.prompt = "Uzupełnienie o: "_cp;
    g_extra->when_check = fixed_when;
    g_extra->valid_check = [&zb, &zb1](BGet&, bool) {
        if (zb.text() == "ZL") {
            const std::string x = zb1.text();
            if (x != "++" && x != "ABSENC" && x != "RODZINA" && x != "POPS" && !x.starts_with("EWIDEF"))
                return refuse_field("Dla zleceniobiorców: absencje, rodzina lub historia zatrudnienia"_cp);
        }
        return true;
    };
    f.push_back(g_extra);
    // A changed paper or density gives a new line width: the titles start again, blank, at the new width.
    auto shown_width = std::make_shared<int>(title_width());
    // The paper and density fields hold separate copies of this function. The shared pointer lets
    // both see the last width, so a change made in one is not taken for new in the other.
    auto reset_titles = [&t1, &t2, &t3, title_width, shown_width](BGet&, bool) {
        // An unchanged width keeps the titles, so passing through the field does no harm to them.
        if (title_width() == *shown_width) return true;
        *shown_width = title_width();
        const std::string blank(static_cast<std::size_t>(*shown_width), ' ');
        t1 = Value(blank), t2 = Value(blank), t3 = Value(blank);
        return true;
    };
    DropList paper;
    DDARADD(paper, "Szerokim", Value("S"));
    DDARADD(paper, "Wąskim"_cp, Value("W"));
    DDARADD(paper, " ", Value(" "));
    BGetRef g_paper = dropdown_button(paper, rt::GetSetBlock::of(p1), 4, 0);
    g_paper->ext.prompt = "Wydruk na papierze: ";
    g_paper->when_check = fixed_when;
    g_paper->valid_check = reset_titles;
    f.push_back(g_paper);
    DropList dens;
    for (int i = 1; i <= 5; ++i)
        DDARADD(dens, std::to_string(std::array{10, 12, 15, 17, 20}[i - 1]) + " CPI", Value::integer(i));
    BGetRef g_dens = dropdown_button(dens, rt::GetSetBlock::of(p2), 5, 0);
    g_dens->ext.prompt = "Gęstość druku: "_cp;
    g_dens->when_check = fixed_when;
    g_dens->valid_check = reset_titles;
    f.push_back(g_dens);
    BGetRef g_num = check_box_field(p3, 6, 0, " Numerowanie pozycji wydruku", CheckBoxText::After, fixed_when);
    f.push_back(g_num);
    // The titles are typed in capitals and scroll within 42 columns, since wide paper at 10 CPI
    // allows 136 - 38 = 98 characters.
    const std::string tpic = "@!S42";
    f.push_back(ALERTGET(rt::GetSetBlock::of(t1), "TYT1", tpic, {}, {}, "Tytuł zestawienia: "_cp, "", "", {}, 7, 0));
    f.push_back(ALERTGET(rt::GetSetBlock::of(t2), "TYT2", tpic, {}, {}, "                   ", "", "", {}, 8, 0));
    f.push_back(ALERTGET(rt::GetSetBlock::of(t3), "TYT3", tpic, {}, {}, "                   ", "", "", {}, 9, 0));
    f.push_back(BUTTONOK({}, "", 11, 0));
    f.push_back(BUTTONCANCEL({}, "", 11, 8));
    AlertArgs a;
    a.message = change ? "Zmiana wydruku" : "Definiowanie wydruku";
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return false;
    name = rt::upper(rt::fmt::alltrim(vname.text()));
    // The name becomes a file name, so it is checked once more after trimming and upper-casing.
    if (!name_refusal(name).empty()) return false;
    d.zb = zb.text();
    d.zb1 = zb1.text();
    // The blank choice is stored as narrow paper, which is also how line_width treats it.
    d.p1 = p1.text() == " " ? "W" : p1.text();
    d.p2 = static_cast<int>(p2.number());
    d.p3 = p3.logical();
    d.tyt1 = t1.text(), d.tyt2 = t2.text(), d.tyt3 = t3.text();
    return true;
}

std::string column_label(const CatalogueEntry& e, int position) {
    // Three blanks stand in for the number of a column not chosen, so the descriptions line up.
    const std::string pos = position > 0 ? rt::fmt::padl(std::to_string(position), 3) : std::string(3, ' ');
    return pos + " " + rt::fmt::trimmed(e.description) + " (" + std::to_string(e.width) + " zn.)";
}

void show_columns(const ColumnChoice& choice, const std::vector<CatalogueEntry>& entries) {
    rt::Console& c = rt::console();
    // Clears rows 1 to 4 first, so that removing a column leaves no old text behind.
    c.scroll(1, 0, 4, c.maxcol(), 0);
    c.write_at(1, 1, "Pozostaje wolne " + KONCOWKA("znak", "", "i", "ów"_cp, choice.free()));
    std::string row;
    int r = 2;
    const auto& cols = choice.columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // Rows 2 to 4 hold six names each, 18 in all; the names after them are not listed.
        if (i == 18) {
            row += "...";
            break;
        }
        const CatalogueEntry* e = find_entry(entries, cols[i].first);
        // Two digits, a blank and ten characters of the description make 13, so six of them fill
        // 78 columns.
        row += rt::fmt::padr(rt::fmt::padl(std::to_string(i + 1), 2) + " " +
                                 rt::fmt::padr(e ? rt::fmt::trimmed(e->description) : cols[i].first, 10).substr(0, 10),
                             13);
        if (i % 6 == 5) {
            c.write_at(r++, 1, row);
            row.clear();
        }
    }
    if (!row.empty()) c.write_at(r, 1, row);
}

}  // namespace

bool WYD_DEF(const std::string& mode, const std::string& name_in) {
    if (!rt::has_console()) return false;
    rt::Console& c = rt::console();
    // Both tables stay open for the whole call, so the helpers that use them below find them open.
    TableUse opisy(kOpisyId, "OPISY", 1);
    TableUse defes(kDefesId, "DEFES", 1);
    if (!opisy.ok() || !defes.ok()) return false;
    const ScreenGivenBack back;

    std::string name = rt::upper(rt::fmt::alltrim(name_in));
    ReportDefinition d;
    // "Z" changes a stored definition; any other mode starts from the defaults of
    // ReportDefinition.
    if (mode == "Z") {
        std::optional<StoredDefinition> s = read_definition(definition_file(name));
        if (!s) return false;
        // Conversion comes before the form, which has to show the current codes.
        POPRAWDEF1(*s);
        d = s->def;
    }
    if (!definition_form(mode, name, d)) return false;
    // The two characters after EWIDEF are the register's number: EWIDEF03 gives 03.
    const std::string reg = d.zb1.starts_with("EWIDEF") ? d.zb1.substr(6, 2) : std::string();
    const std::optional<RegisterShape> shape = reg.empty() ? std::nullopt : register_shape(reg);
    // Must follow the form and precede the column choice, whose limit is the dl worked out here.
    derive(d, shape ? shape->name : std::string());

    std::vector<CatalogueEntry> catalogue = read_catalogue();
    std::vector<CatalogueEntry> entries;
    // Taken by value because the width may be changed for this register; the catalogue keeps its
    // own.
    for (CatalogueEntry e : offered_entries(catalogue, d.zb, d.zb1)) {
        // A register without an end date does not offer that field. The code field is treated
        // likewise below, and takes its width from the register.
        if (shape && e.field == "DATA2ES" && !shape->has_end) continue;
        if (shape && e.field == "KODES") {
            if (!shape->has_code) continue;
            e.width = shape->code_width;
        }
        entries.push_back(std::move(e));
    }
    if (entries.empty()) {
        show_alert("Zbiór opisów pusty - wydruku nie można zdefiniować"_cp);
        return false;
    }
    ColumnChoice choice(d.dl);
    // The stored columns are chosen again in their order. One that is no longer offered, or no
    // longer fits the line, drops out without a message.
    if (mode == "Z")
        for (const std::string& code : d.columns())
            if (const CatalogueEntry* e = find_entry(entries, code)) choice.toggle(*e);
    int last = 1;
    {
        // Drawn again after a change of the terminal's size, under the list.
        const rt::ScreenLayer columns_shown(c, [&] { show_columns(choice, entries); });
        for (;;) {
            show_columns(choice, entries);
            AlertArgs a;
            a.message = "POLA:    (Esc kończy wybór)"_cp;
            // Under the free width and the chosen columns (rows 1 to 4), which stay in sight while choosing.
            a.row = 5;
            // Five rows are kept free above the list and two below it.
            a.max_height = c.screen_rows() - 5 - 2;
            a.options.emplace();
            for (const CatalogueEntry& e : entries)
                a.options->push_back({column_label(e, choice.position(e.code)), {}});
            a.start = last;
            a.trim = false;
            const int n = MYALERT(c, a);
            if (n < 1 || n > static_cast<int>(entries.size())) break;
            last = n;
            std::string why;
            if (!choice.toggle(entries[static_cast<std::size_t>(n - 1)], &why)) show_alert(why);
        }
    }
    // A report without columns is given up here, before anything is written.
    if (choice.columns().empty()) return false;
    d.lista = choice.list();
    d.dlud = choice.used();
    std::string kept_sums;
    // Sums of columns that were taken out go with them; the others keep their order.
    for (const std::string& s : d.summed())
        if (choice.position(s) > 0) kept_sums += s;
    d.sumy = kept_sums;

    // The adjusted entries are passed on, so conditions are offered for the same fields as
    // columns. Without a new condition a change keeps its stored one, while a new report gets
    // none.
    if (const std::optional<Condition> cond = OGRANICZ(d, entries, true)) {
        d.wrnk = cond->expr;
        d.lst1 = cond->readable;
    } else if (mode != "Z") {
        d.wrnk.clear();
        d.lst1.clear();
    }
    // DEFSUMY
    for (;;) {
        std::vector<std::string> codes, labels;
        for (const auto& [code, w] : choice.columns()) {
            const CatalogueEntry* e = find_entry(entries, code);
            // Just the numeric types A and N can be summed.
            if (!e || (e->type != "A" && e->type != "N")) continue;
            // Added together with its label, so the answer of the list below indexes both.
            codes.push_back(code);
            labels.push_back(std::string(FINSUM(d.sumy, code) ? "\x10 " : "  ") + rt::fmt::trimmed(e->description));
        }
        if (codes.empty()) break;
        const int n = alert_list(c, "Proszę zaznaczyć składniki do podsumowania: "_cp, labels, 1);
        if (n < 1) break;
        // Each choice marks or unmarks a column and the list comes back; Esc ends the marking.
        d.sumy = toggle_sum(d.sumy, codes[static_cast<std::size_t>(n - 1)]);
    }
    const int save = alert_list(c, "", {"0 Rezygnacja", "1 Zapis"}, 2);
    // The answers count from 1 although the labels count from 0, so 2 is the choice to save; Esc
    // gives up as well.
    if (save != 2) return false;
    d.odst = 1;
    write_definition(definition_file(name), d);
    const Value up27 = KADRYUP(27);
    // Comes after the write, and under the name confirmed in the form, which may differ from the
    // one passed in.
    if (up27.is_logical() && up27.logical()) erase_working_files(name);
    return true;
}

}  // namespace hr::user_reports
