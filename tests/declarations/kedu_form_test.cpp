#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "declarations/kedu_export.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

// A key no form uses: bound to a snapshot of the screen, so a test can read a dialog while it is open.
constexpr int kSnap = key::F10;

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }

class KeduFormTest : public InstallationFixture {
protected:
    KeduFormTest() : install_console_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            // Rows are joined with line feeds, so a text can be found in a snapshot only if it
            // stands within one row.
            for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
            shots.push_back(s);
        });
    }
    // The handler captures this, so it is taken off the console before the members it writes to
    // are destroyed.
    ~KeduFormTest() override { c().set_key(kSnap, {}); }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // An index past the last snapshot gives false, so a negative check needs a positive one, or a
    // check of the count, beside it.
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }
    // The default export folder "\TQ\EXPL\" is on drive C.
    void make_export_folder() { rt::fs::make_dirs("C:\\TQ\\EXPL"); }
    void install_writer() {
        // M_NAZW is evaluated when the document is made, not when the writer is registered, so a
        // fill block can change it from one document to the next.
        hr::set_kedu_block_writer("ZUA", [this](hr::KeduLines& lines, const Value&, int position) {
            positions.push_back(position);
            hr::BLOKXML("I", arr({Value(rt::eval_text("M_NAZW").text())}), lines);
        });
    }
    // directory_iterator promises no order; the callers compare with a single name or with an
    // empty list.
    std::vector<std::string> files_in(const std::string& win) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(native(win))) out.push_back(e.path().filename());
        return out;
    }

    // Has to stay declared before install_console_, which is initialised from it and so is
    // destroyed first.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
    std::vector<int> positions;
};

// KEDUALL takes its title in code page 852, while snapshots are searched for UTF-8 text.
const std::string kTitle = "ZGŁOSZENIE DO UBEZPIECZENIA ZUS ZUA"_cp;

TEST_F(KeduFormTest, FormWithoutBlockWriterIsRefusedBeforeAnythingIsAsked) {
    // F10 catches the message while it is up, then Enter closes it.
    in().push_keys({kSnap, key::Enter});
    EXPECT_FALSE(hr::KEDUALL(c(), "ZUA", kTitle, {}, Value()));
    EXPECT_TRUE(shot_has(0, "Ta funkcja nie jest jeszcze dostępna"));
    EXPECT_FALSE(shot_has(0, "Podaj nośnik"));
    // A known form without a writer gets a message, but an unknown form name is a run-time error.
    EXPECT_THROW(hr::KEDUALL(c(), "ZXA", kTitle, {}, Value()), rt::Error);
}

TEST_F(KeduFormTest, AMissingFolderIsOfferedOnceAndTheFieldKeptUntilOneIsThere) {
    install_writer();
    // The default folder does not exist. "Nie" keeps the folder field without another message; Esc leaves.
    in().push_keys({kSnap, key::Enter, kSnap, 'N', kSnap, key::Esc});
    EXPECT_FALSE(hr::KEDUALL(c(), "ZUA", kTitle, {}, Value()));
    // The three snapshots fall in the form, in the question about the folder, and in the form
    // again after "N".
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_TRUE(shot_has(0, "ZGŁOSZENIE DO UBEZPIECZENIA ZUS ZUA"));
    EXPECT_TRUE(shot_has(0, "Adres zbioru tekstowego (xml)"));
    EXPECT_TRUE(shot_has(0, "Podaj nośnik i ścieżkę:\\TQ\\EXPL\\"));
    EXPECT_TRUE(shot_has(0, "Podaj nazwę zbioru:    ZUA     "));
    EXPECT_TRUE(shot_has(1, "Katalog \\TQ\\EXPL\\ nie istnieje."));
    EXPECT_TRUE(shot_has(1, "Utworzyć go?"));
    EXPECT_FALSE(shot_has(2, "nie istnieje"));
    EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
    EXPECT_FALSE(rt::fs::dir_exists("C:\\TQ\\EXPL"));
    EXPECT_TRUE(positions.empty());

    // "Tak" makes it, and the file is written there.
    rt::eval_text("M_NAZW := 'Firma'");
    // In order: leave the folder field, accept making the folder, leave the name field, catch the
    // success message, close it. Where the folder already exists the second Enter is not needed.
    in().push_keys({key::Enter, key::Enter, key::Enter, kSnap, key::Enter});
    EXPECT_TRUE(hr::KEDUALL(c(), "ZUA", kTitle, {}, Value()));
    // shots still holds the three snapshots of the first run, so this one has index 3.
    EXPECT_TRUE(shot_has(3, "Utworzono zbiór \\TQ\\EXPL\\ZUA.xml"));
    EXPECT_EQ(files_in("C:\\TQ\\EXPL"), std::vector<std::string>{"ZUA.xml"});
    EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
}

TEST_F(KeduFormTest, AFolderThatCannotBeMadeSaysSoAndKeepsTheField) {
    install_writer();
    // A file stands where the folder would be.
    rt::fs::make_dirs("C:\\TQ");
    put_bytes("C:\\TQ\\EXPL", "not a folder");
    // The first Enter leaves the folder field and the second agrees to make the folder. When that
    // fails, the snapshot has to show the form with its field unchanged.
    in().push_keys({key::Enter, key::Enter, kSnap, key::Esc});
    EXPECT_FALSE(hr::KEDUALL(c(), "ZUA", kTitle, {}, Value()));
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak dostępu do katalogu: \\TQ\\EXPL\\"_cp});
    EXPECT_TRUE(shot_has(0, "Podaj nośnik i ścieżkę:\\TQ\\EXPL\\"));
    EXPECT_EQ(bytes_of("C:\\TQ\\EXPL"), "not a folder");
    EXPECT_TRUE(positions.empty());
}

TEST_F(KeduFormTest, FolderGetsItsBackslashAndAnEmptyNameIsRefused) {
    install_writer();
    rt::fs::make_dirs("C:\\EXPL");
    // Clear the folder, type C:\EXPL without the "\", go on; clear the name and try to end the form.
    for (int i = 0; i < 43; ++i) in().push_keys({key::Del});
    in().push_text("c:\\expl");
    // The three Del keys clear the name ZUA that the form fills in by itself, so the next Enter
    // meets an empty field.
    in().push_keys({key::Enter, kSnap, key::Del, key::Del, key::Del, key::Enter, kSnap, key::Esc});
    EXPECT_FALSE(hr::KEDUALL(c(), "ZUA", kTitle, {}, Value()));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "Podaj nośnik i ścieżkę:C:\\EXPL\\ "));
    EXPECT_EQ(alerts, std::vector<std::string>{"Pole musi być wypełnione!"_cp});
    EXPECT_TRUE(files_in("C:\\EXPL").empty());
    EXPECT_TRUE(positions.empty());
}

TEST_F(KeduFormTest, EscWritesNothing) {
    install_writer();
    make_export_folder();
    put_bytes("C:\\TQ\\EXPL\\ZUA.xml", "old");
    in().push_keys({key::Esc});
    EXPECT_FALSE(hr::KEDUALL(c(), "ZUA", kTitle, {}, Value()));
    EXPECT_EQ(files_in("C:\\TQ\\EXPL"), std::vector<std::string>{"ZUA.xml"});
    EXPECT_EQ(bytes_of("C:\\TQ\\EXPL\\ZUA.xml"), "old");
    // Esc on the question keeps the file too.
    in().push_keys({key::Enter, key::Enter, kSnap, key::Esc});
    EXPECT_FALSE(hr::KEDUALL(c(), "ZUA", kTitle, {}, Value()));
    EXPECT_TRUE(shot_has(0, "Zbiór \\TQ\\EXPL\\ZUA.xml istnieje"));
    EXPECT_TRUE(shot_has(0, "Kasowanie"));
    EXPECT_TRUE(shot_has(0, "Rezygnacja"));
    EXPECT_EQ(bytes_of("C:\\TQ\\EXPL\\ZUA.xml"), "old");
    // Neither run reached the block writer: the question about an existing file comes before the
    // first document.
    EXPECT_TRUE(positions.empty());
}

TEST_F(KeduFormTest, OneDocumentFromTheCurrentValues) {
    install_writer();
    make_export_folder();
    rt::PrivateScope scope;
    rt::eval_text("M_NAZW := 'Nowak & Syn'");
    in().push_keys({key::Enter, key::Enter, kSnap, key::Enter});
    // The form name is given in lower case, yet the file and the element come out in capitals.
    EXPECT_TRUE(hr::KEDUALL(c(), "zua", kTitle, {}, Value()));
    EXPECT_TRUE(shot_has(0, "Utworzono zbiór \\TQ\\EXPL\\ZUA.xml"));
    // An empty list of records means one document made from the current values, not none.
    EXPECT_EQ(positions, std::vector<int>{1});
    std::string file = bytes_of("C:\\TQ\\EXPL\\ZUA.xml");
    EXPECT_NE(file.find("<ZUSZUA id_dokumentu=\"1001\">\r\n"), std::string::npos);
    EXPECT_NE(file.find("<I>\r\n<p1>Nowak &amp; Syn</p1>\r\n</I>\r\n"), std::string::npos);
}

TEST_F(KeduFormTest, ZcnaMembersGoToTheBlockWriter) {
    make_export_folder();
    Value members = arr({arr({Value("Anna")}), arr({Value("Jan")})});
    hr::set_kedu_block_writer("ZCNA", [](hr::KeduLines& lines, const Value& m, int) {
        long n = 0;
        // The number rises before it is used, so Anna gets id_bloku 1 and Jan gets 2.
        for (const auto& member : m.array_items()) hr::BLOKXML("IV", member, lines, {}, ++n);
    });
    in().push_keys({key::Enter, key::Enter, key::Enter});
    EXPECT_TRUE(hr::KEDUALL(c(), "ZCNA", "ZCNA"_cp, {}, members));
    std::string file = bytes_of("C:\\TQ\\EXPL\\ZCNA.xml");
    EXPECT_NE(file.find("<ZUSZCNA id_dokumentu=\"4001\">"), std::string::npos);
    EXPECT_NE(file.find("<IV id_bloku=\"2\">\r\n<p1>Jan</p1>"), std::string::npos);
}

TEST_F(KeduFormTest, OneDocumentPerEmployeeRecordAfterTheFillBlock) {
    // The registration installs the forms' own writers: the test's goes in after it.
    hr::register_system_functions();
    install_writer();
    make_export_folder();
    auto& ws = rt::dbf::Workspace::instance();
    rt::dbf::Workspace::create(native("C:\\WORK\\PRACOW.DBF").string(), {{"NAZWISKO", 'C', 20, 0}});
    ws.use(150, native("C:\\WORK\\PRACOW.DBF").string(), "PRACOW", {rt::dbf::OpenMode::Exclusive, false});
    auto& wa = ws.area(150);
    for (const char* n : {"Adamski", "Borek", "Cichy"}) {
        wa.append_blank();
        wa.put("NAZWISKO", Value(n));
    }
    // Record 1 and area 1 are the state to be found again at the end. They differ from record 2,
    // the last one exported, and from area 150, so a missing restore would show.
    wa.go_to(1);
    ws.select(1);
    rt::PrivateScope scope;
    rt::eval_text("M_NAZW := ''");
    // The fill block runs for each chosen record and copies its name into M_NAZW, which the block
    // writer then reads.
    Value fill = rt::eval_text("{|| M_NAZW := PRACOW->NAZWISKO}");
    in().push_keys({key::Enter, key::Enter, key::Enter});
    EXPECT_TRUE(hr::KEDUALL(c(), "ZUA", kTitle, {3, 2}, fill));
    // Positions count documents and not records: the list {3, 2} gives documents 1 and 2, Cichy
    // before Borek, in the order of the list and not of the table.
    EXPECT_EQ(positions, (std::vector<int>{1, 2}));
    std::string file = bytes_of("C:\\TQ\\EXPL\\ZUA.xml");
    std::size_t first = file.find("id_dokumentu=\"1001\">"), cichy = file.find("<p1>Cichy</p1>"),
                second = file.find("id_dokumentu=\"1002\">"), borek = file.find("<p1>Borek</p1>");
    // A text that was not found has position npos, the largest value, and would pass on the right
    // of a comparison. Each one is therefore also tested on the left of the next, and borek, the
    // last, is checked against npos by itself.
    EXPECT_LT(first, cichy);
    EXPECT_LT(cichy, second);
    EXPECT_LT(second, borek);
    EXPECT_NE(borek, std::string::npos);
    // The employee table's record and the selected area come back.
    EXPECT_EQ(wa.recno(), 1u);
    EXPECT_EQ(ws.current_number(), 1);
    ws.close(150);
}

}  // namespace
