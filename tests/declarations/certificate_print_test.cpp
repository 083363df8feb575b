// The work certificate on the headless console: its pages, printing through the document's question, the archive
// copies on a test template "SWform" (never replacing a copy, numbers up to 99, the number stored under a lock),
// the duplicate with its note from the drivers of PRINTERS.CFG, and the certificate parameters store and dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../printing/form_templates.hpp"
#include "certificate_fixture.hpp"
#include "declarations/certificate/certificate_pages.hpp"
#include "declarations/certificate/certificate_store.hpp"
#include "declarations/documents/documents.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memfile.hpp"
#include "startup/users/user.hpp"

namespace {

namespace key = rt::key;
using rt::operator""_cp;
using rt::Value;

// Fixture for the printing tests: on top of the base fixture it puts two templates into C:\WORK
// and one FORMUL row that leads to the second of them, so a copy and a document can be produced
// without other setup.
class CertificatePrint : public CertificateFixture {
protected:
    void SetUp() override {
        CertificateFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(hr::kFormulId, std::nullopt, "AE"));
        formtest::Template t;
        t.name = "SWform";
        t.width = 40;
        t.lines = {"ŚWIADECTWO PRACY"_cp, "Pracownik: ....................", "Data: .........."};
        // Line and column count from one and point at the first dot: "Pracownik: " takes 11
        // characters, so the name starts in column 12, and "Data: " takes 6, so the date starts in
        // column 7. The ten dots there hold a date such as 2020.06.30.
        t.fields = {{"PRACOW->NAZWISKO", "", 2, 12}, {"DTOC(SWP_DATA)", "", 3, 7}};
        formtest::Writer w;
        w.add_template(t, native("C:\\WORK"));
        // Only the name changes, so SWIAD carries the same lines and fields as SWform.
        t.name = "SWIAD";
        w.add_template(t, native("C:\\WORK"));
        ASSERT_TRUE(w.write(scratch_.path()));
        add("FORMUL", {{"FORMULARZ", Value("SW ")},
                       {"NAZWAF", Value("Świadectwo pracy"_cp)},
                       {"PLIKF", Value("SWIAD")},
                       {"DOVUR", Value(true)},
                       {"PLACE", Value(false)}});
    }
    // A dismissed employee with a certificate to issue and its last copy number, left current.
    void employee(const std::string& number, int last_copy) {
        // The order matters to the callers: the employee and the history row ending on 2020-06-30
        // must exist before on_employee makes the record current. Without that row the certificate
        // is refused, as the end of the pages test shows.
        dismissed(number, {{"NRARCHIW", Value::integer(last_copy)}});
        row(number, D(2015, 1, 1), 1, D(2020, 6, 30));
        on_employee(number);
    }
    // Takes the DOS name the program builds and turns it into the real path, so the tests look at
    // the same file the program writes.
    std::string copy(const std::string& number, int n) const {
        return native(hr::archive_copy_name(number, n)).string();
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    // Names only, without the folder, of the files in C:\WORK beginning with "swrob". The
    // duplicate test reads one while the dialog is open and expects none afterwards.
    std::vector<std::string> scratch_files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(native("C:\\WORK")))
            if (e.path().filename().string().rfind("swrob", 0) == 0) out.push_back(e.path().filename());
        return out;
    }
    // The archive copy with the certificate variables as SWIADPR declares them.
    bool archive_copy() {
        // The template's second field evaluates DTOC(SWP_DATA), so the variable has to exist while
        // ZAPDUPSW runs. The scope ends with the return, so nothing is left over for the next
        // case.
        rt::PrivateScope scope;
        scope.declare("SWP_DATA", Value(D(2020, 6, 30)));
        return hr::ZAPDUPSW();
    }
    testsupport::TempDir scratch_;
};

// The search starts one past NRARCHIW and moves on while a file with that number exists: 7 gives
// 8, but with 08 on disk it gives 9. With 99 used, or 98 used and 99 on disk, no number up to 99
// is left and the copy is refused.
TEST_F(CertificatePrint, AnArchiveCopyTakesTheFirstFreeNumberAndNeverReplacesOne) {
    const struct {
        const char* name;
        int last;
        std::vector<int> existing;
        int expected;  // 0: no copy
        const char* message;
    } cases[] = {
        {"the next number", 7, {}, 8, nullptr},
        {"an existing copy is kept", 7, {8}, 9, nullptr},
        {"the first copy", 0, {}, 1, nullptr},
        {"no number left", 99, {}, 0, "Wykorzystano wszystkie numery duplikatów świadectwa pracy (01-99)"},
        {"the last number taken", 98, {99}, 0, "Wykorzystano wszystkie numery duplikatów świadectwa pracy (01-99)"},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new employee per case, "    70" to "    74", keeps the files of one case from counting
        // as taken numbers in the next.
        const std::string number = "    7" + std::to_string(n++);
        employee(number, k.last);
        std::filesystem::create_directories(native("S_PRACY"));
        for (int e : k.existing) testsupport::write_bytes(copy(number, e), "wydana kopia");
        // Cleared after the setup, so that the single alert expected below can only come from this
        // call.
        alerts.clear();
        EXPECT_EQ(archive_copy(), k.expected != 0);
        // Comparing the bytes, not just the presence, shows that a copy already issued was not
        // written over.
        for (int e : k.existing) EXPECT_EQ(testsupport::read_bytes(copy(number, e)), "wydana kopia");
        if (k.expected != 0) {
            ASSERT_TRUE(exists(copy(number, k.expected)));
            const std::string text = testsupport::read_bytes(copy(number, k.expected));
            EXPECT_NE(text.find("Pracownik: NOWAK"), std::string::npos) << text;
            EXPECT_NE(text.find("Data: 2020.06.30"), std::string::npos) << text;
            // The stored number is the one really used, so in the second case it jumps from 7 to
            // 9.
            EXPECT_EQ(of(number, "NRARCHIW").number(), k.expected);
            EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
        } else {
            // A refusal leaves the counter as it was, 99 or 98, and does not move it to the limit.
            EXPECT_EQ(of(number, "NRARCHIW").number(), k.last);
            ASSERT_EQ(alerts.size(), 1u);
            // Alerts are collected in code page 852 while the expected messages are UTF-8, so the
            // message is converted before comparing.
            EXPECT_EQ(alerts[0], rt::utf8_to_cp852(k.message));
        }
    }
    // The name: the number with "_" for blanks and two digits.
    EXPECT_EQ(hr::archive_copy_name("    70", 8), "S_PRACY\\____7008.prn");
    // A number that could name another folder or widen the copies' mask stays a plain name.
    EXPECT_EQ(hr::archive_copy_name("..\\*?", 1), "S_PRACY\\..___01.prn");
}

// Two failures with different results: without the template neither a file nor a number remains,
// while with the record locked the file remains and only the number is missing. The return value
// is false in both, so it does not tell whether a file exists.
TEST_F(CertificatePrint, ACopyThatCouldNotBePrintedOrNumberedSaysSo) {
    // No template: no file left, the number stays.
    employee("    81", 7);
    // SetUp wrote this file as part of the SWform template; with it gone the copy cannot be
    // formed.
    std::filesystem::remove(native("C:\\WORK\\{SWform.dbf"));
    alerts.clear();
    EXPECT_FALSE(archive_copy());
    EXPECT_FALSE(exists(copy("    81", 8)));
    EXPECT_EQ(of("    81", "NRARCHIW").number(), 7);
    EXPECT_EQ(alerts, std::vector<std::string>{"Nie udało się utworzyć duplikatu świadectwa pracy"_cp});

    // The record held by another station: the copy stays a document, the number is not stored and it is said.
    formtest::Template t;
    // The template is put back with a title line and no fields, which is enough because this half
    // checks only that the copy exists, not its text.
    t.name = "SWform";
    t.lines = {"ŚWIADECTWO PRACY"_cp};
    formtest::Writer w;
    w.add_template(t, native("C:\\WORK"));
    ASSERT_TRUE(w.write(scratch_.path()));
    employee("    82", 7);
    // The lock is taken on the record employee() has just made current. It must be held before
    // archive_copy() runs and be confirmed as taken, or the numbering would succeed and the test
    // would prove nothing.
    auto holder = hold("PRACOW", "PERSONEL.DBF", wa("PRACOW").recno());
    ASSERT_TRUE(holder->taken());
    alerts.clear();
    EXPECT_FALSE(archive_copy());
    // The lock is released before the checks, so reading NRARCHIW back does not depend on the
    // other station.
    holder.reset();
    EXPECT_TRUE(exists(copy("    82", 8)));
    // The file is number 8 but the counter still says 7. A later copy would start at 8, find it
    // taken and use 9, as in the numbering test.
    EXPECT_EQ(of("    82", "NRARCHIW").number(), 7);
    EXPECT_EQ(alerts, std::vector<std::string>{"Nie udało się zapisać numeru;duplikatu świadectwa pracy"_cp});
}

// The four pages in turn, then the document's question: a full document makes the archive copy when copies are
// kept, an empty form does not; Esc on a page prints nothing.
TEST_F(CertificatePrint, PagesThenTheDocumentAndItsArchiveCopy) {
    // The full document leaves an archive copy only with this parameter on, so it is set and saved
    // before SWIADPR runs. Index 13 is the fourteenth item counted from one.
    hr::Items up = hr::INICKADUP();
    up[13] = Value(true);
    ASSERT_TRUE(hr::ZAPKADRYUP(up));
    std::vector<std::string> emitted;
    // Replaces the real output: it notes the mode, the form code and the used leave hours, and
    // reports success. The variables are read inside the callback because that is when the
    // document would use them; "?" marks hours that are absent or not text.
    hr::set_document_destination([&emitted](const std::string& code, const Value&) {
        const Value* mode = rt::memvars().find("S_PCH1");
        const Value* hours = rt::memvars().find("SWP_51");
        emitted.push_back(mode->text() + " " + code + " [" + (hours && hours->is_text() ? hours->text() : "?") + "]");
        return true;
    });
    const struct {
        const char* name;
        // Enter takes the first choice, the full document, and two Downs before it reach the
        // third, the empty form. The Esc after it leaves the question, which would otherwise wait
        // for another key.
        std::vector<int> question;  // after the pages
        bool printed;
        bool copy;
    } cases[] = {
        {"full document", {key::Enter, key::Esc}, true, true},
        {"empty form", {key::Down, key::Down, key::Enter, key::Esc}, false, false},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string number = "    9" + std::to_string(n++);
        employee(number, 0);
        emitted.clear();
        shots.clear();
        // Each page is photographed and then left with PgDn; the fourth PgDn leads from the last
        // page to the question. That gives exactly four shots, which the check below counts.
        for (int p = 0; p < 4; ++p) in().push_keys({kSnap, key::PgDn});
        for (int q : k.question) in().push_key(q);
        // The empty form is also sent out, yet SWIADPR returns false for it: the result is true
        // only for the full document.
        EXPECT_EQ(hr::SWIADPR(c()), k.printed);
        ASSERT_EQ(shots.size(), 4u);
        for (int p = 0; p < 4; ++p)
            EXPECT_NE(shots[static_cast<std::size_t>(p)].find("Pobranie danych do świadectwa pracy  - str. " +
                                                              std::to_string(p + 1)),
                      std::string::npos)
                << shots[static_cast<std::size_t>(p)];
        EXPECT_NE(shots[0].find("Zwolniony pracownik: NOWAK ANNA"), std::string::npos) << shots[0];
        EXPECT_NE(shots[2].find("RAZEM:     0 dni"), std::string::npos) << shots[2];
        EXPECT_NE(shots[2].find("1: Przed rokiem 2017: "), std::string::npos) << shots[2];
        ASSERT_EQ(emitted.size(), 1u);
        // One document goes out in both cases, differing in the mode: "1 SWIAD [   0.00]" for the
        // full one and "3 SWIAD [   0.00]" for the empty form.
        EXPECT_EQ(emitted[0], std::string(k.copy ? "1" : "3") + " SWIAD [   0.00]");
        EXPECT_EQ(exists(copy(number, 1)), k.copy);
        // The counter starts at 0, so a kept copy gets number 1, and the empty form leaves the 0
        // alone.
        EXPECT_EQ(of(number, "NRARCHIW").number(), k.copy ? 1 : 0);
    }
    // Esc on the third page: nothing is printed.
    employee("    99", 0);
    emitted.clear();
    // Two PgDn reach page three, where Esc abandons the whole certificate and not just that page.
    in().push_keys({key::PgDn, key::PgDn, key::Esc});
    EXPECT_FALSE(hr::SWIADPR(c()));
    EXPECT_TRUE(emitted.empty());
    // A refusal is said and nothing is shown.
    dismissed("    98");
    alerts.clear();
    EXPECT_FALSE(hr::SWIADPR(c()));
    EXPECT_EQ(alerts, std::vector<std::string>{"W historii zatrudnienia brak danych na dzień 2020.06.30"_cp});
}

TEST_F(CertificatePrint, TheRunningTotalOfNonContributoryDays) {
    employee("    61", 0);
    // The absence crosses the year end: 20 to 31 December is 12 days and 1 to 10 January is 10, so
    // page three opens with a total of 22.
    absence("    61", "CD", D(2019, 12, 20), D(2020, 1, 10));
    // Page 3: the counts of 2019 and 2020, then the days before 2017 typed, the total follows them.
    in().push_keys({key::PgDn, key::PgDn, kSnap});
    // Nine Enters pass the fields in front of the one for the days before 2017. A field added to
    // or removed from page three changes this count.
    for (int f = 0; f < 9; ++f) in().push_key(key::Enter);
    in().push_text("5");
    in().push_keys({key::Enter, kSnap, key::Esc});
    EXPECT_FALSE(hr::SWIADPR(c()));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("RAZEM:    22 dni"), std::string::npos) << shots[0];
    // 22 days from the absences plus the 5 typed make 27, so the total is worked out again when
    // the field is left.
    EXPECT_NE(shots[1].find("RAZEM:    27 dni"), std::string::npos) << shots[1];
    // SUMANIES by name.
    EXPECT_TRUE(rt::compile("SUMANIES(5, '1', ' 2', '', '10', 'x')")->eval().logical());
    // The first argument is the screen row, not a number of days. The texts after it add up to 1 +
    // 2 + 0 + 10 + 0 = 13, with the empty one and the 'x' counting as zero.
    EXPECT_EQ(c().screen_text(5).substr(42, 16), "RAZEM:    13 dni");
}

// ---- the duplicate

TEST(CertificateDuplicate, TheNoteGoesWhereTheFirstFittingDriverPutsIt) {
    // The codes are decimal bytes separated by blanks: 27 64 is Esc @, 27 91 is Esc [, 13 10 is a
    // line end and 12 a form feed. The first driver has no reset code, so it must be passed over
    // and not match an empty text everywhere.
    const std::vector<std::vector<std::string>> drivers = {
        {"PUSTA", "bez kodów", "", "", "13 10", "12"},
        {"EPSON", "Epson LQ", "x", "27 64", "13 10", "12"},
        {"OKI", "Oki", "x", "27 91", "13 10", "12"},
    };
    const std::string reset = "\x1b@", ff = "\f";
    // The note lands in front of the second reset code, behind the form feed that ends the first
    // page. A text with one reset only, without a form feed, or without the codes comes back
    // unchanged.
    const struct {
        const char* name;
        std::string text, expected;
    } cases[] = {
        {"the second reset code", reset + "A" + ff + reset + "B",
         reset + "A" + ff + "\r\nDuplikat wydano dnia 2024.06.20" + reset + "B"},
        {"without the codes", "tekst\r\nbez kodów\f"_cp, "tekst\r\nbez kodów\f"_cp},
        {"one reset only", reset + "A" + ff, reset + "A" + ff},
        {"the reset without the new-page code", reset + "A" + reset, reset + "A" + reset},
        {"another driver's codes", "\x1b[A\f\x1b[B", "\x1b[A\f\r\nDuplikat wydano dnia 2024.06.20\x1b[B"},
    };
    // This is a plain TEST without the fixture, so it sets the date form itself; the note is
    // expected to carry 2024.06.20.
    rt::settings().century = true;
    rt::settings().date_format = "yyyy.mm.dd";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(hr::duplicate_note(k.text, drivers, D(2024, 6, 20)), k.expected);
    }
}

TEST_F(CertificatePrint, TheDriverLinesFromTheThirdLineThatIsNotAComment) {
    std::filesystem::create_directories(native(hr::printers_cfg_path()).parent_path());
    testsupport::write_bytes(native(hr::printers_cfg_path()),
                             "; sterowniki\r\n3,4,5\r\n;\r\nNazwa,Opis,Kod\r\nEPSON, Epson LQ ,x,27 64,13 10,12\r\n"
                             "; koniec\r\nOKI,Oki\r\n");
    // Comment lines do not count, so "3,4,5" is the first line, the heading the second and EPSON
    // the third. Blanks around a field are cut, and a short line such as OKI keeps just the two
    // fields it has.
    EXPECT_EQ(hr::PRNDRVRLIST(), (std::vector<std::vector<std::string>>{
                                     {"EPSON", "Epson LQ", "x", "27 64", "13 10", "12"}, {"OKI", "Oki"}}));
    const Value list = rt::compile("PRNDRVRLIST()")->eval();
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list.array_items().size(), 2u);
}

TEST_F(CertificatePrint, ADuplicateFromAnArchiveCopyWithItsNote) {
    std::filesystem::create_directories(native(hr::printers_cfg_path()).parent_path());
    testsupport::write_bytes(native(hr::printers_cfg_path()),
                             "1,2,3\r\nNazwa,Opis,Kod\r\nEPSON,Epson LQ,x,27 64,13 10,12\r\n");
    // The counter says 2 but no file exists yet, and the first call reports that there is no
    // certificate: the list is built from the files, not from NRARCHIW.
    employee("    51", 2);
    // Without copies.
    in().push_keys({key::Enter});
    alerts.clear();
    hr::SWPRARCH(c());
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak świadectwa pracy dla pracownika;51 NOWAK ANNA"_cp});

    std::filesystem::create_directories(native("S_PRACY"));
    testsupport::write_bytes(copy("    51", 1), "\x1b@STRONA 1\f\x1b@STRONA 2\f");
    testsupport::write_bytes(copy("    51", 2), "druga");
    std::string scratch_text;
    // This handler also reads the scratch file, because the text with the note exists only while
    // the dialog is open; after SWPRARCH returns the file is gone.
    c().set_key(kSnap, [&](const rt::KeyCallContext&) {
        shots.push_back(screen());
        for (const auto& f : scratch_files()) scratch_text = testsupport::read_bytes(native("C:\\WORK\\" + f));
    });
    // The employee, the first copy, the date as proposed, then the page question left.
    in().push_keys({key::Enter, kSnap, key::Enter, key::PgDn, kSnap, key::Esc});
    hr::SWPRARCH(c());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("NR ŚW        DATA"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("01     "), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("02     "), std::string::npos) << shots[0];
    // The note stands between the first form feed and the second Esc @, with the proposed date
    // 2020.07.01, since the date field was accepted untouched.
    EXPECT_EQ(scratch_text, "\x1b@STRONA 1\f\r\nDuplikat wydano dnia 2020.07.01\x1b@STRONA 2\f");
    EXPECT_TRUE(scratch_files().empty());
    // The note goes into the scratch file only; the archive copy keeps its original bytes.
    EXPECT_EQ(testsupport::read_bytes(copy("    51", 1)), "\x1b@STRONA 1\f\x1b@STRONA 2\f");
}

// ---- the parameters store

class CertificateParameters : public CertificatePrint {
protected:
    std::string store() const { return native(hr::store_file("kadryzas.mem")).string(); }
    // Logs in a user whose rights are '6' throughout except at one position. Index 5 is the sixth
    // right counted from one, which is the number given to USER_SYSTEM; '0' is the highest right
    // and the one that allows saving.
    void log_in(char right) {
        hr::LoggedUser u;
        u.ident = "JAN";
        u.number = " 1";
        u.rights = std::string(25, '6');
        u.rights[5] = right;
        hr::H_SETGET(u);
        hr::USER_SYSTEM(6);
    }
};

TEST_F(CertificateParameters, DefaultsForWhatTheFileLacksAndExactlyEighteenWritten) {
    // A missing file: the defaults, nothing written.
    EXPECT_TRUE(hr::KADRYZAS(1, true).logical());
    EXPECT_EQ(hr::KADRYZAS(2).number(), 3);
    EXPECT_EQ(hr::KADRYZAS(4).text(), std::string(68, ' '));
    EXPECT_FALSE(hr::KADRYZAS(6).logical());
    EXPECT_EQ(hr::KADRYZAS(18).text(), "L");
    // There are eighteen parameters, so number 19 gives NIL and not an error.
    EXPECT_TRUE(hr::KADRYZAS(19).is_nil());
    EXPECT_FALSE(exists(store()));

    // A mistyped variable takes its default; an older extra one is read past and not written back; another
    // program's variable stays.
    testsupport::write_bytes(store(), rt::build_mem({{"ZAS_MIES", Value("6")},
                                                     {"ZAS_SRWYN", Value("W")},
                                                     {"ZAS_STARY", Value(true)},
                                                     {"INNA", Value::number(1, 1, 0)}}));
    EXPECT_EQ(hr::KADRYZAS(2).number(), 3);  // cached until reloaded
    EXPECT_EQ(hr::KADRYZAS(18, true).text(), "W");
    // Still 3, but for another reason than two lines up: the file has now been read, and the text
    // "6" was refused where a number belongs.
    EXPECT_EQ(hr::KADRYZAS(2).number(), 3);
    EXPECT_EQ(rt::compile("KADRYZAS(18)")->eval().text(), "W");

    std::vector<Value> items = hr::INICKADZAS();
    ASSERT_EQ(items.size(), 18u);
    // Index 1 is parameter 2, as KADRYZAS counts from one and the array from zero.
    items[1] = Value::number(6, 2, 0);
    ASSERT_TRUE(hr::ZAPKADRYZAS(items));
    EXPECT_EQ(hr::KADRYZAS(2).number(), 6);  // the cache follows the file
    std::vector<std::string> names;
    for (const rt::MemEntry& e : rt::read_mem_file(store())) names.push_back(e.name);
    // Sorted so the comparison does not depend on the order in the file. The list is the eighteen
    // ZAS_ names plus INNA, without ZAS_STARY.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"INNA", "ZAS_CEL1", "ZAS_CEL2", "ZAS_CELZAS", "ZAS_CHORF", "ZAS_MIES",
                                               "ZAS_OBCWYN", "ZAS_PRZECW", "ZAS_RN", "ZAS_SRWYN", "ZAS_UM", "ZAS_WYNAG",
                                               "ZAS_ZASNOP", "ZAS_ZASOPO", "ZAS_ZLEC", "ZAS_ZUSN", "ZAS_ZUSR",
                                               "ZAS_ZUSW", "ZAS_ZUSZ"}));
    // By name: a fresh array from the file, and the writer.
    const Value arr = rt::compile("INICKADZAS()")->eval();
    ASSERT_EQ(arr.array_items().size(), 18u);
    EXPECT_EQ(arr.array_items()[1].number(), 6);
}

TEST_F(CertificateParameters, SavedOnlyWithTheHighestRight) {
    for (char right : {'1', '0'}) {
        SCOPED_TRACE(std::string("right ") + right);
        // The store must be absent at the start of each pass, since its existence afterwards is
        // the proof of saving.
        std::filesystem::remove(store());
        log_in(right);
        shots.clear();
        std::string idle;
        // Keeps the screen of the latest idle wait, the only way to catch the message that is
        // shown for a moment and then removed.
        in().on_idle_wait([&](bool) { idle = screen(); });
        // The first box turned off, the form accepted, then the question's last choice.
        in().push_keys({key::Space, kSnap, key::PgDn, kSnap, key::End, key::Enter});
        hr::USTPAR_ZASW(c());
        // The handler holds a reference to idle, which dies at the end of this pass, so it has to
        // be removed first.
        in().on_idle_wait({});
        // Leaving without saving says so on the hint line for a moment.
        EXPECT_EQ(idle.find("REZYGNACJA") != std::string::npos, right != '0') << idle;
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_NE(shots[0].find("PARAMETRY ZAŚWIADCZENIA O PRACY"), std::string::npos) << shots[0];
        EXPECT_NE(shots[0].find("DOMYŚLNE DANE DO ZAŚWIADCZENIA O PRACY"), std::string::npos) << shots[0];
        EXPECT_NE(shots[0].find("Zaznacz spacją składniki domyślnie wchodzące do zaświadczenia"), std::string::npos)
            << shots[0];
        EXPECT_NE(shots[0].find("wg miesiąca listy płac"), std::string::npos) << shots[0];
        EXPECT_EQ(shots[1].find("Zapis") != std::string::npos, right == '0') << shots[1];
        EXPECT_NE(shots[1].find("Rezygnacja"), std::string::npos) << shots[1];
        EXPECT_EQ(exists(store()), right == '0');
        // Read again from disk: after '0' the saved file says the box is off, after '1' there is
        // no file and the default, on, returns.
        EXPECT_EQ(hr::KADRYZAS(1, true).logical(), right != '0');
    }
}

}  // namespace
