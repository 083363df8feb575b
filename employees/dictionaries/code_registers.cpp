/*
 * Runs the two registers over KODY, one listing the firm's own codes and one the insurer's, for a
 * single code type at a time. Opening a register positions the table on the type and stores the
 * type in a session slot; the shared callbacks read it from there to draw the rows, fill and check
 * the form, write the record, search and print. The same table columns change roles between the
 * lists, so a CodeEntry is built and written back with the same list and type. Searches are
 * remembered per list until the type changes. The functions are also added to a registry by name.
 */
#include "employees/dictionaries/code_registers.hpp"

#include <algorithm>
#include <cstdlib>

#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "common/values.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "employees/dictionaries/code_types.hpp"
#include "employees/register_support.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/registers/dictionary_register.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "screen/registers/typed_register.hpp"
#include "screen/search/search_dialog.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

namespace {

// Also the length of the text lines built below, in which an index equals the screen column.
constexpr int kWidth = 79;  // columns 0..78 of a list row
constexpr char kRule = '\xC4';

using rt::fmt::trimmed;
std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// Overwrites part of a line without changing its length, which keeps later columns in place. Text
// running past the end is cut: 10 characters at column 74 of a 79-character line leave 5. A column
// beyond the end writes nothing; a negative one is not expected.
void place(std::string& line, int col, std::string_view text) {
    if (col >= static_cast<int>(line.size())) return;
    std::size_t n = std::min(text.size(), line.size() - static_cast<std::size_t>(col));
    line.replace(static_cast<std::size_t>(col), n, text.substr(0, n));
}

// The types with the layout of a long description, 50 characters in the own list, and the
// remaining columns pushed to the right.
bool own_and_insurer(int type) { return type == 11 || type == 8; }
// The types whose insurer list also shows and edits the own code. Display, form, check, writing
// and print all ask this, so a type added here changes all of them.
bool has_own_code_zus(int type) { return type == 10 || type == 11 || type == 8 || type == 13; }

// The picture for entering an own code. A new type falls to the general one.
std::string own_code_picture(int type) {
    switch (type) {
        case 2:
        case 7:
        case 10: return "!";
        case 6:
        case 8: return "@K !!";
        default: return "@K!";
    }
}

int zus_own_col(int type) { return type == 11 || type == 8 ? 65 : 50; }
// Taken from the picture's length, so the width of the column follows the picture.
int zus_own_width(int type) { return static_cast<int>(own_code_picture_zus(type).size()); }

// Only "T" counts as yes; an empty or other value reads as no.
std::string contract_text(std::string_view flag) {
    return trimmed(flag) == "T" ? "OBOWIĄZUJE"_cp : "NIE OBOWIĄZUJE"_cp;
}

// Null while the table is not open; the callers test it before touching a row.
rt::dbf::WorkArea* kody_area() {
    auto& ws = rt::dbf::Workspace::instance();
    int a = ws.area_of("KODY");
    return a == 0 ? nullptr : &ws.area(a);
}

// The type of the register now running, from the slot that run_code_register fills. A slot without
// a number gives 0.
int register_type() {
    Value t = CONTAINER(6);
    return t.is_number() ? static_cast<int>(t.number()) : 0;
}

// `editing` is the record being changed, which must not count as a repetition of itself; 0 stands
// for a new row.
bool repeated_own_code(int type, const std::string& code, std::uint32_t editing) {
    KodyUse use(1);
    return use.ok() && other_row_with_own_code(use.wa(), type, code, editing).has_value();
}

// The register's own search state: the values of the last search and the type they belong to.
struct KeptSearch {
    // Zero until the first search, so the first real type replaces the empty values.
    int type = 0;
    CodeSearch values;
};
struct RegisterModuleState {
    // Index 0 belongs to the own codes and index 1 to the insurer's.
    KeptSearch kept[2];
    // Empty means that the built-in search dialog is used.
    CodeSearchDialog dialog;
};
RegisterModuleState& module_state() {
    // Created on first use, so it exists whenever another static object or the reset asks for it.
    static RegisterModuleState s;
    return s;
}

}  // namespace

// Forgets both kept searches and also drops a replaced search dialog.
void reset_code_registers() { module_state() = RegisterModuleState{}; }

// ------------------------------------------------------------------------------------------------- screen

void draw_code_header(rt::Console& c, CodeList list, int type) {
    const std::string name = list == CodeList::Own ? NAZWSL(type) : NAZWSLZUS(type);
    c.dispbox(3, 0, 23, kWidth, 1);
    const std::string title = " KODY " + rt::upper(name) + " ";
    // Centred over 80 columns: a title of 20 characters starts at (80 - 20) / 2 = 30. A very long
    // one starts at column 1, inside the frame's corner.
    c.write_at(3, std::max(1, (kWidth + 1 - static_cast<int>(title.size())) / 2), title);
    // This text is written from screen column 1, so a heading placed at 59 appears in column 60,
    // where code_row_line puts the value. The headings below therefore stand one less than their
    // columns.
    std::string head = blanks(kWidth - 1);
    if (list == CodeList::Own) {
        place(head, 4, "Aktywny Kod     " + std::string(own_and_insurer(type) ? "" : "       ") + "Opis Kodu");
        switch (type) {
            case 12: place(head, 59, "Konto Kosztów"_cp); break;
            case 6: place(head, 59, " Data Umowy   "); break;
            case 10: place(head, 59, "Kod ZUS"); break;
            case 13:
                place(head, 52, "Kod ZUS");
                place(head, 64, "Kod GUS");
                break;
            case 11:
            case 8: place(head, 71, "Kod ZUS"); break;
            default: break;
        }
    } else {
        place(head, 0,
              std::string(own_and_insurer(type) ? "   " : "       ") + "Kod ZUS  " +
                  (own_and_insurer(type) ? "" : "     ") + "Opis Kodu");
        if (has_own_code_zus(type)) place(head, (own_and_insurer(type) ? 65 : 50) - 1, "Kod TQ-Kelp");
    }
    c.write_at(4, 1, head);
    c.write_at(5, 1, std::string(kWidth - 1, kRule));
}

// Positions here are screen columns and have to agree with the headings of draw_code_header and
// the field columns of code_form; moving a column means changing all three.
std::string code_row_line(CodeList list, int type, const CodeRow& row) {
    std::string line = blanks(kWidth);
    if (list == CodeList::Own) {
        place(line, 7, row.active ? "[X]" : "[ ]");
        place(line, 13, rt::upper(rt::fmt::left(row.kod, own_code_width(type))));
        // The long description fills columns 21 to 70 and leaves one blank before the insurer's
        // code at 72 or later. The short one ends at column 47, ahead of the extra columns that
        // begin at 53 or 60.
        if (own_and_insurer(type))
            place(line, 21, rt::fmt::padr(row.opis, 50));
        else
            place(line, 28, rt::fmt::padr(row.opis, 20));
        switch (type) {
            case 12: place(line, 60, rt::fmt::left(row.dodat, account_digits())); break;
            case 6: place(line, 60, " " + contract_text(row.dodat) + "  "); break;
            case 10: place(line, 60, rt::fmt::left(row.dodat, 2)); break;
            case 11: place(line, 72, rt::fmt::left(row.dodat, 6)); break;
            case 8: place(line, 74, rt::fmt::left(row.dodat, 3)); break;
            case 13:
                place(line, 53, rt::fmt::left(row.dodat, 7));
                place(line, 65, row.dodat2);
                break;
            default: break;
        }
    } else {
        const bool narrow = own_and_insurer(type);
        // Cut and padded to the code's width, as the stored field can be longer than the type's
        // code.
        place(line, narrow ? 4 : 8, rt::fmt::padr(rt::fmt::left(row.dodat, DLKOD(type)), DLKOD(type)));
        place(line, narrow ? 13 : 22, rt::fmt::padr(row.opis, DLOPIS(type)));
        if (has_own_code_zus(type)) place(line, zus_own_col(type), rt::fmt::left(row.kod, zus_own_width(type)));
    }
    return line;
}

// ------------------------------------------------------------------------------------------------- entries

CodeEntry code_entry(CodeList list, int type, const CodeRow* row) {
    // Without a row this gives the blank entry of a new code: active, with each text already as
    // wide as its field, because the width of the value decides how much can be typed. With a row
    // the same texts are filled from it.
    if (list == CodeList::Own) {
        const int w = own_code_width(type), dw = code_description_width(type), iw = insurer_part_width(type);
        std::string code = blanks(w), desc = blanks(dw), extra, gus = blanks(6);
        bool active = true;
        if (type == 12)
            extra = blanks(10);
        else if (type == 6)
            extra = "N";
        else if (iw > 0)
            extra = blanks(iw);
        if (row != nullptr) {
            const std::string k = trimmed(row->kod);
            // A stored code longer than the type's width is kept whole, so editing the row does
            // not shorten it.
            code = rt::fmt::padr(k, std::max<std::int64_t>(w, static_cast<std::int64_t>(k.size())));
            desc = rt::fmt::padr(row->opis, dw);
            if (type == 12)
                extra = rt::fmt::padr(row->dodat, 10);
            else if (type == 6)
                extra = trimmed(row->dodat);
            else if (iw > 0)
                extra = rt::fmt::padr(row->dodat, iw);
            gus = rt::fmt::padr(row->dodat2, 6);
            active = row->active;
        }
        return {.code = code, .description = desc, .extra = extra, .type = type, .active = active, .gus = gus};
    }
    // In the insurer's list the roles are swapped: `code` carries DODAT and `extra` the own code
    // from KOD. write_code_entry reverses this, so an entry must go back with the list it was
    // built for.
    std::string code = blanks(DLKOD(type)), desc = blanks(DLOPIS(type)), own = blanks(zus_own_width(type));
    if (row != nullptr) {
        code = rt::fmt::padr(row->dodat, DLKOD(type));
        desc = rt::fmt::padr(row->opis, DLOPIS(type));
        // Type 10 is brought to one character, the other types with an own code keep it as stored,
        // and the rest get none.
        own = type == 10 ? rt::fmt::padr(row->kod, 1) : has_own_code_zus(type) ? row->kod : std::string();
    }
    return {.code = code, .description = desc, .extra = own, .type = type, .active = true, .gus = {}};
}

// Gives the reason for refusing an entry, or an empty text when it may be written. Only the own
// code is checked, so in the insurer's list it is `extra` that must be filled and unique, and
// types without an own code pass unchecked. Several rows may share one insurer's code.
std::string code_entry_refusal(CodeList list, int type, const CodeEntry& e, std::uint32_t editing) {
    if (list == CodeList::Insurer && !has_own_code_zus(type)) return {};
    const std::string& code = list == CodeList::Own ? e.code : e.extra;
    if (trimmed(code).empty()) return "Pole musi być wypełnione"_cp;
    if (repeated_own_code(type, code, editing)) return "Powtórzenie wartości pola!"_cp;
    return {};
}

// Puts the values into the current record and nothing more; it neither locks nor commits, which is
// left to the caller.
void write_code_entry(rt::dbf::WorkArea& wa, CodeList list, int type, const CodeEntry& e) {
    auto put = [&wa](const char* name, const std::string& v) {
        // A column that the open table does not have is passed over.
        if (wa.field_index(name) >= 0) wa.put(name, Value(v));
    };
    wa.put("TYPKO", Value::integer(type));
    if (list == CodeList::Own) {
        put("AKTYWNY", e.active ? " " : "N");
        put("KOD", e.code);
        put("OPIS", e.description);
        // For other types DODAT is left untouched, as the form has no field for it.
        if (type == 12 || type == 6 || insurer_part_width(type) > 0) put("DODAT", e.extra);
        if (type == 13) put("DODAT2", e.gus);
    } else {
        put("DODAT", e.code);
        put("OPIS", e.description);
        // Types without an own code keep whatever KOD holds.
        if (has_own_code_zus(type)) put("KOD", e.extra);
    }
}

// ------------------------------------------------------------------------------------------------- form

bool code_form(rt::Console& c, CodeList list, int type, int row, CodeEntry& e, std::uint32_t editing) {
    // Edits `e` in place on the given screen row. The check box changes it at once, even if the
    // form is then left with Esc, so the caller has to look at how the form ended before using the
    // values.
    const std::string repeated = "Powtórzenie wartości pola!"_cp, empty = "Pole musi być wypełnione"_cp;
    // Shared by the code of the own list and the own code of the insurer's list. It tells the user
    // while the field is being left; code_entry_refusal repeats the test before writing.
    auto own_code_check = [type, editing, repeated, empty](BGet& g, bool) {
        const std::string v = text_of(g.var_get());
        if (trimmed(v).empty()) {
            rt::refuse_value(empty);
            return false;
        }
        if (repeated_own_code(type, v, editing)) {
            rt::refuse_value(repeated);
            return false;
        }
        return true;
    };
    FormFields f;
    // The field is bound to the string passed in, so that string has to outlive the reading of the
    // form.
    auto field = [&](std::string& var, const char* name, std::string picture, int col, const char* help,
                     FieldCheck valid = {}) {
        f.push_back(
            ALERTGET(field_block(var), name, std::move(picture), {}, std::move(valid), "", "", help, {}, row, col));
    };
    if (list == CodeList::Own) {
        ButtonSpec box;
        box.kind = ButtonKind::CheckBox;
        box.row = row;
        box.col = 7;
        box.help_name = "kodyakt";
        box.display = [&e] { return std::string(e.active ? "[X]" : "[ ]"); };
        // Every field is redrawn after the switch, the box among them, so the new mark appears.
        // The list of fields is captured by reference because most of them are added after this
        // action is made.
        box.action = [&e, &f](BGet&) {
            e.active = !e.active;
            for (auto& g : f) g->show(rt::console());
            return Value(true);
        };
        f.push_back(BUTTONNEW(box));
        field(e.code, "KOD", own_code_picture(type), 13, "kodykod", own_code_check);
        field(e.description, "OPIS", "@K!", own_and_insurer(type) ? 21 : 28, "kodyopis");
        switch (type) {
            case 12: field(e.extra, "DODAT", account_picture(), 60, "kodydoddzi"); break;
            case 6: {
                // The user picks a text, but the entry receives "T" or "N", the values the row
                // display and the print test for.
                DropList d = DDARNEW();
                DDARADD(d, "OBOWIĄZUJE"_cp, Value("T"));
                DDARADD(d, "NIE OBOWIĄZUJE"_cp, Value("N"));
                f.push_back(dropdown_button(d, field_block(e.extra), row, 60, "kodydoddat"));
                break;
            }
            case 10: field(e.extra, "DODAT", "@K !!", 60, "kodydodrodz"); break;
            case 11: field(e.extra, "DODAT", "@K !!!!!!", 72, "kodydodstano"); break;
            case 8: field(e.extra, "DODAT", "@K !!!", 74, "kodydodzwoln"); break;
            case 13:
                field(e.extra, "DODAT", "@K !!!!!!!", 53, "kodydodrzawd");
                field(e.gus, "DODAT2", "@K !!!!!!", 65, "kodydodrzawg");
                break;
            default: break;
        }
    } else {
        const bool narrow = own_and_insurer(type);
        field(e.code, "DODAT", "@K " + std::string(static_cast<std::size_t>(DLKOD(type)), '!'), narrow ? 4 : 8,
              "kodykod");
        field(e.description, "OPIS", "@K!", narrow ? 13 : 22, "kodyopis");
        if (has_own_code_zus(type)) {
            static const char* const helps[] = {"kodydodrodz", "kodydodstano", "kodydodzwoln", "kodydodzawod "};
            // Of the types that have an own code here only 13 is left for the last name.
            const char* help = type == 10 ? helps[0] : type == 11 ? helps[1] : type == 8 ? helps[2] : helps[3];
            field(e.extra, "KOD", own_code_picture_zus(type), zus_own_col(type), help, own_code_check);
        }
    }
    READMODAL(f);
    const bool escaped = last_form_exit() == rt::ExitState::Escape;
    // The form callback drops the returned value, so the way the form ended is passed on as the
    // last key: Esc for leaving, Enter for accepting.
    c.set_last_key(escaped ? key::Esc : key::Enter);
    return !escaped;
}

// ------------------------------------------------------------------------------------------------- second line

bool WIERSZ2(rt::Console& c) {
    // Edits the second description line of the row the register stands on. True only once the line
    // has been written; without a current row, or when the dialog is not confirmed, nothing
    // changes.
    rt::dbf::WorkArea* wa = kody_area();
    if (wa == nullptr || wa->eof()) return false;
    // A copy of the row, whose record number leads back to it after the dialog; no lock is held
    // while the user types.
    CodeRow row = read_code_row(*wa);
    Value line(rt::fmt::padr(row.opis2, 50));
    FormFields f;
    f.push_back(ALERTGET(rt::GetSetBlock::of(line), "OPIS2", "@K!", {}, {}, "", "", "kodyopis2", {}, 0, 0));
    f.push_back(BUTTONOK({}, "", 2, 19));
    f.push_back(BUTTONCANCEL({}, "", 2, 27));
    AlertArgs a;
    a.message = "Wpisz drugi wiersz opisu stanowiska "_cp + trimmed(row.kod) + ":;" + trimmed(row.opis);
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return false;
    KodyUse use(1);
    if (!use.ok()) return false;
    use.wa().go_to(row.recno);
    // Selected for LOCKREC, which works on the current area. If the row cannot be locked, the text
    // typed is dropped with a message.
    use.select();
    if (use.wa().eof() || !LOCKREC()) {
        alert(c, "Nie udało się zablokować rekordu kodu"_cp);
        return false;
    }
    use.wa().put("OPIS2", line);
    use.wa().commit();
    use.wa().unlock_record(row.recno);
    return true;
}

// ------------------------------------------------------------------------------------------------- search

CodeSearchDialog set_code_search_dialog(CodeSearchDialog dialog) {
    // Installs another search dialog and returns the one that was set, so that the caller can put
    // it back. An empty one brings the built-in dialog back.
    std::swap(module_state().dialog, dialog);
    return dialog;
}

// A search kept for another type is thrown away here, as its code would make no sense in this one.
// The reference points into the shared state and changes with the next search of the same list.
const CodeSearch& kept_code_search(CodeList list, int type) {
    KeptSearch& k = module_state().kept[list == CodeList::Own ? 0 : 1];
    if (k.type != type) k = KeptSearch{type, {}};
    return k.values;
}

namespace {

// The look-up lists of the search fields: the type's rows of the register (in its code order) shown as
// `display`; the chosen row's `value` goes into the field. The code's list starts under the typed code.
void search_lookup(rt::Console& c, BGet& g, CodeList list, int type, bool by_code, std::string header,
                   std::string title, std::function<std::string(const CodeRow&)> display,
                   std::function<std::string(const CodeRow&)> value) {
    // The area is looked up once and each row is read when the list draws it. The index order
    // follows the list, while the type prefix keeps other types out.
    auto& ws = rt::dbf::Workspace::instance();
    const int area = ws.area_of("KODY");
    DbList l;
    l.area = area;
    l.order = list == CodeList::Own ? 1 : 2;
    l.prefix = Value(type_key(type));
    l.header = std::move(header);
    l.title = std::move(title);
    l.display = [&ws, area, display] { return display(read_code_row(ws.area(area))); };
    regsupport::suggest_from_table(
        c, g, std::move(l), [&ws, area, value] { return Value(value(read_code_row(ws.area(area)))); }, by_code);
}

// The search form: the code and the description, each with its look-up list, and the ordering.
std::optional<CodeSearch> code_search_dialog(rt::Console& c, CodeList list, int type, const CodeSearch& kept) {
    const bool own = list == CodeList::Own;
    const int code_width = own ? own_code_width(type) : DLKOD(type);
    const int desc_width = own ? code_description_width(type) : DLOPIS(type);
    // The last search comes back in the fields, padded to the width that can be typed.
    Value code(rt::fmt::padr(kept.code, code_width)), desc(rt::fmt::padr(kept.description, desc_width));
    const std::string code_picture =
        own ? own_code_picture(type) : "@K " + std::string(static_cast<std::size_t>(DLKOD(type)), '!');
    // The code is KOD in the own list and DODAT in the insurer's; both look-up lists take it
    // through this one function.
    auto row_code = [own, code_width](const CodeRow& r) { return rt::fmt::padr(own ? r.kod : r.dodat, code_width); };
    auto row_desc = [desc_width](const CodeRow& r) { return rt::fmt::padr(r.opis, desc_width); };
    FormFields f;
    f.push_back(
        ALERTGET(rt::GetSetBlock::of(code), "KOD", code_picture, {}, {}, "Kod:       ", "", "kodyszkod", {}, 0, 0));
    // A call with `is_default` set opens no list. The captured references are good only while this
    // function runs, which is as long as the dialog is up.
    f.back()->ext.value = [&, row_code, row_desc](BGet& g, bool is_default) {
        if (is_default) return;
        search_lookup(
            c, g, list, type, true, "KOD    OPIS KODU ", "Podpowiedź dla pola Kod:"_cp,
            [=](const CodeRow& r) { return row_code(r) + " " + row_desc(r); }, row_code);
    };
    f.push_back(ALERTGET(rt::GetSetBlock::of(desc), "OPIS", "@!K", {}, {}, "Opis Kodu: ", "", "kodyszopis", {}, 1, 0));
    f.back()->ext.value = [&, row_code, row_desc](BGet& g, bool is_default) {
        if (is_default) return;
        search_lookup(
            c, g, list, type, false, rt::fmt::padr("OPIS KODU", desc_width) + " KOD",
            "Podpowiedź dla pola Opis Kodu:"_cp, [=](const CodeRow& r) { return row_desc(r) + " " + row_code(r); },
            row_desc);
    };
    // The general search dialog over the register's table: the code leads over its index (the type in front),
    // the description is a condition on every row of the type; several matches are offered in a list.
    search::SearchArgs a;
    a.fields.assign(f.begin(), f.end());
    const std::string code_field = own ? "KOD" : "DODAT";
    search::FieldSpec by_code;
    by_code.expr = code_field;
    by_code.order = own ? 1 : 2;
    by_code.weight = search::kForcedWeight;
    by_code.key_expr = "STR(TYPKO,2)+" + code_field;
    // Builds the index key from what was typed. Trailing blanks are dropped so that a partial code
    // matches as a beginning: for type 11, "AB" followed by blanks gives "11AB", which also finds
    // "ABC".
    by_code.key_block = Value(rt::make_native_block([type, code_width](std::span<Value> args) {
        const std::string typed = !args.empty() && args[0].is_text() ? args[0].text() : std::string();
        return Value(type_key(type) + rt::fmt::rtrimmed(rt::fmt::left(typed, code_width)));
    }));
    search::FieldSpec by_desc;
    by_desc.expr = "UPPER(OPIS)";
    // A description taken from the look-up list keeps its case; the comparison is case-blind.
    by_desc.key_block = Value(rt::make_native_block([](std::span<Value> args) {
        return !args.empty() && args[0].is_text() ? Value(rt::upper(args[0].text())) : Value("");
    }));
    a.specs = {by_code, by_desc};
    a.orderings = {{"Kod", own ? 1 : 2, by_code.key_expr}, {"Opis", 2, "OPIS+" + code_field}};
    // Anything other than 2 falls back to ordering by code; the same rule is applied to the result
    // below.
    a.default_ordering = kept.ordering == 2 ? 2 : 1;
    a.columns = Value::array({search::result_column("Kod", code_field, std::max(code_width, 3)),
                              search::result_column("Opis", "OPIS", desc_width)});
    // The description alone does not bound the search to the type, so this condition keeps the
    // rows of other types out.
    a.extra_for = "TYPKO = " + std::to_string(type);
    a.area = rt::dbf::Workspace::instance().area_of("KODY");
    a.own_area = true;
    search::SearchOutcome out;
    const bool confirmed = search::SZUKAJ_OG(c, a, &out);
    // The typed values are stripped of trailing blanks and come back together with the ordering
    // and the record chosen from the list, 0 when none was. They are returned only after a
    // confirmed search.
    CodeSearch s;
    s.code = rt::fmt::rtrimmed(text_of(code));
    s.description = rt::fmt::rtrimmed(text_of(desc));
    s.ordering = out.ordering == 2 ? 2 : 1;
    s.chosen = out.chosen;
    if (!confirmed) return std::nullopt;
    return s;
}

}  // namespace

// Moves the table to the first fitting row and returns true, or leaves it on the row where it was
// and returns false. The code and the description are both matched as beginnings, the description
// regardless of case, and an empty one fits every row.
bool find_code(CodeList list, int type, const CodeSearch& s) {
    rt::dbf::WorkArea* wa = kody_area();
    if (wa == nullptr) return false;
    const std::uint32_t was = wa->recno();
    const int order = list == CodeList::Own ? 1 : 2;
    const int width = list == CodeList::Own ? own_code_width(type) : DLKOD(type);
    const std::string code = rt::fmt::rtrimmed(rt::fmt::left(s.code, width));
    const std::string want = rt::upper(trimmed(s.description));
    wa->set_order(order);
    // The code narrows the seek; the description is compared on every row of the type under it.
    wa->seek(Value(type_key(type) + code), true);
    std::uint32_t best = 0;
    std::string best_desc;
    for (; !wa->eof(); wa->skip()) {
        CodeRow r = read_code_row(*wa);
        const std::string& key = list == CodeList::Own ? r.kod : r.dodat;
        // The index groups the rows by type and code, so the first row that does not fit ends the
        // whole range.
        if (r.type != type || key.compare(0, code.size(), code) != 0) break;
        const std::string desc = rt::upper(r.opis);
        if (desc.compare(0, want.size(), want) != 0) continue;
        // Ordered by code, the first match is already the right one. Ordered by description, the
        // whole range has to be read and the smallest description wins: of "URLOP" and "CHOROBA"
        // it is "CHOROBA". Among equal descriptions the earlier row stays.
        if (s.ordering != 2) {
            best = r.recno;
            break;
        }
        if (best == 0 || desc < best_desc) best = r.recno, best_desc = desc;
    }
    wa->set_order(order);
    wa->go_to(best != 0 ? best : was);
    return best != 0;
}

bool SZUKKODY(rt::Console& c, CodeList list) {
    const int type = register_type();
    // Called for its effect: it clears the kept values when the type has changed, before they are
    // used below.
    kept_code_search(list, type);
    KeptSearch& k = module_state().kept[list == CodeList::Own ? 0 : 1];
    // A dialog set from outside takes precedence over the built-in one.
    auto dialog = module_state().dialog ? module_state().dialog : code_search_dialog;
    // The look-up lists move the table; Esc puts the row back.
    rt::dbf::WorkArea* wa = kody_area();
    const std::uint32_t was = wa != nullptr ? wa->recno() : 0;
    auto s = dialog(c, list, type, k.values);
    if (!s) {
        if (wa != nullptr) wa->go_to(was);
        return false;
    }
    k.values = *s;
    // The record number belongs to this one search; only what was typed is offered again next
    // time.
    k.values.chosen = 0;
    // A row picked from the list of matches is final, so no second search is made.
    if (s->chosen != 0 && wa != nullptr) {
        wa->go_to(s->chosen);
        return true;
    }
    if (find_code(list, type, *s)) return true;
    // find_code returns only to where the dialog had left the table; this goes back to the row
    // from before the dialog.
    if (wa != nullptr) wa->go_to(was);
    alert(c, "Brak rekordów spełniających warunki."_cp);
    return false;
}

// ------------------------------------------------------------------------------------------------- prints

ListPrintJob code_list_job(CodeList list, int type) {
    // Collects the rows of the type first and shapes them afterwards, so the table is in use only
    // for the reading. If it cannot be opened, the job keeps its titles and columns but has no
    // lines.
    ListPrintJob job;
    std::vector<CodeRow> rows;
    {
        KodyUse use(list == CodeList::Own ? 1 : 2);
        if (use.ok()) {
            auto& wa = use.wa();
            wa.seek(Value(type_key(type)), true);
            for (; !wa.eof(); wa.skip()) {
                CodeRow r = read_code_row(wa);
                // The index starts with the type, so the first row of another type ends the
                // reading.
                if (r.type != type) break;
                rows.push_back(r);
            }
        }
    }
    if (list == CodeList::Own) {
        job.code = "KODY";
        job.titles = {"Kody " + NAZWSL(type)};
        const bool wide = own_and_insurer(type);
        // The number of columns chosen here has to equal the number of cells pushed for each row
        // below: six for type 13 and five for the others.
        if (type == 6 || type == 12) {
            job.columns = {{"LP", "", -4},
                           {"Aktywny", "", 1},
                           {"Kod ", "", 8},
                           {"Opis kodu", "", 25},
                           {type == 6 ? "Data umowy " : "Konto kosztów"_cp, "", 25}};
        } else if (wide) {
            job.columns = {
                {"LP", "", -4}, {"Aktywny", "", 1}, {"Kod ", "", 8}, {"Opis kodu", "", 50}, {"Kod ZUS", "", 11}};
        } else if (type == 13) {
            job.columns = {{"LP", "", -4},        {"Aktywny", "", 1},  {"Kod ", "", 15},
                           {"Opis kodu", "", 32}, {"Kod ZUS", "", 11}, {"Kod GUS", "", 6}};
        } else {
            job.columns = {{"LP", "", -4},
                           {"Aktywny", "", 1},
                           {"Kod ", "", 15},
                           {"Opis kodu", "", 32},
                           {type == 10 ? "Kod ZUS" : "", "", 15}};
        }
        int n = 0;
        for (const CodeRow& r : rows) {
            // Outside the wide types the description is cut to 20 characters, as on the screen.
            std::vector<std::string> line = {std::to_string(++n), r.active ? "T" : "N", rt::fmt::rtrimmed(r.kod),
                                             rt::fmt::rtrimmed(wide ? r.opis : rt::fmt::left(r.opis, 20))};
            if (type == 6)
                line.push_back(trimmed(r.dodat) == "T" ? "Obowiązuje"_cp : "Nie obowiązuje"_cp);
            else if (type == 12 || type == 10 || type == 13 || wide)
                line.push_back(rt::fmt::rtrimmed(r.dodat));
            else
                line.emplace_back();
            if (type == 13) line.push_back(rt::fmt::rtrimmed(r.dodat2));
            job.lines.push_back({std::move(line), {}});
        }
    } else {
        job.code = "KODYZUS";
        job.titles = {"Kody ZUS " + NAZWSLZUS(type)};
        job.columns = {{"LP", "", -4}, {"Kod ZUS ", "", 10}, {"Opis kodu", "", DLOPIS(type)}};
        // The description and the own code share 61 characters, so a description of 40 leaves 21
        // for the code.
        if (has_own_code_zus(type)) job.columns.push_back({"Kod TQ-Kelp", "", 61 - DLOPIS(type)});
        int n = 0;
        for (const CodeRow& r : rows) {
            std::vector<std::string> line = {std::to_string(++n),
                                             rt::fmt::rtrimmed(rt::fmt::left(r.dodat, DLKOD(type))),
                                             rt::fmt::rtrimmed(rt::fmt::left(r.opis, DLOPIS(type)))};
            if (has_own_code_zus(type)) line.push_back(rt::fmt::rtrimmed(r.kod));
            job.lines.push_back({std::move(line), {}});
        }
    }
    return job;
}

int print_codes(CodeList list, bool preview) {
    // The type comes from the session slot, so the print covers the type of the register opened
    // last.
    ListPrintJob job = code_list_job(list, register_type());
    job.preview = preview;
    return run_list_print(job);
}

// ------------------------------------------------------------------------------------------------- registers

namespace {

Value block(std::function<Value(std::span<Value>)> fn) { return Value(rt::make_native_block(std::move(fn))); }

// The number of the record being changed in mode 'A', otherwise 0, which tells the repetition
// check that there is no row of its own to leave out.
std::uint32_t editing_record(char mode) {
    rt::dbf::WorkArea* wa = kody_area();
    return mode == 'A' && wa != nullptr && !wa->eof() ? wa->recno() : 0;
}

// The callbacks ask for the type at each call and do not capture it, because one set per list is
// built once and serves every type opened later. The list itself never changes and is captured.
RowCallbacks<CodeEntry> code_callbacks(CodeList list) {
    return {
        .row =
            [list](int row, char, bool) {
                rt::dbf::WorkArea* wa = kody_area();
                if (wa == nullptr || wa->eof()) return;
                rt::Console& c = rt::console();
                const std::string line = code_row_line(list, register_type(), read_code_row(*wa));
                // The row is written from column 2, so the first two characters are dropped to
                // keep the remaining positions equal to screen columns.
                c.write_at(row, 2, line.substr(2), c.color_attr());
            },
        .search = [list](int) { SZUKKODY(rt::console(), list); },
        .group = {},
        .header = [list] { draw_code_header(rt::console(), list, register_type()); },
        .bar_setup = [](char mode) { regsupport::menu_bar_setup(mode, {6}); },
        .write =
            [list](char, const CodeEntry& e) {
                // Without a current record nothing is written.
                if (rt::dbf::WorkArea* wa = kody_area(); wa != nullptr && !wa->eof())
                    write_code_entry(*wa, list, register_type(), e);
            },
        .fill =
            [list](char mode) {
                rt::dbf::WorkArea* wa = kody_area();
                // Only a change starts from the current row; any other mode, or a table without a
                // row, starts from a blank entry.
                if (mode != 'A' || wa == nullptr || wa->eof()) return code_entry(list, register_type(), nullptr);
                const CodeRow row = read_code_row(*wa);
                return code_entry(list, register_type(), &row);
            },
        .form = [list](int row, char mode,
                       CodeEntry& e) { code_form(rt::console(), list, register_type(), row, e, editing_record(mode)); },
        .check =
            [list](char mode, const CodeEntry& e) {
                // The form has no final pass: a code left empty or repeated is refused here, before anything is
                // written.
                const std::string why = code_entry_refusal(list, register_type(), e, editing_record(mode));
                // An empty reason lets the entry through; otherwise the user hears a tone and sees
                // the reason.
                if (why.empty()) return true;
                rt::console().tone(100, 1);
                alert(rt::console(), why);
                return false;
            },
        .may_delete = [](int) { return true; },
    };
}

std::shared_ptr<RegisterCallbacks> code_register(CodeList list) {
    // Each set is built once, so the registered functions and a running register share the same
    // callbacks.
    static const auto own = typed_register(code_callbacks(CodeList::Own));
    static const auto insurer = typed_register(code_callbacks(CodeList::Insurer));
    return list == CodeList::Own ? own : insurer;
}

// Opens the register for a type given as text, blanks around it allowed; a text without a leading
// number becomes type 0. False is returned only when the table cannot be opened.
bool run_code_register(rt::Console& c, CodeList list, const std::string& type_text) {
    const int type = std::atoi(trimmed(type_text).c_str());
    const std::string code = list == CodeList::Own ? "KODY" : "KODYZUS";
    auto& ws = rt::dbf::Workspace::instance();
    int area = ws.area_of("KODY");
    if (area == 0) {
        // The menu that set up the group closes the table it opened.
        if (!KELPOPEN(kKodyId)) return false;
        // The area number is needed below for the order, the seek and the register itself, so it
        // is taken right after opening.
        area = ws.current_number();
    }
    ws.select(area);
    ws.area(area).set_order(list == CodeList::Own ? 1 : 2);
    // Places the table at the type's first row, or at the next key if the type has none.
    ws.area(area).seek(Value(type_key(type)), true);
    // Has to be set before the register runs, since its callbacks learn the type from here.
    CONTAINER(6, Value::integer(type));

    const DictionaryRegister reg(c, code, code_register(list));
    // Only type 11 offers the second description line. ZAPL_REK runs only when the line was really
    // saved.
    if (list == CodeList::Own && type == 11)
        HKEYADD(key::AltF1 - 1, {.action = rt::make_native_block([&c](std::span<Value>) {
                                     if (WIERSZ2(c)) ZAPL_REK();
                                     return Value();
                                 }),
                                 .label = "Drugi wiersz opisu"});
    // The title fill is offered only where its rows belong, type 21 of the insurer's list. LHOME
    // is called after it even when nothing was added.
    if (list == CodeList::Insurer && type == 21)
        HKEYADD(key::CtrlF1 - 2, {.action = rt::make_native_block([](std::span<Value>) {
                                      UZTYTUB(rt::console());
                                      LHOME();
                                      return Value();
                                  }),
                                  .label = "Uzupełnienie bazy kodów Tytułów ubezpieczeń"_cp,
                                  .level = 4});

    const char* prefix = list == CodeList::Own ? "KOD_" : "KZUS_";
    std::vector<std::string> help;
    for (const char* h :
         {"SZUKAJ", "NASTEPN", "POPRZED", "DOPISZ", "AKTUALI", "KASUJ", "", "WYDRUK", "F-SPEC", "ZAKONCZ"})
        help.push_back(*h ? std::string(prefix) + h : std::string());
    // The scope block returns the key of the type, which limits the register to its rows; the type
    // is captured by value and does not follow the slot.
    reg.run({.top = 6,
             .left = 1,
             .bottom = 22,
             .right = 78,
             .area = Value::integer(area),
             .scope = block([type](std::span<Value>) { return Value(type_key(type)); }),
             .filter = "",
             .help_names = std::move(help)});
    return true;
}

void register_list(rt::FunctionRegistry& r, CodeList list) {
    const std::string s = list == CodeList::Own ? "KODY" : "KODYZUS";
    r.add(list == CodeList::Own ? "EWIKODY" : "EWIZUS", [list](std::span<Value> a) {
        // The type may arrive as a text or as a number, which is turned into the text form.
        // Anything else gives an empty text and so type 0.
        const std::string t = !a.empty() && a[0].is_text()     ? a[0].text()
                              : !a.empty() && a[0].is_number() ? type_key(static_cast<int>(a[0].number()))
                                                               : std::string();
        return Value(run_code_register(rt::console(), list, t));
    });
    add_callback_functions(r, s, code_register(list));
    r.add(list == CodeList::Own ? "PRINTKODY" : "PRINTKODYZUS", [list](std::span<Value> a) {
        // A preview is made only when the first argument is a logical true; a missing one or one
        // of another kind prints without it.
        const bool preview = !a.empty() && a[0].is_logical() && a[0].logical();
        return Value::integer(print_codes(list, preview));
    });
}

}  // namespace

bool EWIKODY(rt::Console& c, const std::string& type_text) { return run_code_register(c, CodeList::Own, type_text); }
bool EWIZUS(rt::Console& c, const std::string& type_text) { return run_code_register(c, CodeList::Insurer, type_text); }

void register_code_register_functions(rt::FunctionRegistry& r) {
    register_list(r, CodeList::Own);
    register_list(r, CodeList::Insurer);
    r.add("WIERSZ2", [](std::span<Value>) { return Value(WIERSZ2(rt::console())); });
}

namespace {

// Hands the reset function to the common state reset when the program starts, so that the kept
// searches are cleared along with the other state.
const rt::StateReset code_registers_reset("employees: code registers", reset_code_registers);

}  // namespace

}  // namespace hr
