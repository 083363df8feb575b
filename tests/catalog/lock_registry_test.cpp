// The lock registry between real processes: rows written and removed as locks come and go, the holder named in the
// retry question, excluded work areas, exclusive opens, dead processes' rows cleared, rows never shared.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "catalog/locks.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "catalog_fixture.hpp"
#include "holder.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/format/number.hpp"
#include "runtime/xbase/memvar.hpp"

namespace {

using cattest::Holder;
using rt::Value;
using rt::operator""_cp;

// The DOS form of the path, which is how registry rows and user messages name the table; native()
// turns it into the real file for opening.
const char* kList = "C:\\WORK\\LISTA.DBF";

// One row of LOCKS, its members in the order of columns 0 to 3, so that rows() can fill it with a
// brace list.
struct Row {
    std::int64_t proc;
    std::string table;
    // 0 stands for the whole table, written for a file lock and for an exclusive open.
    std::uint32_t record;
    std::string user;
};

// Gives a test its own eight-record table, a user name and a list that catches alerts. The usual
// order is open_registry() first, then use of the table, then locks, with rows() reading LOCKS
// between the steps.
class LockRegistry : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        // The hook collects messages in a list, so a test can tell an alert shown at once from a
        // text kept for the retry question.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        rt::memvars().declare_public("PRNTR") = Value::integer(0);
        rt::memvars().declare_public("PRNTF") = Value::integer(0);
        make_table(kList, {fld("NAZW", 'C', 10)},
                   {{Value("A")},
                    {Value("B")},
                    {Value("C")},
                    {Value("D")},
                    {Value("E")},
                    {Value("F")},
                    {Value("G")},
                    {Value("H")}});
        path = native(kList).string();
        set_user("ADAM");
    }
    // Removes the function before adding it again, so the name can change in mid-test. A child
    // forked earlier keeps the old name, which is how holder and waiter come to differ.
    static void set_user(const std::string& ident) {
        rt::functions().remove("USER_IDENT");
        rt::functions().add("USER_IDENT", [ident](std::span<Value>) { return Value(ident); });
    }
    // Creates LOCKS.DBF (the creation question answered yes) and opens the registry.
    bool open_registry() {
        // The answer has to be queued before OPENLOCKS, which asks about the missing table while
        // it runs.
        ui->answers.push_back(1);
        return hr::OPENLOCKS();
    }
    // Every live row of LOCKS, read from a fresh open of the file.
    std::vector<Row> rows() {
        std::vector<Row> out;
        auto& w = ws();
        int keep = w.current_number();
        // Passes the plain driver explicitly because OPENLOCKS has made the recording driver the
        // default. Area 499 keeps this copy apart from the registry's own area 500.
        w.use(499, native("C:\\TQ\\INSTAL\\LOCKS.DBF").string(), "LOCKSCOPY", {},
              std::make_shared<rt::dbf::DefaultDriver>());
        auto& wa = w.area(499);
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            out.push_back({static_cast<std::int64_t>(wa.get_number(0)), trimmed(wa.get_text(1)),
                           static_cast<std::uint32_t>(wa.get_number(2)), trimmed(wa.get_text(3))});
        w.close(499);
        // Puts back the area that was current, so calling rows() in the middle of a test does not
        // redirect code that works on the current area.
        w.select(keep);
        return out;
    }
    // Text fields come back padded to their full width; the padding is cut so that names compare
    // as plain strings.
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Registry rows hold the process id plus a base, which sets them apart from rows that carry a
    // plain process id.
    static std::int64_t me() { return hr::kProcIdBase + getpid(); }
    std::vector<std::string> alerts;
    std::string path;
};

TEST_F(LockRegistry, MissingTableIsCreatedAndOpenedInArea500) {
    EXPECT_FALSE(std::filesystem::exists(native("C:\\TQ\\INSTAL\\LOCKS.DBF")));
    ASSERT_TRUE(open_registry());
    EXPECT_EQ(ui->count_asked("Stworzyć brakujący zbiór "_cp), 1);
    EXPECT_EQ(ws().area(500).alias(), "LOCKS");
    EXPECT_EQ(ws().area(500).order_count(), 3u);
    EXPECT_TRUE(hr::ISOPENLOCKS());
    EXPECT_FALSE(hr::OPENLOCKS());  // already open
    // Opening the registry swaps the default driver. Tables used afterwards go through it, which
    // is why the tests open LISTA after the registry.
    EXPECT_EQ(rt::dbf::default_driver()->name(), "LOGRDD");
}

TEST_F(LockRegistry, LocksWriteRowsThatUnlocksAndClosesRemove) {
    ASSERT_TRUE(open_registry());
    ws().use(7, path, "LISTA", {});
    auto& wa = ws().area(7);
    wa.go_to(3);
    ASSERT_TRUE(wa.lock_record(0));
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].proc, me());
    EXPECT_EQ(r[0].table, "C:\\WORK\\LISTA.DBF");
    EXPECT_EQ(r[0].record, 3u);
    EXPECT_EQ(r[0].user, "ADAM");

    wa.go_to(5);
    ASSERT_TRUE(wa.lock_record(0));  // releases record 3 on the way
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].record, 5u);

    ASSERT_TRUE(wa.append_blank(true));  // keeps record 5, adds record 9
    r = rows();
    std::set<std::uint32_t> recs;
    for (auto& x : r) recs.insert(x.record);
    EXPECT_EQ(recs, (std::set<std::uint32_t>{5, 9}));

    // The table lock takes the place of both record locks, so the rows for 5 and 9 give way to a
    // single row with record 0.
    ASSERT_TRUE(wa.lock_file());
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].record, 0u);

    ws().close(7);  // closing with the table lock held
    EXPECT_TRUE(rows().empty());
}

TEST_F(LockRegistry, ExcludedAreasWriteNothingAndExclusiveOpensWriteATableRow) {
    ASSERT_TRUE(open_registry());
    // Locks in these two areas succeed as usual but leave no row, in line with what TOLOCKS
    // answers for area 3.
    for (int area : {3, 13}) {
        ws().use(area, path, "LISTA", {});
        ws().area(area).go_to(1);
        ASSERT_TRUE(ws().area(area).lock_record(0));
        EXPECT_TRUE(rows().empty()) << area;
        ws().close(area);
    }
    EXPECT_FALSE(hr::TOLOCKS(3));
    EXPECT_TRUE(hr::TOLOCKS(7));

    rt::dbf::OpenOptions excl;
    excl.mode = rt::dbf::OpenMode::Exclusive;
    // No lock call follows: the exclusive open itself writes the record 0 row, and the close takes
    // it away.
    ws().use(7, path, "LISTA", excl);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].record, 0u);
    ws().close(7);
    EXPECT_TRUE(rows().empty());
}

TEST_F(LockRegistry, TrackingSwitchedOffWritesNothing) {
    ASSERT_TRUE(open_registry());
    // Answers the previous state, true, while switching recording off. The call without an
    // argument at the end only reads, and gives false.
    EXPECT_TRUE(hr::SETONLOCK(false));
    ws().use(7, path, "LISTA", {});
    ws().area(7).go_to(1);
    ASSERT_TRUE(ws().area(7).lock_record(0));
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(hr::SETONLOCK());
}

TEST_F(LockRegistry, RecordHeldByAnotherProcessIsNamedInTheRetryQuestion) {
    std::string p = path;
    // Queued before the fork, so the child starts with its own copy of the answer. The parent's
    // copy stays behind and is cleared further down.
    ui->answers.push_back(1);  // the child's creation question
    // The child holds record 7 and its registry row until the Holder is destroyed at the end of
    // the test. It opens the registry and the table itself, after the fork.
    Holder a([p] {
        if (!hr::OPENLOCKS()) return false;
        auto& w = rt::dbf::Workspace::instance();
        w.use(7, p, "LISTA", {});
        w.area(7).go_to(7);
        return w.area(7).lock_record(0);
    });
    ASSERT_TRUE(a.taken());
    // Set after the fork: the child registered as ADAM, so a message naming EWA would mean the
    // waiter was reported instead of the holder.
    set_user("EWA");
    ASSERT_TRUE(hr::OPENLOCKS());
    ws().use(7, path, "LISTA", {});
    ws().select(7);
    ws().area(7).go_to(7);
    rt::memvars().declare_public("PRNTR") = Value::number(0.5, 1);  // one wait, then the question
    // Drops the leftover creation answer; otherwise its 1 would answer the retry question before
    // the 2 that gives up.
    ui->answers.clear();
    ui->answers.push_back(2);  // Rezygnacja
    EXPECT_FALSE(hr::LOCKREC(true));
    ASSERT_FALSE(ui->asked.empty());
    EXPECT_EQ(ui->asked.back().text, "UWAGA!;Rekord 7 w tabeli C:\\WORK\\LISTA.DBF;jest blokowany przez ADAM"_cp);
    EXPECT_TRUE(alerts.empty());  // kept for the question, not shown at once

    // Outside the retry loop the holder is shown at once.
    ASSERT_FALSE(ws().area(7).lock_record(0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Rekord 7 w tabeli C:\\WORK\\LISTA.DBF;jest blokowany przez ADAM"_cp);
}

TEST_F(LockRegistry, TableLockElsewhereNamesItsHolderForARecordLock) {
    std::string p = path;
    ui->answers.push_back(1);
    Holder a([p] {
        if (!hr::OPENLOCKS()) return false;
        auto& w = rt::dbf::Workspace::instance();
        w.use(7, p, "LISTA", {});
        return w.area(7).lock_file();
    });
    ASSERT_TRUE(a.taken());
    set_user("EWA");
    ASSERT_TRUE(hr::OPENLOCKS());
    ws().use(7, path, "LISTA", {});
    ws().select(7);
    ws().area(7).go_to(2);
    rt::memvars().declare_public("PRNTR") = Value::number(0.5, 1);
    ui->answers.clear();
    ui->answers.push_back(2);
    EXPECT_FALSE(hr::LOCKREC(true));
    ASSERT_FALSE(ui->asked.empty());
    // The holder's row says record 0, but the message names record 2, the one asked for. The
    // lookup therefore has to accept a table row as the cause of a refused record lock.
    EXPECT_EQ(ui->asked.back().text, "UWAGA!;Rekord 2 w tabeli C:\\WORK\\LISTA.DBF;jest blokowany przez ADAM"_cp);
    // The kept message lacks the "UWAGA!;" prefix that the question adds, and it stays available
    // until CLEARLOCKMESSAGE empties it.
    EXPECT_EQ(hr::GETLOCKMESSAGE(), "Rekord 2 w tabeli C:\\WORK\\LISTA.DBF;jest blokowany przez ADAM"_cp);
    hr::CLEARLOCKMESSAGE();
    EXPECT_EQ(hr::GETLOCKMESSAGE(), "");
}

TEST_F(LockRegistry, CloseRemovesOnlyThisProcessesRowsAndPutsTheDriverBack) {
    std::string p = path;
    ui->answers.push_back(1);
    Holder a([p] {
        if (!hr::OPENLOCKS()) return false;
        auto& w = rt::dbf::Workspace::instance();
        w.use(7, p, "LISTA", {});
        w.area(7).go_to(1);
        return w.area(7).lock_record(0);
    });
    ASSERT_TRUE(a.taken());
    ASSERT_TRUE(hr::OPENLOCKS());
    ws().use(7, path, "LISTA", {});
    ws().area(7).go_to(4);
    ASSERT_TRUE(ws().area(7).lock_record(0));
    EXPECT_EQ(rows().size(), 2u);
    // Area 7 is still open with record 4 locked, so its row must go by process id, not by an
    // unlock. The child's row for record 1 has to survive.
    hr::CLOSELOCKS();
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NE(r[0].proc, me());
    EXPECT_EQ(r[0].record, 1u);
    EXPECT_FALSE(hr::ISOPENLOCKS());
    EXPECT_EQ(rt::dbf::default_driver()->name(), "DBFNTX");
}

TEST_F(LockRegistry, RowsOfAKilledProcessAreRemovedByTheNextOpenOthersStay) {
    ui->answers.push_back(1);
    std::string p = path;
    // A live holder and a process killed while holding a lock.
    Holder live([p] {
        if (!hr::OPENLOCKS()) return false;
        auto& w = rt::dbf::Workspace::instance();
        w.use(7, p, "LISTA", {});
        w.area(7).go_to(1);
        return w.area(7).lock_record(0);
    });
    ASSERT_TRUE(live.taken());
    // A bare fork with a pipe replaces Holder here, because Holder's child exits in an orderly way
    // and this one must be killed while its lock is held.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t dead = fork();
    if (dead == 0) {
        close(fds[0]);
        bool ok = hr::OPENLOCKS();
        auto& w = rt::dbf::Workspace::instance();
        w.use(7, p, "LISTA", {});
        w.area(7).go_to(2);
        ok = ok && w.area(7).lock_record(0);
        char c = ok ? '1' : '0';
        (void)!write(fds[1], &c, 1);
        // SIGKILL cannot be caught, so no close or unlock code runs. The system drops the file
        // locks, but the row in LOCKS stays behind.
        raise(SIGKILL);
    }
    // With the parent's write end closed, a child that dies before writing makes the read end at
    // once and leaves c at '0' instead of blocking.
    close(fds[1]);
    char c = '0';
    (void)!read(fds[0], &c, 1);
    close(fds[0]);
    int status = 0;
    // A killed child keeps its process id until it is waited for, so it has to be reaped before
    // anything asks whether that process is alive.
    waitpid(dead, &status, 0);
    ASSERT_EQ(c, '1');
    ASSERT_TRUE(WIFSIGNALED(status));

    // A row another module of the suite wrote (a plain process id).
    {
        auto& w = ws();
        w.use(499, native("C:\\TQ\\INSTAL\\LOCKS.DBF").string(), "LOCKSCOPY", {},
              std::make_shared<rt::dbf::DefaultDriver>());
        auto& wa = w.area(499);
        ASSERT_TRUE(wa.append_blank());
        // 4242 is stored without the base, so it cannot be read as one of this program's
        // processes.
        wa.put_number(0, 4242);
        wa.put_text(1, "C:\\KSIEGI\\DEKRETY.DBF");
        wa.put_number(2, 3);
        wa.put_text(3, "OLA");
        wa.commit();
        w.close(499);
    }
    // Three rows before the open: record 1 of the live child, 2 of the killed one, 3 of the other
    // module. Only 2 may disappear.
    ASSERT_EQ(rows().size(), 3u);
    ASSERT_TRUE(hr::OPENLOCKS());
    auto r = rows();
    std::set<std::uint32_t> recs;
    for (auto& x : r) recs.insert(x.record);
    EXPECT_EQ(recs, (std::set<std::uint32_t>{1, 3}));
    EXPECT_EQ(hr::row_process_alive(hr::kProcIdBase + dead), false);
    // The answer has three states. Without the base nothing can be said about the process, so the
    // result is empty rather than false, and the row is kept.
    EXPECT_EQ(hr::row_process_alive(4242), std::nullopt);
}

TEST_F(LockRegistry, ProcessesRecordingAtTheSameTimeNeverShareARow) {
    ui->answers.push_back(1);
    // Creating the table beforehand keeps the four children from meeting the creation question.
    // Closing it again means that none of them inherits an open registry.
    ASSERT_TRUE(hr::OPENLOCKS());  // creates the table
    hr::CLOSELOCKS();
    std::vector<pid_t> kids;
    for (int k = 0; k < 4; ++k) {
        pid_t pid = fork();
        if (pid == 0) {
            bool ok = hr::OPENLOCKS();
            auto& w = rt::dbf::Workspace::instance();
            w.use(7, path, "LISTA", {});
            auto& wa = w.area(7);
            auto& reg = w.area(500);
            // Children lock different records, 1 to 4, so they compete for rows in LOCKS rather
            // than for the same record.
            std::uint32_t mine = static_cast<std::uint32_t>(k + 1);
            for (int i = 0; ok && i < 40; ++i) {
                wa.go_to(mine);
                // A refused lock only skips this round; the test judges the rows of locks that
                // were obtained.
                if (!wa.lock_record(0)) continue;
                // This process's row for its record is there under its own id.
                reg.set_order(2);
                // Order 2 is searched by process id as right-aligned text 12 places wide, so the
                // key needs the same width. If another process had overwritten the row, the seek
                // would fail or the record number would differ.
                std::string key = rt::fmt::str(static_cast<double>(hr::kProcIdBase + getpid()), 12, 0);
                ok = reg.seek(Value(key)) && static_cast<std::uint32_t>(reg.get_number(2)) == mine;
                // reg is the registry's own area, not a copy, so order 1 is put back before the
                // unlock.
                reg.set_order(1);
                wa.unlock_record(mine);
            }
            hr::CLOSELOCKS();
            // Leaves without running the test framework's exit code or the fixture's clean-up in
            // the child; the result travels in the exit status.
            _exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(rows().empty());
}

TEST_F(LockRegistry, TrackingFollowsTheParameter) {
    struct Case {
        Value value;
        bool on;
    };
    // Only T, in either case, switches recording on; an empty text, F and NIL leave it off.
    for (const Case& c : {Case{Value(""), false}, Case{Value("F"), false}, Case{Value("T"), true},
                          Case{Value("t"), true}, Case{Value(), false}}) {
        // The previous round's function is removed first, so that each case installs its own
        // parameter value.
        rt::functions().remove("GETPARVAL");
        rt::functions().add("GETPARVAL", [v = c.value](std::span<Value>) { return v; });
        EXPECT_EQ(hr::INITLOCKSDBF(), c.on);
        EXPECT_EQ(*rt::memvars().find("FLAGLOCKS"), Value(c.on));
    }
}

}  // namespace
