// Hiring, dismissal, re-hiring and a group pay change run again and again from the same files, the n-th file change of
// each run failing or ending the process, for every n a run reaches: after each, the next open finds every table as it
// was before the operation or as the operation leaves it, every index exact, each employee's card and history agreeing,
// no live row without its employee, and a notice naming the operation whenever its journal was left behind. A real
// process killed at a sample of its writes leaves the same.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/journal.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "hiring_fixture.hpp"
#include "runtime/format/strings.hpp"
#include "staffing/dismissal.hpp"
#include "staffing/hiring.hpp"
#include "support/child_process.hpp"
#include "support/crash_sweep.hpp"
#include "worktime/generation.hpp"

namespace {

namespace key = rt::key;
namespace fault = rt::fs::fault;
using rt::Value;

// The tables the operations write: closed at a crash and opened again after it (the others stay open between
// runs: nothing of them changes).
constexpr const char* kWritten[] = {"PRACOW", "POPS", "DANEROKU", "POPI", "POPZ", "URLOP"};

struct Operation {
    const char* name;  // as the notice names it (UTF-8)
    std::function<void()> run;
};

class CrashSweep : public HiringFixture {
protected:
    void SetUp() override {
        HiringFixture::SetUp();
        // The leave verification that ends a re-hire runs for real: it writes the entitlement row of the year.
        ASSERT_TRUE(hr::add_group("S", "Standard", 8));
        for (int id : {167, 304, 225}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE")) << id;
            ASSERT_TRUE(hr::KELPOPEN(id)) << id;
        }
        wizard_setup();
        hr::Items pla = hr::INICKADPLA();
        pla[5] = Value(std::string("FIRMA"));
        ASSERT_TRUE(hr::ZAPKADPLA(pla));
        // Employed since February, with his history and yearly rows; dismissed in March, with his.
        person("     1", " ", D(2024, 2, 1));
        history("     1", D(2024, 2, 1), {{"ETAT", Value::number(1, 3)}, {"STANO", Value("KIER")}});
        add("DANEROKU", {{"NREWID", Value("     1")}, {"ROK", Value::number(2024, 4, 0)}});
        person("     2", "T", D(2020, 5, 4),
               {{"D_ZW", Value(D(2024, 3, 31))},
                {"KODZWOLN", Value("PS")},
                {"AKTYWNY", Value(" ")},
                {"D_ST", Value(D(2010, 1, 1))},
                {"KALEN", Value("S")}});
        history("     2", D(2020, 5, 4),
                {{"STANO", Value("KIER")}, {"ETAT", Value::number(1, 3)}, {"D_ZW", Value(D(2024, 3, 31))}});
        more_rows();
        folder_ = std::filesystem::path(wa("PRACOW").table().path()).parent_path();
        ws().close_all();
        start_ = std::make_unique<testsupport::FolderCopy>(folder_);
    }

    // Rows besides the two employees (none here).
    virtual void more_rows() {}

    void open() {
        for (int id : kHiringTables) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "O")) << id;
        on_register();
    }
    void close_written() {
        for (const char* alias : kWritten)
            if (const int n = ws().area_of(alias)) ws().close(n);
    }
    // The files as the test began, open.
    void fresh() {
        close_written();
        start_->put_back();
        open();
        while (c().inkey() != 0) {}
        c().clear_typeahead();
    }

    // The rules every state of the tables keeps: no live row of a number without its live employee; each
    // employee has history, the dismissed with the date and reason and the history row ended on that date, the
    // employed with no date and the newest history row open.
    std::string broken_rules() {
        std::string out;
        std::map<std::string, std::vector<std::uint32_t>> history_of;
        auto& h = wa("POPS");
        for (std::uint32_t r = 1; r <= h.reccount(); ++r) {
            h.go_to(r);
            if (!h.deleted()) history_of[h.get("NREWID").text()].push_back(r);
        }
        std::set<std::string> employees;
        auto& p = wa("PRACOW");
        for (std::uint32_t r = 1; r <= p.reccount(); ++r) {
            p.go_to(r);
            if (p.deleted()) continue;
            const std::string nr = p.get("NREWID").text();
            employees.insert(nr);
            const std::string status = p.get("ZWOLN").text();
            const rt::Date end = p.get("D_ZW").date();
            const auto rows = history_of[nr];
            if (rows.empty()) {
                out += nr + ": no history\n";
                continue;
            }
            rt::Date newest_from, newest_end;
            bool ended_on_date = false;
            for (std::uint32_t r2 : rows) {
                h.go_to(r2);
                if (h.get("D_WYNZAS").date() >= newest_from) {
                    newest_from = h.get("D_WYNZAS").date();
                    newest_end = h.get("D_ZW").date();
                }
                ended_on_date = ended_on_date || h.get("D_ZW").date() == end;
            }
            if (status == "T" && (end.empty() || rt::fmt::trimmed(p.get("KODZWOLN").text()).empty() || !ended_on_date))
                out += nr + ": dismissed, card and history disagree\n";
            if (status == " " && (!end.empty() || !newest_end.empty()))
                out += nr + ": employed, card and history disagree\n";
        }
        for (const char* alias : {"POPS", "DANEROKU", "POPZ", "POPI", "URLOP", "RODZINA"}) {
            auto& w = wa(alias);
            for (std::uint32_t r = 1; r <= w.reccount(); ++r) {
                w.go_to(r);
                if (!w.deleted() && !employees.count(w.get("NREWID").text()))
                    out += std::string(alias) + " row " + std::to_string(r) + " without its employee\n";
            }
        }
        return out;
    }

    // Before and after an uninterrupted run of the operation.
    void learn(const Operation& op) {
        fresh();
        ASSERT_EQ(broken_rules(), "");
        before_ = testsupport::tables_state();
        op.run();
        close_written();
        open();
        ASSERT_EQ(broken_rules(), "");
        after_ = testsupport::tables_state();
        ASSERT_NE(before_, after_);
    }

    // What the next open finds after a run that failed or ended where it did (`journal_left`: the operation's
    // journal was there after it).
    void check_after(const Operation& op, int journal_left) {
        open();
        EXPECT_EQ(testsupport::mixed_tables(testsupport::tables_state(), before_, after_), "");
        EXPECT_EQ(testsupport::index_faults(), "");
        EXPECT_EQ(testsupport::torn_tails(), "");
        EXPECT_EQ(broken_rules(), "");
        EXPECT_EQ(testsupport::journals_in(folder_), 0);
        testsupport::expect_interrupted_notice(op.name, journal_left != 0);
    }

    // One run in this process: from the plan's change on nothing reaches the files (a crash), or that change fails.
    bool run_in_process(const Operation& op, const fault::Plan& plan) {
        fresh();
        testsupport::FatalErrors fatal;
        fault::arm(plan);
        try {
            op.run();
        } catch (const std::exception&) {}
        const bool fired = fault::fired();
        close_written();  // a dead process's files close with nothing more written
        const int left = testsupport::journals_in(folder_, true);
        fault::disarm();
        check_after(op, left);
        return fired;
    }

    // One run in a process of its own, killed at the n-th write of the operation.
    bool run_killed(const Operation& op, std::uint64_t n, fault::Effect effect) {
        fresh();
        ws().close_all();
        const pid_t pid = testsupport::spawn([&] {
            open();
            fault::arm({fault::Kind::write, n, effect});
            op.run();
            return 0;
        });
        const int status = testsupport::wait_for(pid);
        const int left = testsupport::journals_in(folder_, true);
        check_after(op, left);
        return status == 128 + SIGKILL;
    }

    // Every fault point of every kind, or of the one kind given.
    void sweep(const Operation& op, std::optional<std::size_t> kind = {}) {
        learn(op);
        if (HasFatalFailure()) return;
        std::vector<testsupport::SweepKind> kinds = testsupport::every_fault();
        if (kind) kinds = {kinds.at(*kind)};
        testsupport::sweep(kinds, [&](const fault::Plan& plan) { return run_in_process(op, plan); });
    }

    Operation hire() {
        return {"Przyjęcie do pracy", [this] {
                    hr::CardValue v = card("     7");
                    v.imie = rt::fmt::padr("EWA", 15);
                    v.disability = 2;
                    in().push_keys({key::PgDn, key::PgDn, key::PgDn, key::PgDn, key::PgDn});
                    hr::hire_employee(c(), v);
                }};
    }
    Operation dismissal() {
        return {"Zwolnienie pracownika", [this] {
                    on_employee("     1");
                    in().push_keys({key::PgDn, 'Z', 'T'});
                    hr::ZWOLNP(c());
                }};
    }
    Operation rehire() {
        return {"Ponowne przyjęcie pracownika", [this] {
                    on_employee("     2");
                    in().push_keys({'A', key::PgDn});
                    hr::PONOPRZYJ(c());
                }};
    }

    Operation group_pay() {
        return {"Grupowa zmiana płacy", [] {
                    const hr::PayCells cells{"A1 ", 5000, "   ", 10, 0, "   ", 0, 0};
                    hr::store_pay_cells("     1", D(2024, 7, 1), cells);
                }};
    }

    std::filesystem::path folder_;
    std::unique_ptr<testsupport::FolderCopy> start_;
    testsupport::TablesState before_, after_;
};

// The hiring writes the most: a test for each kind of fault, so that the shards of the test program spread it. Torn
// writes are swept where index pages are full (FullPagesCrashSweep): with a few rows a torn page is a whole one.
class HiringCrashSweep : public CrashSweep, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(HiringCrashSweep, EveryPointOfTheKind) { sweep(hire(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(FaultKinds, HiringCrashSweep, ::testing::Values<std::size_t>(0, 2, 3, 4));

// With many employees, an index page is full and a write torn in its middle leaves a page half old, half new (with
// a few rows the new entries all lie in the half that gets written): every index must still be exact afterwards.
class FullPagesCrashSweep : public CrashSweep {
protected:
    void more_rows() override {
        auto& p = wa("PRACOW");
        auto& h = wa("POPS");
        auto& y = wa("DANEROKU");
        for (int n = 10; n < 140; ++n) {
            const std::string nr = rt::fmt::padl(std::to_string(n), 6);
            for (auto* w : {&p, &h, &y}) {
                ASSERT_TRUE(w->append_blank());
                w->put("NREWID", Value(nr));
            }
            p.put("ZWOLN", Value("T"));
            p.put("NAZWISKO", Value("KOWALSKI"));
            p.put("D_ZW", Value(D(2019, 12, 31)));
            p.put("KODZWOLN", Value("PS"));
            h.put("D_WYNZAS", Value(D(2015, 1, 1)));
            h.put("D_ZW", Value(D(2019, 12, 31)));
            y.put("ROK", Value::number(2019, 4, 0));
        }
        for (auto* w : {&p, &h, &y}) {
            w->commit();
            w->unlock_all();
        }
    }
};

TEST_F(FullPagesCrashSweep, HiringTornAtEveryWrite) { sweep(hire(), 1); }

TEST_F(FullPagesCrashSweep, ReHiringTornAtEveryWrite) { sweep(rehire(), 1); }

TEST_F(CrashSweep, Dismissal) { sweep(dismissal()); }

TEST_F(CrashSweep, ReHiring) { sweep(rehire()); }

TEST_F(CrashSweep, GroupPayChange) { sweep(group_pay()); }

// The same in a real process, killed (SIGKILL) at a sample of the operation's writes, a torn write among them.
TEST_F(CrashSweep, AProcessKilledAtItsWritesLeavesTheOldOrTheNewState) {
    for (const Operation& op : {hire(), dismissal(), rehire()}) {
        SCOPED_TRACE(op.name);
        learn(op);
        ASSERT_FALSE(HasFatalFailure());
        for (std::uint64_t n : {1, 2, 3, 5, 8, 13, 21, 34, 55}) {
            SCOPED_TRACE(n);
            const bool killed = run_killed(op, n, n % 2 ? fault::Effect::kill : fault::Effect::torn_kill);
            if (HasFatalFailure() || !killed) break;
        }
    }
}

}  // namespace
