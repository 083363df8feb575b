/*
 * Validates a coded field against the KODY table and repairs the table on the spot when the user
 * agrees. Both checks follow one path: take the code from the field, look it up by type, show its
 * description, and otherwise ask, collect the missing parts in a dialog, write the row and put the
 * resulting code back into the field. Each refusal goes through one helper, so the reason and the
 * false result travel together. The table is opened for writing only after the dialog has closed,
 * and the area is selected before a lock is asked for. The insurance-title fill uses the same row
 * writer without a field.
 */
#include "employees/dictionaries/code_checks.hpp"

#include <utility>

#include "catalog/locks.hpp"
#include "common/values.hpp"
#include "employees/dictionaries/code_table.hpp"
#include "employees/dictionaries/code_types.hpp"
#include "employees/dictionaries/insurance_titles.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::fmt::trimmed;

// Gives false so that a check can end with "return refuse(...)": the sound, the reason and the
// rejection of the field cannot come apart.
bool refuse(rt::Console& c, std::string reason) {
    c.tone(100, 1);
    rt::refuse_value(std::move(reason), true);
    return false;
}

// The colour's enhanced pair ("W+/B" of "W/N,W+/B"), the colour itself when it has one pair.
std::string enhanced(const std::string& color) {
    // A third pair is cut off as well: in "W/N,W+/B,N/N" the commas stand at 3 and 8, so 8 - 3 - 1
    // = 4 characters are taken from position 4, giving "W+/B".
    auto comma = color.find(',');
    if (comma == std::string::npos) return color;
    auto next = color.find(',', comma + 1);
    return color.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
}

// A width of zero or less means the form has no room for a description. Padding to the full width
// wipes the rest of a longer description written there before.
void show_description(rt::Console& c, const DescriptionPlace& p, std::string_view text) {
    if (p.width <= 0) return;
    c.write_at(p.row, p.col, rt::fmt::padr(text, p.width), enhanced(color_var("C_S")));
}
// Clears the place before a refusal or a question, so that the description of an earlier code does
// not stay beside a code that was not found.
void blank_description(rt::Console& c, const DescriptionPlace& p) {
    if (p.width <= 0) return;
    c.write_at(p.row, p.col, std::string(static_cast<std::size_t>(p.width), ' '));
}

// The field's variable takes `code` in place of its first characters, its length kept.
void put_code(rt::Get& get, const std::string& code, std::size_t replaced) {
    // Only the first `replaced` characters give way; what follows them in the old value is carried
    // over, and a result shorter than the old value is padded back to its length.
    std::string old = text_of(get.var_get());
    std::string now = code + (old.size() > replaced ? old.substr(replaced) : std::string());
    if (old.size() > now.size()) now = rt::fmt::padr(now, static_cast<std::int64_t>(old.size()));
    get.var_put(Value(now));
    // The variable was changed behind the field's back, so the field's edit buffer has to be
    // refreshed from it.
    get.update_buffer();
}

std::string lock_refused() { return "Nie udało się zablokować rekordu kodu"_cp; }

// The insurer's-code field of the own-code dialogs, by type.
std::string insurer_picture(int type) {
    switch (type) {
        case 10: return "@K !!";
        case 11: return "@K !!!!!!";
        case 8: return "@K !!!";
        case 13: return "@K !!!!!!!";
        default: return {};
    }
}

}  // namespace

// Ends in one of three ways: an active code passes at once, an inactive one passes after the user
// agrees to activate it, and an unknown one passes after it has been added. Saying no, leaving the
// dialog or failing to open or lock refuses the field.
bool SPRKOD(rt::Console& c, int type, rt::Get& get, const DescriptionPlace& place) {
    const std::string code = text_of(get.var_get());
    const std::string name = NAZWSL(type);
    // An empty field holds no code: nothing to look up, and a blank code is never offered for adding.
    if (trimmed(code).empty()) {
        blank_description(c, place);
        return refuse(c, "Pole musi być wypełnione"_cp);
    }
    auto row = find_own_code(type, code);
    if (row && row->active) {
        show_description(c, place, row->opis);
        return true;
    }
    if (row) {
        if (alert(c,
                  "Kod "_cp + trimmed(code) + " istnieje w tabeli kodów "_cp + name +
                      ",;ale jest nieaktywny;Czy uaktywnić?"_cp,
                  {"Tak", "Nie"}, 1) != 1)
            return refuse(c, "Kod nieaktywny");
        // The row found above is only a copy, so the record is sought again in the table opened
        // here before it is changed; a code that is gone by now is refused.
        KodyUse use(1);
        if (!use.ok() || !seek_own_code(use.wa(), type, code)) return refuse(c, "Brak kodu w tabeli kodów"_cp);
        // LOCKREC takes no argument and works on the selected area, so this has to come before it.
        use.select();
        if (!LOCKREC()) return refuse(c, lock_refused());
        // A blank marks an active code; the registers write "N" for an inactive one.
        use.wa().put("AKTYWNY", Value(" "));
        // The change is committed while the lock is still held, so nobody else can lock the row
        // before it is written.
        use.wa().commit();
        use.wa().unlock_record(row->recno);
        show_description(c, place, row->opis);
        return true;
    }
    blank_description(c, place);
    if (alert(c, "Brak kodu "_cp + trimmed(code) + " w tabeli kodów "_cp + name + ";Czy dopisać ?"_cp, {"Tak", "Nie"},
              1) != 1)
        return refuse(c, "Brak kodu w tabeli kodów"_cp);

    // The code field is as wide as the type's codes but never narrower than what was typed: with a
    // width of 2 and the code "ABC" it gets max(2, 3) = 3 characters, so nothing is cut.
    const int width = own_code_width(type);
    Value v_code(
        rt::fmt::padr(trimmed(code), std::max<std::int64_t>(width, static_cast<std::int64_t>(trimmed(code).size())))),
        v_opis(std::string(static_cast<std::size_t>(code_description_width(type)), ' ')),
        v_dodat(std::string(type == 12 ? static_cast<std::size_t>(account_digits())
                                       : static_cast<std::size_t>(insurer_part_width(type)),
                            ' ')),
        v_gus(std::string(6, ' '));
    FormFields f;
    int r = 0;
    // The code came from the field that asked: the dialog opens on the description, so that what is typed at once
    // is the description (a one-character code field would take its first letter and drop the rest); the code
    // stays reachable with Up.
    bool passed_over = false;
    // The entry condition answers with the flag's old value and sets it: false on the first call,
    // which passes the field over, and true on later ones.
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(v_code), "KOD", "@K!",
        [&passed_over](BGet&, bool) { return std::exchange(passed_over, true); },
        [&c, type](BGet& g, bool) {
            // The code can be altered in the dialog, so it is looked up again here; one that
            // already exists, active or not, is a repetition.
            const std::string v = text_of(g.var_get());
            if (trimmed(v).empty()) return refuse(c, "Pole musi być wypełnione"_cp);
            if (find_own_code(type, v)) return refuse(c, "Powtórzenie wartości pola!"_cp);
            return true;
        },
        "    Kod: ", "", "kodyewkod", {}, r++, 0));
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(v_opis), "OPIS", "@K!", {},
        // Asked only at the end, so that Up from an empty description still reaches the code.
        [&c](BGet& g, bool final_pass) {
            return !final_pass || !trimmed(text_of(g.var_get())).empty() || refuse(c, "Pole musi być wypełnione"_cp);
        },
        "   Opis: ", "", "kodyewopis", {}, r++, 0));
    // The third field depends on the type: an account for type 12, the insurer's code where the
    // type has a part for it, and none otherwise. Type 13 gets one more field after it.
    if (type == 12) {
        f.push_back(ALERTGET(rt::GetSetBlock::of(v_dodat), "DODAT", account_picture(), {}, {}, "  Konto: ", "",
                             "kodyewdod", {}, r++, 0));
    } else if (insurer_part_width(type) > 0) {
        f.push_back(ALERTGET(rt::GetSetBlock::of(v_dodat), "DODAT", insurer_picture(type), {}, {}, "Kod ZUS: ", "",
                             "kodyewdod", {}, r++, 0));
        if (type == 13)
            f.push_back(ALERTGET(rt::GetSetBlock::of(v_gus), "DODAT2", "@K !!!!!!", {}, {}, "Kod GUS: ", "",
                                 "kodyewgus", {}, r++, 0));
    }
    f.push_back(BUTTONOK({}, "", r + 1, 0));
    f.push_back(BUTTONCANCEL({}, "", r + 1, 8));
    AlertArgs a;
    a.message = "Dopisz nowy kod do tabeli kodów "_cp + name;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return refuse(c, "Brak kodu w tabeli kodów"_cp);

    CodeRow added;
    added.type = type;
    added.kod = text_of(v_code);
    added.opis = text_of(v_opis);
    // For types without a third field `dodat` stays empty instead of taking the unused buffer.
    if (type == 12 || insurer_part_width(type) > 0) added.dodat = text_of(v_dodat);
    if (type == 13) added.dodat2 = text_of(v_gus);
    {
        // Opened only now, so no record is locked while the user is typing. The block closes this
        // use of the table before the field is updated.
        KodyUse use(1);
        if (!use.ok()) return refuse(c, lock_refused());
        use.select();
        if (!ADDREC()) return refuse(c, lock_refused());
        put_code_fields(use.wa(), added);
        use.wa().commit();
        use.wa().unlock_all();
    }
    // The whole field is replaced, because the code may have been changed in the dialog: a
    // four-character field holding "AB" becomes "XY" and two blanks when "XY" was saved.
    put_code(get, rt::fmt::padr(trimmed(added.kod), static_cast<std::int64_t>(code.size())), code.size());
    show_description(c, place, added.opis);
    return true;
}

// Only the leading part of the field is the insurer's code; the rest belongs to the form and is
// left alone. Without a place the check works the same but shows no description.
bool SPRKODZUS(rt::Console& c, int type, rt::Get& get, const std::optional<DescriptionPlace>& place) {
    const int len = DLKOD(type);
    const std::string field = text_of(get.var_get());
    // Cut and then padded, so the look-up gets exactly `len` characters even from a shorter field.
    const std::string code = rt::fmt::padr(rt::fmt::left(field, len), len);
    const std::string name = NAZWSLZUS(type);
    if (trimmed(code).empty()) {
        if (place) blank_description(c, *place);
        return refuse(c, "Pole musi być wypełnione"_cp);
    }
    if (auto row = find_insurer_code(type, code)) {
        if (place) show_description(c, *place, row->opis);
        return true;
    }
    if (place) blank_description(c, *place);
    if (alert(c, "Brak kodu ZUS "_cp + trimmed(code) + " w tabeli kodów "_cp + name + ";Czy dopisać ?"_cp,
              {"Tak", "Nie"}, 1) != 1)
        return refuse(c, "Brak kodu ZUS w tabeli kodów"_cp);

    // The picture doubles as the width of the own-code field, one character for each position. An
    // empty picture means that the type has no own code here, and the field is left out of the
    // dialog.
    const std::string own_picture = own_code_picture_zus(type);
    Value v_code(code), v_opis(std::string(static_cast<std::size_t>(DLOPIS(type)), ' ')),
        v_own(std::string(own_picture.size(), ' '));
    // Zero means that a new row will be added. The own-code check below sets it, and the writing
    // step after the dialog chooses its branch by it.
    std::uint32_t existing = 0;  // the own code's row that gets the insurer's code
    FormFields f;
    int r = 0;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(v_code), "DODAT", "@K " + std::string(static_cast<std::size_t>(len), '!'), {},
        [&c](BGet& g, bool) {
            return !trimmed(text_of(g.var_get())).empty() || refuse(c, "Pole musi być wypełnione"_cp);
        },
        "    Kod ZUS: ", "", "kodyewkod", {}, r++, 0));
    f.push_back(
        ALERTGET(rt::GetSetBlock::of(v_opis), "OPIS", "@K!", {}, {}, "       Opis: ", "", "kodyewopis", {}, r++, 0));
    if (!own_picture.empty())
        f.push_back(ALERTGET(
            rt::GetSetBlock::of(v_own), "KOD", own_picture, {},
            [&c, type, &existing](BGet& g, bool final_pass) {
                // The question about an existing code waits for the final pass, so moving between
                // the fields does not raise it.
                if (!final_pass) return true;
                const std::string v = text_of(g.var_get());
                // Cleared on each final pass, because the user may have typed another code since
                // the last one; a stale number would send the insurer's code to the wrong row.
                existing = 0;
                if (trimmed(v).empty()) return refuse(c, "Pole musi być wypełnione"_cp);
                auto row = find_own_code(type, v);
                if (!row) return true;
                if (alert(c, "Kod istnieje w tabeli kodów TQ-Kelp;Czy uzupełnić istniejącą definicję?"_cp,
                          {"Tak", "Nie"}, 1) != 1)
                    return refuse(c, "Powtórzenie wartości pola!"_cp);
                existing = row->recno;
                return true;
            },
            "Kod TQ-Kelp: ", "", "kodyewdod", {}, r++, 0));
    f.push_back(BUTTONOK({}, "", r + 1, 0));
    f.push_back(BUTTONCANCEL({}, "", r + 1, 8));
    AlertArgs a;
    a.message = "Dopisz nowy kod do tabeli kodów "_cp + name;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return refuse(c, "Brak kodu ZUS w tabeli kodów"_cp);

    CodeRow row;
    {
        KodyUse use(1);
        if (!use.ok()) return refuse(c, lock_refused());
        use.select();
        if (existing != 0) {
            // The row is reached by the number remembered in the dialog, so it is checked again
            // for having been deleted before it is locked.
            use.wa().go_to(existing);
            if (use.wa().eof() || use.wa().deleted() || !LOCKREC()) return refuse(c, lock_refused());
            // Read under the lock, and only the insurer's code is replaced. The own code and the
            // description stay as the table has them, and it is the table's description that is
            // shown afterwards.
            row = read_code_row(use.wa());
            row.dodat = text_of(v_code);
            put_code_fields(use.wa(), row, false);
        } else {
            if (!ADDREC()) return refuse(c, lock_refused());
            row.type = type;
            row.dodat = text_of(v_code);
            row.kod = own_picture.empty() ? std::string() : text_of(v_own);
            row.opis = text_of(v_opis);
            put_code_fields(use.wa(), row);
        }
        use.wa().commit();
        use.wa().unlock_all();
    }
    // With `len` 4, a field "123456" and the saved code "9876", the field becomes "987656".
    put_code(get, rt::fmt::padr(text_of(v_code), len), static_cast<std::size_t>(len));
    if (place) show_description(c, *place, row.opis);
    return true;
}

// The code may come with further characters behind it, since only the first DLKOD of them are
// looked up. The "?" is returned without padding.
std::string CZYTAJKODZUS(int type, std::string_view code, int width) {
    auto row = find_insurer_code(type, rt::fmt::left(code, DLKOD(type)));
    if (!row) return "?";
    return rt::fmt::padr(row->opis, width);
}

// Can be repeated without doubling rows, as each title is sought before it is added. A null
// console only turns the progress display off.
int add_missing_insurance_titles(rt::Console* c) {
    KodyUse use(2);
    if (!use.ok()) return 0;
    use.select();
    const auto titles = insurance_titles();
    int added = 0, seen = 0;
    for (const InsuranceTitle& t : titles) {
        // Counted before the title can be skipped, so the progress reaches the full number of
        // titles even when few are added.
        ++seen;
        if (c != nullptr)
            ODOMETER1(*c, "Uzupełnianie kodów Tytułów Ubezpieczeń."_cp, std::string(t.code) + " " + t.description,
                      static_cast<double>(titles.size()), seen);
        if (seek_insurer_code(use.wa(), 21, t.code)) continue;
        // A row that cannot be added does not stop the fill; the title is still missing then, and
        // a later run tries it again.
        if (!ADDRECALL()) continue;
        CodeRow row;
        row.type = 21;
        row.dodat = t.code;
        row.opis = t.description;
        put_code_fields(use.wa(), row);
        use.wa().commit();
        use.wa().unlock_all();
        ++added;
    }
    return added;
}

int UZTYTUB(rt::Console& c) {
    if (alert(c, "Czy uzupełnić kody Tytułów Ubezpieczeń"_cp, {"TAK", "NIE"}, 2) != 1) return 0;
    // The progress display draws over the form, so the whole screen is kept and put back.
    const std::string screen = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    int added = add_missing_insurance_titles(&c);
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
    return added;
}

}  // namespace hr
