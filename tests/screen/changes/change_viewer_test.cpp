// The change register's viewer: the order chosen indexes the table, the browser shows the rows in it, and what the
// viewer changed meanwhile (date format, navigation keys, work area, the index file) is put back.
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_fixture.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/changes/change_viewer.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

// DOS paths as the program knows them; native() turns them into real paths wherever the test
// itself touches the disk.
const char* kReg = "C:\\TQ\\INSTAL\\REJZMIA.DBF";
const char* kEmp = "C:\\WORK\\PERSONEL.DBF";
// An area number the viewer has to come back to: SetUp selects it and check_put_back compares
// against it.
constexpr int kArea = 450;
constexpr int kProbe = key::F12;

// Runs the viewer over a real table with scripted keys. Its state while open is recorded by a
// probe key, and its state after closing is checked by check_put_back.
class ChangeViewer : public CatalogFixture {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    // What holds only while the viewer is open. By the time POKAZZMIA returns, the date format,
    // the key blocks and the index are put back, so these values have to be copied from inside.
    struct Probe {
        std::vector<std::string> rows;
        std::string date_format;
        bool nav_bound = false;
        int orders = 0;
    };
    std::vector<Probe> probes;
    int marker_calls = 0;

    void SetUp() override {
        CatalogFixture::SetUp();
        hr::register_change_viewer_functions(rt::functions());
        // The block runs when the browser reads F12, in the middle of POKAZZMIA, so the current
        // area and the settings it sees are the viewer's own.
        h->set_key(kProbe, [this](const rt::KeyCallContext&) {
            Probe p;
            for (int r = 0; r < h->screen_rows(); ++r) p.rows.push_back(screen_row(r));
            p.date_format = rt::settings().date_format;
            // True if F10 still has a block. The tests bind one beforehand and expect the viewer
            // to have taken it off while it browses.
            p.nav_bound = h->key_block(key::F10) != nullptr;
            p.orders = static_cast<int>(ws().current().order_count());
            probes.push_back(p);
        });
        make_table(kEmp, {fld("NREWID", 'C', 5)}, {{Value("00012")}});
        ws().use(kArea, native(kEmp).string(), "PRACOW", {});
        // Leaves an open table current before each test, so that a viewer which forgot to select
        // the old area again would be noticed.
        ws().select(kArea);
    }

    std::string screen_row(int r) {
        std::string s;
        for (int c = 0; c < h->screen_cols(); ++c) s += static_cast<char>(h->screen_cell(r, c).ch);
        // Trailing blanks are cut, which keeps the rows short when a failed check prints them.
        return std::string(rt::fmt::rtrim(s));
    }
    static int row_of(const std::vector<std::string>& rows, const std::string& text) {
        // Gives the first row that contains the text, or -1 when none does; the order check relies
        // on that -1.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    void keys(const std::vector<int>& k) {
        for (int code : k) {
            h.input().push_key(code);
            h.input().push_pause(1);
        }
    }
    // Three rows whose order differs under each of the five orders; the symbol names the row.
    void make_register() {
        // The values give a different order by each column. By table: absen, kadry, prac, so Z, X,
        // Y. By user 1, 2, 3: Y, Z, X. By date, January to March: Z, Y, X. By field ADRES,
        // NAZWISKO, PLACA: Y, X, Z. By symbol the order is that of the records themselves, so
        // there the order count is what shows that an index is in use.
        auto d = [](int y, int m, int dd) { return Value(rt::Date::from_ymd(y, m, dd)); };
        make_table(kReg,
                   {fld("NAZWAZB", 'C', 8), fld("SYMBOL", 'C', 20), fld("MAG", 'C', 3), fld("POZYCJA", 'C', 5),
                    fld("DATA_ZM", 'D', 8), fld("GODZ_ZM", 'C', 8), fld("UZYTKC", 'C', 2), fld("POLE", 'C', 20),
                    fld("INFO", 'C', 40), fld("PRZED", 'C', 40), fld("PO", 'C', 40), fld("NRREK", 'N', 8)},
                   {{Value("kadry"), Value("SYMX"), Value(""), Value(""), d(2026, 3, 10), Value("10:00:00"),
                     Value(" 3"), Value("NAZWISKO"), Value(""), Value("a"), Value("b"), Value::integer(1)},
                    {Value("prac"), Value("SYMY"), Value(""), Value(""), d(2026, 2, 10), Value("10:00:00"), Value(" 1"),
                     Value("ADRES"), Value(""), Value("a"), Value("b"), Value::integer(2)},
                    {Value("absen"), Value("SYMZ"), Value(""), Value(""), d(2026, 1, 10), Value("10:00:00"),
                     Value(" 2"), Value("PLACA"), Value(""), Value("a"), Value("b"), Value::integer(3)}});
    }
    std::vector<std::string> index_files() const {
        std::vector<std::string> out;
        // The folder has to exist, or the iterator throws; make_register puts its table there
        // first. The extension is upper-cased before the comparison, so .ntx counts as well.
        for (const auto& e : std::filesystem::directory_iterator(native("C:\\TQ\\INSTAL\\")))
            if (rt::upper(e.path().extension().string()) == ".NTX") out.push_back(e.path().filename().string());
        return out;
    }
    // Call it only after binding F10, as it expects that block to be back. An area of 0 for RZ
    // means the alias is no longer open.
    void check_put_back() {
        EXPECT_EQ(ws().current_number(), kArea);
        EXPECT_EQ(ws().area_of("RZ"), 0);
        EXPECT_TRUE(index_files().empty());
        EXPECT_NE(h->key_block(key::F10), nullptr);
        EXPECT_EQ(h.console().window_depth(), 0);
    }
};

TEST_F(ChangeViewer, WithoutTheRegisterTableNothingHappens) {
    // Keys the viewer would read if it opened anything. The probe list staying empty shows that it
    // returned before that.
    keys({kProbe, key::Esc});
    hr::POKAZZMIA(h.console());
    EXPECT_TRUE(probes.empty());  // no key was read
    EXPECT_EQ(ws().current_number(), kArea);
    EXPECT_EQ(ws().area_of("RZ"), 0);
}

TEST_F(ChangeViewer, EachOrderIndexesAndBrowsesTheRowsInIt) {
    make_register();
    struct Case {
        const char* name;
        int downs;  // in the order choice
        std::vector<std::string> symbols;
        std::string date_text;  // the Data column of row SYMX
        std::string date_format;
    };
    // The number of Downs is the place in the order menu. Only the order by date changes the
    // format, and its Data column then shows the bare digits 20260310. An empty date text skips
    // that check.
    const std::vector<Case> cases = {
        {"by table", 0, {"SYMZ", "SYMX", "SYMY"}, "10/03/26", "dd/mm/yy"},
        {"by user", 1, {"SYMY", "SYMZ", "SYMX"}, "10/03/26", "dd/mm/yy"},
        {"by date", 2, {"SYMZ", "SYMY", "SYMX"}, "20260310", "yyyy.mm.dd"},
        {"by field", 3, {"SYMY", "SYMX", "SYMZ"}, "10/03/26", "dd/mm/yy"},
        {"by symbol", 4, {"SYMX", "SYMY", "SYMZ"}, "", "dd/mm/yy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Format, F10 block and probes are set afresh for each case, so a case that failed to put
        // something back cannot spoil the next.
        rt::fmt::set_date_format(rt::settings(), "dd/mm/yy");
        h->set_key(key::F10, [this](const rt::KeyCallContext&) { ++marker_calls; });
        probes.clear();
        // Round brackets give as many Downs as the case says, none for the first. By date the
        // whole script is Down, Down, Enter, probe, Esc.
        std::vector<int> k(static_cast<std::size_t>(c.downs), key::Down);
        k.push_back(key::Enter);
        k.push_back(kProbe);
        k.push_back(key::Esc);
        keys(k);
        hr::POKAZZMIA(h.console());
        ASSERT_EQ(probes.size(), 1u);
        const Probe& p = probes[0];
        int prev = -1;
        for (const auto& s : c.symbols) {
            int r = row_of(p.rows, s);
            // One comparison covers both presence and order. A missing symbol gives -1, which is
            // never greater than prev, not even for the first symbol, where prev is also -1.
            EXPECT_GT(r, prev) << s;
            prev = r;
        }
        if (!c.date_text.empty()) {
            int r = row_of(p.rows, "SYMX");
            ASSERT_GE(r, 0);
            EXPECT_NE(p.rows[static_cast<std::size_t>(r)].find(c.date_text), std::string::npos)
                << p.rows[static_cast<std::size_t>(r)];
        }
        EXPECT_EQ(p.date_format, c.date_format);
        EXPECT_FALSE(p.nav_bound);
        // Exactly one order is open while browsing: the index made for the choice.
        EXPECT_EQ(p.orders, 1);
        EXPECT_EQ(rt::settings().date_format, "dd/mm/yy");
        check_put_back();
    }
    EXPECT_EQ(marker_calls, 0);
}

TEST_F(ChangeViewer, EscOnTheOrderLeavesWithoutBrowsing) {
    make_register();
    h->set_key(key::F10, [this](const rt::KeyCallContext&) { ++marker_calls; });
    // Esc closes the order menu. The probe key behind it would be recorded if a browser opened
    // after all.
    keys({key::Esc, kProbe});
    hr::POKAZZMIA(h.console());
    check_put_back();
    EXPECT_TRUE(probes.empty());  // no browser read the probe key
    EXPECT_EQ(marker_calls, 0);
}

TEST_F(ChangeViewer, ByName) {
    make_register();
    // Enter takes the first order and Esc leaves the browser. The call by name passes no console,
    // so the one installed by the fixture has to serve.
    keys({key::Enter, key::Esc});
    rt::functions().call("POKAZZMIA");
    EXPECT_EQ(ws().current_number(), kArea);
    EXPECT_TRUE(index_files().empty());
}

}  // namespace
