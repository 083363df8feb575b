/*
 * Pins down how the data-set path helpers split, join and probe DOS-style paths. The plain TEST
 * cases compare returned strings and lists from tables of inputs, and those that ask for module
 * names without a number first select module 6 with USER_SYSTEM. The DataSetFolders cases work on
 * folders and drives that must exist, so they run on StartupFixture and also check that probing
 * leaves no files behind. The last one runs a real form on a headless console, because the check
 * it tests works on the field being read.
 */
#include "startup/datasets/paths.hpp"

#include <gtest/gtest.h>

#include "runtime/console/headless.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/users/user.hpp"
#include "tests/startup/startup_fixture.hpp"

namespace {

// The rows fix the edge cases: a bare drive "C:" gets no slash, blanks around a path are dropped,
// and a blank path stays empty. With two dots the name ends at the first and the extension starts
// after the last, so "Pla_.mem.bak" gives "Pla_" and "bak".
TEST(DataSetPaths, SlashesAndParts) {
    struct Case {
        const char* fn;
        const char* in;
        const char* out;
    } cases[] = {
        {"PATHSLASH", "C:", "C:"},
        {"PATHSLASH", "  C:\\TQ  ", "C:\\TQ\\"},
        {"PATHSLASH", "\\TQ\\", "\\TQ\\"},
        {"PATHSLASH", "   ", ""},
        {"PATHNOTSLASH", " \\TQ\\KADPLA\\ ", "\\TQ\\KADPLA"},
        {"PATHNOTSLASH", "KADRY", "KADRY"},
        {"EXTRACTPATH", "C:\\TQ\\KADPLA\\PRACOW.DBF", "C:\\TQ\\KADPLA\\"},
        {"EXTRACTPATH", "PRACOW.DBF", ""},
        {"EXTRACTFILE", "C:\\TQ\\KADPLA\\PRACOW.DBF", "PRACOW.DBF"},
        {"EXTRACTFILE", "C:\\TQ\\", ""},
        {"EXTRACTNAME", "Pla_.mem.bak", "Pla_"},
        {"EXTRACTEXT", "Pla_.mem.bak", "bak"},
        {"EXTRACTEXT", "KADRY", ""},
        {"DRIVENAME", "d:\\ARCH", "D"},
        {"DRIVENAME", "\\TQ\\INSTAL", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fn) + "(" + c.in + ")");
        std::string out;
        std::string_view fn = c.fn;
        // The name in the row selects the helper. A name that matches none of these leaves out
        // empty, so a new helper needs its own line here as well as its rows.
        if (fn == "PATHSLASH") out = hr::PATHSLASH(c.in);
        if (fn == "PATHNOTSLASH") out = hr::PATHNOTSLASH(c.in);
        if (fn == "EXTRACTPATH") out = hr::EXTRACTPATH(c.in);
        if (fn == "EXTRACTFILE") out = hr::EXTRACTFILE(c.in);
        if (fn == "EXTRACTNAME") out = hr::EXTRACTNAME(c.in);
        if (fn == "EXTRACTEXT") out = hr::EXTRACTEXT(c.in);
        if (fn == "DRIVENAME") out = hr::DRIVENAME(c.in);
        EXPECT_EQ(out, c.out);
    }
    // The folders come deepest first, with the drive as the last element.
    EXPECT_EQ(hr::PATHTODIR("C:\\TQ\\KADPLA\\"), (std::vector<std::string>{"KADPLA", "TQ", "C:"}));
    // The flag decides whether a missing slash is put in; with false the two parts are joined
    // exactly as given.
    EXPECT_EQ(hr::PATHFILE("\\TQ", "X.MEM", true), "\\TQ\\X.MEM");
    EXPECT_EQ(hr::PATHFILE("\\TQ", "X.MEM", false), "\\TQX.MEM");
}

TEST(DataSetPaths, ModuleFileNamesAreCutTo8) {
    struct Case {
        const char* short_name;
        const char* suffix;
        const char* out;
    } cases[] = {
        {"DEZA", "MEM", "DEZAMEM"},        {"DEZA", "PASW", "DEZAPASW"},
        {"KADRYPLACE", "MEM", "KADRYPLA"}, {"KP  ", "DIR", "KPDIR"},  // trailing blanks go behind the suffix
        {"KADRY  ", "PASW", "KADRYPAS"},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::cut_to_8(c.short_name, c.suffix), c.out) << c.short_name;
    // The names below depend on the selected module, whose short name here is DEZA. A number given
    // to PATHDIR replaces the extension, padded to three digits: 7 becomes ".007".
    hr::USER_SYSTEM(6);
    EXPECT_EQ(hr::PATHDEF(), "DEZADEF.MEM");
    EXPECT_EQ(hr::PATHDIR(), "DEZADIR.MEM");
    EXPECT_EQ(hr::PATHDIR(7), "DEZADIR.007");
    EXPECT_EQ(hr::parameter_file_name(), "DEZAMEM.MEM");
    EXPECT_EQ(hr::last_choice_file(), "LAST_006.CFG");
}

TEST(DataSetPaths, ModuleNames) {
    struct Case {
        int n;
        const char* name;
    } cases[] = {{1, "Sprzedaż"}, {6, "Dovur"}, {9, "Administrator"}, {14, "Środki trwałe"}, {10, ""}, {0, ""}};
    // SYSNAME answers in code page 852 while the table is UTF-8, hence the conversion. Numbers
    // without a module, 10 and 0, give an empty name.
    for (auto c : cases) EXPECT_EQ(hr::SYSNAME(c.n), rt::utf8_to_cp852(c.name)) << c.n;
    hr::USER_SYSTEM(6);
    EXPECT_EQ(hr::SYSNAME(), "Dovur");
    // The list is not in number order: its last of 15 entries is module 9, so a position can't
    // serve as a module number.
    ASSERT_EQ(hr::SYSLIST().size(), 15u);
    EXPECT_EQ(hr::SYSLIST().back().number, 9);
}

// Numbers match whole, so 1 is not found in " 12 3 ". The three-byte mark lets any given number
// in, but only at the start of the list after optional blanks; behind "5 " it does not. An absent
// number is never in.
TEST(DataSetPaths, NumberLists) {
    struct Case {
        const char* list;
        std::optional<long> n;
        bool in;
    } cases[] = {
        {"1 2 3", 2, true},
        {" 12 3 ", 1, false},
        {"12", 12, true},
        {"", 1, false},
        {"1 2", std::nullopt, false},
        {"\x01\xF6\x02", 99, true},
        {"  \x01\xF6\x02", 5, true},
        {"\x01\xF6\x02", std::nullopt, false},
        {"5 \x01\xF6\x02", 6, false},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::in_number_list(c.list, c.n), c.in) << c.list << " " << c.n.value_or(-1);
}

class DataSetFolders : public StartupFixture {};

TEST_F(DataSetFolders, ProbesAndFoldersLeaveNothingBehindAndKeepTheCurrentFolder) {
    const auto cwd = rt::fs::current_dir();
    EXPECT_TRUE(hr::PATHEXIST(""));
    EXPECT_TRUE(hr::PATHEXIST("C:\\TQ\\INSTAL\\"));
    EXPECT_FALSE(hr::PATHEXIST("C:\\TQ\\BRAK"));
    EXPECT_TRUE(hr::PATHACCESIBLE("\\TQ\\INSTAL"));
    EXPECT_FALSE(hr::PATHACCESIBLE("\\TQ\\BRAK"));
    // The access probe must have removed whatever it wrote.
    EXPECT_TRUE(rt::fs::list_dir("\\TQ\\INSTAL\\").empty());
    EXPECT_TRUE(hr::PATHPREPARE("\\TQ\\NOWY\\A\\B"));
    EXPECT_TRUE(rt::fs::dir_exists("\\TQ\\NOWY\\A\\B"));
    // A plain file stands where a folder is needed, so the path below it can't be prepared.
    put_bytes("C:\\TQ\\PLIK", "x");
    EXPECT_FALSE(hr::PATHPREPARE("\\TQ\\PLIK\\A"));
    EXPECT_EQ(rt::fs::current_dir(), cwd);
    EXPECT_TRUE(hr::ISREADABLE("C"));
    EXPECT_FALSE(hr::ISREADABLE("B"));
    EXPECT_FALSE(hr::ISREADABLE("Q"));
}

TEST_F(DataSetFolders, DrivesAAndBAreDrivesLikeTheOthers) {
    EXPECT_FALSE(hr::ISREADABLE("A"));
    EXPECT_FALSE(hr::ISWRITEABLE("A"));
    // Creating the root is what makes drive A exist; the same questions were answered false just
    // before.
    rt::fs::make_dirs("A:\\");
    EXPECT_TRUE(hr::ISREADABLE("a"));
    EXPECT_TRUE(hr::ISWRITEABLE("A:"));
    EXPECT_TRUE(rt::fs::list_dir("A:\\").empty());  // the probe left nothing
    EXPECT_FALSE(hr::ISREADABLE("1"));
    EXPECT_FALSE(hr::ISWRITEABLE(""));
}

TEST_F(DataSetFolders, FolderFieldGetsItsSlashAndMustBeAccessible) {
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    // Padded to 20 so that the field has room for the slash added to it.
    rt::Value good(rt::fmt::padr("\\TQ\\INSTAL", 20)), bad(rt::fmt::padr("\\TQ\\BRAK", 20));
    hr::FormFields f{hr::ALERTGET(rt::GetSetBlock::of(good), "A", {}, {}, {}, {}, {}, {}, {}, 1, 1),
                     hr::ALERTGET(rt::GetSetBlock::of(bad), "B", {}, {}, {}, {}, {}, {}, {}, 2, 1)};
    std::vector<bool> results;
    for (auto& g : f) {
        // Warnings are shown outside the final pass (which every form ending other than by Esc now runs).
        g->valid_check = [&](hr::BGet&, bool final_pass) {
            // The result is only recorded and the field accepted regardless, so the form moves on
            // to the second field even after a refusal.
            if (!final_pass) results.push_back(hr::SPR_SC(true));
            return true;
        };
    }
    hc.input().push_keys({rt::key::Enter, rt::key::Enter});
    hr::READMODAL(f);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(good.text(), rt::fmt::padr("\\TQ\\INSTAL\\", 20));
    EXPECT_EQ(bad.text(), rt::fmt::padr("\\TQ\\BRAK\\", 20));
    EXPECT_EQ(alerts, std::vector<std::string>{rt::utf8_to_cp852("Brak dostępu do katalogu: \\TQ\\BRAK\\")});
    EXPECT_TRUE(hr::SPR_SC(true));  // no field being read
}

}  // namespace
