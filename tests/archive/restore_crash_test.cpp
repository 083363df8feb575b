// A restore into two folders run again and again, its n-th file change failing or ending the process, for every n
// it reaches: the next open finds every table either as before the restore or as restored, never a table missing,
// every index exact, no copy of an old or new file left beside them once the installation had begun, and a notice
// of the interrupted restore. A real process killed at a sample of its renames leaves the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "archive_fixture.hpp"
#include "catalog/journal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "support/child_process.hpp"
#include "support/crash_sweep.hpp"
#include "support/rows.hpp"

namespace {

using namespace hr::arc;
namespace fault = rt::fs::fault;
using rt::Value;

constexpr const char* kOther = "C:\\DANE\\OPI\\";
constexpr int kTables[] = {166, 171, 165};  // the other folder first: its journal is a link there

// After the plan's crash the process is taken as dead: its next question ends the run (a dead process asks
// nothing; without this, a step that found its own file change left out could ask again for ever).
class EndingUi : public TestUi {
public:
    int ask(std::string_view message, const std::vector<std::string>& buttons) override {
        end_if_dead();
        return TestUi::ask(message, buttons);
    }
    int choose(std::string_view message, const std::vector<std::string>& items, int start) override {
        end_if_dead();
        return TestUi::choose(message, items, start);
    }

private:
    static void end_if_dead() {
        if (fault::dead()) throw std::runtime_error("the process ended at its crash");
    }
};

class RestoreCrash : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        rt::dbf::install_workareas();  // the index keys read fields
        rt::fs::make_dirs(kOther);
        hr::dataset_state().current.classes.push_back({kOther, 8, "Opisy", "00_ZA3"});
        hr::install_dataset_context();
        ui.rules = {{"Wybierz napęd:"_cp, 1},
                    {"Wybierz zbiór archiwum"_cp, 1},
                    {"Odtworzyć bieżący zestaw danych?"_cp, 1},
                    {"Czy chcesz odtwarzać tylko niektóre"_cp, 1},
                    {"Raport"_cp, 2}};
        // The tables as archived, then changed: the restore puts the archived rows back.
        for (int id : kTables) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE")) << id;
        open();
        add("KALENGR", {{"GRUPA", Value("S  ")}, {"NAZWA", Value("STANDARD")}});
        add("KALEN", {{"GRUPA", Value("S  ")}, {"DZIEN", Value(rt::Date::from_ymd(2024, 1, 2))}});
        add("OPISY", {{"KOLEJN", Value("1")}, {"OPIS", Value("PIERWSZY")}});
        rt::dbf::ws().close_all();
        hr::arc::Catalogue c;
        TestUi choose;
        choose.rules = {{"Archiwacja zestawu danych", 1}};
        ASSERT_TRUE(ARCHMODULE(choose, c, {"00_KAL", "00_ZA3"}));
        RunState s = ARCCONTROL(Value("ARC_DOVU"));
        TestUi backup_ui;
        backup_ui.rules = {{"już istnieje"_cp, 1}};
        ASSERT_TRUE(ARCHIVE(backup_ui, c, s));
        open();
        add("KALENGR", {{"GRUPA", Value("B  ")}, {"NAZWA", Value("BIURO")}});
        add("OPISY", {{"KOLEJN", Value("2")}, {"OPIS", Value("DRUGI")}});
        rt::dbf::ws().close_all();
        for (const char* f : {kFolder, kOther}) {
            folders_.push_back(native(f));
            starts_.emplace_back(folders_.back());
        }
    }

    rt::dbf::WorkArea& wa(const char* alias) { return rt::dbf::ws().area(rt::dbf::ws().area_of(alias)); }
    void add(const char* alias, const std::vector<std::pair<const char*, Value>>& row) {
        testsupport::append_row(alias, row);
    }
    void open() {
        for (int id : kTables) ASSERT_TRUE(hr::KELPOPEN(id)) << id;
    }
    void fresh() {
        rt::dbf::ws().close_all();
        for (const auto& s : starts_) s.put_back();
    }
    bool restore() {
        ui.asked.clear();
        return MODULERESTORE(ui, std::vector<std::string>{"00_KAL", "00_ZA3"});
    }
    int journals(bool begun_only = false) const {
        int n = 0;
        for (const auto& f : folders_) n += testsupport::journals_in(f, begun_only);
        return n;
    }
    // The journal has its name in both folders: it names every file of the installation, and only then is the
    // first one moved.
    bool installing() const {
        return std::all_of(folders_.begin(), folders_.end(),
                           [](const auto& f) { return testsupport::journals_in(f) > 0; });
    }
    // Copies of old or new files the run made beside the tables.
    std::string copies() const {
        std::string out;
        for (const auto& f : folders_)
            for (const auto& e : std::filesystem::directory_iterator(f)) {
                const std::string n = e.path().filename().string();
                if (n.ends_with(".BAK") || n.ends_with(".$$$")) out += n + " ";
            }
        return out;
    }

    void learn() {
        fresh();
        open();
        before_ = testsupport::tables_state();
        rt::dbf::ws().close_all();
        ASSERT_TRUE(restore()) << ui.joined();
        open();
        after_ = testsupport::tables_state();
        ASSERT_NE(before_, after_);
    }

    // What the next open finds after a run that failed or ended where it did (`installing`: it had begun to move
    // files, the journal naming every one; the temporary files of a run ended before are no concern here).
    void check_after(int journal_left, bool installing) {
        open();
        EXPECT_EQ(testsupport::mixed_tables(testsupport::tables_state(), before_, after_), "");
        EXPECT_EQ(testsupport::index_faults(), "");
        EXPECT_EQ(journals(), 0);
        std::vector<std::string> notices;
        for (const char* f : {kFolder, kOther})
            for (std::string& n : hr::take_interrupted_notices(f)) notices.push_back(std::move(n));
        if (installing) {
            EXPECT_EQ(copies(), "");
        }
        if (journal_left) {
            std::string all;
            for (const std::string& n : notices) all += rt::cp852_to_utf8(n) + "\n";
            ASSERT_EQ(notices.size(), 1u) << all;
            EXPECT_NE(notices[0].find("Odtwarzanie zbiorów z archiwum"_cp), std::string::npos)
                << rt::cp852_to_utf8(notices[0]);
        } else {
            EXPECT_TRUE(notices.empty());
        }
    }

    bool run_in_process(const fault::Plan& plan) {
        fresh();
        testsupport::FatalErrors fatal;
        fault::arm(plan);
        try {
            restore();
        } catch (const std::exception&) {}
        const bool fired = fault::fired();
        rt::dbf::ws().close_all();
        const int left = journals(true);
        fault::disarm();
        check_after(left, installing());
        return fired;
    }

    EndingUi ui;
    std::vector<std::filesystem::path> folders_;
    std::vector<testsupport::FolderCopy> starts_;
    testsupport::TablesState before_, after_;
};

TEST_F(RestoreCrash, EveryChangeOfTheRunFailingOrEndingIt) {
    learn();
    ASSERT_FALSE(HasFatalFailure());
    testsupport::sweep(testsupport::every_fault(), [&](const fault::Plan& plan) { return run_in_process(plan); });
}

TEST_F(RestoreCrash, AProcessKilledAtItsRenamesLeavesTheOldOrTheNewFiles) {
    learn();
    ASSERT_FALSE(HasFatalFailure());
    for (std::uint64_t n = 1;; n += 2) {
        SCOPED_TRACE(n);
        fresh();
        const pid_t pid = testsupport::spawn([&] {
            fault::arm({fault::Kind::name, n, fault::Effect::kill});
            restore();
            return 0;
        });
        const bool killed = testsupport::wait_for(pid) == 128 + SIGKILL;
        check_after(journals(true), installing());
        if (HasFatalFailure() || !killed) break;
    }
}

}  // namespace
