/*
 * Runs the dialogs in which the program's parameters are changed: employee cards, average
 * employment, the payer, the insurer, the loan fund, waiting times and printing, and the mouse. A
 * dialog reads stored items or public variables into local values, binds form fields to them by
 * reference and shows the form; the storing function is called only after the user chose to save
 * and USER_RIGHT(0) allows it. The screen and the selected work area are shared by the dialogs, so
 * small guard objects put them back on every way out. The registration at the end makes the
 * dialogs callable by name.
 */
#include "startup/parameters/parameter_dialogs.hpp"

#include <cmath>
#include <functional>
#include <utility>

#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/provinces.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "startup/container.hpp"
#include "startup/program_services.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::dbf::ws;

using rt::fmt::trimmed;
// These three read a Value of uncertain type: another type, or an empty Value, gives an empty
// text, false or 0. The dialogs rely on this for items that have not been filled yet.
std::string text_of(const Value& v) { return v.is_text() ? v.text() : std::string(); }
bool flag_of(const Value& v) { return v.is_logical() && v.logical(); }
double number_of(const Value& v) { return v.is_number() ? v.number() : 0; }

// The result is false in every case, so that a field check can hand over its reason and reject the
// value in one return statement.
bool refuse(std::string why) {
    rt::refuse_value(std::move(why));
    return false;
}

// Asked both when a form offers its save button and again when the answer is acted on, so the two
// places must keep using the same right.
bool may_save() { return USER_RIGHT(0); }

// VAL of an order number: its leading digits after blanks.
int leading_number(std::string_view s) {
    s = rt::fmt::alltrim(s);
    int n = 0;
    for (char ch : s) {
        // The first character that is no digit ends the number: "12A" gives 12, while "A12", "-5"
        // and an empty text give 0.
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
    }
    return n;
}

// A table opened for the time of a dialog, closed again unless it was open before.
class OpenedTable {
public:
    // The current area is noted before anything is opened, because opening a table may select
    // another one, and it is selected again at the end. Area 0 stands for "not open": after a
    // failed opening area_ stays 0, so ok() has to be asked before wa() is used.
    OpenedTable(int id, const char* alias) : previous_(ws().current_number()) {
        was_open_ = ws().area_of(alias) != 0;
        ok_ = was_open_ || KELPOPEN(id);
        area_ = ok_ ? ws().area_of(alias) : 0;
        ws().select(previous_);
    }
    // Closes only what the constructor itself opened, found through the alias of its area; a table
    // the caller already had open stays open. The area that was current before the dialog is
    // selected in both cases.
    ~OpenedTable() {
        if (ok_ && !was_open_) KELPCLOSE(id_of_area());
        ws().select(previous_);
    }
    // A copy would close the same table a second time and select the old area at the wrong moment,
    // so copying is ruled out.
    OpenedTable(const OpenedTable&) = delete;
    OpenedTable& operator=(const OpenedTable&) = delete;
    bool ok() const { return ok_; }
    int area() const { return area_; }
    rt::dbf::WorkArea& wa() const { return ws().area(area_); }

private:
    IdOrAlias id_of_area() const { return ws().area(area_).alias(); }
    int previous_;
    bool was_open_ = false;
    bool ok_ = false;
    int area_ = 0;
};

// ---------------------------------------------------------------- form building

// The fields of one screen, placed on the whole screen (a label's column is where the prompt starts).
class ScreenForm {
public:
    // The field works on the caller's variable itself, not on a copy, so that variable must
    // outlive the form. Without a help key "F" and the row stand in for it in BGet::make, such as
    // "F3" for row 3. The key is moved away only in the later call, after this use. The returned
    // reference lets the caller attach more, such as a pick list in ext.value.
    BGetRef text(int row, int col, const std::string& label, Value& var, std::string picture, std::string help,
                 FieldCheck valid = {}, FieldCheck when = {}, std::string description = {}) {
        BGetRef g = BGet::make(row, col, rt::GetSetBlock::of(var), help.empty() ? "F" + std::to_string(row) : help,
                               std::move(picture));
        GETCARGOPREPARE(*g, std::move(help), label, std::move(description));
        g->valid_check = std::move(valid);
        g->when_check = std::move(when);
        fields_.push_back(std::move(g));
        return fields_.back();
    }
    void drop(int row, int col, const std::string& label, Value& var, DropList list, std::string help) {
        BGetRef g = dropdown_button(std::move(list), rt::GetSetBlock::of(var), row, col, std::move(help));
        g->ext.prompt = label;
        fields_.push_back(std::move(g));
    }
    void check(int row, int col, const std::string& label, Value& var, std::string help = {},
               CheckBoxText where = CheckBoxText::Before, FieldCheck when = {}) {
        fields_.push_back(check_box_field(var, row, col, label, where, std::move(when), std::move(help)));
    }
    // A radio button of a group: "(■)" on the button whose value the variable holds.
    void radio(int row, int col, const std::string& label, Value& var, Value value) {
        ButtonSpec s;
        // A group has no object of its own: its buttons share one variable and each compares it
        // with its own value when drawn. Choosing a button changes the variable, so the mark
        // leaves the old button at its next drawing. A variable that matches no button leaves the
        // whole group unmarked.
        s.display = [&var, value, label] { return (var == value ? "(■)"_cp : std::string("( )")) + label; };
        s.kind = ButtonKind::Radio;
        s.row = row;
        s.col = col;
        s.action = [&var, value](BGet&) {
            var = value;
            return Value(true);
        };
        fields_.push_back(BUTTONNEW(std::move(s)));
    }
    void add(BGetRef g) { fields_.push_back(std::move(g)); }
    FormFields& fields() { return fields_; }

private:
    FormFields fields_;
};

// A line of text among a form's controls, passed over by the cursor.
BGetRef display_line(std::string text, int row) {
    ButtonSpec s;
    s.display = [text] { return text; };
    s.row = row;
    s.kind = ButtonKind::Display;
    s.when = [](BGet&, bool) { return false; };
    return BUTTONNEW(std::move(s));
}

// Labels are written in UTF-8 in the source and turned into code page 852 here, so callers must
// not convert them first. Values go in as they are and should be plain ASCII codes, since they are
// what gets stored.
DropList drop_list(std::initializer_list<std::pair<const char*, const char*>> items) {
    DropList l = DDARNEW();
    for (const auto& [label, value] : items) DDARADD(l, rt::utf8_to_cp852(label), Value(std::string(value)));
    return l;
}

// The codes of one type of the code dictionary: the code and the first `width` characters of its description.
DropList code_list(rt::dbf::WorkArea& kody, int type, int width) {
    DropList l = DDARNEW();
    // The search key is the type right-aligned in two places: type 3 is sought as " 3". A key
    // without the blank would not match the start of the index entries of one-digit types.
    const std::string prefix = rt::fmt::padl(std::to_string(type), 2);
    kody.set_order(1);
    kody.seek(Value(prefix), true);
    for (; !kody.eof(); kody.skip(1)) {
        Value t = kody.get(std::string_view("TYPKO"));
        // Rows of one type lie together in this order, so the first other type ends the list. The
        // same test covers a type without codes: the search then stands on a later type or at the
        // end, and the list stays empty.
        if (!t.is_number() || static_cast<int>(t.number()) != type) break;
        std::string code = trimmed(text_of(kody.get(std::string_view("KOD"))));
        std::string desc = text_of(kody.get(std::string_view("OPIS")));
        // The description is cut and then padded to the same width: with width 9, a text of 14
        // characters keeps its first 9 and one of 5 gets 4 blanks. Only the code itself becomes
        // the field's value.
        DDARADD(l, code + " " + rt::fmt::padr(desc.substr(0, std::min<std::size_t>(desc.size(), width)), width),
                Value(code));
    }
    return l;
}

void say(rt::Console& c, int row, int col, const std::string& text, const char* colour = nullptr) {
    c.write_at(row, col, text, colour ? color_var(colour) : std::string());
}

// Reads one screen; the key that ended it.
int read_screen(FormFields& f) {
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    // USTPAR_PLA steers between its two screens by this key; the one-screen dialogs ignore it and
    // go on to the end question.
    return rt::console().last_key();
}

// The end question of the multi-screen forms: 1 back to the first screen, 2 leave, 3 save; Esc leaves.
int end_question() {
    AlertArgs a;
    a.options = std::vector<AlertOption>{
        {"Ustawianie", std::nullopt}, {"Rezygnacja", std::nullopt}, {may_save() ? "Zapis" : "", std::nullopt}};
    int answer = MYALERT(rt::console(), a);
    // Without the right to save, the third option is offered as an empty text, and an answer of 3
    // is still turned into 2 here. Callers treat everything except 1 and 3 as leaving, so no
    // further test of the right is needed after this question.
    return answer == 3 && !may_save() ? 2 : answer;
}

// A screen kept as it was for the time of a dialog.
class SavedScreen {
public:
    // The whole screen is kept, from row 0 and column 0 to the last ones, and the destructor
    // writes it back. Dialogs can therefore return from any point without restoring the screen
    // themselves.
    SavedScreen() : c_(rt::console()), saved_(c_.save_screen(0, 0, c_.maxrow(), c_.maxcol())) {}
    ~SavedScreen() { c_.restore_screen(0, 0, c_.maxrow(), c_.maxcol(), saved_); }
    SavedScreen(const SavedScreen&) = delete;
    SavedScreen& operator=(const SavedScreen&) = delete;

private:
    // The order of these two members matters: saved_ is filled through c_, and members are
    // initialised in the order of their declaration.
    rt::Console& c_;
    std::string saved_;
};

// ---------------------------------------------------------------- the field dictionary

struct DocumentRow {
    // Compared with the POLE column after that has been trimmed and put in upper case, so the
    // names in the table must be upper case too.
    const char* field;
    bool number;  // "Nr " + name; else name + " ważny do"
    // Counted from 1; the name of document n is taken from place n - 1 of the list given to
    // update_document_names.
    int document;
    int length;
    // Added to the last order number found in the table: with a base of 40, NRDOK1 gets 45 and
    // D_DOK2 gets 60.
    int offset;
};
// Documents 1 and 2 have a number and a validity date, documents 3 and 4 only a number, so four
// names feed six rows of the dictionary.
constexpr DocumentRow kDocumentRows[] = {{"NRDOK1", true, 1, 15, 5},  {"D_DOK1", false, 1, 10, 10},
                                         {"NRDOK2", true, 2, 15, 15}, {"D_DOK2", false, 2, 10, 20},
                                         {"NRDOK3", true, 3, 15, 25}, {"NRDOK4", true, 4, 15, 30}};

}  // namespace

// Brings the field dictionary in line with the names of the additional documents. The list must
// hold at least four names, as it is indexed without a check. The result is true only when the
// table was opened and locked and every row was written; after false, some of the rows may still
// have been changed. Without a console the work is done without the message on the bottom line.
bool update_document_names(const std::vector<std::string>& names) {
    rt::Console* c = rt::has_console() ? &rt::console() : nullptr;
    const int row = c ? c->maxrow() : 0;
    std::string saved;
    if (c) {
        saved = c->save_screen(row, 0, row, c->maxcol());
        c->write_at(row, 0,
                    rt::fmt::padr("Trwa zapis nazw dokumentów dodatkowych do zbioru OPISY"_cp, c->maxcol() + 1));
    }
    bool all = true;
    {
        OpenedTable opisy(166, "OPISY");
        if (!opisy.ok()) {
            all = false;
        } else {
            const int previous = ws().current_number();
            // LOCKFILE, LOCKREC and ADDREC are given no area and so work on the current one; the
            // dictionary has to be selected before them, and the caller's area afterwards.
            ws().select(opisy.area());
            rt::dbf::WorkArea& wa = opisy.wa();
            // Searching and appending under the table's lock: two stations saving at once add a row once.
            if (!LOCKFILE(true)) {
                all = false;
            } else {
                wa.go_bottom();
                // The base is read once, before any row is added, so that all offsets count from
                // the same number. Reading it inside the loop would add the offsets on top of each
                // other. An empty table gives 0.
                const int base = wa.eof() ? 0 : leading_number(text_of(wa.get(std::string_view("KOLEJN"))));
                for (const DocumentRow& r : kDocumentRows) {
                    const std::string name = trimmed(names[static_cast<std::size_t>(r.document - 1)]);
                    std::uint32_t found = 0;
                    // The rows are looked through one by one by record number, passing over the
                    // deleted ones. Record numbers start at 1, which leaves 0 free to mean "not
                    // found".
                    for (std::uint32_t n = 1; n <= wa.reccount() && found == 0; ++n) {
                        wa.go_to(n);
                        if (!wa.deleted() && rt::upper(trimmed(text_of(wa.get(std::string_view("POLE"))))) == r.field)
                            found = n;
                    }
                    // Both branches leave the row to be written as the current one, an old row
                    // under its lock or a freshly added one, and report here whether the writing
                    // below may go on.
                    bool locked = false;
                    if (found != 0) {
                        wa.go_to(found);
                        locked = LOCKREC(false, false, true);
                    } else {
                        locked = ADDREC(false, true);
                    }
                    if (!locked) {
                        show_alert("Nie udało się zaktualizować nazw dokumentów dodatkowych"_cp);
                        all = false;
                        // One row that cannot be locked or added does not stop the others; the
                        // result only records that something was left out.
                        continue;
                    }
                    // For the name "Paszport" a number row gets "Nr Paszport" and a date row
                    // "Paszport ważny do", while the heading below takes the bare name in both.
                    wa.put("OPIS", Value(r.number ? "Nr "_cp + name : name + " ważny do"_cp));
                    wa.put("NAGL1", Value(name));
                    // The remaining columns are filled only in a new row. A row that already
                    // exists keeps its own length, order number and type, and only its description
                    // and first heading follow the new name.
                    if (found == 0) {
                        wa.put("POLE", Value(std::string(r.field)));
                        wa.put("DLUG", Value::integer(r.length));
                        // The number is stored as text, right-aligned in three places, so 45
                        // becomes " 45". That keeps the order of the texts equal to the order of
                        // the numbers, and leading_number skips the blank when the value is read
                        // back as the base.
                        wa.put("KOLEJN", Value(rt::fmt::str(base + r.offset, 3, 0)));
                        wa.put("NAGL2", Value(r.number ? std::string("Numer") : "Ważny do"_cp));
                        wa.put("TYP", Value(std::string(r.number ? "C" : "D")));
                        wa.put("ZBIOR1", Value(std::string("T")));
                        wa.put("ZBIOR2", Value(std::string("T")));
                    }
                    // The row is written out before its lock is given up, so another station that
                    // gets the lock next finds the new contents.
                    wa.commit();
                    wa.unlock_record(wa.recno());
                }
                wa.commit();
                wa.unlock_all();
            }
            ws().select(previous);
        }
    }
    // The dictionary's block has ended by now, so the table is already closed, if it was opened
    // here, when the message disappears.
    if (c) c->restore_screen(row, 0, row, c->maxcol(), saved);
    return all;
}

// Draws the common background of the full-screen dialogs. The blank added to the frame characters
// is the filling of the box, which wipes what the previous pass or screen left inside rows 2 to
// 23. Without a console nothing happens.
void RAMAADM(const std::string& title) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    RAMA0(title);
    c.dispbox(2, 0, 23, c.maxcol(), rt::frame_single() + " ", color_var("C_S"));
}

// ---------------------------------------------------------------- employee-card parameters

void USTPAR_PRAC() {
    // The form edits this local list in place and is shown again until the user saves or leaves.
    // On saving the list is stored first; the changed card order and document names are passed on
    // only when that succeeded.
    Items items = INICKADUP();
    // Items are numbered from 1 in this dialog, so item(26) is items[25]. USTPAR_DEZA works on the
    // same kind of list by plain index, where items[19] is item 20.
    auto item = [&items](int n) -> Value& { return items[static_cast<std::size_t>(n - 1)]; };
    // The values to compare with later are copied now, because the fields write straight into the
    // list and the old contents would be gone after the form.
    const Value old_order = item(6);
    const std::vector<std::string> old_names = {text_of(item(17)), text_of(item(18)), text_of(item(28)),
                                                text_of(item(29))};
    const double old_year = number_of(item(4));
    OpenedTable kody(164, "KODY");
    if (!kody.ok()) return;
    OpenedTable groups(171, "KALENGR");
    if (!groups.ok()) return;
    // Kept only after both tables have been opened, so a failed opening returns with the screen
    // untouched.
    SavedScreen keep;
    rt::Console& c = rt::console();
    // The calendar group, padded as the groups table holds it.
    item(26) = Value(rt::fmt::padr(text_of(item(26)), 3));

    while (true) {
        // Frame and form are built anew on each pass but over the same items, so a user who goes
        // back to the form finds the values typed before.
        RAMAADM("PARAMETRY KARTOTEKI PRACOWNIKA");
        ScreenForm f;
        f.text(3, 2, "Wiek minimalny przyjęcia do pracy: "_cp, item(3), "99", "up_wiek", {}, {}, " lat");
        say(c, 3, 60, "ROK KADROWY: ");
        // Only a user who may save can enter the year field at all; the condition is given as its
        // last check.
        f.text(
            3, 73, "", item(4), "9999", "up_nowrok",
            [old_year](BGet& g, bool) {
                // Measured against the year held when the dialog was opened, not against the
                // previous pass. From 2010 the user can reach 2009 or 2011, and going back to the
                // form does not open a further year.
                if (std::fabs(number_of(g.var_get()) - old_year) > 1)
                    return refuse("Rok kadrowy można zmienić najwyżej o jeden rok"_cp);
                return true;
            },
            [](BGet&, bool) { return may_save(); });
        f.text(
            4, 2, "Maksymalny wiek pracowników:       "_cp, item(5), "99", "up_wiee",
            [](BGet& g, bool) {
                double v = number_of(g.var_get());
                return v >= 0 && v <= 99 ? true : refuse("Wiek musi być liczbą od 0 do 99"_cp);
            },
            {}, " lat");
        say(c, 5, 2, "DOMYŚLNE WARTOŚCI:"_cp, "C_1");
        f.drop(6, 2, "Płeć pracownika: "_cp, item(7), drop_list({{"KOBIETA", "K"}, {"MĘŻCZYZNA", "M"}}), "up_k1");
        f.drop(7, 2, "Wykształcenie:   "_cp, item(9), code_list(kody.wa(), 3, 20), "up_k3");
        f.drop(8, 2, "System pracy:    ", item(10), drop_list({{"GODZ.", "G"}, {"MIES.", "M"}}), "up_k4");
        f.drop(9, 2, "Rodzaj pracy:    ", item(11), code_list(kody.wa(), 5, 9), "up_k5");
        f.drop(10, 2, "Stan cywilny:    ", item(8), code_list(kody.wa(), 2, 10), "up_k2");
        f.text(5, 45, "Etat:             ", item(16), "9.999", "up_etat");
        f.drop(6, 45, "Karta pracy:      ", item(15), drop_list({{"TAK", "T"}, {"NIE", "N"}}), "up_kar_pra");
        f.drop(7, 45, "Sposób przelewu:  "_cp, item(22),
               drop_list({{"Indywid.", "I"}, {"Wszystko", "T"}, {"Nie", "N"}}), "up_pko");
        f.drop(8, 45, "Koszty uzyskania: ", item(23),
               drop_list({{"Indywidualne", "I"},
                          {"Zwykłe", "T"},
                          {"Nie", "N"},
                          {"Podwyższone", "P"},
                          {"50 %", "%"},
                          {"Mieszane", "M"}}),
               "up_kup");
        f.drop(9, 45, "Ulga podatkowa:   ", item(24), drop_list({{"Tak", "T"}, {"Nie", "N"}, {"Podwójna", "P"}}),
               "up_ulga");
        BGetRef calendar = f.text(10, 45, "Kalendarz:        ", item(26), "@!", "up_kalen", [&groups](BGet& g, bool) {
            groups.wa().set_order(1);
            // The value is padded to three characters to match the full key: "A" is sought as "A
            // ". The check moves the groups table, which nothing outside this dialog's calendar
            // field depends on.
            if (groups.wa().seek(Value(rt::fmt::padr(text_of(g.var_get()), 3)))) return true;
            return refuse("Brak grupy kalendarza "_cp + trimmed(text_of(g.var_get())));
        });
        // Offers the groups table as a pick list for the field: the display joins code and name of
        // the current row, and the other callback reads the code that belongs in the field.
        calendar->ext.value = [&groups](BGet& g, bool) {
            DbList l;
            l.area = groups.area();
            l.order = 1;
            l.header = "GRUPA  OPIS GRUPY";
            l.title = "Podpowiedź dla pola Kalendarz Grupa:"_cp;
            l.display = [&groups] {
                return text_of(groups.wa().get(std::string_view("GRUPA"))) + "    " +
                       text_of(groups.wa().get(std::string_view("NAZWA")));
            };
            MYDBDEFAULT(
                rt::console(), g, [&groups] { return groups.wa().get(std::string_view("GRUPA")); }, l);
        };
        f.check(11, 2, "Czy uzupełniać kartoteki dodatkowe podczas przyjmowania do pracy. . ."_cp, item(19));
        f.check(12, 2, "Automatyczny wydruk umowy o pracę . . . . . . . . . . . . . . . . . ."_cp, item(12));
        f.check(13, 2, "Automatyczny wydruk zgłoszenia do ubezpieczenia ZUS ZUA . . . . . . ."_cp, item(21));
        f.check(14, 2, "Automatyczny wydruk wyrejestrowania z ubezpieczeń ZUS ZWUA. . . . . ."_cp, item(25));
        f.check(15, 2, "Automatyczny wydruk świadectwa pracy. . . . . . . . . . . . . . . . ."_cp, item(13));
        f.check(16, 2, "Czy tworzyć duplikaty świadectw pracy . . . . . . . . . . . . . . . ."_cp, item(14));
        // Built by hand because drop_list makes text values only, while this item holds the
        // numbers 1 to 3.
        DropList order = DDARNEW();
        DDARADD(order, "NUMER EWIDENCYJNY", Value::integer(1));
        DDARADD(order, "NAZWISKO I IMIĘ"_cp, Value::integer(2));
        DDARADD(order, "DZIAŁ I NAZWISKO"_cp, Value::integer(3));
        f.drop(17, 2, "Kolejność w kartotece: "_cp, item(6), std::move(order), "up_kolej");
        say(c, 18, 2, "ROZSZERZENIA SYSTEMU:", "C_1");
        f.check(19, 2, "Dane o wojskowych: ", item(2));
        f.check(19, 33, "Kasowanie zbiorów roboczych wydruków: "_cp, item(27));
        say(c, 20, 2, "Nazwy dokumentów dodatkowych"_cp);
        f.text(21, 2, "Dokument 1:      ", item(17), "", "up_nzdok1");
        f.text(22, 2, "Dokument 2:      ", item(18), "", "up_nzdok2");
        f.text(21, 45, "Dokument 3:       ", item(28), "", "up_nzdok3");
        f.text(22, 45, "Dokument 4:       ", item(29), "", "up_nzdok4");
        read_screen(f.fields());
        int answer = end_question();
        if (answer == 1) continue;
        if (answer != 3) return;
        break;
    }
    // Takes back the padding made before the loop, so that "A" and not "A  " is stored.
    item(26) = Value(trimmed(text_of(item(26))));
    if (!ZAPKADRYUP(items)) return;
    // Passed on only when the order really changed, and only after the list was stored; the early
    // return above keeps a failed save from having side effects.
    if (!(item(6) == old_order)) CONTAINER(11, item(6));
    // The order of these items must stay that of documents 1 to 4, the same as in old_names: it
    // decides both the comparison and which dictionary rows each name reaches.
    const std::vector<std::string> names = {text_of(item(17)), text_of(item(18)), text_of(item(28)), text_of(item(29))};
    if (names != old_names) update_document_names(names);
}

// ---------------------------------------------------------------- average employment

void USTPAR_DEZA() {
    Items items = INICKADUP();
    Value& counted = items[19];
    // An item that was not set yet counts as true, so one of the two radio buttons is marked from
    // the start.
    if (!counted.is_logical()) counted = Value(true);
    SavedScreen keep;
    RAMAADM("SPOSÓB LICZENIA ŚREDNIEGO ZATRUDNIENIA"_cp);
    ScreenForm f;
    // The fields of this form are shown inside an alert, so their rows start at 0 with the first
    // line of the form and not with the top of the screen.
    f.radio(0, 0, " Pomijać tylko dni, w których pracownik był nieobecny"_cp, counted, Value(true));
    f.radio(1, 0, " Pomijać pracownika, jeśli był nieobecny"_cp, counted, Value(false));
    const bool right = may_save();
    bool save = false;
    if (right) f.add(BUTTONOK([&save](BGet&) { save = true; }, "", 3, 20));
    // Without the right to save there is no OK button, and the cancel button moves from column 27
    // to column 23 to stand nearer the middle.
    f.add(BUTTONCANCEL({}, "", 3, right ? 27 : 23));
    AlertArgs a;
    a.message =
        "Sposób liczenia średniego zatrudnienia i zatrudnienia;przy pomijaniu pracowników na urlopach "
        "bezpłatnym;i wychowawczym, w wojsku lub na świadczeniu rehabilitacyjnym"_cp;
    for (auto& g : f.fields()) a.fields.push_back(g);
    // Three conditions guard the storing: the alert ended with 1, the OK button's own action ran,
    // and the user has the right. Otherwise the edited list is simply dropped. The loan fund,
    // SETUPN and SETMOUSEPAR dialogs end in the same way.
    if (MYALERT(rt::console(), a) != 1 || !save || !right) return;
    ZAPKADRYUP(items);
}

// ---------------------------------------------------------------- the payer's identification

namespace {

// The tax office of the symbol, in C_1; " ? " for an unknown symbol, blanks while a new one is being typed.
void SAYUSK(rt::Console& c, rt::dbf::WorkArea& offices, int how) {
    struct Cell {
        const char* field;
        int row, col, width;
    };
    static constexpr Cell kCells[] = {{"NAZWAUS", 5, 37, 30}, {"ULICA", 6, 17, 25},  {"NRDOM", 6, 51, 7},
                                      {"KOD", 7, 17, 6},      {"MIASTO", 7, 37, 20}, {"WOJEWOD", 8, 21, 20}};
    const std::string colour = color_var("C_1");
    // With 1 the cells show the row on which the offices table stands, so a search must come
    // first; with 0 each cell gets " ? ", and any other number leaves it blank. Every text is
    // padded to the width of its cell, which removes the remains of a longer one.
    for (const Cell& cell : kCells) {
        std::string text;
        if (how == 1) {
            text = text_of(offices.get(std::string_view(cell.field)));
            // The table holds the postal code without its dash: "00950" is shown as "00-950". A
            // value of fewer than five characters is shown as it is.
            if (std::string_view(cell.field) == "KOD" && text.size() >= 5)
                text = text.substr(0, 2) + "-" + text.substr(2, 3);
        } else if (how == 0) {
            text = " ? ";
        }
        c.write_at(cell.row, cell.col, rt::fmt::padr(text, cell.width), colour);
    }
}

// Looks for the symbol padded to six characters, the length of the key. When found, the table is
// left standing on that office, and SAYUSK depends on this position.
bool found_office(rt::dbf::WorkArea& offices, const Value& code) {
    if (offices.order_count() >= 1) offices.set_order(1);
    return offices.seek(Value(rt::fmt::padr(text_of(code), 6)));
}

}  // namespace

// Edits the payer's data on two screens over one list of items, so values typed on the screen not
// shown are kept. Finishing screen 1 leads to screen 2; finishing screen 2, or Esc on either,
// leads to the end question. The list is stored only after the answer to save.
void USTPAR_PLA() {
    Items items = INICKADPLA();
    auto item = [&items](int n) -> Value& { return items[static_cast<std::size_t>(n - 1)]; };
    OpenedTable offices(167, "USKARB");
    if (!offices.ok()) return;
    SavedScreen keep;
    rt::Console& c = rt::console();
    // Attached to the date fields of the second screen as their value helper: it fills in the
    // current date instead of opening a list.
    auto today = [](BGet& g, bool) { g.var_put(Value(rt::Date::today())); };
    int screen = 1;
    while (true) {
        // A fresh form on each pass holds only the fields of the screen now shown.
        ScreenForm f;
        if (screen == 1) {
            RAMAADM("DANE IDENTYFIKACYJNE PŁATNIKA - EKRAN 1"_cp);
            f.text(5, 3, "Nr NIP ", item(10), "@!", "pla_nip");
            f.text(5, 27, "Nr REGON ", item(11), "@!", "pla_reg");
            f.text(5, 55, "Nr EKD ", item(32), "@!", "pla_ekd");
            say(c, 7, 3, "Nazwa płatnika (Na formularzach PIT będą drukowane tylko pierwsze dwie"_cp);
            f.text(8, 3, "linie tej nazwy):   ", item(2), "@!", "pla_naz1");
            f.text(9, 13, "", item(3), "@!", "pla_naz2");
            f.text(10, 23, "", item(4), "@!", "pla_naz3");
            f.text(11, 13, "", item(5), "@!", "pla_naz4");
            f.text(12, 3, "Nazwa skrócona:     "_cp, item(6), "@!", "pla_nzsk");
            say(c, 14, 3, "ADRES PŁATNIKA"_cp);
            f.text(15, 4, "Kraj: ", item(1), "@!", "pla_kraj");
            BGetRef voiv = f.text(15, 40, "Województwo: "_cp, item(12), "@!", "pla_woj");
            voiv->ext.value = [](BGet& g, bool) { PODAJWOJEW(g); };
            f.text(16, 4, "Powiat: ", item(34), "@!", "pla_powiat");
            f.text(16, 34, "Gm./dzieln.: ", item(13), "@!", "pla_gmdz");
            f.text(17, 4, "Ulica: ", item(14), "@!", "pla_ul");
            f.text(17, 44, "Nr domu: ", item(15), "@!", "pla_nrd");
            f.text(17, 62, "Nr lokalu: ", item(16), "@!", "pla_nrl");
            f.text(18, 4, "Miejscowość: "_cp, item(17), "@!", "pla_mieu");
            // With "@R" the dash belongs to the mask and not to the value: the item holds "00950"
            // while the field shows "00-950".
            f.text(18, 44, "Kod:     ", item(18), "@R 99-999", "pla_kod");
            f.text(19, 4, "Poczta: ", item(19), "@!", "pla_pocz");
            f.text(19, 41, "Skr.p-towa: ", item(20), "@!", "pla_skrp");
            f.text(20, 4, "Tel: ", item(21), "@!", "pla_tele");
            f.text(20, 30, "Tlx: ", item(22), "@!", "pla_tlx");
            f.text(20, 54, "Fax: ", item(23), "@!", "pla_fax");
        } else {
            RAMAADM("DANE IDENTYFIKACYJNE PŁATNIKA - EKRAN 2"_cp);
            say(c, 4, 5, "Nazwa i adres urzędu skarbowego właściwego dla płatnika"_cp);
            say(c, 5, 28, "Nazwa ");
            say(c, 6, 9, "Ulica");
            say(c, 6, 43, "Nr domu");
            say(c, 7, 9, "Kod");
            say(c, 7, 25, "Miejscowość"_cp);
            say(c, 8, 9, "Województwo"_cp);
            // Shows the office of the stored symbol as soon as the screen opens; later changes of
            // these cells come from the check of the symbol field. The search runs before the
            // drawing, since its result is the argument.
            SAYUSK(c, offices.wa(), found_office(offices.wa(), item(24)) ? 1 : 0);
            BGetRef symbol = f.text(5, 9, "Symbol ", item(24), "@!", "pla_skodus", [&offices, &c](BGet& g, bool) {
                // The check works with the offices table selected. The area current before is put
                // back whatever the check answers, as the form reader goes on after it.
                const int previous = ws().current_number();
                ws().select(offices.area());
                // The card's check of a tax office: an unknown symbol may be added to the offices there.
                const auto& check = program_services().check_tax_office;
                // When no check is installed any symbol is accepted. Otherwise the check gets a
                // callback to redraw the office: true shows the current row, false blanks the
                // cells.
                const bool ok =
                    !check || check(g, [&offices, &c](bool show) { SAYUSK(c, offices.wa(), show ? 1 : 2); });
                ws().select(previous);
                return ok;
            });
            symbol->ext.value = [&offices](BGet& g, bool) {
                DbList l;
                l.area = offices.area();
                l.order = 1;
                l.header = "SYMBOL NAZWA URZĘDU SKARBOWEGO        MIASTO"_cp;
                l.title = "Podpowiedź dla pola Kod Urządu skarbowego:"_cp;
                l.display = [&offices] {
                    rt::dbf::WorkArea& wa = offices.wa();
                    return text_of(wa.get(std::string_view("KODUS"))) + " " +
                           text_of(wa.get(std::string_view("NAZWAUS"))) + " " +
                           text_of(wa.get(std::string_view("MIASTO")));
                };
                MYDBDEFAULT(
                    rt::console(), g, [&offices] { return offices.wa().get(std::string_view("KODUS")); }, l);
            };
            say(c, 9, 5, "Dane dotyczące organu rejestrowego"_cp);
            f.text(10, 10, "Nazwa organu rej.: ", item(25), "@!", "pla_nzor");
            f.text(11, 10, "Nazwa rejestru   : ", item(26), "@!", "pla_nzre");
            f.text(12, 10, "Data rejestracji : ", item(27), "@D", "pla_dtre")->ext.value = today;
            f.text(13, 10, "Numer w rejestrze: ", item(28), "@!", "pla_nrre");
            f.text(15, 10, "Data rozpoczęcia działalności:  "_cp, item(29), "@D", "pla_drdz")->ext.value = today;
            f.text(17, 3, "Płatnik reprezentowany przez dyrektora "_cp, item(30), "@!", "pla_dyr");
            say(c, 19, 3, "Siedziba sądu rejonowego (potrzebna do świadectwa pracy)"_cp);
            f.text(20, 3, "mieści się w "_cp, item(31), "@!", "pla_sad");
            f.text(22, 3, "Długość konta księgowego dla działu: "_cp, item(33), "99", "pla_dkk");
        }
        const int key = read_screen(f.fields());
        // PgUp has to be tested before the general rule below. It switches between the screens in
        // both directions, so on screen 1 it leads forward to screen 2 as well.
        if (key == rt::key::PgUp) {
            screen = screen == 1 ? 2 : 1;
            continue;
        }
        // Any other key except Esc that ends screen 1 moves on to screen 2, so the end question is
        // not asked before the second screen was shown, unless the user pressed Esc.
        if (key != rt::key::Esc && screen == 1) {
            screen = 2;
            continue;
        }
        int answer = end_question();
        if (answer == 1) {
            screen = 1;
            continue;
        }
        if (answer != 3) return;
        break;
    }
    // KADPLA runs only after the list has been stored. The insurer and loan fund dialogs pair
    // their storing and follow-up calls in the same way.
    if (ZAPKADPLA(items)) KADPLA(1, true);
}

// ---------------------------------------------------------------- the insurer's data

void USTPAR_ZUS() {
    // One screen over one list: each pass rebuilds the form from the items, and only the answer to
    // save leads past the loop to the storing.
    Items items = INICZUSMEM();
    auto item = [&items](int n) -> Value& { return items[static_cast<std::size_t>(n - 1)]; };
    SavedScreen keep;
    rt::Console& c = rt::console();
    while (true) {
        RAMAADM("DANE DO ZUSu");
        ScreenForm f;
        f.text(4, 9, "Adresat sprawozdania ZUS-u: ", item(2), "", "plm_1zus");
        f.text(5, 37, "", item(3), "", "plm_2zus");
        f.text(6, 9, "Konto w ZUS NKP:            ", item(1), "", "plm_kont");
        say(c, 8, 2, "DANE IDENTYFIKACYJNE PłATNIKA SKŁADEK:"_cp);
        // "S20" limits the visible part to 20 columns and lets the text scroll inside, so a longer
        // surname can still be entered; "!" turns letters into capitals.
        f.text(10, 2, "Nazwisko: ", item(6), "@!S20", "plm_znazwi");
        f.text(10, 50, "Imię: "_cp, item(5), "@!", "plm_zimie");
        f.text(11, 2, "Pesel:    ", item(7), "", "plm_zpesel");
        f.text(11, 52, "Data urodzenia: ", item(8), "@D", "plm_zdur");
        // The first entry pairs a blank with a blank, which lets the user leave the document type
        // unset.
        f.drop(12, 2, "Rodzaj dokumentu: ", item(9),
               drop_list({{" ", " "}, {"Dowód osobisty", "1"}, {"Paszport", "2"}}), "plm_ztypd");
        f.text(12, 47, "Seria i nr dokumentu: ", item(10), "@!", "plm_znrdok");
        say(c, 14, 2, "Sposób finansowania składek:    "_cp);
        // The three buttons share item 11 and store a short text, "OD", "DO" or "CH"; the label is
        // for display only.
        f.radio(14, 34, " od 25 osób"_cp, item(11), Value(std::string("OD")));
        f.radio(15, 34, " poniżej 25 osób"_cp, item(11), Value(std::string("DO")));
        f.radio(16, 34, " zakład pracy chronionej"_cp, item(11), Value(std::string("CH")));
        say(c, 17, 2, "Kod wniosku o dofinansowanie składek za osoby niepełnosprawne:"_cp);
        f.drop(18, 2, "", item(14),
               drop_list({{"płatnik nieuprawniony lub nie wnioskujący o dofinansowanie", "0"},
                          {"wniosek o dofinansowanie na podst. art.25 ust.2 ustawy", "1"},
                          {"wniosek o dofinansowanie na podst. art.25 ust.3 ustawy", "2"},
                          {"wniosek o dofinansowanie na podst. art.25 ust.3a ustawy", "3"}}),
               "plm_zwnioch");
        // The stored code is not the place in the list: the fourth choice, the 20th day, holds
        // "6". New entries need their own code, not the next number.
        f.drop(20, 2, "Termin przysyłania deklaracji i raportów:  "_cp, item(12),
               drop_list({{"do 5 dnia następnego miesiąca", "1"},
                          {"do 10 dnia następnego miesiąca", "2"},
                          {"do 15 dnia następnego miesiąca", "3"},
                          {"do 20 dnia następnego miesiąca", "6"}}),
               "plm_ztermi");
        say(c, 21, 2, "Katalog do emisji formularzy");
        f.text(22, 2, "do programu Płatnik:             "_cp, item(13), "", "plm_zkatal");
        read_screen(f.fields());
        int answer = end_question();
        if (answer == 1) continue;
        if (answer != 3) return;
        break;
    }
    if (ZAPZUSMEM(items)) ZUSMEM(1, true);
}

// ---------------------------------------------------------------- the loan fund

DeductionList POBIERZPOTR(const std::string& first, const std::string& second) {
    // Labels and values run in parallel, place by place. Three entries are fixed: an empty choice
    // with a value of five blanks, and the two names given by the caller for POTR1 and POTR2. If
    // the table cannot be opened, the list consists of these alone.
    DeductionList l{{" ", first, second}, {"     ", "POTR1", "POTR2"}};
    const int previous = ws().current_number();
    const bool was_open = ws().area_of("TY") != 0;
    if (was_open || KELPOPEN(160, std::nullopt, "E")) {
        rt::dbf::WorkArea& ty = rt::dbf::needed_area("TY");
        // The position is noted for the case that the table was open already; its user then finds
        // the same record again. A table opened here is closed instead.
        const std::uint32_t rec = ty.recno();
        ty.set_order(1);
        for (ty.seek(Value(std::string("-")), true); !ty.eof(); ty.skip(1)) {
            // The wanted rows, marked "-", lie together in this order, so the first row with
            // another mark ends the reading. If there is none, nothing is added.
            if (text_of(ty.get(std::string_view("WSK"))) != "-") break;
            l.labels.push_back(text_of(ty.get(std::string_view("OPIS"))));
            // The digit 3 is put before the type, so a TYP of "12" becomes the value "312" and
            // cannot be mistaken for "POTR1" or "POTR2".
            l.values.push_back("3" + text_of(ty.get(std::string_view("TYP"))));
        }
        if (was_open)
            ty.go_to(rec);
        else
            KELPCLOSE(160);
    }
    ws().select(previous);
    return l;
}

void USTPAR_KZP() {
    Items items = INICKZPMEM();
    auto item = [&items](int n) -> Value& { return items[static_cast<std::size_t>(n - 1)]; };
    // The first two items serve as names of the two fixed deductions in the lists; the dialog
    // itself has no fields for them.
    const DeductionList deductions = POBIERZPOTR(text_of(item(1)), text_of(item(2)));
    // Makes a new list on each call, because each of the three drop fields takes its list over.
    auto list = [&deductions] {
        DropList l = DDARNEW();
        for (std::size_t i = 0; i < deductions.labels.size(); ++i)
            DDARADD(l, deductions.labels[i], Value(deductions.values[i]));
        return l;
    };
    // Makes a field check with its own message. Only the pointer to the message is kept, so it has
    // to be a text that lives as long as the form, such as a literal; it is converted to the
    // console's code page when a value is refused.
    auto not_negative = [](const char* why) {
        return [why](BGet& g, bool) { return number_of(g.var_get()) < 0 ? refuse(rt::utf8_to_cp852(why)) : true; };
    };
    SavedScreen keep;
    ScreenForm f;
    f.add(ALERTGET(rt::GetSetBlock::of(item(3)), "PLM_WPIS", "99,999.99", {},
                   not_negative("Wartość nie może być ujemna"), "Domyślna wartość wpisowego: "_cp, "", "plm_wpis", {},
                   0, 0));
    f.drop(1, 2, "Potrącenie dla wpisowego: "_cp, item(5), list(), "plm_pwpis");
    f.add(ALERTGET(rt::GetSetBlock::of(item(4)), "PLM_SKL", "99,999.99", {},
                   not_negative("Wartość składki nie może być ujemna"), "Domyślna wartość składki: "_cp, "", "plm_skl",
                   {}, 3, 2));
    f.drop(4, 4, "Potrącenie dla składki: "_cp, item(6), list(), "plm_pskl");
    f.check(5, 4, " Razem z wpisowym potrącić składkę?"_cp, item(8), "plm_wpsk", CheckBoxText::After);
    f.drop(7, 7, "Potrącenie dla raty: "_cp, item(7), list(), "plm_prata");
    f.check(8, 4, " Razem z ratą potrącać składkę?"_cp, item(9), "plm_rask", CheckBoxText::After);
    const bool right = may_save();
    bool save = false;
    if (right) f.add(BUTTONOK([&save](BGet&) { save = true; }, "", 10, 20));
    f.add(BUTTONCANCEL({}, "", 10, right ? 27 : 23));
    AlertArgs a;
    a.message = "DANE DO KASY ZAPOMOGOWO-POŻYCZKOWEJ"_cp;
    for (auto& g : f.fields()) a.fields.push_back(g);
    if (MYALERT(rt::console(), a) != 1 || !save || !right) return;
    if (ZAPKZPMEM(items)) KZPMEM(1, true);
}

// ---------------------------------------------------------------- additional parameters

namespace {

// A variable that does not exist and one that is still empty are treated alike: the fallback is
// returned. The result is a copy, so editing it leaves the public variable alone until set_public
// is called.
Value public_or(const char* name, Value fallback) {
    const Value* v = rt::memvars().find(name);
    return v && !v->is_nil() ? *v : fallback;
}

// Declared public first when needed: in xBase, assigning to an unknown name makes a private
// variable, which would be gone once the routine that made it returns.
void set_public(const char* name, const Value& v) {
    auto& mv = rt::memvars();
    if (!mv.is_public(name)) mv.declare_public(name);
    mv.assign(name, v);
}

// The station's module number (3, 4 and 13 keep threaded registers).
int module_number() { return USER_SYSTEM(); }

}  // namespace

// Lets the user edit copies of a dozen public variables and writes them back together. Leaving the
// form in any way other than a permitted save changes none of them.
void SETUPN() {
    Value bell = public_or("PRNBELL", Value::integer(0)), pause = public_or("PRNPRZER", Value::integer(0)),
          file_wait = public_or("PRNTF", Value::integer(5)), record_wait = public_or("PRNTR", Value::integer(5)),
          threads = public_or("FLAGMTEWID", Value(false)), sync = public_or("FLAGPRNSNCHR", Value(false)),
          no_default = public_or("FLAGPRNDFLT", Value(true)), vat = public_or("VATKL", Value(false)),
          vies = public_or("VIESKL", Value(false)), gus = public_or("GUSKL", Value(false)),
          gus_ask = public_or("GUSQ", Value(false));
    // The variable holds a number, but a check box needs a logical value. Exactly 1 counts as
    // ticked, and the reverse conversion is made when saving.
    Value nip = Value(number_of(public_or("PRNNIP", Value::integer(0))) == 1);
    ScreenForm f;
    f.add(ALERTGET(rt::GetSetBlock::of(bell), "DODBELL", "9", {}, {}, "         Ilość sygnałów po błędzie "_cp, "", "",
                   {}, 0, 0));
    f.add(ALERTGET(rt::GetSetBlock::of(pause), "DODPRZER", "99", {}, {}, "        Długość przerwy po błędzie "_cp,
                   " s.", "", {}, 1, 0));
    f.add(ALERTGET(rt::GetSetBlock::of(file_wait), "DODTF", "99", {}, {}, "         Czas oczekiwania na zbiór "_cp,
                   " s.", "", {}, 2, 0));
    f.add(ALERTGET(rt::GetSetBlock::of(record_wait), "DODTR", "99", {}, {}, "        Czas oczekiwania na rekord "_cp,
                   " s.", "", {}, 3, 0));
    f.check(4, 0, "       Drukować wynik kontroli NIP "_cp, nip);
    f.add(display_line("───Przy dopisywaniu: ────────────────────────────────────────────────"_cp, 5));
    f.check(6, 0, "  Sprawdzać NIP klienta w bazie MF "_cp, vat);
    f.check(7, 0, "Sprawdzać NIP klienta w bazie VIES "_cp, vies);
    f.check(8, 0, "       Pobierać dane klienta z GUS "_cp, gus);
    // Can be entered only while the box before it is ticked. That box's variable is captured by
    // reference, so a change made in the open form counts at once. Clearing it does not clear this
    // value.
    f.check(8, 40, "z dodatkowym potwierdzeniem ", gus_ask, {}, CheckBoxText::Before,
            [&gus](BGet&, bool) { return flag_of(gus); });
    // The byte C4 is the horizontal line character of code page 852, written directly, so this
    // text must not go through the conversion from UTF-8.
    const std::string rule(69, '\xC4');
    f.add(display_line(rule, 9));
    // Threaded registers are a setting of the modules that have them.
    const int module = module_number();
    // For other modules the field is left out, but the value read at the start is still written
    // back on saving, so their setting stays as it was.
    if (module == 3 || module == 4 || module == 13)
        f.check(10, 0, "                         Ewidencje wielowątkowe "_cp, threads);
    f.check(11, 0, "Synchronizacja drukarek przy zdalnym połączeniu "_cp, sync);
    f.check(12, 0, "      Ostrzeżenia przy braku drukarki domyślnej "_cp, no_default);
    const bool right = may_save();
    bool save = false;
    if (right) f.add(BUTTONOK([&save](BGet&) { save = true; }, "", 14, 20));
    f.add(BUTTONCANCEL({}, "", 14, right ? 27 : 23));
    AlertArgs a;
    a.message = "Podaj parametry dodatkowe";
    for (auto& g : f.fields()) a.fields.push_back(g);
    if (MYALERT(rt::console(), a) != 1 || !save || !right) return;
    set_public("PRNBELL", bell);
    set_public("PRNPRZER", pause);
    set_public("PRNTF", file_wait);
    set_public("PRNTR", record_wait);
    set_public("FLAGMTEWID", threads);
    set_public("FLAGPRNSNCHR", sync);
    set_public("FLAGPRNDFLT", no_default);
    set_public("PRNNIP", Value::integer(flag_of(nip) ? 1 : 0));
    set_public("VATKL", vat);
    set_public("VIESKL", vies);
    set_public("GUSKL", gus);
    set_public("GUSQ", gus_ask);
    // Gets no arguments, so all the public variables must have their new values before it is
    // called.
    SAVEDODPAR();
}

void SETMOUSEPAR() {
    constexpr int kLeft = 1003, kRight = 1005;
    Value button = public_or("DODMOUSEBTN", Value::integer(kLeft));
    // Anything other than the right button's number is taken as the left one, so that one of the
    // two radio buttons is marked even when the stored value is strange.
    if (number_of(button) != kRight) button = Value::integer(kLeft);
    Value move = public_or("DODMOUSEMOVE", Value(true));
    ScreenForm f;
    f.add(display_line(std::string("Aktywny przycisk myszki"), 0));
    f.radio(1, 0, " Lewy: ", button, Value::integer(kLeft));
    f.radio(2, 0, "Prawy: ", button, Value::integer(kRight));
    f.check(4, 0, "Obsługa ruchu myszki: "_cp, move);
    const bool right = may_save();
    bool save = false;
    if (right) f.add(BUTTONOK([&save](BGet&) { save = true; }, "", 6, 10));
    f.add(BUTTONCANCEL({}, "", 6, right ? 17 : 13));
    AlertArgs a;
    a.message = "Parametry obsługi myszki"_cp;
    for (auto& g : f.fields()) a.fields.push_back(g);
    if (MYALERT(rt::console(), a) != 1 || !save || !right) return;
    const bool right_button = number_of(button) == kRight;
    set_public("DODMOUSEBTN", button);
    set_public("DODMOUSEMOVE", move);
    // The other three numbers follow from the chosen button and must change together with it. The
    // right button gives 1005 with 1003, 1007 and 1006; the left one gives 1003 with 1005, 1006
    // and 1007.
    set_public("DODMOUSEBTNREV", Value::integer(right_button ? 1003 : 1005));
    set_public("DODMOUSEDBL", Value::integer(right_button ? 1007 : 1006));
    set_public("DODMOUSEDBLREV", Value::integer(right_button ? 1006 : 1007));
    SAVEDODPAR();
}

// ---------------------------------------------------------------- printer hooks

void SETUPD() {
    // The hook is supplied through the program services; where none is set, the call does nothing.
    if (const auto& setup = program_services().printer_setup) setup();
}

namespace {
// The common way out for the three print modes below, which differ only in the number they pass;
// without an installed hook the request is silently dropped.
void printer_code(int code) {
    if (const auto& put = program_services().printer_code) put(code);
}
}  // namespace

void NORMAL() { printer_code(7); }
void ELITE() { printer_code(8); }
void KONDENS() { printer_code(9); }

void register_parameter_dialog_functions(rt::FunctionRegistry& r) {
    using Args = std::span<Value>;
    // Turns a routine without arguments or result into a registry function that ignores its
    // arguments and returns an empty Value. The function pointer is copied into the closure, so
    // the registered function does not depend on this local helper.
    auto nothing = [](void (*fn)()) {
        return [fn](Args) {
            fn();
            return Value();
        };
    };
    r.add("USTPAR_PRAC", nothing(USTPAR_PRAC));
    r.add("USTPAR_DEZA", nothing(USTPAR_DEZA));
    r.add("USTPAR_PLA", nothing(USTPAR_PLA));
    r.add("USTPAR_ZUS", nothing(USTPAR_ZUS));
    r.add("USTPAR_KZP", nothing(USTPAR_KZP));
    r.add("SETUPN", nothing(SETUPN));
    r.add("SETMOUSEPAR", nothing(SETMOUSEPAR));
    r.add("SETUPD", nothing(SETUPD));
    r.add("NORMAL", nothing(NORMAL));
    r.add("ELITE", nothing(ELITE));
    r.add("KONDENS", nothing(KONDENS));
    r.add("RAMAADM", [](Args a) {
        RAMAADM(rt::args::text_or(a, 0));
        return Value();
    });
    r.add("POBIERZPOTR", [](Args a) {
        // The caller by name gets one array of two arrays, labels first and values second, and has
        // to match them by position. The names for the two fixed deductions are the first and
        // second arguments.
        DeductionList l = POBIERZPOTR(rt::args::text_or(a, 0), rt::args::text_or(a, 1));
        rt::Array labels, values;
        for (auto& s : l.labels) labels.push_back(Value(s));
        for (auto& s : l.values) values.push_back(Value(s));
        return Value::array({Value::array(std::move(labels)), Value::array(std::move(values))});
    });
}

}  // namespace hr
