#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "catalog/catalog.hpp"
#include "catalog/state.hpp"
#include "common/arraytext.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/program/program.hpp"
#include "support/child_process.hpp"
#include "tests/startup/datasets/dataset_fixture.hpp"

namespace {

using rt::Value;

class ChoiceTest : public DataSetFixture {
protected:
    // Two departments with two sets each, the second set of department 2 not for this module.
    void two_departments() {
        add_department(1, "FIRMA_A");
        add_department(2, "FIRMA_B");
        add_set(1, "Zestaw A1", "FIRMA_A", "6 7", "\\TQ\\A1");
        add_set(2, "Zestaw A2", "FIRMA_A", "6", "\\TQ\\A2");
        add_set(3, "Zestaw B1", "FIRMA_B", "6", "\\TQ\\B1");
        add_set(4, "Zestaw B2", "FIRMA_B", "7", "\\TQ\\B2");
    }
    void write_last(int department, int set, bool yesterday) {
        ASSERT_TRUE(hr::WRITEARRAY("LAST_006.CFG", Value::array(rt::Array{n(department), n(set)})));
        if (yesterday) {
            auto p = native("LAST_006.CFG");
            std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) - std::chrono::hours(24));
        }
    }
    static bool choose(bool reuse = false, bool quiet = false) { return hr::SETDRVRGET(Value("00_ZA2"), reuse, quiet); }
};

TEST_F(ChoiceTest, ChoiceMakesTheRecordAndTheClassFoldersCurrent) {
    two_departments();
    add_user(" 0", "1 2 3 4", "1 2");
    answers = {2, 1};  // FIRMA_B, then its only allowed set is taken without asking
    ASSERT_TRUE(choose());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, rt::utf8_to_cp852("Wybierz oddział"));
    EXPECT_EQ(asked[0].items, (std::vector<std::string>{"FIRMA_A", "FIRMA_B"}));

    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 3);
    EXPECT_EQ(hr::SETDRVRPAR(2).text().substr(0, 9), "Zestaw B1");
    EXPECT_EQ(hr::SETDRVRPAR(4).number(), 2);
    EXPECT_EQ(hr::SETDRVRPAR(7).text().substr(0, 13), "Firma FIRMA_B");
    EXPECT_EQ(hr::SETDRVRPAR(21).text(), "PLN");
    EXPECT_EQ(hr::SETDRVRPAR(23).text().substr(0, 11), "\\TQ\\FIRMA_B");
    bool found = false;
    EXPECT_EQ(hr::SETDRVRPATH("00_ZA2", found), "\\TQ\\B1");
    EXPECT_TRUE(found);
    // What the rest of the system reads: the catalogue's class folders and the session's data set.
    EXPECT_EQ(hr::class_directory("00_ZA2"), "\\TQ\\B1");
    EXPECT_EQ(hr::session().dataset, "3");
    // A class the set does not have: no folder, and the caller knows.
    EXPECT_EQ(hr::SETDRVRPATH("00_KAL", found), "");
    EXPECT_FALSE(found);
    // The choice is remembered for today.
    Value last;
    ASSERT_TRUE(hr::read_array_file("LAST_006.CFG", last).ok);
    EXPECT_EQ(last.array_items()[0].number(), 2);
    EXPECT_EQ(last.array_items()[1].number(), 3);
}

TEST_F(ChoiceTest, UsersTableOpenBeforeStaysOpenWhereItWas) {
    two_departments();
    add_user(" 0", "1", "1");
    add_user(" 7", "1", "1");
    ASSERT_TRUE(hr::KELPOPEN(3, std::nullopt, "E"));
    const int area = ws().current_number();
    ws().current().set_order(2);
    ws().current().go_bottom();
    const auto record = ws().current().recno();
    ASSERT_TRUE(choose(false, true));
    ASSERT_TRUE(ws().area(area).used());
    EXPECT_EQ(ws().area(area).order(), 2);
    EXPECT_EQ(ws().area(area).recno(), record);
}

TEST_F(ChoiceTest, LastChoiceIsReusedOnlyWhenWrittenToday) {
    two_departments();
    add_user(" 0", "1 2 3 4", "1 2");
    struct Case {
        bool yesterday;
        bool asks;
    } cases[] = {{false, false}, {true, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.yesterday ? "yesterday" : "today");
        hr::reset_dataset_state();
        asked.clear();
        write_last(1, 2, c.yesterday);
        answers = {1, 1};
        ASSERT_TRUE(choose(true));
        EXPECT_EQ(!asked.empty(), c.asks);
        EXPECT_EQ(hr::SETDRVRPAR(1).number(), c.asks ? 1 : 2);
    }
}

TEST_F(ChoiceTest, ReusedChoiceStillPassesTheFilters) {
    two_departments();
    add_user(" 0", "1 2 3", "1 2");
    write_last(2, 4, false);  // set 4 is not for this module
    answers = {1, 2};
    ASSERT_TRUE(choose(true));
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 2);
}

TEST_F(ChoiceTest, SetsOfferedFollowTheUsersListsAndTheModulesOfTheSet) {
    two_departments();
    struct Case {
        std::string sets, groups;
        std::vector<std::string> sets_offered;  // after choosing FIRMA_A (or the only department)
    } cases[] = {
        {"1 2 3 4", "1 2", {"Zestaw A1", "Zestaw A2"}},
        {hr::all_marker(), "1 2", {"Zestaw A1", "Zestaw A2"}},
        {"  " + hr::all_marker() + " ", "1 2", {"Zestaw A1", "Zestaw A2"}},
        {"2", "1 2", {}},  // only one set: taken without a list
        {"12 21", "1 2", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sets);
        hr::reset_dataset_state();
        ws().close_all();
        hr::KELPOPEN(3, std::nullopt, "EX");
        auto& uz = ws().current();
        uz.go_top();
        if (uz.eof()) {
            uz.append_blank();
            uz.put("NR_UZYTK", Value(" 0"));
            uz.put("AKTYWNY", Value(true));
        }
        uz.put("SETS", Value(c.sets));
        uz.put("GROUPS", Value(c.groups));
        uz.commit();
        hr::KELPCLOSE(3);
        asked.clear();
        answers = {1, 1};
        choose();
        std::vector<std::string> set_list;
        for (const auto& a : asked)
            if (a.title == rt::utf8_to_cp852("Wybierz zestaw danych")) set_list = a.items;
        EXPECT_EQ(set_list, c.sets_offered);
    }
}

TEST_F(ChoiceTest, SetWithoutThisModuleIsNotOffered) {
    add_department(1, "FIRMA_A");
    add_set(1, "Zestaw A1", "FIRMA_A", "6", "\\TQ\\A1");
    add_set(2, "Zestaw A2", "FIRMA_A", "7 16", "\\TQ\\A2");
    add_user(" 0", hr::all_marker(), "1");
    ASSERT_TRUE(choose());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 1);
}

TEST_F(ChoiceTest, SingleDepartmentAndSetIsTakenWithOneMessageUnlessQuietOrReused) {
    add_department(1, "FIRMA_A", "Centrala");
    add_set(1, "Zestaw A1", "FIRMA_A", "6", "\\TQ\\A1");
    add_user(" 0", "1", "1");
    const std::string message =
        rt::utf8_to_cp852("W module: Dovur;masz dostęp do jednego zestawu danych:;Zestaw A1 (Centrala)");
    struct Case {
        bool reuse, quiet, message;
    } cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    for (auto c : cases) {
        alerts.clear();
        std::error_code ec;
        std::filesystem::remove(native("LAST_006.CFG"), ec);
        ASSERT_TRUE(choose(c.reuse, c.quiet));
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(alerts, c.message ? std::vector<std::string>{message} : std::vector<std::string>{});
        EXPECT_TRUE(hr::SETDRVRSINGLETON());
    }
}

TEST_F(ChoiceTest, RefusalsLeaveThePreviousRecordCurrent) {
    two_departments();
    add_set(5, "Bez parametrow", "FIRMA_A", "6", "\\TQ\\NOPAR", false);
    add_user(" 0", "1 2 3 5", "1 2");
    answers = {1, 2};  // the list goes by name: "Bez parametrow", "Zestaw A1", "Zestaw A2"
    ASSERT_TRUE(choose());
    ASSERT_EQ(hr::SETDRVRPAR(1).number(), 1);

    const std::string missing = rt::utf8_to_cp852("Brak zbioru parametrów modułu: Dovur");
    alerts.clear();
    answers = {1, 1};
    EXPECT_FALSE(choose());
    EXPECT_EQ(alerts, std::vector<std::string>{missing});
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 1);
    EXPECT_EQ(hr::session().dataset, "1");

    // Esc keeps the set chosen before.
    answers = {0};
    EXPECT_TRUE(choose());
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 1);
}

TEST_F(ChoiceTest, NoDepartmentOrNoSetForTheUser) {
    two_departments();
    struct Case {
        std::string sets, groups, message;
    } cases[] = {
        {"1 2 3", "", "Nie jesteś uprawniony;do pracy w żadnym oddziale!"},
        {"4", "2", "Nie jesteś uprawniony;do pracy w żadnym oddziale!"},  // the department has no set of its own
    };
    add_user(" 0", "", "");
    for (const auto& c : cases) {
        hr::KELPOPEN(3, std::nullopt, "EX");
        ws().current().go_top();
        ws().current().put("SETS", Value(c.sets));
        ws().current().put("GROUPS", Value(c.groups));
        ws().current().commit();
        hr::KELPCLOSE(3);
        alerts.clear();
        EXPECT_FALSE(choose());
        EXPECT_EQ(alerts, std::vector<std::string>{rt::utf8_to_cp852(c.message)});
    }
}

TEST_F(ChoiceTest, UnknownUserRefusesWithoutAsking) {
    two_departments();
    add_user(" 5", "1", "1");  // the logged user " 0" is not there
    EXPECT_FALSE(choose());
    EXPECT_TRUE(asked.empty());
}

TEST_F(ChoiceTest, ChosenDepartmentThatNoLongerPassesIsOfferedAgain) {
    two_departments();
    add_user(" 0", "1 2 3", "1 2");
    int calls = 0;
    bool refuse_next_check = true;
    // Passes while the list is built; the first check after the choice refuses, as if rights changed meanwhile.
    hr::Filter department = [&] {
        ++calls;
        if (!asked.empty() && refuse_next_check) {
            refuse_next_check = false;
            return false;
        }
        return true;
    };
    answers = {2, 2, 1};
    ASSERT_TRUE(hr::SETDRVRGET(Value("00_ZA2"), false, true, department, {}));
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, asked[1].title);
    EXPECT_EQ(hr::SETDRVRPAR(4).number(), 2);
}

TEST_F(ChoiceTest, ClassesResolveWithoutDepartmentCodes) {
    add_department(1, "FIRMA_A");
    add_set(1, "Zestaw A1", "FIRMA_A", "6", "\\TQ\\A1");
    add_class(77, "03_BA1", "\\TQ\\BANK");
    append(21, {{"SET", n(1)}, {"CLASS", n(77)}, {"TYPE", Value("03_BA1")}});
    append(24, {{"DEPT", Value("ODDZ01")}, {"CLASS", n(77)}, {"STATE", Value("A")}});
    add_user(" 0", "1", "1");
    ASSERT_TRUE(choose(false, true));
    EXPECT_EQ(hr::IDENTFA(), "ODDZ01");
    EXPECT_EQ(hr::IDENTDO(), "      ");
    EXPECT_TRUE(hr::REJESTRFA("A"));

    // The department codes table damaged: the classes still come from the set, the codes stay blank.
    ws().close_all();
    testsupport::write_bytes(native("C:\\TQ\\INSTAL\\SETDEPTS.DBF"), "not a table");
    hr::reset_dataset_state();
    ASSERT_TRUE(choose(false, true));
    bool found = false;
    EXPECT_EQ(hr::SETDRVRPATH("03_BA1", found), "\\TQ\\BANK");
    EXPECT_EQ(hr::SETDRVRPATH("00_ZA2", found), "\\TQ\\A1");
    EXPECT_EQ(hr::IDENTFA(), "      ");
}

TEST_F(ChoiceTest, ParameterFileOfAClassTheSetLacksIsMissing) {
    add_department(1, "FIRMA_A");
    add_set(1, "Zestaw A1", "FIRMA_A", "6", "\\TQ\\A1");
    add_user(" 0", "1", "1");
    // The current folder holds a parameter file: it must not stand in for the set's folder.
    rt::write_mem_file(native("DEZAMEM.MEM"), {});
    EXPECT_FALSE(hr::SETDRVRGET(Value("00_KAL"), false, true));
    EXPECT_EQ(alerts.back(), rt::utf8_to_cp852("Brak zbioru parametrów modułu: Dovur"));
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 0);
    // A class given as anything but a text needs no parameter file.
    EXPECT_TRUE(hr::SETDRVRGET(Value(), false, true));
}

TEST_F(ChoiceTest, ListsOnTheConsolePreselectTheCurrentChoice) {
    two_departments();
    add_user(" 0", "1 2 3", "1 2");
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    hr::install_dialog_hooks();
    // First choice: Down to FIRMA_B, Enter; its one set is taken.
    hc.input().push_keys({rt::key::Down, rt::key::Enter});
    ASSERT_TRUE(choose(false, true));
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 3);
    // Again: the list opens on FIRMA_B, so Enter alone keeps it.
    hc.input().push_keys({rt::key::Enter});
    ASSERT_TRUE(choose(false, true));
    EXPECT_EQ(hr::SETDRVRPAR(4).number(), 2);
    // Up to FIRMA_A; its set list opens on the first set (set 3 is not in it); Down and Enter pick the second.
    // Then Enter twice keeps both, the set list opening on the set now current.
    hc.input().push_keys({rt::key::Up, rt::key::Enter, rt::key::Down, rt::key::Enter});
    ASSERT_TRUE(choose(false, true));
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 2);
    hc.input().push_keys({rt::key::Enter, rt::key::Enter});
    ASSERT_TRUE(choose(false, true));
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 2);
}

// After the choice, what ended processes of ours left in the chosen set's folder goes (a temporary index, the
// employee numbers' lock file nobody holds); another set's folder is not touched.
TEST_F(ChoiceTest, WhatEndedProcessesLeftInTheChosenSetGoesAfterTheChoice) {
    two_departments();
    add_user(" 0", "1 2 3 4", "1 2");
    answers = {2, 1};
    ASSERT_TRUE(choose());
    const pid_t ended = testsupport::spawn([] { return 0; });
    testsupport::wait_for(ended);
    const std::string index = "$I" + std::to_string(ended) + "_0.NTX";
    for (const char* folder : {"\\TQ\\B1\\", "\\TQ\\A1\\"}) {
        rt::fs::make_dirs(folder);
        for (const std::string& name : {index, std::string("PERSONEL.DBF.LCK"), std::string("PERSONEL.DBF")})
            testsupport::write_bytes(native(folder + name), "x");
    }
    hr::clear_left_files();
    EXPECT_FALSE(std::filesystem::exists(native("\\TQ\\B1\\" + index)));
    EXPECT_FALSE(std::filesystem::exists(native("\\TQ\\B1\\PERSONEL.DBF.LCK")));
    EXPECT_TRUE(std::filesystem::exists(native("\\TQ\\B1\\PERSONEL.DBF")));
    for (const std::string& name : {index, std::string("PERSONEL.DBF.LCK")})
        EXPECT_TRUE(std::filesystem::exists(native("\\TQ\\A1\\" + name))) << name;
}

}  // namespace

namespace {

using rt::Value;

class UnreachedTest : public DataSetFixture {};

TEST_F(UnreachedTest, SetListsModulesAndDepartmentPaths) {
    add_department(1, "FIRMA_A");
    add_department(2, "FIRMA_B");
    add_set(1, "Zestaw A1", "FIRMA_A", "6 7", "\\TQ\\A1");
    add_set(3, "Zestaw B1", "FIRMA_B", "7", "\\TQ\\B1");
    add_class(77, "03_BA1", "\\TQ\\BANK");
    append(21, {{"SET", n(1)}, {"CLASS", n(77)}, {"TYPE", Value("03_BA1")}});
    append(24, {{"TYPE", Value("1")}, {"DEPT", Value("oddz01")}, {"CLASS", n(77)}, {"STATE", Value("A")}});
    add_user(" 0", "1 3", "1 2");

    auto sets = hr::GETSETS();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].label.substr(0, 15), "FIRMA_A        ");
    EXPECT_EQ(sets[1].set, 3);
    EXPECT_EQ(sets[1].department, 2);

    // One set for module 6: taken without asking.
    Value chosen = hr::CHOOSESETS(6, "");
    ASSERT_EQ(chosen.array_items().size(), 1u);
    EXPECT_EQ(chosen.array_items()[0].array_items()[3].number(), 1);

    ASSERT_TRUE(hr::SETDRVRGET(Value("00_ZA2"), false, true));
    EXPECT_TRUE(hr::ISMOD(7));
    EXPECT_FALSE(hr::ISMOD(5));
    EXPECT_EQ(hr::DEPTPATH("ODDZ01", "1"), "\\TQ\\BANK");
    EXPECT_EQ(hr::DEPTPATH("ODDZ02", "1"), "");

    answers = {3};
    EXPECT_EQ(hr::SYSCHOOSE(6, true), 2);
    EXPECT_EQ(asked.back().items.front(), "Wszystkie");
    EXPECT_EQ(asked.back().initial, 7);
    answers = {0};
    EXPECT_EQ(hr::SYSCHOOSE(6, false), -1);

    // A record made current from outside; the class "00_SE0" it lacks has no parameter file.
    hr::DataSetRecord r = hr::SETDRVRTAKE();
    r.set = 99;
    EXPECT_FALSE(hr::WCZYTAJZESTAW(r));
    EXPECT_EQ(hr::SETDRVRPAR(1).number(), 99);
    EXPECT_TRUE(hr::GETHMG(true) == false && hr::GETHMG());
}

}  // namespace
