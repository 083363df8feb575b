// The editor of the bank assignments (ABANKEWID): the list of banks with their standards and folders, Ins adds,
// Del removes, Alt+P changes, Enter leaves and writes STDBANK.CFG, Esc leaves without writing.
#include "transfers/bank_editor.hpp"
#include "catalog/dict.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "transfers/bank_standards.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::Value;

// Gives an empty string for a value that is not an array, an index past its end or an item that is
// not text, so callers need no checks for NIL or short entries.
std::string text_item(const Value& v, std::size_t i) {
    return v.is_array() && v.array_items().size() > i && v.array_items()[i].is_text() ? v.array_items()[i].text()
                                                                                      : std::string();
}

// The browser's rows: {bank, standard, folder}; one empty row for an empty list.
Value editor_rows() {
    // The rows are a copy shaped for display. Changes go to the assignments themselves, after
    // which the rows must be built again.
    rt::Array rows;
    for (const Value& pair : bank_assignments().array_items()) {
        const Value v = DICTVALUE(pair);
        // The standard right-aligned in 19, the folder's first 50 characters.
        rows.push_back(Value::array(rt::Array{DICTKEY(pair), Value(rt::fmt::padl(text_item(v, 0), 19)),
                                              Value(rt::fmt::padr(text_item(v, 1), 50))}));
    }
    // The bank of this row is an empty text, which the Del and Alt+P handlers test for, so neither
    // acts on it.
    if (rows.empty()) rows.push_back(Value::array(rt::Array{Value(""), Value(""), Value("")}));
    return Value::array(std::move(rows));
}

// The dialog "Przypisanie standardu"; the bank number is fixed when changing an entry. True when confirmed.
bool assignment_dialog(rt::Console& c, std::string& bank, std::string& standard, std::string& folder, bool fixed) {
    // The fields edit these padded copies: the number in 6 characters, the folder in 64. The
    // caller's strings stay untouched until the dialog is confirmed.
    Value number(rt::fmt::padr(bank, 6));
    Value folder_var(rt::fmt::padr(folder, 64));
    const std::vector<std::string> names = APODPCNV();
    DropList list = DDARNEW(1);
    // Counts from 1 and starts on the first standard, which is what a new entry or a name not in
    // the table gets. For "Multicash", found at i = 1, position becomes 2 and names[1] is
    // preselected.
    int position = 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        DDARADD(list, names[i], Value(names[i]));
        if (names[i] == standard) position = static_cast<int>(i) + 1;
    }
    Value chosen(names[static_cast<std::size_t>(position - 1)]);
    // Check of the bank number for a new entry. A number without an assignment passes at once;
    // otherwise the user is shown the present standard, and the number is accepted when the first
    // answer, replacing it, is chosen. The entry itself is replaced later, when the whole dialog
    // has been confirmed.
    auto replace_check = [&c](BGet& g, bool) {
        const Value v = g.var_get();
        const std::string nr = v.is_text() ? v.text() : std::string();
        const std::optional<std::string> old = ABANKSCAN(nr);
        if (!old) return true;
        return alert(c,
                     "Bank o numerze: "_cp + nr + " ma już przypisany standard;"_cp + "standard konwersji: " + *old +
                         ".;" + "Kontynuacja spowoduje zastąpienie dotychczasowego;"_cp + "standardu nowym.",
                     {"Zastąpienie"_cp, "Rezygnacja"}, 2) == 1;
    };
    // When changing an entry the first check refuses the field, which keeps the number fixed, and
    // the replacement question is left out because the bank is known to have an entry.
    BGetRef bank_field = ALERTGET(rt::GetSetBlock::of(number), "BANKNR", "999999",
                                  fixed ? FieldCheck([](BGet&, bool) { return false; }) : FieldCheck{},
                                  fixed ? FieldCheck{} : FieldCheck(replace_check), "Numer banku: ", {}, {}, {}, 0, 0);
    BGetRef standard_field = dropdown_button(list, rt::GetSetBlock::of(chosen), 1, 13);
    standard_field->ext.prompt = "   Standard: ";
    BGetRef folder_field = ALERTGET(rt::GetSetBlock::of(folder_var), "BANKKAT", "@!S40", {}, {},
                                    "Domyślny katalog eksportu: "_cp, {}, {}, {}, 2, 0);
    AlertArgs a;
    a.message = "Przypisanie standardu";
    a.fields = {bank_field, standard_field, folder_field};
    // Any answer but the first button leaves bank, standard and folder as they were, and the
    // callers then store nothing.
    if (MYALERT(c, a) != 1) return false;
    bank = number.text();
    standard = chosen.is_text() ? chosen.text() : names.front();
    folder = folder_var.text();
    return true;
}

// Builds the pair {standard, folder} in the order ABANKSCAN and ABANKPATHSCAN read it, item 0 and
// item 1.
Value assignment(const std::string& standard, const std::string& folder) {
    return Value::array(rt::Array{Value(standard), Value(rt::fmt::padr(folder, 64))});
}

}  // namespace

// Changes the assignments in memory; the file follows when the list is left with Enter.
void SAPPEND(rt::Console& c) {
    std::string bank, standard, folder;
    if (assignment_dialog(c, bank, standard, folder, false)) ABANKPUT(bank, assignment(standard, folder));
}

void SDELETE(std::string_view bank) { ABANKREMOVE(bank); }

// Preloads the dialog with the present standard and folder, or with empty texts when the bank has
// none. The number cannot change in the dialog, so storing under nr replaces the same entry.
void SEDIT(rt::Console& c, std::string_view bank) {
    std::string nr(bank);
    std::string standard = ABANKSCAN(bank).value_or("");
    std::string folder = ABANKPATHSCAN(bank).value_or("");
    if (assignment_dialog(c, nr, standard, folder, true)) ABANKPUT(nr, assignment(standard, folder));
}

bool ABANKEWID(rt::Console& c) {
    // Reads the file anew, so the list starts from what is saved and not from unsaved changes in
    // memory.
    ABANKINIT();
    Value rows = editor_rows();
    ArrayBrowser b;
    b.titles.title = "Standardy konwersji";
    b.titles.footer = {"Ins-dopisanie Del-usunięcie Alt+P-zmiana   Enter-wyjście z zapisem"_cp};
    b.columns = {BrowserColumn{.heading = "Bank", .subscript = 1}, BrowserColumn{.heading = "Standard", .subscript = 2},
                 BrowserColumn{.heading = "Katalog", .subscript = 3}};
    // Browser positions count from 1; a position outside the rows gives an empty bank, which the
    // key handlers treat as nothing to do.
    auto row_bank = [&rows](int pos) {
        const rt::Array& all = rows.array_items();
        return pos >= 1 && static_cast<std::size_t>(pos) <= all.size()
                   ? text_item(all[static_cast<std::size_t>(pos - 1)], 0)
                   : std::string();
    };
    // Must run after every change. The items are exchanged inside the same Value the browser was
    // given, and the position is pulled back if the list got shorter: deleting the last of three
    // rows moves pos from 3 to 2.
    auto refresh = [&rows](int& pos) {
        rows.array_items() = editor_rows().array_items();
        pos = std::min<int>(pos, static_cast<int>(rows.array_items().size()));
    };
    b.user_keys = {
        {rt::key::Ins,
         [&](int& pos, bool&, bool& go_on) {
             SAPPEND(c);
             refresh(pos);
             go_on = true;
         }},
        {rt::key::Del,
         [&](int& pos, bool&, bool& go_on) {
             const std::string bank = row_bank(pos);
             // Deleting the last real bank brings the placeholder back, so the rebuilt list still
             // has a row.
             if (!bank.empty()) SDELETE(bank);
             refresh(pos);
             go_on = true;
         }},
        {rt::key::alt_letter('p'),
         [&](int& pos, bool&, bool& go_on) {
             const std::string bank = row_bank(pos);
             if (!bank.empty()) SEDIT(c, bank);
             refresh(pos);
             go_on = true;
         }},
    };
    const int chosen = KELPABROWSE(c, rows, b);
    if (chosen == 0) {
        // The key handlers have already changed the assignments in memory, so leaving without
        // saving means loading the file again.
        ABANKINIT();
        return false;
    }
    // On a failed write the edits remain in memory, although the function reports false as it does
    // after Esc.
    if (!ABANKWRITE()) {
        alert(c, "Nie powiodło się zapisanie aktualnych;ustawień standardów konwersji,"_cp);
        return false;
    }
    return true;
}

}  // namespace hr
