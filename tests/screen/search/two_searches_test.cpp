// Two real processes searching the same table in the same folder at once: each has its own temporary index (both
// exist while both browsers are open), each lists only its own matches, and neither leaves a "$ft" file, also when
// its search ends with an error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/search/search_dialog.hpp"
#include "search_fixture.hpp"
#include "support/child_process.hpp"

namespace searchtest {
namespace {

namespace s = hr::search;

// Reads one line from a pipe, waiting at most `ms`.
std::string read_line(int fd, int ms = 20000) {
    std::string out;
    char c = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return out + "<timeout>";
        if (::read(fd, &c, 1) != 1 || c == '\n') return out;
        out += c;
    }
}

class TwoSearches : public SearchTable {
protected:
    // A child: opens the table, searches `pattern` in its own work area; in its browser it reports the temporary
    // index and the matches on `report`, then waits for a byte on `go` and chooses the first row.
    int child(const std::string& pattern, const std::string& extra_for, int report, int go) {
        rt::HeadlessConsole h;
        rt::ConsoleInstall install{h.console()};
        ws().use(kArea, (dir / "PRACOW.DBF").string(), "PRACOW", {rt::dbf::OpenMode::Shared, false});
        wa().order_add((dir / "PRACNR.NTX").string());
        wa().order_add((dir / "PRACNAZ.NTX").string());
        ws().select(kArea);
        // In the browser: the report, then the first row chosen once `go` says so.
        constexpr int kReport = rt::key::F12;
        h->set_key(kReport, [&](const rt::KeyCallContext&) {
            auto& cur = ws().current();
            std::string line = rt::fmt::padr(std::to_string(getpid()), 8) + " ";
            std::string own;
            for (std::size_t n = 1; n <= cur.order_count(); ++n) {
                std::string p = std::filesystem::path(cur.order_path(static_cast<int>(n))).filename().string();
                if (p.rfind("$ft", 0) == 0) own = p;
            }
            line += own + " |";
            const std::uint32_t at = cur.recno();
            for (cur.go_top(); !cur.eof(); cur.skip(1))
                line += std::string(rt::fmt::rtrim(cur.get_text(cur.field_index("NAZW")))) + "|";
            cur.go_to(at);
            line += "\n";
            char c = 0;
            if (::write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
                ::read(go, &c, 1) != 1)
                std::_Exit(13);
        });
        Value sur(rt::fmt::padr(pattern, 20));
        s::SearchArgs a;
        a.fields = {hr::ALERTGET(rt::GetSetBlock::of(sur), "NAZW", "", {}, {}, "Nazwisko ", {}, {}, {}, 0, 1)};
        s::FieldSpec sn;
        sn.expr = "PRACOW->NAZW";
        sn.order = 2;
        sn.weight = 1;
        a.specs = {sn};
        a.orderings = {{"Nazwisko", 2, "NAZW"}};
        a.own_area = true;
        a.extra_for = extra_for;
        h.input().push_keys({rt::key::PgDn, kReport, rt::key::Enter});
        try {
            if (!s::SZUKAJ_OG(h.console(), a)) return 10;
        } catch (const rt::Error&) {
            std::string line = std::to_string(getpid()) + " error\n";
            if (::write(report, line.data(), line.size()) < 0) return 12;
            return 11;
        }
        return 0;
    }
};

TEST_F(TwoSearches, NeitherTouchesTheOthersTemporaryIndex) {
    ws().close(kArea);
    int report[2], go[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t a = testsupport::spawn([&] { return child("KOW*", "", report[1], go[0]); });
    pid_t b = testsupport::spawn([&] { return child("*AK", "", report[1], go[0]); });
    std::string la = read_line(report[0]), lb = read_line(report[0]);
    // both browsers are open now: two temporary indexes side by side
    std::set<std::string> files;
    for (const auto& f : temp_files()) files.insert(f);
    EXPECT_EQ(files.size(), 2u) << la << "\n" << lb;
    std::set<std::string> lines{la.substr(9), lb.substr(9)};
    std::set<std::string> want_lists;
    for (const auto& l : lines) want_lists.insert(l.substr(l.find(' ') + 1));
    EXPECT_EQ(want_lists, (std::set<std::string>{"|KOWALCZYK|KOWALSKI|", "|NOWAK|ŻAK|"_cp}));
    for (const auto& l : lines) EXPECT_TRUE(files.count(l.substr(0, l.find(' ')))) << l;
    char c[2] = {1, 1};
    ASSERT_EQ(::write(go[1], c, 2), 2);
    EXPECT_EQ(testsupport::wait_for(a), 0);
    EXPECT_EQ(testsupport::wait_for(b), 0);
    EXPECT_TRUE(temp_files().empty());

    // both searches end with an error while building their indexes: nothing is left either
    pid_t e1 = testsupport::spawn([&] { return child("KOW*", "NO_SUCH_VARIABLE", report[1], go[0]); });
    pid_t e2 = testsupport::spawn([&] { return child("*", "NO_SUCH_VARIABLE", report[1], go[0]); });
    EXPECT_EQ(testsupport::wait_for(e1), 11);
    EXPECT_EQ(testsupport::wait_for(e2), 11);
    EXPECT_TRUE(temp_files().empty());
    for (int fd : {report[0], report[1], go[0], go[1]}) ::close(fd);
}

}  // namespace
}  // namespace searchtest
