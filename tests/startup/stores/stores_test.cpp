/*
 * Checks the functions that turn xBase memory-variable files into numbered lists of settings and
 * write such lists back. A test plants records with mem(), calls a reader or writer, then looks at
 * the returned items or reads the file again. Readers such as INICKADUP return a whole array
 * counted from zero, while accessors such as KADRYUP take an item number counted from one and
 * answer from a cached array. A test that changes a file after the first access therefore has to
 * pass true to get the new contents. Writers take the whole array and leave the records they do
 * not own in place.
 */
#include "startup/stores/stores.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/changes/changes.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/stores/memstore.hpp"
#include "tests/startup/startup_fixture.hpp"

namespace {

using rt::MemEntry;
using rt::Value;

class StoresTest : public StartupFixture {
protected:
    void mem(const std::string& win, const std::vector<MemEntry>& entries) { rt::write_mem_file(native(win), entries); }
    std::vector<MemEntry> read(const std::string& win) { return rt::read_mem_file(native(win)); }
    // An unset text item is expected as a run of spaces of its own width, not as an empty text.
    static Value blanks(int n) { return Value(std::string(static_cast<std::size_t>(n), ' ')); }
    // A data set whose "00_ZA2" folder is \TQ\KADPLA.
    void choose_folder(const std::string& folder) {
        // Made on disk first, because the test then writes a .mem file straight into it.
        rt::fs::make_dirs(folder);
        hr::DataSetRecord r;
        r.set = 1;
        r.classes.push_back({folder, 10, "Kadry", "00_ZA2"});
        // From here a store that loads reads this set's folder; one that is already cached keeps
        // its values until it is reloaded.
        hr::SETDRVRNEW(r);
    }
};

TEST_F(StoresTest, MissingAndEmptyFilesGiveEveryDefault) {
    // Item 4 defaults to the current year, so the expected value has to come from the clock.
    const int year = rt::Date::today().ymd().year;
    // Index plus one is the item number: the 16 at index 2 is what KADRYUP(3) returns. The
    // trailing spaces belong to the default texts.
    const std::vector<Value> kadryup = {
        Value::integer(0), Value(false),         Value::integer(16),   Value::integer(year), Value::integer(99),
        Value::integer(1), Value("M"),           Value("Z"),           Value("B"),           Value("M"),
        Value("U"),        Value(false),         Value(false),         Value(false),         Value("N"),
        Value::integer(1), Value("Dokument 1 "), Value("Dokument 2 "), Value(true),          Value(true),
        Value(false),      Value("T"),           Value("T"),           Value("T"),           Value(false),
        Value("S  "),      Value(true),          Value("Dokument 3 "), Value("Dokument 4 ")};
    // A file without records must behave like a file that is not there. The pass without files
    // comes first, since the other one leaves its files in the folder.
    for (bool empty_file : {false, true}) {
        SCOPED_TRACE(empty_file ? "empty files" : "no files");
        if (empty_file)
            for (const char* f : {"kadryup.mem", "DezaMem.mem", "Pla_.mem", "ZUS2017.MEM"}) mem(f, {});
        auto up = hr::INICKADUP();
        // The sizes are asserted, not just expected, because the indexing that follows would run
        // past a shorter array.
        ASSERT_EQ(up.size(), kadryup.size());
        for (std::size_t i = 0; i < up.size(); ++i) {
            EXPECT_EQ(up[i].type(), kadryup[i].type()) << i + 1;
            // Types are compared separately above, so here two numbers may also pass on equal
            // amounts when the whole values do not compare equal.
            EXPECT_TRUE(up[i] == kadryup[i] || (up[i].is_number() && up[i].number() == kadryup[i].number()))
                << "item " << i + 1;
        }
        auto pla = hr::INICKADPLA();
        ASSERT_EQ(pla.size(), 34u);
        EXPECT_EQ(pla[0], blanks(15));
        EXPECT_EQ(pla[11], blanks(20));  // voivodeship: 15 blanks padded to 20
        EXPECT_EQ(pla[14], blanks(7));
        // An unset date is still of the date type, with an empty date in it; it is not nil.
        EXPECT_TRUE(pla[26].is_date() && pla[26].date().empty());
        EXPECT_EQ(pla[32].number(), 5);
        auto zus = hr::INICZUSMEM();
        ASSERT_EQ(zus.size(), 14u);
        EXPECT_EQ(zus[3], blanks(50));  // the payer's short name
        EXPECT_EQ(zus[5], blanks(31));
        EXPECT_EQ(zus[10], Value("DO"));
        // The default path has 9 characters, and 34 spaces bring the item to 43.
        EXPECT_EQ(zus[12].text(), "\\TQ\\EXPL\\" + std::string(34, ' '));
        auto kzp = hr::INICKZPMEM();
        ASSERT_EQ(kzp.size(), 9u);
        // Texts are held in code page 852, where the Polish letter is one byte, so the UTF-8
        // literal must be converted before comparing.
        EXPECT_EQ(kzp[0], Value(rt::utf8_to_cp852("Potrącenia 1")));
        EXPECT_EQ(kzp[8], Value(false));
        auto rates = hr::SETZUSUBSPMEM(Value::integer(2017));
        ASSERT_EQ(rates.size(), 25u);
        EXPECT_DOUBLE_EQ(rates[0].number(), 177660.00);
        EXPECT_DOUBLE_EQ(rates[4].number(), 1.67);
        EXPECT_DOUBLE_EQ(rates[6].number(), 7.30);
        EXPECT_DOUBLE_EQ(rates[22].number(), 1.5);
        EXPECT_EQ(rates[24], Value("Z"));
        // Defaults depend on the period: with no rates stored for either year, item 23 is 1.5 for
        // 2017 but 0 for 2005.
        EXPECT_DOUBLE_EQ(hr::SETZUSUBSPMEM(Value::integer(2005))[22].number(), 0);
    }
}

TEST_F(StoresTest, ValuesOfTheWrongTypeTakeTheirDefaultsAndTextsArePadded) {
    // Just UP_WIEK has the wrong type here. The logical and the year are proper values and must
    // come through unchanged.
    mem("kadryup.mem", {{"UP_WIEK", Value("16")}, {"UP_SW", Value(true)}, {"UP_NOWROK", Value::integer(2021)}});
    mem("DezaMem.mem", {{"PLA_NRD", Value("12")},
                        {"PLA_NRL", Value("12345")},
                        {"PLA_WOJ", Value("MAZOWIECKIE")},
                        {"PLA_NAZ1", Value(std::string(45, 'X'))},
                        {"PLA_NZSK", Value("Firma")},
                        {"PLA_DKK", Value("5")}});
    EXPECT_EQ(hr::KADRYUP(3).number(), 16);
    // The stored text "16" spells the same amount as the default 16, so the type shows that the
    // text itself was not handed on.
    EXPECT_TRUE(hr::KADRYUP(3).is_number());
    EXPECT_EQ(hr::KADRYUP(2), Value(true));
    EXPECT_EQ(hr::KADRYUP(4).number(), 2021);
    // The list has 29 items; a number past its end gives nil instead of an error.
    EXPECT_TRUE(hr::KADRYUP(30).is_nil());
    EXPECT_EQ(hr::KADPLA(15), Value("12     "));
    EXPECT_EQ(hr::KADPLA(16), Value("12345"));  // a longer flat number is not cut
    // 11 letters are filled up with 9 spaces to the width of 20 that the unset item has.
    EXPECT_EQ(hr::KADPLA(12), Value("MAZOWIECKIE         "));
    // The 45 characters stored are cut to 40. Cutting goes by item: the flat number in item 16
    // keeps its full length.
    EXPECT_EQ(hr::KADPLA(2), Value(std::string(40, 'X')));
    EXPECT_EQ(hr::KADPLA(33).number(), 5);
    // The payer of the insurer part defaults to the short name; the surname then to that name.
    EXPECT_EQ(hr::ZUSMEM(4), Value("Firma"));
    mem("Pla_.mem", {{"PLM_ZNAZW", Value("Kowalski Jan")}, {"PLM_ZIMIE", Value("Jan")}});
    // The reload is needed because the call for item 4 has already filled the cache. 12 characters
    // and 19 spaces make the item's width of 31.
    EXPECT_EQ(hr::ZUSMEM(6, true), Value(std::string("Kowalski Jan") + std::string(19, ' ')));
    // No second reload: the call above refreshed the whole array, not just item 6. Here 3
    // characters and 19 spaces make 22.
    EXPECT_EQ(hr::ZUSMEM(5), Value("Jan" + std::string(19, ' ')));
}

TEST_F(StoresTest, StoresUseTheFolderOfTheChosenSet) {
    mem("kadryup.mem", {{"UP_WIEK", Value::integer(18)}});
    // Fills the cache from the current folder, before any set is chosen.
    EXPECT_EQ(hr::KADRYUP(3).number(), 18);
    choose_folder("\\TQ\\KADPLA");
    mem("C:\\TQ\\KADPLA\\KADRYUP.MEM", {{"UP_WIEK", Value::integer(15)}});
    EXPECT_EQ(hr::KADRYUP(3).number(), 18);  // cached until reloaded
    EXPECT_EQ(hr::KADRYUP(3, true).number(), 15);
    auto items = hr::INICKADUP();
    // 17 differs from both the 18 and the 15 on disk, so the checks below can tell which file was
    // written.
    items[2] = Value::integer(17);
    ASSERT_TRUE(hr::ZAPKADRYUP(items));
    EXPECT_EQ(hr::KADRYUP(3).number(), 17);                // the writer reloads its cache
    EXPECT_EQ(read("kadryup.mem")[0].value.number(), 18);  // the current folder's file is not touched
}

TEST_F(StoresTest, WritersKeepEveryOtherVariableOfTheFile) {
    // Pla_.mem as payroll leaves it: its own variables, a name the stores do not know, a text of another module.
    const std::vector<MemEntry> payroll = {{"PLM_PTR1", Value("Składki")},
                                           {"PLM_RB", Value::number(2.5, 5, 1)},
                                           {"PLM_WPIS", Value::integer(10)},
                                           {"PLM_NOWA", Value(true)},
                                           {"INNA", Value("x")}};
    mem("Pla_.mem", payroll);
    // The raw bytes are kept because comparing values would not show a record that was rewritten
    // in another layout.
    const std::string before = bytes_of("Pla_.mem");
    auto kzp = hr::INICKZPMEM();
    kzp[0] = Value("nie zapisywać");  // items 1 and 2 belong to payroll
    kzp[2] = Value::integer(25);
    kzp[7] = Value(true);
    ASSERT_TRUE(hr::ZAPKZPMEM(kzp));
    auto after = read("Pla_.mem");
    auto get = [&](const char* name) { return hr::find_record(after, name); };
    // The edit to item 1 was not stored: the writer skips the items that payroll owns, although it
    // is handed the whole array.
    EXPECT_EQ(*get("PLM_PTR1"), payroll[0].value);
    EXPECT_EQ(get("PLM_WPIS")->number(), 25);
    // PLM_WPSK was not in the file, so the save adds a record for it, while PLM_WPIS, which was
    // there, just changes from 10 to 25.
    EXPECT_EQ(*get("PLM_WPSK"), Value(true));
    EXPECT_EQ(*get("PLM_NOWA"), Value(true));
    EXPECT_EQ(*get("INNA"), Value("x"));
    // The records that were not written are the same bytes: the first 32+9 are PLM_PTR1's.
    EXPECT_EQ(bytes_of("Pla_.mem").substr(0, 41), before.substr(0, 41));

    // A second store now saves into the same file, which must leave both payroll's records and the
    // ones just saved by the first store as they are.
    auto zus = hr::INICZUSMEM();
    zus[13] = Value("2");
    ASSERT_TRUE(hr::ZAPZUSMEM(zus));
    EXPECT_EQ(hr::ZUSMEM(14, true), Value("2"));
    // Reloaded from disk, so the 25 proves that ZAPZUSMEM kept the other store's record.
    EXPECT_EQ(hr::KZPMEM(3, true).number(), 25);
    EXPECT_EQ(hr::KZPMEM(1), payroll[0].value);
    // The whole value is compared with the original 2.5, which was built with width 5 and one
    // decimal.
    EXPECT_EQ(*hr::find_record(read("Pla_.mem"), "PLM_RB"), payroll[1].value);
    // The 11-character name is kept under its first 10.
    EXPECT_NE(hr::find_record(read("Pla_.mem"), "PLM_ZWNIOC"), nullptr);
    // The save's lock file goes when the save is done (Pla_.mem is payroll's too: nothing of ours stays beside it).
    EXPECT_FALSE(std::filesystem::exists(native("Pla_.mem.LCK")));
}

TEST_F(StoresTest, ContributionRatesByPeriod) {
    mem("ZUS2017.MEM", {{"ZUS_WYP", Value::number(1.80, 2)}, {"ZUS_EMERYT", Value::number(17.0, 2)}});
    mem("ZUS2018.MEM", {{"ZUS_WYP", Value::number(1.93, 2)},
                        {"ZUS_PPE", Value::number(8.0, 2)},
                        {"ZUS_EMERYT", Value::number(18.0, 2)}});
    mem("ZUS1905_.MEM", {{"ZUS_EMERYT", Value::number(19.0, 2)}});  // no accident rate of its own
    // A four-digit text is a year and a month. "1907" takes 1905_, the latest monthly file not
    // after it; "1903" comes before that file and falls back to the yearly 2018. The accident rate
    // 1.93 in the first row is filled in from ZUS2018.MEM, since 1905_ has none and the built-in
    // default is another figure.
    struct Case {
        Value period;
        const char* name;
        double pension, accident, second;
    } cases[] = {
        {Value("1907"), "1905_", 19.0, 1.93, 8.0},        {Value("1903"), "2018", 18.0, 1.93, 8.0},
        {Value::integer(2017), "2017", 17.0, 1.80, 7.30}, {Value("1801"), "2018", 18.0, 1.93, 8.0},
        {Value("1712"), "2017", 17.0, 1.80, 7.30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A period may also be a plain year given as a number. The name lookup takes text, so that
        // row checks just the rates.
        if (c.period.is_text()) {
            EXPECT_EQ(hr::USTZUSUBSPMEM(c.period.text(), false), c.name);
        }
        auto rates = hr::SETZUSUBSPMEM(c.period);
        EXPECT_DOUBLE_EQ(rates[1].number(), c.pension);
        EXPECT_DOUBLE_EQ(rates[4].number(), c.accident);
        // For 2017 this is the built-in 7.30, because ZUS2017.MEM has no ZUS_PPE record.
        EXPECT_DOUBLE_EQ(rates[6].number(), c.second);
    }
    EXPECT_EQ(hr::USTZUSUBSPMEM("1601", false), "1601");  // nothing that early
    EXPECT_EQ(hr::USTZUSUBSPMEM("1807", true), "2018");
    // With true the answer is the name belonging to the period itself, whether or not such a file
    // exists: there is no ZUS1907_.MEM here, and with false the same period gave 1905_.
    EXPECT_EQ(hr::USTZUSUBSPMEM("1907", true), "1907_");

    // The cached rates change only on request.
    EXPECT_DOUBLE_EQ(hr::ZUSUBSPMEM(2, false, Value("1907")).number(), 19.0);
    // The period is ignored while rates are cached: "1903" by itself would give 18.0.
    EXPECT_DOUBLE_EQ(hr::ZUSUBSPMEM(2, false, Value("1903")).number(), 19.0);
    EXPECT_DOUBLE_EQ(hr::ZUSUBSPMEM(2, true, Value("1903")).number(), 18.0);

    // Read as year and month, "2002" is February 2020, which is why the save below goes to
    // ZUS2002_.MEM.
    auto rates = hr::SETZUSUBSPMEM(Value("2002"));
    rates[1] = Value::number(20.0, 2);
    ASSERT_TRUE(hr::ZAPZUSUBSPMEM(rates, "2002"));
    EXPECT_DOUBLE_EQ(hr::find_record(read("ZUS2002_.MEM"), "ZUS_EMERYT")->number(), 20.0);
    // A period in 2017 is refused, and the caller learns it from the false result.
    EXPECT_FALSE(hr::ZAPZUSUBSPMEM(rates, "1712"));
}

TEST_F(StoresTest, StationParametersAndTheMouseCodes) {
    auto& mv = rt::memvars();
    mv.declare_public("PRNTR") = Value::integer(5);
    mv.declare_public("VATKL") = Value(false);
    // Without the file nothing is copied.
    hr::CZYT_DOD_PAR();
    EXPECT_EQ(mv.find("PRNTR")->number(), 5);
    // The mouse variables get their values even when there is no file to read.
    EXPECT_EQ(mv.find("DODMOUSEDBL")->number(), 1006);

    // A file written elsewhere: the right button, the reverse codes under names cut short, twice.
    mem("DODPAR.MEM", {{"DODTR", Value::integer(9)},
                       {"DODVATKL", Value(true)},
                       {"DODMOUSEBT", Value::integer(1004)},
                       {"DODMOUSEBT", Value::integer(1002)},
                       {"DODMOUSEDB", Value::integer(1006)},
                       {"DODGUSLOG", Value("klucz")}});
    hr::CZYT_DOD_PAR();
    EXPECT_EQ(mv.find("PRNTR")->number(), 9);
    EXPECT_EQ(*mv.find("VATKL"), Value(true));
    // Names in the file hold 10 characters, so DODMOUSEBTN and DODMOUSEBTNREV both end up as
    // DODMOUSEBT. The first record, 1004, goes to the button and not the later 1002.
    EXPECT_EQ(mv.find("DODMOUSEBTN")->number(), 1004);
    EXPECT_EQ(mv.find("DODMOUSEBTNREV")->number(), 1002);
    // The stored DODMOUSEDB of 1006 is not taken over: the double-click code follows the button,
    // so 1004 brings 1007 and leaves 1006 as the reverse.
    EXPECT_EQ(mv.find("DODMOUSEDBL")->number(), 1007);
    EXPECT_EQ(mv.find("DODMOUSEDBLREV")->number(), 1006);
    EXPECT_FALSE(mv.exists("DODGUSLOG"));

    // Saving: one record per stored name, no access key, and it reads back the same.
    mv.find("DODMOUSEBTN")->operator=(Value::integer(1002));
    mv.find("PRNTR")->operator=(Value::integer(3));
    ASSERT_TRUE(hr::SAVEDODPAR());
    auto saved = read("DODPAR.MEM");
    std::vector<std::string> names;
    for (const auto& e : saved) names.push_back(e.name);
    // Sorting puts equal names side by side, which adjacent_find needs. The file being replaced
    // had DODMOUSEBT twice.
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end());
    EXPECT_EQ(hr::find_record(saved, "DODGUSLOG"), nullptr);
    EXPECT_EQ(hr::find_record(saved, "DODMOUSEBT")->number(), 1002);
    hr::CZYT_DOD_PAR();
    EXPECT_EQ(mv.find("PRNTR")->number(), 3);
    // The reverse code is worked out again from the button: with 1002 saved for the button, it
    // becomes 1004.
    EXPECT_EQ(mv.find("DODMOUSEBTNREV")->number(), 1004);
}

TEST_F(StoresTest, VarsaveRecordsTheEventAndGivesUpWhenItCannotWrite) {
    // VARSAVE finds the variables by name mask, so this scope has to stay alive through all the
    // saves below.
    rt::PrivateScope scope;
    scope.declare("up_wiek", Value::integer(20));
    ASSERT_TRUE(hr::VARSAVE("kadryup.mem", "up_*"));
    EXPECT_FALSE(hr::change_register_exists());  // no change register table, none made
    ASSERT_TRUE(hr::create_change_register());
    ASSERT_TRUE(hr::VARSAVE("kadryup.mem", "up_*"));
    {
        auto& ws = rt::dbf::Workspace::instance();
        // The selected work area is remembered and selected again at the end, so that looking into
        // the register does not change where later calls work.
        const int keep = ws.current_number();
        ws.use(499, native("C:\\TQ\\INSTAL\\REJZMIA.DBF").string(), "RZCOPY", {});
        auto& rz = ws.area(499);
        // Two saves have succeeded but just one is recorded, as the first ran before the register
        // existed.
        ASSERT_EQ(rz.reccount(), 1u);
        rz.go_top();
        auto text = [&](const char* f) { return rt::fmt::trimmed(rz.get(f).text()); };
        EXPECT_EQ(text("POLE"), "Zapisano parametry");
        EXPECT_EQ(text("NAZWAZB"), "kadryup");
        EXPECT_EQ(text("SYMBOL"), "kadryup.mem");
        ws.close(499);
        ws.select(keep);
    }

    // A folder that does not exist: the error is offered for retry (never to the program's error handler, which
    // would end the program); nobody to answer gives up.
    int handled = 0;
    // Counts the calls without ending the program, so the test can show at the end that no error
    // came this way.
    auto old_handler = rt::set_error_handler([&](const rt::ErrorInfo&) {
        ++handled;
        return Value();
    });
    alerts.clear();
    EXPECT_FALSE(hr::VARSAVE("\\BRAK\\kadryup.mem", "up_*"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("(DOS 3)"), std::string::npos) << alerts[0];
    // A damaged file is not replaced by one holding only the saved variables.
    put_bytes("Pla_.mem", std::string("PLM_PTR1\0\0\0", 11) + "\xC3");
    scope.declare("plm_wpis", Value::integer(1));
    EXPECT_FALSE(hr::VARSAVE("Pla_.mem", "plm_*"));
    // The damaged file is an 11-byte name field and one more byte, too short for a 32-byte record
    // header. The same 12 bytes after the refused save mean it was left alone.
    EXPECT_EQ(bytes_of("Pla_.mem").size(), 12u);
    EXPECT_EQ(handled, 0);
    // The handler refers to the local counter, so it must be replaced before the test returns.
    rt::set_error_handler(old_handler);
}

}  // namespace
