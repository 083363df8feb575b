// The code lists of the user-defined registers on screen: the look-up and the check of an entry's code, and the
// editor of one register's codes.
#include <algorithm>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "employees/field_checks.hpp"
#include "employees/user_registers/code_lists.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;
namespace key = rt::key;

using rt::fmt::trim_blanks;

// The codes of a register without their number, each with its description.
std::vector<CodePair> register_codes(const RegisterDefinition& d) {
    // Works on the copy AECLONE returns, so the shared list keeps its full keys: "07AB" there
    // becomes "AB" here. The min keeps substr from throwing on a key shorter than the number.
    std::vector<CodePair> out = AECLONE(code_list(), d.number);
    for (auto& [k, desc] : out) k = k.substr(std::min<std::size_t>(2, k.size()));
    return out;
}

// Refills the array in place instead of making a new one, because KODYED calls this while the
// browser is open over the same `data`.
void fill_rows(rt::Value& data, const std::vector<CodePair>& codes) {
    rt::Array& rows = data.array_items();
    rows.clear();
    for (const auto& [code, desc] : codes) rows.push_back(Value::array(rt::Array{Value(code), Value(desc)}));
}

std::string write_failure(const RegisterDefinition& d) {
    return "Nie powiodło się zapisanie kodów ewidencji;"_cp + trim_blanks(d.name) + " do zbioru";
}

// The form asking a description (and, when adding, the code); false for Esc.
bool code_form(rt::Console& c, const std::string& title, Value* code, const std::string& shown_code,
               Value& description) {
    FormFields f;
    int row = 0;
    // A non-null `code` means adding: the code is an editable field. With nullptr the code already
    // exists and is its entry's key, so it is only displayed. Both branches use row 0, which puts
    // the description on row 1.
    if (code != nullptr) {
        f.push_back(ALERTGET(rt::GetSetBlock::of(*code), "KOD", "@!", {}, {}, "Kod: ", "", "", {}, row++, 0));
    } else {
        ButtonSpec shown;
        // Captures the text by value because the button calls this later, while the form is
        // running.
        shown.display = [shown_code] { return "Kod: " + shown_code; };
        shown.row = row++;
        shown.kind = ButtonKind::Display;
        f.push_back(BUTTONNEW(std::move(shown)));
    }
    // The field is bound to the caller's Value, so the text typed is read from there after the
    // form returns.
    f.push_back(ALERTGET(rt::GetSetBlock::of(description), "OPIS", "@!", {}, {}, "Opis: ", "", "", {}, row, 0));
    AlertArgs a;
    a.message = title;
    a.fields.assign(f.begin(), f.end());
    return MYALERT(c, a) == 1;
}

}  // namespace

// Returns the 1-based position of the chosen code, or 0 when the register has no codes or nothing
// was chosen; in those cases `code` and `description` stay as they were.
int PODAJKODOPIS(rt::Console& c, rt::Value& code, const RegisterDefinition& d, std::string& description) {
    const std::vector<CodePair> codes = register_codes(d);
    if (codes.empty()) {
        show_alert("Brak dostępnych kodów ewidencji definiowanej;"_cp + trim_blanks(d.name));
        return 0;
    }
    const int length = d.entry_code_length();
    // Code and description share 43 characters, not counting the blank between them: a code length
    // of 5 leaves 38. The max keeps at least one character for the description.
    const int desc_width = std::max(1, 43 - length);
    rt::Value data = Value::array(rt::Array{});
    fill_rows(data, codes);
    ArrayBrowser b;
    b.box = {5, 20, 20, 61};
    b.titles.title = "KODY - " + trim_blanks(d.name);
    b.titles.header = {"Lista kodów i opisów"_cp};
    for (Value& row : data.array_items()) {
        rt::Array& r = row.array_items();
        // Adds a third element to each row, the one the column with subscript 3 shows. With length
        // 4 the code "AB" is padded to "AB  ", then come a blank and the shortened description, so
        // descriptions line up.
        r.push_back(Value(rt::fmt::padr(r[0].text(), length) + " " + rt::fmt::left(r[1].text(), desc_width)));
    }
    b.columns.push_back({.heading = rt::fmt::padr("Kod", length) + " Opis", .subscript = 3});
    // Stored codes have no trailing blanks while the form's value may be padded, so it is trimmed
    // before comparing. A match opens the list on that code; positions count from 1.
    const std::string current(rt::fmt::rtrim(text_of(code)));
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i].first == current) b.start_pos = static_cast<int>(i) + 1;
    const int chosen = KELPABROWSE(c, data, b);
    if (chosen < 1 || chosen > static_cast<int>(codes.size())) return 0;
    // Padded back to the full entry length, the width the register's code field works with, unlike
    // the trimmed form in the list.
    code = Value(rt::fmt::padr(codes[static_cast<std::size_t>(chosen - 1)].first, length));
    description = codes[static_cast<std::size_t>(chosen - 1)].second;
    return chosen;
}

// Field check that offers to add an unknown code. Declining, or leaving the description form with
// Esc, still accepts the entry, so a register can hold codes missing from the list. The final pass
// and a blank code ask nothing.
bool DOPISZKODOPIS(rt::Console& c, std::string_view code, bool final_pass, const RegisterDefinition& d) {
    if (final_pass || trim_blanks(code).empty()) return true;
    const std::string key = code_key(d.number, code);
    if (!LNOTEXIST(key)) return true;
    if (alert(c, "Brak kodu w słowniku;Dopisać?"_cp, {"TAK", "NIE"}) != 1) return true;
    Value description(std::string(50, ' '));
    if (!code_form(c, "Podaj opis", nullptr, std::string(rt::fmt::rtrim(code)), description)) return true;
    // ASLOWPUT changes just the list in memory; the write that follows puts the code in the file
    // at once, since no editor session is open to save it later.
    ASLOWPUT(key, text_of(description));
    if (!ASLOWWRITE(code_list_file())) return refuse_field(write_failure(d));
    return true;
}

// Edits one register's codes in memory and writes the file once, when the list is left. The reload
// comes first because it discards pending changes and supplies the rows shown.
void KODYED(rt::Console& c, const RegisterDefinition& d) {
    ADESLOWINIT(code_list_file());
    const int length = d.entry_code_length();
    const int desc_width = std::max(1, 43 - length);
    rt::Value data = Value::array(rt::Array{});
    std::vector<CodePair> codes = register_codes(d);
    fill_rows(data, codes);
    // Has to run after each change: the key handlers use the browser's position as an index into
    // `codes`, so `codes` and the rows in `data` must stay in step.
    auto refresh = [&] {
        codes = register_codes(d);
        fill_rows(data, codes);
    };
    ArrayBrowser b;
    b.box = {5, 18, 20, 63};
    b.titles.title = "KODY - " + trim_blanks(d.name);
    b.titles.header = {"", "Ins-dopisanie Del-usunięcie Alt+P-poprawa."_cp};
    b.columns.push_back({.heading = "Kod", .width = std::max(3, length), .subscript = 1});
    b.columns.push_back({.heading = "Opis", .width = desc_width, .subscript = 2});
    b.user_keys.push_back(
        {key::Ins, [&](int& pos, bool&, bool&) {
             // Both values live outside the loop, so a rejected code brings the form back with
             // what was typed still in it.
             Value code(std::string(static_cast<std::size_t>(std::max(1, length)), ' '));
             Value description(std::string(50, ' '));
             for (;;) {
                 if (!code_form(c, "Dopisanie kodu do ewidencji definiowanej", &code, {}, description)) return;
                 // Cut to the register's code length and trimmed, the form in which codes are
                 // stored. A blank code asks again; Esc is the way out.
                 const std::string typed(rt::fmt::rtrim(rt::fmt::left(text_of(code), length)));
                 if (typed.empty()) continue;
                 // LEXIST returns false for a code already present, after telling the user, and
                 // the form comes back. For register "07" and code "AB" the key tested is "07AB".
                 if (!LEXIST(code_key(d.number, typed), d.number)) continue;
                 ASLOWPUT(code_key(d.number, typed), text_of(description));
                 refresh();
                 // The new code lands at its sorted place, not at the end, so its row is looked up
                 // to move the cursor there.
                 for (std::size_t i = 0; i < codes.size(); ++i)
                     if (codes[i].first == typed) pos = static_cast<int>(i) + 1;
                 return;
             }
         }});
    b.user_keys.push_back({key::Del, [&](int& pos, bool&, bool&) {
                               // With an empty list there is no row to act on, and the check keeps
                               // the index in range.
                               if (pos < 1 || pos > static_cast<int>(codes.size())) return;
                               ASLOWREMOVE(code_key(d.number, codes[static_cast<std::size_t>(pos - 1)].first));
                               refresh();
                           }});
    b.user_keys.push_back({key::alt_letter('P'), [&](int& pos, bool&, bool&) {
                               if (pos < 1 || pos > static_cast<int>(codes.size())) return;
                               // A copy, since refresh() replaces the contents of `codes`.
                               const CodePair here = codes[static_cast<std::size_t>(pos - 1)];
                               Value description(rt::fmt::padr(here.second, 50));
                               if (!code_form(c, "Nowy opis", nullptr, here.first, description)) return;
                               // Putting an existing key replaces its description; the code itself
                               // cannot be changed here, only removed and added anew.
                               ASLOWPUT(code_key(d.number, here.first), text_of(description));
                               refresh();
                           }});
    // Choosing a row does not end the editing: the list reopens until the browser returns 0.
    while (KELPABROWSE(c, data, b) != 0) {}
    if (!ASLOWWRITE(code_list_file())) show_alert(write_failure(d));
}

// Returns false only when the definitions table cannot be opened; having no register with codes is
// reported to the user and still gives true.
bool WYBIERZKED() {
    rt::Console& c = rt::console();
    std::vector<RegisterDefinition> with_codes;
    {
        // The inner block ends the use of the table before any menu or editor appears; the
        // definitions needed later are copied out first.
        TableUse use(kDefesId, "DEFES", 1, "A");
        if (!use.ok()) return false;
        auto& wa = use.wa();
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            const RegisterDefinition d = definition_of(wa);
            if (d.codes) with_codes.push_back(d);
        }
    }
    if (with_codes.empty()) {
        show_alert("Brak w definicjach ewidencji z wymaganym kodem");
        return true;
    }
    // With a single candidate the menu would offer no real choice, so its editor opens directly.
    if (with_codes.size() == 1) {
        KODYED(c, with_codes.front());
        return true;
    }
    std::vector<std::string> items{"0  Powrót"_cp};
    for (const auto& d : with_codes) items.push_back(d.number + " " + d.name);
    // Item 1 is the return entry, so registers start at item 2 and pick 3 means with_codes[1]. The
    // menu starts on the first register and reopens on the one last edited.
    for (int last = 2;;) {
        const int pick = VACHOICE(c, 7, 42, items, last);
        if (pick < 2) return true;
        last = pick;
        KODYED(c, with_codes[static_cast<std::size_t>(pick - 2)]);
    }
}

}  // namespace hr
