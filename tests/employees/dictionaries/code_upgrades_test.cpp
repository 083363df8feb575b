// The absence kinds a data set gets once: their order numbers after "OP", the exact descriptions, a second run, a
// table another station holds, and several processes upgrading the same table at once.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "catalog/holder.hpp"
#include "dictionary_fixture.hpp"
#include "employees/dictionaries/code_upgrades.hpp"
#include "runtime/format/strings.hpp"
#include "support/child_process.hpp"

namespace {

class CodeUpgrades : public DictionaryFixture {
protected:
    void put_numbered(const std::string& kod, const std::string& lp) {
        std::uint32_t rec = put(9, kod, "OPIS " + kod);
        hr::KodyUse use(0);
        auto& wa = use.wa();
        wa.go_to(rec);
        ASSERT_TRUE(wa.lock_record(rec));
        wa.put_text(wa.field_index("LP"), lp);
        wa.commit();
        wa.unlock_all();
    }
    struct Seen {
        std::string kod, opis, lp;
        double maxdl;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> added_kinds(const std::set<std::string>& before) {
        std::vector<Seen> out;
        hr::KodyUse use(0);
        auto& wa = use.wa();
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            if (wa.deleted()) continue;
            hr::CodeRow r = hr::read_code_row(wa);
            if (r.type != 9 || before.contains(r.kod)) continue;
            out.push_back({r.kod, r.opis, r.lp, wa.get_number(wa.field_index("MAXDL"))});
        }
        return out;
    }
    // An empty code table in place of the one there.
    void fresh_table() {
        hr::KELPCLOSE(hr::kKodyId);
        for (const auto& f : std::filesystem::directory_iterator(native("C:\\WORK")))
            if (f.path().filename().string().starts_with("KODY")) std::filesystem::remove(f.path());
        ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId, std::nullopt, "ACE"));
    }
    static std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }
};

TEST_F(CodeUpgrades, AddsTheMissingKindsAfterOpOnce) {
    const std::string kr = pad("KREW/KRWIODAWSTWO    ", 50), ws = pad("ODBIÓR ZA DZIEŃ WOLNY"_cp, 50);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> present;  // code, LP
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"no OP", {}, {{pad("KR", 6), kr, "  2", 20}, {pad("WS", 6), ws, "  3", 20}}},
        {"OP listed as 14", {{"OP", " 14"}}, {{pad("KR", 6), kr, " 15", 20}, {pad("WS", 6), ws, " 16", 20}}},
        {"KR already there", {{"OP", "  7"}, {"KR", "  3"}}, {{pad("WS", 6), ws, "  9", 20}}},
        {"both there", {{"KR", "  4"}, {"WS", "  5"}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh_table();
        std::set<std::string> before;
        for (const auto& [kod, lp] : k.present) {
            put_numbered(kod, lp);
            before.insert(pad(kod, 6));
        }
        hr::UPGR830();
        EXPECT_EQ(added_kinds(before), k.expected);
        hr::UPGR830();  // a second run adds nothing
        EXPECT_EQ(added_kinds(before), k.expected);
        EXPECT_EQ(rows_of(9).size(), k.present.size() + k.expected.size());
    }
}

TEST_F(CodeUpgrades, TheOlderUpgradeAddsItsFiveCodesInOrderOnce) {
    put(9, "R8", "WŁASNY OPIS"_cp);
    hr::UPGR655();
    hr::UPGR655();
    std::vector<std::string> seen;
    for (const hr::CodeRow& r : rows_of(9)) seen.push_back(rt::fmt::trim_blanks(r.kod) + "|" + r.opis + "|" + r.lp);
    const std::string blank_lp = "   ";
    EXPECT_EQ(seen, (std::vector<std::string>{"R8|" + pad("WŁASNY OPIS"_cp, 50) + "|" + blank_lp,
                                              "M8|" + pad("URL.MACIERZ. 80% ZUS", 50) + "|" + blank_lp,
                                              "R6|" + pad("URL.RODZICIELSKI 60%", 50) + "|" + blank_lp,
                                              "DM|" + pad("DOD.MACIERZ.100% ZUS", 50) + "|" + blank_lp,
                                              "D8|" + pad("DOD.MACIERZ. 80% ZUS", 50) + "|" + blank_lp}));
}

TEST_F(CodeUpgrades, ATableAnotherStationHoldsIsLeftForTheNextChoice) {
    const std::string p = kody_path();
    {
        cattest::Holder other([p] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, p, "KODYINNE", {});
            return w.area(400).lock_file();
        });
        ASSERT_TRUE(other.taken());
        hr::UPGR830();
        EXPECT_TRUE(rows_of(9).empty());
        EXPECT_TRUE(alerts.empty());
    }
    hr::UPGR830();
    EXPECT_EQ(rows_of(9).size(), 2u);
}

// Stations choosing a data set at the same moment, again and again, and one killed while it upgrades: the table
// keeps one KR and one WS, and its index finds them.
TEST_F(CodeUpgrades, ProcessesUpgradingAtOnceAddEachKindOnce) {
    hr::KELPCLOSE(hr::kKodyId);
    std::vector<pid_t> kids;
    for (int i = 0; i < 4; ++i)
        kids.push_back(testsupport::spawn([] {
            for (int n = 0; n < 25; ++n) {
                hr::UPGR830();
                hr::KELPCLOSE(hr::kKodyId);
            }
            return 0;
        }));
    const pid_t killed = testsupport::spawn([] {
        for (;;) {
            hr::UPGR830();
            hr::KELPCLOSE(hr::kKodyId);
        }
        return 0;
    });
    for (pid_t k : kids) EXPECT_EQ(testsupport::wait_for(k), 0);
    kill(killed, SIGKILL);
    testsupport::wait_for(killed);

    ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId, std::nullopt, "ACE"));
    std::vector<std::string> kinds;
    for (const hr::CodeRow& r : rows_of(9)) kinds.push_back(rt::fmt::trim_blanks(r.kod) + r.lp);
    EXPECT_EQ(kinds, (std::vector<std::string>{"KR  2", "WS  3"}));
    hr::KodyUse use(1);
    EXPECT_TRUE(hr::seek_own_code(use.wa(), 9, "KR"));
    EXPECT_TRUE(hr::seek_own_code(use.wa(), 9, "WS"));
}

}  // namespace
