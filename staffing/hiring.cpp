/*
 * Hires a new employee. PRZYJP opens the tables, asks for a number and fills a CardValue,
 * hire_employee leads the user through five pages and saves them, and after_hire starts the
 * follow-up work that is switched on. Until RP_PRACOW writes it, everything entered lives in the
 * CardValue, so going back a page or trying again loses nothing. The number is tested when typed,
 * after the pages and once more under the NumberLock, which is held only while records are taken
 * and written.
 */
#include "staffing/hiring.hpp"

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "declarations/documents/document_dialogs.hpp"
#include "declarations/zus_runs.hpp"
#include "employees/card/card_numbers.hpp"
#include "employees/card/card_save.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card/header.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/card_register/register.hpp"
#include "employees/container.hpp"
#include "employees/disability/disability.hpp"
#include "employees/family/family.hpp"
#include "employees/history/history_registers.hpp"
#include "employees/parameters/parameters.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/groups.hpp"
#include "staffing/hiring_internal.hpp"
#include "staffing/record_group.hpp"
#include "startup/menus/menus.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace hiring;

namespace {

using rt::dbf::ws;

constexpr int kHiringTables[] = {150, 167, 151, 171, 165, 157, 52, 158, 179, 155, 156, 164};

// Stops at the first table that cannot be opened; PRZYJP then returns, and its Close lets go of
// those already open.
bool open_hiring_tables() {
    for (int id : kHiringTables)
        if (!KELPOPEN(id)) return false;
    if (!KELPDOPEN(304)) return false;
    const std::string folder = class_directory("00_ZA2");
    // An empty directory name is passed on as no directory at all.
    return KELPOPEN(225, std::nullopt, "AO", std::nullopt,
                    folder.empty() ? std::nullopt : std::optional<std::string>(folder));
}

// The title, the header frame and the page frame of the wizard's page.
void draw_page(int page) {
    CONTAINER(4, Value::integer(page));
    NAGPRACOW("D");
}

// Reads the number at (4, 7): filled, right-aligned, accepted by `check`. nullopt on Esc.
std::optional<std::string> read_number(rt::Console& c, const std::string& start, const std::string& picture,
                                       const std::function<bool(BGet&)>& check) {
    Value number(start);
    FormFields f;
    BGetRef g = BGet::make(4, 7, rt::GetSetBlock::of(number), "NREWID", picture);
    GETCARGOPREPARE(*g, "prnrewid");
    g->valid_check = [&](BGet& b, bool) {
        const Value v = b.var_get();
        // The comma shows the message and then yields false, so the field is not accepted while it
        // is blank.
        if (!v.is_text() || trimmed(v.text()).empty()) return rt::refuse_value("Pole musi być wypełnione!"_cp), false;
        // The normalised number goes back into the field before `check` runs, so the check reads
        // the same form that is returned at the end.
        b.var_put(Value(number_key(v.text())));
        b.update_buffer();
        return check(b);
    };
    f.push_back(g);
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    if (c.last_key() == rt::key::Esc || !number.is_text() || trimmed(number.text()).empty()) return std::nullopt;
    return number_key(number.text());
}

enum class Pages { Done, GiveUp };

// The five pages, every one visited; Esc asks "Rezygnacja" / "Ustawienie" (back to page 1, values kept).
Pages page_loop(rt::Console& c, CardValue& v, const CardView& where) {
    int page = 1;
    while (true) {
        draw_page(page);
        NAGLNOWY(c, v);
        if (page >= 2 && page <= 4) POKAZTEXT(c, page, v);
        GTPRACOW(c, 'D', v, page, where);
        // Read at once after the page, because the question below takes keys of its own.
        const int key = c.last_key();
        if (key == rt::key::Esc) {
            AlertArgs a;
            a.options = std::vector<AlertOption>{{"Rezygnacja", {}}, {"Ustawienie", {}}};
            a.deflt = 1;
            a.title_bar = false;
            // Only the second answer goes back to page 1; any other result gives up the hiring.
            if (MYALERT(c, a) != 2) return Pages::GiveUp;
            page = 1;
            continue;
        }
        if (key == rt::key::PgUp) {
            // On page 1 this stays at 1, so PgUp never leaves the wizard.
            page = std::max(1, page - 1);
            continue;
        }
        // Any key other than Esc and PgUp leads forwards, and the pages end only when page 5 is
        // left that way. After a PgUp the pages in between are gone through again.
        if (page == 5) return Pages::Done;
        ++page;
    }
}

// Takes every record of the new employee: the employee, the first history row, the yearly row of the open HR
// year and, with a degree, the disability row. The employee record stays current.
bool take_new_records(RecordGroup& g, const CardValue& v, SaveContext& ctx) {
    // A false from here on leaves the records taken so far to the caller, which gives up the whole
    // group.
    if (!g.add("PRACOW")) return false;
    if (!g.add("POPS")) return false;
    ctx.history_record = g.record_of("POPS");
    // Without an open DANEROKU table the yearly row is left out and the hiring goes on.
    if (ws().area_of("DANEROKU") != 0) {
        rt::dbf::WorkArea& d = rt::dbf::needed_area("DANEROKU");
        const std::uint32_t back = d.recno();
        // The number may already have a row for this year. The seek leaves the table on it, so
        // take() gets that row; otherwise a new one is added.
        const bool existing = seek_yearly_row(v.nrewid, ctx.year).has_value();
        const bool ok = existing ? g.take("DANEROKU") : g.add("DANEROKU");
        if (!ok) {
            if (back > 0) d.go_to(back);
            return false;
        }
        ctx.yearly_record = g.record_of("DANEROKU");
    }
    if (v.disability > 0) {
        if (!g.add("POPI")) return false;
        ctx.disability_record = g.record_of("POPI");
    }
    // Called for its effect, not its result: the steps above worked in other tables, and this
    // makes the employee's record current again.
    g.at("PRACOW");
    return true;
}

// The supplementary registers, each alone as a one-entry register group.
void supplementary_registers(rt::Console& c) {
    RAMA0("PRZYJĘCIE DO PRACY - KARTOTEKI DODATKOWE"_cp);
    c.scroll(8, 1, 22, 78, 0);
    // Kept once the title is drawn and the area below it cleared, and put back after each
    // register, so the menu does not stand on its remains.
    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    struct Entry {
        int key;
        bool (*run)();
        const char* label;
    };
    // The order has to match the menu options after "Powrót do menu": answer 2 runs entries[0] and
    // answer 5 runs entries[3].
    static const Entry entries[] = {
        {-5, EWIPOPZ, "Poprzednie zatrudnienie ...................."},
        {-6, EWIPOPI, "Historia stopni niepełnosprawności ........."},
        {-2, EWIRODZ, "Rodzina pracownika ........................."},
        {281, EWIKAPAR, "Parametry pracownika ......................."},
    };
    int last = 1;
    while (true) {
        AlertArgs a;
        a.message = "Uzupełnianie Kartotek Dodatkowych"_cp;
        a.options = std::vector<AlertOption>{{"Powrót do menu"_cp, {}},
                                             {"Poprzednie Zatrudnienie", {}},
                                             {"Historia Stopni niepełnospr."_cp, {}},
                                             {"Rodzina", {}},
                                             {"Parametry pracownika", {}}};
        a.start = last;
        a.row = 10;
        a.col = 18;
        const int pick = MYALERT(c, a);
        // Answer 1 is the way back, and a result below it, with nothing chosen, ends the menu too.
        if (pick < 2) break;
        last = pick;
        const Entry& e = entries[pick - 2];
        // Emptied each time, so the group holds just the register picked now.
        EWGRCLEAR();
        EWGRADD(e.key, {.action = rt::make_native_block([run = e.run](std::span<Value>) { return Value(run()); }),
                        .label = rt::utf8_to_cp852(e.label)});
        EWGRDO(Value::integer(e.key));
        c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    }
}

}  // namespace

void NAGLNOWY(rt::Console& c, const CardValue& v) {
    (void)c;
    const std::string colour = "C_1";
    say(4, 7, v.nrewid, colour);
    // Filled and cut to exactly 20 characters: a five-letter name gets 15 blanks, which wipe a
    // longer one shown before, and a long name cannot run into the next field.
    say(4, 15, rt::fmt::padr(v.nazwisko, 20).substr(0, 20), colour);
    say(4, 36, v.imie, colour);
    say(4, 52, rt::upper(v.dzial), colour);
    say(4, 59, rt::fmt::padr(code_text(12, v.dzial, 20), 20).substr(0, 20), colour);
    say(5, 13, rt::upper(v.stano), colour);
    say(5, 20, rt::fmt::padr(code_text(11, v.stano, 20), 20).substr(0, 20), colour);
    say(5, 46, pictured(Value::number(v.etat, 3), "@E 9.999"), colour);
    say(5, 59, " " + label_of({"Godz.", "Mies."}, {"G", "M"}, v.sgm) + " ", colour);
    say(5, 73, " " + label_of({"Tak", "Nie"}, {"T", "N"}, v.kar_pra) + "  ", colour);
    say(6, 9, " " + label_of({"Tak", "Nie", "Renta"}, {"T", "N", "R"}, v.emeryt) + "  ", colour);
    say(6, 34, WYSWINW(v.disability), colour);
    say(6, 55, date_text(v.d_deza), colour);
    say(6, 69, date_text(v.d_zw), colour);
}

void PRZYJP(rt::Console& c) {
    rt::PrivateScope priv;
    priv.declare("NT", Value(std::string("PRACOW")));
    priv.declare("ZBS", Value(std::string("PRACOW")));
    struct Close {
        // Runs on every way out of PRZYJP, also when only some of the tables could be opened.
        ~Close() { DBCLOSEANY(); }
    } close;
    if (!open_hiring_tables()) return;
    ws().select(ws().area_of("PRACOW"));
    CONTAINER(4, Value::integer(1));
    CONTAINER(5, Value(std::string("PR")));
    CONTAINER(1, Value(std::string("PRZYJ")));
    RAMA();
    draw_page(1);

    auto number = read_number(c, NPIERWSZY(), "@K 999999", [](BGet& b) { return NOWYN(b.var_get().text()); });
    if (!number) return;
    CardValue v;
    PRACOWNOWY(v, CardView{});
    // Set after PRACOWNOWY has filled the new card, so the number the user chose is the one that
    // stays.
    v.nrewid = *number;

    if (!hire_employee(c, v)) return;
    after_hire(c);
}

// Returns true only when the records are written and committed, false when the user gives up or
// the save is refused. `v` is changed in place, so the caller finds in it the number finally used.
bool hire_employee(rt::Console& c, CardValue& v) {
    const CardView where;
    // False only for the round after the number was lost under the lock: that round skips the
    // pages and goes straight to the test of the number.
    bool pages = true;
    while (true) {
        if (pages && page_loop(c, v, where) == Pages::GiveUp) return false;
        pages = true;
        // The number may have been taken meanwhile.
        while (!number_is_free(v.nrewid)) {
            draw_page(1);
            NAGLNOWY(c, v);
            if (alert(c, "Ten numer ewidencyjny został w międzyczasie użyty"_cp, {"Zmiana", "Rezygnacja"}, 1) != 1)
                return false;
            auto again = read_number(c, NPIERWSZY(), "999999", [](BGet& b) { return NOWYN(b.var_get().text()); });
            if (!again) return false;
            // The loop tests the new number as well, since it too may be taken before the save.
            v.nrewid = *again;
        }
        // Every record first, under the number lock (never held while a person is asked); then the writes.
        bool refused = false;
        {
            NumberLock lock;
            if (!number_is_free(v.nrewid)) {
                pages = false;  // taken this instant: the question again
                // Leaves the block and so frees the lock before the user is asked for another
                // number.
                continue;
            }
            SaveContext ctx;
            ctx.mode = 'D';
            ctx.where = where;
            ctx.page = 1;
            ctx.year = hr_year();
            RecordGroup g("Przyjęcie do pracy"_cp, employee_label(v.nrewid, v.nazwisko, v.imie));
            if (take_new_records(g, v, ctx)) {
                const SaveOutcome out = RP_PRACOW(ctx, v);
                if (!out.saved) {
                    // RP_PRACOW did not save, so the group is given up and the hiring ends without
                    // another try.
                    g.give_up();
                    return false;
                }
                g.finish();
                ws().commit_all();
                return true;
            }
            g.give_up();
            // Only noted here; the message waits until the block has ended and the lock is free.
            refused = true;
        }
        if (refused) show_alert("Błąd w przyjęciu pracownika;Proszę spróbować jeszcze raz"_cp);
        // Back on page 1 with every value.
    }
}

// Called once the hiring is saved and the lock and the record group are gone, so these steps can
// wait for the user as long as they like. Each depends on its own flag, and the supplementary
// registers come first.
void after_hire(rt::Console& c) {
    if (hr_flag(19)) supplementary_registers(c);
    if (hr_flag(12)) ANGAZYK(c);
    if (hr_flag(21)) ZUSZUA(c, true);
}

}  // namespace hr
