// The entries of one user-defined register for the current employee (table EWIDEF, register code EDEF), the card's
// document slot they keep up to date, the remarks, the forms, the expiry summary and the register's print.
#include <algorithm>
#include <functional>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/values.hpp"
#include "employees/absences/absence_save.hpp"
#include "employees/container.hpp"
#include "employees/document_emission.hpp"
#include "employees/field_checks.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "employees/user_registers/code_lists.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/memo/memo_text.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/groups.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;
namespace key = rt::key;

// Runs one user-defined register for the current employee: list, form, saving, deletion, remarks
// and prints, and keeps the chosen slot of the employee's card in step with the entries.
// WYBIERZEDEF picks a definition and EWIEDEF makes it the running one while the per-employee
// register works; the callbacks read it through definition(). Before a save, prepare_entry_save
// may take the employee's lock into the shared state, and write_entry then stores the row and
// applies that pending card write. Deletion settles the card first, in clear_entry_from_card. The
// walks over an employee's entries use order 1 of EWIDEF, keyed by register number and employee
// number.
rt::dbf::WorkArea* ewidef() { return rt::dbf::open_area("EWIDEF"); }
using rt::fmt::trim_blanks;
std::string show_date(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

// What the card's slot is to hold, and the employee's lock taken for writing it.
struct SlotWrite {
    // An empty lock means there is nothing to write to the card; apply_slot looks at this field
    // alone to decide.
    std::unique_ptr<EmployeeLock> lock;
    int slot = 0;
    std::string text;
    // Used for slots 1 and 2 only; slots 3 and 4 are written without a date.
    rt::Date date;
};

// State shared by the callbacks while a register runs. The pending write carries the lock from the
// check before saving to the write itself, and the period stays empty until the user first
// confirms one in PRINTDATKO.
struct EntriesState {
    std::optional<RegisterDefinition> running;
    std::string last_choice;  // the register number chosen last in the run
    std::optional<std::pair<rt::Date, rt::Date>> period;
    SlotWrite pending;
};
EntriesState& state() {
    static EntriesState s;
    return s;
}
// Assigning a fresh state also destroys a lock still held in the pending write.
const rt::StateReset entries_reset("employees: the running user register, its last choice, period and lock",
                                   [] { state() = EntriesState{}; });

// Gives an empty definition when no register is running, so callers need no null check. The result
// refers to the shared state; code that keeps the definition in closures, such as entry_form,
// takes a copy.
const RegisterDefinition& definition() {
    static const RegisterDefinition none;
    return state().running ? *state().running : none;
}

std::string failed_update_text(const RegisterDefinition& d) {
    return "Nie udało się zaktualizować danych pracownika w ewidencji "_cp + trim_blanks(d.name) + ".;" +
           "Proszę spróbować jeszcze raz"_cp;
}

std::string slot_field(int slot) { return "NRDOK" + std::to_string(slot); }
std::string slot_date_field(int slot) { return "D_DOK" + std::to_string(slot); }

// Takes the employee locked when the card's slot would hold something else than it holds; `write` gets the lock
// (none when nothing changes). False when the lock could not be had.
bool lock_for_slot(const RegisterDefinition& d, const std::string& text, rt::Date date, SlotWrite& write) {
    // Emptying the result first lets go of a lock left in it from an earlier call, and makes every
    // early return mean "nothing to write".
    write = SlotWrite{};
    const int n = d.card_slot;
    // A slot number outside 1 to 4 means the register does not appear on the card, which counts as
    // success without a lock.
    if (n < 1 || n > 4) return true;
    // Both the present and the wanted text are brought to the slot's width before they are
    // compared, so a difference in trailing blanks alone does not cause a lock and a write.
    const std::string now_text = rt::fmt::padr(employee_field(slot_field(n)), kCardSlotWidth);
    rt::Date now_date;
    if (n < 3)
        if (rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW"); pr && !pr->eof())
            now_date = pr->get_date(pr->field_index(slot_date_field(n)));
    const std::string want = rt::fmt::padr(text, kCardSlotWidth);
    // For slots 1 and 2 the text and the date must both match to skip the write; for 3 and 4 the
    // text alone decides. A new end date with the same text therefore locks the employee for slot
    // 2 but not for slot 3.
    if (want == now_text && (n >= 3 || date == now_date)) return true;
    auto lock = EmployeeLock::take(current_employee(), false);
    if (!lock) {
        show_alert(failed_update_text(d));
        return false;
    }
    // The lock moves to the caller and stays held until apply_slot or another reset of the record,
    // so nothing slow should be put between the two.
    write.lock = std::move(lock);
    write.slot = n;
    write.text = want;
    write.date = date;
    return true;
}

// Does nothing without a lock, so it can be called after each save. The commit comes before the
// record is emptied, because emptying it destroys the lock through which the fields are written.
void apply_slot(SlotWrite& w) {
    if (!w.lock) return;
    w.lock->put(slot_field(w.slot), Value(w.text));
    if (w.slot < 3) w.lock->put(slot_date_field(w.slot), Value(w.date));
    w.lock->commit();
    w = SlotWrite{};
}

RegisterEntry entry_of(rt::dbf::WorkArea& wa) {
    RegisterEntry e;
    e.from = wa.get_date(wa.field_index("DATA1ES"));
    e.to = wa.get_date(wa.field_index("DATA2ES"));
    e.code = wa.get_text(wa.field_index("KODES"));
    e.description = wa.get_text(wa.field_index("OPISES"));
    return e;
}

// The key is the two-character register number followed by the employee number, built the same way
// by the callers for their seek. False at end of file, which makes it usable as the condition of a
// loop.
bool own_row(rt::dbf::WorkArea& wa, const std::string& key) {
    return !wa.eof() && wa.get_text(wa.field_index("NRES")) + wa.get_text(wa.field_index("NREWID")) == key;
}

// ------------------------------------------------------------------------------------------------- screen

void draw_header(rt::Console& c) {
    const RegisterDefinition& d = definition();
    draw_per_employee_frame("KODY - " + trim_blanks(d.name));
    c.scroll(8, 1, 22, 78, 0);
    // The headings, draw_row and entry_form take their columns from the same layout, which keeps
    // them aligned; a column of 0 there means the register has no such field.
    const EntryLayout l = entry_layout(d);
    c.write_at(8, l.from_col, "Od daty");
    if (l.to_col > 0) c.write_at(8, l.to_col, "Do daty");
    if (l.code_col > 0) c.write_at(8, l.code_col, "Kod");
    c.write_at(8, l.desc_col, "Opis");
    c.write_at(9, 1, std::string(78, '\xC4'));
    draw_employee_order(25);
}

void draw_row(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = ewidef();
    if (wa == nullptr || wa->eof()) return;
    const RegisterDefinition& d = definition();
    const EntryLayout l = entry_layout(d);
    const RegisterEntry e = entry_of(*wa);
    std::string line(78, ' ');
    place_at(line, 1, l.from_col, show_date(e.from));
    if (l.to_col > 0) place_at(line, 1, l.to_col, show_date(e.to));
    if (l.code_col > 0) place_at(line, 1, l.code_col, rt::fmt::padr(e.code, d.entry_code_length()));
    place_at(line, 1, l.desc_col, rt::upper(rt::fmt::left(e.description, l.desc_width)));
    c.write_at(row, 1, line, c.color_attr());
}

RegisterEntry fill_entry(char mode) {
    const RegisterDefinition& d = definition();
    RegisterEntry e;
    // A new entry starts with a blank code as long as the register's codes, so the form field gets
    // its full width.
    e.code = std::string(static_cast<std::size_t>(d.entry_code_length()), ' ');
    rt::dbf::WorkArea* wa = ewidef();
    if (mode == 'A' && wa != nullptr && !wa->eof()) {
        e = entry_of(*wa);
        // write_entry stores codes padded to kMaxEntryCode, so the text read back is brought to
        // this register's own length for editing.
        e.code = rt::fmt::padr(e.code, d.entry_code_length());
    }
    return e;
}

void entry_form(rt::Console& c, int row, char mode, RegisterEntry& e) {
    const RegisterDefinition d = definition();
    // The list is read from its file each time the form opens, so codes written meanwhile by other
    // stations are known to the look-up and the check below.
    ADESLOWINIT(code_list_file());
    const FormKeysReleased released;
    const EntryLayout l = entry_layout(d);
    rt::dbf::WorkArea* wa = ewidef();
    // The record to leave out when looking for repetitions; 0 for a new entry, which leaves none
    // out.
    const std::uint32_t editing = mode == 'A' && wa != nullptr && !wa->eof() ? wa->recno() : 0;
    auto today_value = [](BGet& g, bool) { g.var_put(Value(today())); };
    FormFields f;
    auto from = BGet::make(row, l.from_col, field_block(e.from), "DATA1ES", "@D");
    GETCARGOPREPARE(*from, "dedata1es");
    from->ext.value = today_value;
    from->valid_check = [&e](BGet& g, bool) {
        const rt::Date day = date_of(g.var_get());
        if (day.empty()) return refuse_field("Pole musi być wypełnione!"_cp);
        return DATAZAT("", day, e.to);
    };
    f.push_back(from);
    if (l.to_col > 0) {
        auto to = BGet::make(row, l.to_col, field_block(e.to), "DATA2ES", "@D");
        GETCARGOPREPARE(*to, "dedata2es");
        to->ext.value = today_value;
        // Checked only where the definition requires an end date. The tests run from the simplest
        // to DATAZAT, and an end on the same day as the start passes the comparison.
        to->valid_check = [&e, d](BGet& g, bool) {
            if (!d.end_required) return true;
            const rt::Date day = date_of(g.var_get());
            if (day.empty()) return refuse_field("Pole musi być wypełnione!"_cp);
            if (day < e.from) return refuse_field("Data końca mniejsza od daty początku"_cp);
            return DATAZAT("", e.from, day);
        };
        f.push_back(to);
    }
    const bool scrolls = l.desc_width < 50;
    // Built before the code field because that field's look-up captures it to show the description
    // it brings, yet added to the form last, so the order on screen stays dates, code,
    // description. Where fewer than 50 columns are left, the picture makes the field scroll: a
    // width of 41 gives "@!S41".
    auto desc = BGet::make(row, l.desc_col, field_block(e.description), "OPIS",
                           scrolls ? "@!S" + std::to_string(l.desc_width) : std::string("@!"));
    GETCARGOPREPARE(*desc, "opis");
    if (l.code_col > 0) {
        e.code = rt::fmt::padr(e.code, d.entry_code_length());
        auto code = BGet::make(row, l.code_col, field_block(e.code), "KODES", "@!");
        GETCARGOPREPARE(*code, "dekodes");
        code->ext.value = [&c, &e, d, desc](BGet& g, bool is_default) {
            if (is_default) return;
            Value v = g.var_get();
            std::string description;
            // A positive result means a code was picked. Its description replaces the one in the
            // entry, and since that changes the variable behind the field's back, the description
            // field must be reset and shown again.
            if (PODAJKODOPIS(c, v, d, description) > 0) {
                g.var_put(Value(rt::fmt::padr(text_of(v), d.entry_code_length())));
                e.description = rt::fmt::padr(description, 50);
                desc->reset();
                desc->show(c);
            }
        };
        // Refuses a blank code, then one already entered for the same start date, and only then
        // passes the code to DOPISZKODOPIS, whose answer decides. The same code under another
        // start date is not a repetition.
        code->valid_check = [&c, &e, d, editing](BGet& g, bool final_pass) {
            const std::string typed = text_of(g.var_get());
            if (trim_blanks(typed).empty()) return refuse_field("Pole musi być wypełnione!"_cp);
            if (entry_repeated(d.number, current_employee(), e.from, typed, editing))
                return refuse_field("Powtórzenie wartości pola!"_cp);
            return DOPISZKODOPIS(c, typed, final_pass, d);
        };
        f.push_back(code);
    }
    f.push_back(desc);
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? key::Esc : key::Enter);
}

// The check and the write belong together: the check may leave a locked card write in the shared
// state, and the write applies it. A false result from the check or from may_delete comes from a
// failure to lock the employee.
RowCallbacks<RegisterEntry> callbacks() {
    return {
        .row = [](int row, char, bool) { draw_row(rt::console(), row); },
        .search = [](int) { per_employee_search(); },
        .group = [] {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup =
            [](char mode) {
                if (mode == 'M') per_employee_bar(false, "EDEF");
            },
        .write = [](char, RegisterEntry& e) { write_entry(definition(), e); },
        .fill = fill_entry,
        .form = [](int row, char mode, RegisterEntry& e) { entry_form(rt::console(), row, mode, e); },
        .check = [](char, const RegisterEntry& e) { return prepare_entry_save(definition(), e); },
        .may_delete = [](int) { return clear_entry_from_card(definition()); },
    };
}

// The current EWIDEF row is an entry of the running register for the current employee.
bool on_own_entry() {
    // Guards the remarks and the form print, which need a row of this very register and employee
    // and not just any row the table stands on.
    rt::dbf::WorkArea* wa = ewidef();
    return wa != nullptr && own_row(*wa, rt::fmt::padr(definition().number, 2) + current_employee());
}

}  // namespace

// ------------------------------------------------------------------------------------------------- rules

EntryLayout entry_layout(const RegisterDefinition& d) {
    // Lays the columns out from left to right, each optional one pushing the rest along. With end
    // dates and codes of length 5, the end date stands 11 columns after the start date, the code
    // 22 and the description 28. A register with neither has its description 11 columns after the
    // start date.
    EntryLayout l;
    int col = l.from_col + 11;
    if (d.end_dates) {
        l.to_col = col;
        col += 11;
    }
    if (d.codes) {
        l.code_col = col;
        // At least three characters, so that the heading "Kod" fits over shorter codes, plus one
        // blank between columns: length 2 gives 4, length 5 gives 6.
        l.code_width = std::max(3, d.entry_code_length()) + 1;
        col += l.code_width;
    }
    l.desc_col = col;
    // The description takes all that is left up to screen column 78: starting at column 40 it gets
    // 39 characters.
    l.desc_width = 79 - col;
    return l;
}

// Both ends count as inside, and an empty end means the entry has no limit. An entry from 1 to 10
// March is current on the 10th and not on the 11th; one without a start date is not current on any
// day.
bool entry_current(rt::Date from, rt::Date to, rt::Date day) {
    return !from.empty() && from <= day && (to.empty() || to >= day);
}

// The code is padded to its full length so the descriptions line up on the card. With length 4,
// "AB" and "KURS" give "AB", three blanks and "KURS", then blanks to the slot's width.
std::string card_slot_text(const RegisterDefinition& d, std::string_view code, std::string_view description) {
    std::string text;
    if (d.codes) text = rt::fmt::padr(code, d.entry_code_length()) + " ";
    text += std::string(description);
    return rt::fmt::padr(text, kCardSlotWidth);
}

// Tells whether the employee already has another entry in this register with the same start date
// and code. It works on the area being browsed, so the order and the record are put back before
// returning.
bool entry_repeated(std::string_view number, std::string_view employee, rt::Date from, std::string_view code,
                    std::uint32_t editing) {
    rt::dbf::WorkArea* wa = ewidef();
    if (wa == nullptr) return false;
    const std::uint32_t before = wa->recno();
    const int order = wa->order();
    if (wa->order_count() > 0) wa->set_order(1);
    const std::string key = rt::fmt::padr(number, 2) + std::string(employee);
    const std::string want(rt::fmt::rtrim(code));
    bool repeated = false;
    if (wa->seek(Value(key), true))
        for (; own_row(*wa, key); wa->skip()) {
            const RegisterEntry e = entry_of(*wa);
            // Stored codes carry padding, so trailing blanks are dropped on both sides before
            // comparing.
            if (wa->recno() != editing && e.from == from && std::string(rt::fmt::rtrim(e.code)) == want) {
                repeated = true;
                break;
            }
        }
    wa->set_order(order);
    if (before > 0) wa->go_to(before);
    return repeated;
}

bool prepare_entry_save(const RegisterDefinition& d, const RegisterEntry& e) {
    // A card write prepared for an earlier save that was not carried out is dropped first,
    // together with its lock.
    release_entry_save();
    // An entry that is not in force today does not touch the card, so it is saved without locking
    // the employee.
    if (!entry_current(e.from, e.to, today())) return true;
    return lock_for_slot(d, card_slot_text(d, e.code, e.description), e.to, state().pending);
}

void release_entry_save() { state().pending = SlotWrite{}; }

// Stores the entry in the row the table stands on and then carries out the card write prepared by
// prepare_entry_save, which must have run for this same entry. At end of file it returns before
// either.
void write_entry(const RegisterDefinition& d, const RegisterEntry& e) {
    rt::dbf::WorkArea* wa = ewidef();
    if (wa == nullptr || wa->eof()) return;
    const std::uint32_t row = wa->recno();
    wa->put("NRES", Value(rt::fmt::padr(d.number, 2)));
    wa->put("NREWID", Value(current_employee()));
    wa->put("DATA1ES", Value(e.from));
    wa->put("DATA2ES", Value(e.to));
    // Cut to the register's code length and then padded to the common field width: with length 3,
    // "ABCDE" is stored as "ABC" and blanks.
    wa->put("KODES", Value(rt::fmt::padr(rt::fmt::left(e.code, d.entry_code_length()), kMaxEntryCode)));
    wa->put("OPISES", Value(e.description));
    wa->commit();
    // Comes after the row is committed; when the entry did not concern the card the pending write
    // is empty and this does nothing.
    apply_slot(state().pending);
    redraw_employee_header();
    // Puts the table back on the saved row after the card write and the header redraw.
    wa->go_to(row);
}

// Runs before the row is deleted and brings the card to what it should show without it: the entry
// that takes its place, or blanks. False, when the employee could not be locked, keeps the row
// from being deleted.
bool clear_entry_from_card(const RegisterDefinition& d) {
    if (d.card_slot < 1 || d.card_slot > 4) return true;
    rt::dbf::WorkArea* wa = ewidef();
    if (wa == nullptr || wa->eof()) return true;
    const std::uint32_t deleted = wa->recno();
    const std::string key = rt::fmt::padr(d.number, 2) + current_employee();
    const rt::Date day = today();
    const int order = wa->order();
    if (wa->order_count() > 0) wa->set_order(1);
    // The entry current by its start: the newest one starting on or before today.
    bool deleted_current = false;
    std::optional<RegisterEntry> remembered;
    // The walk counts on the rows coming newest start first. With today 10 May and entries
    // starting 1 June, 1 May and 1 March, June is passed over; deleting the May entry then leaves
    // March as the one to show, while deleting March finds May still in place.
    if (wa->seek(Value(key), true)) {
        while (own_row(*wa, key) && entry_of(*wa).from > day) wa->skip();
        if (own_row(*wa, key) && wa->recno() == deleted) {
            deleted_current = true;
            wa->skip();
        }
        if (own_row(*wa, key) && wa->recno() != deleted && entry_of(*wa).from <= day) remembered = entry_of(*wa);
    }
    wa->set_order(order);
    // The caller is about to delete the current row, so the table must stand on it again at each
    // exit from here on.
    wa->go_to(deleted);
    // Nothing on or before today was found, so the card is left alone.
    if (!deleted_current && !remembered) return true;
    SlotWrite w;
    // With no entry to take over, the slot gets blanks and an empty date. If the card already
    // holds the wanted content, lock_for_slot takes no lock and apply_slot writes nothing.
    const std::string text =
        remembered ? card_slot_text(d, remembered->code, remembered->description) : std::string(kCardSlotWidth, ' ');
    if (!lock_for_slot(d, text, remembered ? remembered->to : rt::Date(), w)) return false;
    apply_slot(w);
    wa->go_to(deleted);
    return true;
}

const std::optional<RegisterDefinition>& running_definition() { return state().running; }

std::shared_ptr<RegisterCallbacks> entries_register() {
    static const auto r = typed_register(callbacks());
    return r;
}

// ------------------------------------------------------------------------------------------------- entry

bool WYBIERZEDEF() {
    rt::Console& c = rt::console();
    // The work area is restored twice: after the definitions are read, so the choice list runs in
    // the caller's area, and again after the register has run.
    const AreaState saved = SS_AREA();
    std::vector<std::string> choices;
    {
        TableUse use(kDefesId, "DEFES", 1, "A");
        if (use.ok()) {
            auto& wa = use.wa();
            wa.set_order(0);
            for (wa.go_top(); !wa.eof(); wa.skip()) {
                const RegisterDefinition d = definition_of(wa);
                // Each line starts with the two-character number; the search for the last choice
                // and EWIEDEF both take the number back from those two characters.
                choices.push_back(d.number + " " + d.name);
            }
        }
    }
    SR_AREA(saved);
    if (choices.empty()) {
        show_alert("Brak w definicjach ewidencji z wymaganym kodem");
        return true;
    }
    std::string choice = choices.front();
    // A single definition is opened without asking. Otherwise the list starts on the register
    // chosen last, or on the first line when that one is gone, and a result below 1 means the user
    // backed out.
    if (choices.size() > 1) {
        int start = 1;
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (!state().last_choice.empty() && choices[i].compare(0, 2, state().last_choice) == 0)
                start = static_cast<int>(i) + 1;
        const int pick = alert_list(c, "", choices, start);
        if (pick < 1) return true;
        choice = choices[static_cast<std::size_t>(pick - 1)];
    }
    state().last_choice = choice.substr(0, 2);
    EWIEDEF(choice);
    SR_AREA(saved);
    return true;
}

bool EWIEDEF(std::string_view choice) {
    // Accepts either a bare number or a whole line of the choice list, since just the first two
    // characters are used.
    const auto d = find_definition(choice.substr(0, std::min<std::size_t>(2, choice.size())));
    if (!d) return false;
    // Makes the definition the running one and puts the previous one back on leaving, so a
    // register started from within another does not disturb it. It also drops a card write that
    // was prepared but not carried out, so the employee's lock does not outlast the register.
    struct Running {
        std::optional<RegisterDefinition> before;
        explicit Running(const RegisterDefinition& d) : before(state().running) { state().running = d; }
        ~Running() {
            state().running = before;
            release_entry_save();
        }
    } running(*d);
    PerEmployeeRegister r;
    r.code = "EDEF";
    r.callbacks = entries_register();
    r.table_id = kEwidefId;
    r.alias = "EWIDEF";
    // The padded number begins each entry's key and limits the register to entries of this
    // definition.
    r.key_prefix = rt::fmt::padr(d->number, 2);
    r.top = 10;
    r.bottom = 22;
    r.help_names = {"_F_SZUKAJ", "_F_NASTĘPN"_cp, "_F_POPRZED", "_F_DOPISZ",    "_F_AKTUALI", "_F_KASUJ",
                    "",          "_F_WYDRUKU",    "_F_F-SPEC",  "_F_ZAKOŃCZ"_cp};
    // The remarks key is offered on an entry of this register and employee, and only while ISE_F()
    // holds. ZAPL_REK is called only when the remarks editor reports true.
    r.hot_keys.push_back(
        {key::fkey(7, rt::ModShift),
         {.action = rt::make_native_block([](std::span<Value>) {
              if (UWAGI(rt::console())) ZAPL_REK();
              return Value();
          }),
          .label = "Uwagi",
          .level = 4,
          .condition = rt::make_native_block([](std::span<Value>) { return Value(on_own_entry() && ISE_F()); })}});
    r.hot_keys.push_back({key::F9,
                          {.action = rt::make_native_block([](std::span<Value>) {
                               F_FORMUL(rt::console(), definition());
                               return Value();
                           }),
                           .label = "Wydruki, formularze "}});
    if (rt::dbf::WorkArea* wa = ewidef()) wa->set_order(1);
    return run_per_employee_register(r);
}

// ------------------------------------------------------------------------------------------------- hot keys

bool UWAGI(rt::Console& c) {
    rt::dbf::WorkArea* wa = ewidef();
    if (wa == nullptr || wa->eof()) return false;
    const RegisterDefinition& d = definition();
    return edit_row_memo(c, *wa, "UWAGIES", "*** " + trim_blanks(d.name) + " - UWAGI OPISOWE ***",
                         failed_update_text(d));
}

void F_FORMUL(rt::Console& c, const RegisterDefinition& d) {
    const std::vector<std::string> items = {"0 Powrót"_cp, "1 Wydruk formularzy",
                                            "2 Zestawienie końców terminów w okresie"_cp};
    // The menu comes back after each action with the last pick highlighted. Picks count from 1, so
    // "1 Wydruk formularzy" is pick 2, and both the return line and a cancelled list fall below 2.
    for (int start = 2;;) {
        const int pick = alert_list(c, "", items, start);
        if (pick < 2) return;
        start = pick;
        if (pick == 2) {
            if (!on_own_entry()) {
                show_alert("Brak informacji do formularza.");
                continue;
            }
            // The employee's record number is handed over before the document is emitted; the
            // document's code is "E" and the register number, so register "07" uses "E07".
            if (rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW"))
                CONTAINER(2, Value::integer(static_cast<std::int64_t>(pr->recno())));
            emit_document(c, "E" + d.number, "FORMULARZ EWIDENCJI DEFINIOWANEJ;" + trim_blanks(d.name));
        } else {
            if (!d.end_dates) {
                show_alert("Ewidencja nie obsługuje końcowych dat ważności informacji."_cp);
                continue;
            }
            auto print = [](bool preview) {
                return Value(
                    rt::make_native_block([preview](std::span<Value>) { return Value::integer(PRINTDATKO(preview)); }));
            };
            // The print variables are set through this object, which lives until the end of the
            // branch and so spans the call to the print service.
            VariablesSetForNow hooks;
            hooks.put("CZYM_DRUK", print(false));
            hooks.put("CZYM_PRZEG", print(true));
            register_services().wydruk();
        }
    }
}

std::pair<rt::Date, rt::Date> expiry_period() {
    // Offers the period confirmed last, or else the whole of next month. From 15 December 2023
    // that is 1 to 31 January 2024; from 20 January 2024 it is 1 to 29 February.
    if (state().period) return *state().period;
    const rt::Ymd t = today().ymd();
    const int year = t.month == 12 ? t.year + 1 : t.year, month = t.month == 12 ? 1 : t.month + 1;
    const rt::Date first = rt::Date::from_ymd(year, month, 1);
    const rt::Date after = month == 12 ? rt::Date::from_ymd(year + 1, 1, 1) : rt::Date::from_ymd(year, month + 1, 1);
    // Stepping one day back from the first of the following month gives the last day without a
    // table of month lengths.
    return {first, after + -1};
}

int PRINTDATKO(bool preview) {
    const RegisterDefinition d = definition();
    auto [from_day, to_day] = expiry_period();
    Value from(from_day), to(to_day);
    // Fills in today only when asked for a default, unlike the hook in entry_form, which does so
    // at each call.
    auto today_value = [](BGet& g, bool is_default) {
        if (is_default) g.var_put(Value(today()));
    };
    FormFields f{ALERTGET(rt::GetSetBlock::of(from), "ODDATY", "@D", {}, {}, "Od daty: ", "", "", {}, 0, 0),
                 ALERTGET(rt::GetSetBlock::of(to), "DODATY", "@D", {}, {}, "do daty: ", "", "", {}, 1, 0)};
    for (auto& g : f) g->ext.value = today_value;
    AlertArgs a;
    a.message = "Podaj okres, w jakim ma się kończyć ważność informacji"_cp;
    a.fields.assign(f.begin(), f.end());
    // Leaving the dialog without confirming gives 0 and keeps the earlier period; the new one is
    // remembered only past this point.
    if (MYALERT(rt::console(), a) != 1) return 0;
    state().period = std::pair{date_of(from), date_of(to)};
    ListPrintJob job = expiry_print_job(d, date_of(from), date_of(to));
    job.preview = preview;
    return run_list_print(job);
}

ListPrintJob expiry_print_job(const RegisterDefinition& d, rt::Date from, rt::Date to) {
    ListPrintJob job;
    job.code = "EDEF";
    job.titles = {trim_blanks(d.name) + " - zestawienie końców terminów w okresie"_cp};
    job.columns = {{"LP", "", -4},
                   {"Nr ewid", "", -7},
                   {"Nazwisko i imię pracownika"_cp, "", 47},
                   {"Od daty", "", 10},
                   {"Do daty", "", 10}};
    const int code_length = d.entry_code_length();
    // The code column is optional, and the cells below are added under the same condition, so that
    // lines and headings keep the same number of columns.
    if (code_length > 0) job.columns.push_back({"Kod", "", code_length});
    job.columns.push_back({"Opis", "", 50});
    job.header_lines = {std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')};
    TableUse entries(kEwidefId, "EWIDEF", 1);
    TableUse people(150, "PRACOW", 8);
    if (!entries.ok()) return job;
    auto& wa = entries.wa();
    const std::string number = rt::fmt::padr(d.number, 2);
    int n = 0;
    // Goes through the entries of all employees in this register; the number alone is the front
    // part of the key.
    if (wa.seek(Value(number), true))
        for (; !wa.eof() && wa.get_text(wa.field_index("NRES")) == number; wa.skip()) {
            const RegisterEntry e = entry_of(wa);
            // Both ends of the period are included and entries without an end date are left out.
            // For 1 to 29 February, an end on the 29th is listed and one on 1 March is not.
            // Skipped entries do not use up a line number.
            if (e.to.empty() || e.to < from || e.to > to) continue;
            const std::string employee = wa.get_text(wa.field_index("NREWID"));
            std::string name;
            // When the employee cannot be found, or the employee table did not open, the line is
            // still printed with an empty name.
            if (people.ok() && people.wa().seek(Value(employee)))
                name = trim_blanks(people.wa().get_text(people.wa().field_index("NAZWISKO"))) + " " +
                       trim_blanks(people.wa().get_text(people.wa().field_index("IMIE")));
            std::vector<std::string> cells{std::to_string(++n), employee, name, show_date(e.from), show_date(e.to)};
            if (code_length > 0) cells.push_back(rt::fmt::left(e.code, code_length));
            cells.push_back(e.description);
            job.lines.push_back({std::move(cells), {}});
        }
    return job;
}

// Takes its data from the row EWIDEF stands on, so the caller must position the table first. The
// cells follow the columns of entries_print_job, with the end date and code under the same
// conditions there and here.
ListPrintLine AEDEFLINE(const RegisterDefinition& d, int counter, int width) {
    ListPrintLine line;
    rt::dbf::WorkArea* wa = ewidef();
    if (wa == nullptr || wa->eof()) return line;
    const RegisterEntry e = entry_of(*wa);
    line.cells = {std::to_string(counter), show_date(e.from)};
    if (d.end_dates) line.cells.push_back(show_date(e.to));
    if (d.entry_code_length() > 0) line.cells.push_back(rt::fmt::left(e.code, d.entry_code_length()));
    line.cells.push_back(e.description);
    const std::string memo = wa->get_text(wa->field_index("UWAGIES"));
    // Remarks are wrapped and printed below the line, indented by 16. The indent is taken off the
    // wrapping width, so a list 80 wide wraps them at 64; the lower limit of 1 keeps the width
    // positive on a very narrow list.
    if (!trim_blanks(memo).empty())
        for (const MemoLine& m : load_memo_lines(remove_soft_breaks(memo), std::max(1, width - 16), 4))
            line.below.push_back(std::string(16, ' ') + m.text);
    return line;
}

ListPrintJob entries_print_job(const RegisterDefinition& d) {
    ListPrintJob job;
    job.code = "EDEF";
    const std::string employee = current_employee();
    job.titles = {"KODY - " + trim_blanks(d.name), employee,
                  trim_blanks(employee_field("NAZWISKO")) + " " + trim_blanks(employee_field("IMIE"))};
    // The second heading line "Uwagi" goes under the last date column, whichever that is, since
    // the remarks are printed below the entry.
    job.columns = {{"LP", "", -4}, {"Od daty", d.end_dates ? "" : "Uwagi", 10}};
    if (d.end_dates) job.columns.push_back({"Do daty", "Uwagi", 10});
    if (d.entry_code_length() > 0) job.columns.push_back({"Kod", "", d.entry_code_length()});
    job.columns.push_back({"Opis", "", 50});
    const int width = list_print_width(job.columns);
    job.header_lines = {std::string(static_cast<std::size_t>(width), '-')};
    TableUse use(kEwidefId, "EWIDEF", 1);
    // Without the table or a current employee the job holds only titles and headings.
    if (!use.ok() || employee.empty()) return job;
    auto& wa = use.wa();
    const std::string key = rt::fmt::padr(d.number, 2) + employee;
    int n = 0;
    if (wa.seek(Value(key), true))
        for (; own_row(wa, key); wa.skip()) job.lines.push_back(AEDEFLINE(d, ++n, width));
    return job;
}

// Prints for the running definition, so it is meant to be called while EWIEDEF has a register
// open.
int PRINTEDEF(bool preview) {
    ListPrintJob job = entries_print_job(definition());
    job.preview = preview;
    return run_list_print(job);
}

}  // namespace hr
