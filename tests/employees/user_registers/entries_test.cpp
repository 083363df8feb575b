// The entries of a user-defined register: the columns an entry takes, the card's document slot kept up to date
// on save and delete (nothing saved or deleted while another process holds the employee), the repetition of a
// code, the definition form's rules and the expiry summary's period and refusal.
#include <gtest/gtest.h>

#include <memory>

#include "../card/card_form_fixture.hpp"
#include "catalog/holder.hpp"
#include "employees/user_registers/code_lists.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"

namespace {

using cardtest::D;
using rt::Value;

// Builds a register definition with the fields these tests vary. `slot` names the card's document
// slot the register feeds, and 0 is used where no slot is involved. end_required is not set here;
// a test that needs it sets it afterwards.
hr::RegisterDefinition definition(const char* number, bool end_dates, bool codes, int length, int slot) {
    hr::RegisterDefinition d;
    d.number = number;
    d.name = rt::fmt::padr("BADANIA", 25);
    d.end_dates = end_dates;
    d.codes = codes;
    d.code_length = length;
    d.card_slot = slot;
    return d;
}

TEST(EntryLayout, TheColumnsFollowTheDefinition) {
    // A column the definition leaves out is expected as 0, and the later ones move left. With end
    // dates and four-character codes, the end date is at 13 and the code at 24 with width 5, so
    // the description starts at 29 and has 79 - 29 = 50 columns. A code of length 2 still gets
    // width 4.
    const struct {
        bool end_dates, codes;
        int length;
        int to_col, code_col, code_width, desc_col, desc_width;
    } cases[] = {
        {false, false, 0, 0, 0, 0, 13, 66},   {true, false, 0, 13, 0, 0, 24, 55}, {false, true, 2, 0, 13, 4, 17, 62},
        {true, true, 2, 13, 24, 4, 28, 51},   {true, true, 4, 13, 24, 5, 29, 50}, {true, true, 15, 13, 24, 16, 40, 39},
        {true, true, 20, 13, 24, 16, 40, 39},  // the stored code holds 15
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.end_dates) + std::to_string(k.codes) + " " + std::to_string(k.length));
        const hr::EntryLayout l = hr::entry_layout(definition("01", k.end_dates, k.codes, k.length, 0));
        EXPECT_EQ(l.from_col, 2);
        EXPECT_EQ(l.to_col, k.to_col);
        EXPECT_EQ(l.code_col, k.code_col);
        EXPECT_EQ(l.code_width, k.code_width);
        EXPECT_EQ(l.desc_col, k.desc_col);
        EXPECT_EQ(l.desc_width, k.desc_width);
        // The description takes whatever the optional columns leave, so its right edge stays at 79
        // in all the layouts.
        EXPECT_EQ(l.desc_col + l.desc_width, 79);
    }
}

// settle_definition_boxes changes the definition in place, so the steps build on each other and
// their order matters.
TEST(DefinitionBoxes, TheBoxesSwitchEachOtherOff) {
    hr::RegisterDefinition d = definition("01", false, true, 4, 0);
    d.end_required = true;
    hr::settle_definition_boxes(d);
    EXPECT_FALSE(d.end_required);  // no end dates: nothing to require
    d.codes = false;
    hr::settle_definition_boxes(d);
    EXPECT_EQ(d.code_length, 0);
    EXPECT_EQ(hr::code_length_refusal(d), "");
    // Switching codes on again does not bring the old length back: it is still the 0 set above,
    // which is now refused, and 1 is the smallest length accepted.
    d.codes = true;
    EXPECT_EQ(hr::code_length_refusal(d), "Długość kodu musi być większa od zera,;jeśli kod ma być wymagany"_cp);
    d.code_length = 1;
    EXPECT_EQ(hr::code_length_refusal(d), "");
}

// Entries of employee 5 together with the card fields they feed. entry() and set_card() write the
// tables directly to prepare a state, while save() and remove() go through the register functions
// under test.
class Entries : public CardFormFixture {
protected:
    Entries() : install_console_(hc_.console()) {}
    // The base fixture must be set up before the tables are opened and the employee is added. The
    // last call leaves PRACOW on employee 5, whose card the entries update.
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AE"));  // KODY, for the header
        ASSERT_TRUE(hr::KELPOPEN(hr::kDefesId, std::nullopt, "AE"));
        ASSERT_TRUE(hr::KELPOPEN(hr::kEwidefId, std::nullopt, "AE"));
        employee("5", " ", "KOWALSKI", "JAN", {{"D_UR", Value(D(1970, 1, 1))}});
        go_employee("5");
    }
    // An entry of employee 5 in register `number`; the table stays on it.
    std::uint32_t entry(const char* number, rt::Date from, rt::Date to, const char* code, const char* desc) {
        // This row bypasses prepare_entry_save and write_entry, so the card does not change; a
        // test that needs the card to show the entry calls set_card itself. The employee number is
        // right-aligned in six characters.
        add("EWIDEF", {{"NRES", Value(number)},
                       {"NREWID", Value("     5")},
                       {"DATA1ES", Value(from)},
                       {"DATA2ES", Value(to)},
                       {"KODES", Value(code)},
                       {"OPISES", Value(desc)}});
        return area("EWIDEF").recno();
    }
    // Saves an entry as the engine does: a new record, the check, the write.
    bool save(const hr::RegisterDefinition& d, const hr::RegisterEntry& e) {
        // The check comes before the append, so a refused save leaves no blank record behind. The
        // locked-employee test relies on this when it compares record counts.
        if (!hr::prepare_entry_save(d, e)) return false;
        auto& wa = area("EWIDEF");
        EXPECT_TRUE(wa.append_blank());
        hr::write_entry(d, e);
        wa.unlock_all();
        return true;
    }
    // Deletes an entry as the engine does: the check, then the delete.
    bool remove(const hr::RegisterDefinition& d, std::uint32_t rec) {
        auto& wa = area("EWIDEF");
        wa.go_to(rec);
        // The card is cleared while the entry still exists, so a refusal leaves both the entry and
        // the card as they were.
        if (!hr::clear_entry_from_card(d)) return false;
        // Position again, so that the lock and the delete hit `rec` wherever the card check left
        // the table.
        wa.go_to(rec);
        EXPECT_TRUE(wa.lock_record(rec));
        wa.delete_record();
        wa.commit();
        wa.unlock_all();
        return true;
    }
    void set_card(const char* field, const Value& v) {
        go_employee("5");
        auto& pr = area("PRACOW");
        ASSERT_TRUE(pr.lock_record(pr.recno()));
        pr.put(std::string_view(field), v);
        pr.commit();
        pr.unlock_all();
    }
    // Returns the field with its trailing blanks, which is why the expected slot texts are padded
    // to 15 characters. A value that is not text gives an empty string.
    std::string card(const char* field) {
        go_employee("5");
        return area("PRACOW").get(std::string_view(field)).is_text()
                   ? area("PRACOW").get(std::string_view(field)).text()
                   : std::string();
    }
    rt::Date card_date(const char* field) {
        go_employee("5");
        return area("PRACOW").get(std::string_view(field)).date();
    }
    static hr::RegisterEntry entry_value(rt::Date from, rt::Date to, const char* code, const char* desc) {
        hr::RegisterEntry e;
        e.from = from;
        e.to = to;
        e.code = code;
        e.description = rt::fmt::padr(desc, 50);
        return e;
    }

    // The console must stay declared before install_console_: members are built in declaration
    // order and the installer takes a reference from hc_. Destruction runs in reverse, so the
    // installer goes first.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(Entries, ASavedEntryKeepsTheCardsSlot) {
    const auto slot2 = definition("01", true, true, 4, 2);
    const auto slot3 = definition("02", true, false, 0, 3);
    // Today is 2024-06-14, and an entry reaches the card if it has started and has not ended
    // before today. The slot holds 15 characters: the code padded to its length, a space and the
    // description, so "AB" with length 4 gives "AB", three spaces and "BADANIE". The cases share
    // one card, so the second and third expect what the first one left.
    const struct {
        const char* what;
        hr::RegisterDefinition d;
        hr::RegisterEntry e;
        const char* field;
        std::string text;  // the slot's text afterwards
        rt::Date date;     // D_DOKn afterwards (slots 1 and 2)
    } cases[] = {
        {"from today, slot 2", slot2, entry_value(D(2024, 6, 14), D(2025, 6, 30), "AB", "BADANIE"), "NRDOK2",
         "AB   BADANIE   ", D(2025, 6, 30)},
        {"from tomorrow leaves the card", slot2, entry_value(D(2024, 6, 15), {}, "XY", "INNE"), "NRDOK2",
         "AB   BADANIE   ", D(2025, 6, 30)},
        {"ended yesterday leaves the card", slot2, entry_value(D(2024, 1, 1), D(2024, 6, 13), "ZZ", "STARE"), "NRDOK2",
         "AB   BADANIE   ", D(2025, 6, 30)},
        {"without codes, slot 3",
         slot3,
         entry_value(D(2024, 6, 1), {}, "", "UPRAWNIENIE SEP NR 1"),
         "NRDOK3",
         "UPRAWNIENIE SEP",
         {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(save(k.d, k.e));
        EXPECT_EQ(card(k.field), k.text);
        // The date is checked for slots 1 and 2 only, and the cases use slot 2 of these, so D_DOK2
        // is read by name.
        if (k.d.card_slot < 3) {
            EXPECT_EQ(card_date("D_DOK2"), k.date);
        }
    }
    // The entry itself: the code cut to its length in the stored width.
    auto& wa = area("EWIDEF");
    // Order 0 is the order of record numbers, so the top record is the entry saved by the first
    // case.
    wa.set_order(0);
    wa.go_top();
    EXPECT_EQ(wa.get("KODES").text(), rt::fmt::padr("AB", 15));
}

TEST_F(Entries, DeletingAnEntryKeepsTheCardsSlot) {
    const auto d = definition("03", true, true, 2, 3);
    // The only current entry: the slot is blanked.
    const std::uint32_t only = entry("03", D(2024, 1, 1), {}, "K1", "KURS");
    // entry() did not touch the card, so the slot is filled by hand with the text a save would
    // have put there, and blanking it becomes visible.
    set_card("NRDOK3", Value("K1 KURS"));
    ASSERT_TRUE(remove(d, only));
    EXPECT_EQ(card("NRDOK3"), std::string(15, ' '));

    // Deleting the current entry promotes the next older one; deleting an older one leaves the current.
    const auto d2 = definition("04", true, true, 2, 2);
    entry("04", D(2023, 1, 1), D(2023, 12, 31), "A1", "STARSZY");
    const std::uint32_t oldest = entry("04", D(2022, 1, 1), D(2022, 12, 31), "A0", "NAJSTARSZY");
    const std::uint32_t current = entry("04", D(2024, 1, 1), D(2024, 12, 31), "A2", "BIEZACY");
    set_card("NRDOK2", Value("A2 BIEZACY"));
    set_card("D_DOK2", Value(D(2024, 12, 31)));
    ASSERT_TRUE(remove(d2, oldest));
    EXPECT_EQ(card("NRDOK2"), "A2 BIEZACY     ");
    EXPECT_EQ(card_date("D_DOK2"), D(2024, 12, 31));
    // The promoted entry ended on 2023-12-31, before today, and still takes the slot with its own
    // end date. Deleting therefore does not apply the date test that saving does.
    ASSERT_TRUE(remove(d2, current));
    EXPECT_EQ(card("NRDOK2"), "A1 STARSZY     ");
    EXPECT_EQ(card_date("D_DOK2"), D(2023, 12, 31));
}

TEST_F(Entries, NothingIsSavedOrDeletedWhileAnotherProcessHoldsTheEmployee) {
    const auto d = definition("01", true, true, 4, 1);
    const std::uint32_t kept = entry("01", D(2024, 1, 1), {}, "K", "KURS");
    // The code is padded to the definition's four characters before the separating space, so the
    // text matches what the register would have written.
    set_card("NRDOK1", Value("K    KURS"));  // the card shows it: deleting it would blank the slot
    const std::string path = area("PRACOW").table().path();
    // set_card left PRACOW on employee 5, so this is the record that the other process has to
    // lock.
    const std::uint32_t rec = area("PRACOW").recno();
    // The path and record number are captured by value, as the lock is taken in another process.
    // That process opens the table shared, in an area of its own and under a different alias.
    cattest::Holder other([path, rec] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, path, "INNY", {rt::dbf::OpenMode::Shared, false});
        return w.area(400).lock_record(rec);
    });
    // Without the lock in place the refusals below would prove nothing, so the test stops here.
    ASSERT_TRUE(other.taken());
    const std::string failure =
        "Nie udało się zaktualizować danych pracownika w ewidencji BADANIA.;Proszę spróbować jeszcze raz"_cp;
    const auto rows_before = area("EWIDEF").reccount();
    alerts.clear();
    EXPECT_FALSE(save(d, entry_value(D(2024, 6, 1), {}, "N", "NOWY")));
    // An unchanged record count shows that the refusal came before the new record was appended.
    EXPECT_EQ(area("EWIDEF").reccount(), rows_before);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), failure);
    alerts.clear();
    EXPECT_FALSE(remove(d, kept));
    area("EWIDEF").go_to(kept);
    EXPECT_FALSE(area("EWIDEF").deleted());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), failure);
    // An entry that does not reach the card needs nobody's lock.
    EXPECT_TRUE(save(d, entry_value(D(2025, 1, 1), {}, "P", "PRZYSZLY")));
    other.release();
    // The same entry that was refused above now goes through, which shows that the lock was the
    // cause and that the refusal left nothing in the way.
    EXPECT_TRUE(save(d, entry_value(D(2024, 6, 1), {}, "N", "NOWY")));
    EXPECT_EQ(card("NRDOK1"), "N    NOWY      ");
}

TEST_F(Entries, TheSameCodeFromTheSameDateIsARepetition) {
    const std::uint32_t first = entry("01", D(2024, 1, 1), {}, "AB", "A");
    entry("01", D(2024, 2, 1), {}, "AB", "B");
    entry("02", D(2024, 3, 1), {}, "CD", "C");
    // A repetition needs the same register, start date and code, with trailing blanks in the code
    // ignored. `editing` is the record being updated, left out of the search so that an entry does
    // not clash with itself; 0 stands for a new entry.
    const struct {
        const char* number;
        rt::Date from;
        const char* code;
        std::uint32_t editing;
        bool repeated;
    } cases[] = {
        {"01", D(2024, 1, 1), "AB", 0, true},      {"01", D(2024, 1, 1), "AB  ", 0, true},
        {"01", D(2024, 1, 1), "AC", 0, false},     {"01", D(2024, 3, 1), "AB", 0, false},
        {"02", D(2024, 1, 1), "AB", 0, false},     {"02", D(2024, 3, 1), "CD", 0, true},
        {"01", D(2024, 1, 1), "AB", first, false},  // the entry being updated
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.number) + " " + k.code);
        EXPECT_EQ(hr::entry_repeated(k.number, "     5", k.from, k.code, k.editing), k.repeated);
    }
}

TEST_F(Entries, TheExpirySummarysFirstPeriodIsTheNextMonth) {
    const auto [from, to] = hr::expiry_period();  // today is 2024-06-14
    EXPECT_EQ(from, D(2024, 7, 1));
    EXPECT_EQ(to, D(2024, 7, 31));
    // From December the next month falls in the following year, so the year has to move along with
    // the month.
    hr::set_today_source([] { return D(2024, 12, 3); });
    EXPECT_EQ(hr::expiry_period(), std::make_pair(D(2025, 1, 1), D(2025, 1, 31)));
}

TEST_F(Entries, TheExpirySummaryIsRefusedForARegisterWithoutEndDates) {
    // The keys are queued before the call because the menu reads them while F_FORMUL runs; the
    // last Esc lets it return.
    hc_.input().push_keys({rt::key::Down, rt::key::Enter, rt::key::Esc});  // "2 Zestawienie ...", then leave
    hr::F_FORMUL(hc_.console(), definition("01", false, true, 2, 0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Ewidencja nie obsługuje końcowych dat ważności informacji."_cp);
}

TEST_F(Entries, TheExpirySummaryListsTheEntriesEndingInThePeriod) {
    const auto d = definition("01", true, true, 2, 0);
    // Of the four entries only the first is listed. The others end a day after the period, have no
    // end date, or belong to another register.
    entry("01", D(2023, 1, 1), D(2024, 7, 10), "AB", "KONCZY SIE");
    entry("01", D(2023, 1, 1), D(2024, 8, 1), "AC", "POZNIEJ");
    entry("01", D(2023, 1, 1), {}, "AD", "BEZ KONCA");
    entry("02", D(2023, 1, 1), D(2024, 7, 10), "XX", "INNA EWIDENCJA");
    const hr::ListPrintJob job = hr::expiry_print_job(d, D(2024, 7, 1), D(2024, 7, 31));
    ASSERT_EQ(job.lines.size(), 1u);
    EXPECT_EQ(job.lines[0].cells[1], "     5");
    EXPECT_EQ(job.lines[0].cells[2], "KOWALSKI JAN");
    EXPECT_EQ(job.lines[0].cells[5], "AB");
    EXPECT_EQ(job.titles[0], "BADANIA - zestawienie końców terminów w okresie"_cp);
}

TEST_F(Entries, TheEditorActsOnTheChosenRegistersOwnCodes) {
    const std::string file = hr::code_list_file();
    // The leading A4 counts the pairs, and each C gives the length of the text after it. Register
    // 02's codes stand third and fourth, so a row number taken for a position in the whole file
    // would hit 01A.
    put_bytes(file, "A4 A2 C3 01AC1 AA2 C3 01BC1 BA2 C3 02XC1 XA2 C3 02YC1 Y");
    // Del on the first row of register 02 removes 02X, not the file's first code.
    hc_.input().push_keys({rt::key::Del, rt::key::Esc});
    hr::KODYED(hc_.console(), definition("02", false, true, 1, 0));
    EXPECT_EQ(bytes_of(file), "A3 A2 C3 01AC1 AA2 C3 01BC1 BA2 C3 02YC1 Y");
    // Alt+P on its first row gives 02Y a new description.
    hc_.input().push_keys({rt::key::alt_letter('P')});
    hc_.input().push_text("NOWY");
    hc_.input().push_keys({rt::key::Enter, rt::key::Esc});
    hr::KODYED(hc_.console(), definition("02", false, true, 1, 0));
    EXPECT_EQ(bytes_of(file), "A3 A2 C3 01AC1 AA2 C3 01BC1 BA2 C3 02YC4 NOWY");
}

}  // namespace
