// Start-up on the headless console: the PUBLIC defaults, STARTER's first and later calls with the typed-ahead
// argument, the login log, the where-am-I report, the print destination switch, the geometry check and the HR-year
// notice.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/identity.hpp"
#include "startup/main/main.hpp"
#include "startup/program/program.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/state.hpp"
#include "tests/startup/program/program_fixture.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

using Program = ProgramFixture;

TEST_F(Program, PublicDefaultsOfTheFirstStart) {
    // The defaults are declared inside a private frame, so the check for public below shows that
    // they do not become variables of that frame.
    rt::PrivateScope frame;
    hr::declare_public_defaults();
    struct Case {
        const char* name;
        Value value;
    };
    const Case cases[] = {
        {"C_S", Value("7/0,0/7,0")},
        {"C_1", Value("7+/0,0/7,0")},
        {"C_I", Value("0/7,7/0,0")},
        {"C_I1", Value("0/7,7/0,0")},
        {"C_R", Value("7/0,0/7,0")},
        {"C_R1", Value("7+/0,0/7,0")},
        {"C_K", Value("7+/0,0/7,0")},
        {"C_H", Value("7+/0,0/7,0")},
        {"C_B", Value("0/7,7/0,0")},
        {"IND", Value("NTX")},
        {"MEMMEMO", Value(false)},
        {"MAXHASLO", Value::integer(25)},
        {"S", Value("Marventa")},
        {"PRNPRN", Value("LPT1")},
        {"PRNPAP", Value("C")},
        {"PRNLW", Value::integer(65)},
        {"PRNDW", Value("W")},
        {"PRNWYS", Value(true)},
        {"PRNNORMA", Value("chr(18)")},
        {"PRNKONDE", Value("chr(15)")},
        {"PRNELITE", Value("chr(27)+\"M\"")},
        {"PRNBELL", Value::integer(1)},
        {"PRNPRZER", Value::integer(2)},
        {"PRNTF", Value::integer(5)},
        {"PRNTR", Value::integer(5)},
        {"PRNNIP", Value::integer(0)},
        {"DODEXCDIR", Value("")},
        {"DODEXCOPEN", Value(true)},
        {"DODXMLEXE", Value("")},
        {"DODXMLPAR", Value("%F%")},
        {"DODXMLOPEN", Value(false)},
        {"DODCSVCOMA", Value(false)},
        {"DODCALCFRM", Value("yy-mm-dd")},
        {"DODASKFRM", Value(true)},
        {"FLAGMTEWID", Value(false)},
        {"FLAGPRNSNCHR", Value(false)},
        {"FLAGPRNDFLT", Value(true)},
        {"FLAGLOCKS", Value(false)},
        {"VATKL", Value(false)},
        {"VIESKL", Value(false)},
        {"GUSKL", Value(false)},
        {"GUSQ", Value(false)},
        {"TIMENIP", Value::integer(5000)},
        {"IDOLOG", Value(std::string(20, ' '))},
        {"IDOPSW", Value(std::string(20, ' '))},
        {"GUSLOG", Value(false)},
        {"DODMOUSEBTN", Value(false)},
    };
    for (const Case& c : cases) {
        // This has to stop the test when a name is missing, because the pointer from find is used
        // below without a check for null. The type letters are compared before the values, so a
        // number held as text would be told from a number.
        ASSERT_TRUE(rt::memvars().is_public(c.name)) << c.name;
        const Value* v = rt::memvars().find(c.name);
        EXPECT_EQ(v->type_letter(), c.value.type_letter()) << c.name;
        if (c.value.is_text()) {
            EXPECT_EQ(v->text(), c.value.text()) << c.name;
        }
        if (c.value.is_number()) {
            EXPECT_EQ(v->number(), c.value.number()) << c.name;
        }
        if (c.value.is_logical()) {
            EXPECT_EQ(v->logical(), c.value.logical()) << c.name;
        }
    }
    // The printer code is kept as the source text of an expression, not as its result: chr(27)+"M"
    // counts 7 + 1 + 3 = 11 characters, quotes included, where the evaluated code would have two.
    EXPECT_EQ(rt::memvars().find("PRNELITE")->text().size(), 11u);
    // The arrays stand apart from the table because its loop compares texts, numbers and logicals;
    // here the length is what counts.
    for (const char* a : {"TKLAWSTRING", "TKLAWBLOCK", "TKLAWEVAL"})
        EXPECT_EQ(rt::memvars().find(a)->array_items().size(), 12u) << a;
}

TEST_F(Program, StarterIsTrueOnceAndHandsTheKeybArgumentToTheMenus) {
    struct Case {
        Value argument;
        std::string typed_ahead;
    };
    // The prefix is taken in any letter case, but it must open the argument and carry its equals
    // sign: "KeYb=AI" leaves "AI", while "KEYB" and "x=KEYB=1" leave nothing. An argument that is
    // not a text is passed over.
    const Case cases[] = {
        {Value("keyb=12"), "12"}, {Value("KeYb=AI"), "AI"}, {Value("KEYB"), ""}, {Value("x=KEYB=1"), ""}, {Value(), ""},
        {Value::integer(5), ""}};
    for (const Case& c : cases) {
        // Each case has to look like a new process. Without the reset, STARTER would count as
        // called already from the second case on and return false where the test expects true.
        hr::reset_startup_state();
        rt::memvars().clear();
        hr::SETKBUFFER("");
        // "H": no login.
        EXPECT_TRUE(hr::STARTER(6, Value("H"), c.argument));
        EXPECT_EQ(hr::kbuffer(), c.typed_ahead);
        // Emptied again so that the 9 of the second call would show up if it were taken. A later
        // call returns false and leaves the buffer alone.
        hr::SETKBUFFER("");
        EXPECT_FALSE(hr::STARTER(6, Value("H"), Value("KEYB=9")));
        EXPECT_EQ(hr::kbuffer(), "");
    }
    EXPECT_TRUE(std::filesystem::is_directory(native("C:\\TQ\\INSTAL\\MSGS")));
    // The frame carries the module's title; the terminal its name.
    EXPECT_NE(row(0).find("SYSTEM KADROWY"), std::string::npos);
    EXPECT_EQ(hc.input().title(), "DOVUR");
}

TEST_F(Program, LoginLogStampsAndTheRunningModuleList) {
    user(" 3", '0');
    // The login stamp is written with two-digit years and the logout stamp, after the switch
    // below, with four. The pattern for the log entry at the end expects exactly this mixture.
    rt::settings().century = false;
    ASSERT_TRUE(hr::STARTER(6, Value("H"), Value()));
    const std::string list = bytes_of("C:\\TQ\\INSTAL\\RejStart.ini");
    EXPECT_NE(list.find("[" + hr::program_key() + "]\r\n"), std::string::npos) << list;
    EXPECT_NE(list.find(hr::instance_key() + "=JAN\r\n"), std::string::npos) << list;
    // Another run's entry written meanwhile stays while its process runs; one whose process is gone is dropped.
    std::fflush(nullptr);
    // The flush before the fork keeps the child from holding a copy of unwritten output, and _exit
    // ends it without running the test program's exit handlers. Once waitpid has collected it, its
    // number stands for a process that is gone; uncollected, it would linger as a zombie and could
    // still pass for a running one.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The parent process is a different process from this one and still there, so it can play a
    // second running copy of the program.
    const std::string running = std::to_string(::getppid()) + "-26.01.01 10:00:00";
    {
        // Both entries must be in the file before ENDREJMOD rewrites the list, so they are saved
        // inside this block and the ini object is gone when it ends.
        auto ini = hr::TIniFile::New("\\TQ\\INSTAL\\RejStart.ini");
        ASSERT_TRUE(ini);
        ini->WriteString(hr::program_key(), running, "EWA");
        ini->WriteString(hr::program_key(), std::to_string(gone) + "-26.01.01 10:00:00", "MARTWY");
        ASSERT_TRUE(ini->UpdateFile());
    }
    // Four-digit years from the data-set choice on.
    rt::settings().century = true;
    rt::settings().date_format = "yyyy.mm.dd";
    hr::ENDREJMOD();
    const std::string after = bytes_of("C:\\TQ\\INSTAL\\RejStart.ini");
    // This run's entry was made before the date settings changed, and it must still be found and
    // removed afterwards.
    EXPECT_EQ(after.find("=JAN"), std::string::npos) << after;
    EXPECT_NE(after.find(running + "=EWA"), std::string::npos) << after;
    EXPECT_EQ(after.find("=MARTWY"), std::string::npos) << after;

    const std::string log = bytes_of(hr::login_log_file(rt::Date::today()));
    // A dot in this pattern does not match a line break, so the entry must stand on the line
    // directly below the user's section header, with login and logout in one line. The digits
    // after the module name are matched loosely because they differ from run to run.
    const std::regex entry(
        "\\[JAN\\]\r\n.*\\*DOVUR\\*[0-9]+=Login-[0-9]{2}\\.[0-9]{2}\\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"
        "-Logout-[0-9]{4}\\.[0-9]{2}\\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n");
    EXPECT_TRUE(std::regex_search(log, entry)) << log;
    // Four digits of the year, two of the month and the closing zero take 7 of the 8 bytes.
    char ym[8];
    const rt::Date d = rt::Date::today();
    std::snprintf(ym, sizeof ym, "%04d%02d", rt::fmt::year(d), rt::fmt::month(d));
    EXPECT_EQ(hr::login_log_file(d), std::string("\\TQ\\INSTAL\\LOGS\\RejLog") + ym + ".ini");
}

TEST_F(Program, WhereAmIReportLayout) {
    hc->write_at(0, 0, "Tytuł"_cp);
    hc->write_at(1, 3, "drugi");
    hc->set_cursor(5, 7);
    rt::dbf::FieldDef f;
    f.name = "A";
    f.len = 3;
    rt::dbf::Workspace::create(native("C:\\WORK\\PROBA.DBF").string(), {f});
    auto& ws = rt::dbf::Workspace::instance();
    ws.use(12, native("C:\\WORK\\PROBA.DBF").string(), "PROBA", {});
    // Two records with the pointer put back to the first make position and count differ, so the
    // 1/2 in the report shows which number comes first.
    ws.area(12).append_blank();
    ws.area(12).append_blank();
    ws.area(12).go_to(1);
    ws.select(12);
    // The old content is there to be replaced; the comparison of the whole file would fail if the
    // report were appended to it.
    put_bytes("C:\\WORK\\Gdzie.TXT", "stary");
    ASSERT_TRUE(hr::FGDZIE());
    // Each written row is filled up to 80 columns: 5 letters and 75 blanks, then 3 blanks, 5
    // letters and 72 blanks. The title is converted to the program's code page, where its last
    // letter is one byte; in UTF-8 it would be two. The empty rows below leave no lines, and the
    // work area follows with its number, alias, record and record count.
    const std::string expected =
        "Module: DEZA/DOVUR/SYSTEM KADROWY/\r\n"
        "cursorPos: 5,7\r\n" +
        "Tytuł"_cp + std::string(75, ' ') + "\r\n" + "   drugi" + std::string(72, ' ') + "\r\n" +
        "--> 12. PROBA 1/2[0]" + std::string(13, ' ') + native("C:\\WORK\\PROBA.DBF").string() + "\r\n\f";
    EXPECT_EQ(bytes_of("C:\\WORK\\Gdzie.TXT"), expected);
    ws.close(12);
    // A report that cannot be written because its folder does not exist gives false.
    EXPECT_FALSE(hr::FGDZIE("C:\\BRAK\\G.TXT"));
}

TEST_F(Program, PrintDestinationNames) {
    struct Case {
        const char* name;
        bool printer;
        const char* destination;
    };
    // Blanks around a name are dropped first. Printer names are matched with their letter case, so
    // "lpt1" is taken for a file. A file name is put in capitals and gets a small ".prn" unless it
    // has an extension: "wynik" becomes "WYNIK.prn", " raport.txt " becomes "RAPORT.TXT". An empty
    // name is neither printer nor file.
    const Case cases[] = {{"LPT1", true, "LPT1"},        {" Emulator drukarki PDF ", true, "Emulator drukarki PDF"},
                          {"wynik", false, "WYNIK.prn"}, {" raport.txt ", false, "RAPORT.TXT"},
                          {"lpt1", false, "LPT1.prn"},   {"", false, ""}};
    for (const Case& c : cases) {
        const hr::PrintDestination d = hr::classify_print_destination(c.name);
        EXPECT_EQ(d.printer, c.printer) << c.name;
        EXPECT_EQ(d.name, c.destination) << c.name;
    }
}

TEST_F(Program, PrintFileThatExistsIsDeletedAppendedToOrLeft) {
    const std::string file = "C:\\WORK\\WYNIK.prn";
    auto reset = [&] {
        // The print file of the step before is closed first, so that the new content is not
        // written under a file still open for printing.
        rt::output_device().close_printer_file();
        put_bytes(file, "stare");
    };
    // "Kasowanie": emptied and made the print file.
    reset();
    // The question is asked inside USTAW_SETPRN, so its answer must be waiting in the queue before
    // the call. Enter takes the first choice, and each Right before it moves one choice on.
    hc.input().push_key(key::Enter);
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik")));
    EXPECT_EQ(rt::output_device().printer_file(), "WYNIK.prn");
    // Closed before the bytes are read, so that anything still buffered would be in the file.
    rt::output_device().close_printer_file();
    EXPECT_EQ(bytes_of(file), "");
    // "Dopisywanie": kept.
    reset();
    hc.input().push_keys({key::Right, key::Enter});
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik")));
    rt::output_device().close_printer_file();
    EXPECT_EQ(bytes_of(file), "stare");
    // "Rezygnacja": nothing set.
    reset();
    hc.input().push_keys({key::Right, key::Right, key::Enter});
    EXPECT_FALSE(hr::USTAW_SETPRN(Value("wynik")));
    EXPECT_FALSE(rt::output_device().has_printer_file());
    EXPECT_EQ(bytes_of(file), "stare");
    // An append argument appends without asking.
    reset();
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik"), Value(true)));
    EXPECT_EQ(hc.input().pending(), 0u);
    rt::output_device().close_printer_file();
    // A missing file is made; an empty name makes nothing and closes the print file.
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("nowy")));
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\NOWY.prn")));
    // The call before left NOWY.prn as the print file, so there is something to close here. Blanks
    // alone count as an empty name, and the answer is still true.
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("  ")));
    EXPECT_FALSE(rt::output_device().has_printer_file());
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\.prn")));
    // A folder that does not exist: refused with the reason.
    alerts.clear();
    // The message carries the name with its extension already added, which shows that the name is
    // completed before the file is tried.
    EXPECT_FALSE(hr::USTAW_SETPRN(Value("C:\\BRAK\\X")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Brak praw dostępu do C:\\BRAK\\X.prn"_cp);
}

TEST_F(Program, GeometryPositionInsideTheDesktopOnly) {
    // Builds a record of seven elements in which just the two coordinates differ between the
    // cases; the rest is the same filling throughout.
    auto rec = [](Value left, Value top) {
        return Value::array(rt::Array{std::move(left), std::move(top), Value("Terminal"), Value::integer(16),
                                      Value::integer(8), Value::integer(400), Value::integer(0)});
    };
    struct Case {
        Value record;
        bool ok;
    };
    // On a desktop of 1920 by 1080 the last good position is 1919, 1079, since counting starts at
    // 0. One step beyond on either axis is refused, and so are a negative coordinate, a coordinate
    // held as text and a record that is nil.
    const Case cases[] = {{rec(Value::integer(0), Value::integer(0)), true},
                          {rec(Value::integer(1919), Value::integer(1079)), true},
                          {rec(Value::integer(1920), Value::integer(10)), false},
                          {rec(Value::integer(10), Value::integer(1080)), false},
                          {rec(Value::integer(-1), Value::integer(10)), false},
                          {rec(Value("10"), Value::integer(10)), false},
                          {Value(), false}};
    for (const Case& c : cases) EXPECT_EQ(hr::geometry_position_ok(c.record, 1920, 1080), c.ok);
    // Unknown desktop size (0): always the fallback.
    EXPECT_FALSE(hr::geometry_position_ok(rec(Value::integer(0), Value::integer(0)), 0, 0));
}

TEST_F(Program, GeometryIsWrittenBackOnlyWhenOneWasRead) {
    // Nothing is stored at this point, so the read gives nil and the write-back is refused.
    EXPECT_TRUE(hr::GETWINPROPERTY().is_nil());
    EXPECT_FALSE(hr::SETWINPROPERTY());
    // The array is written as its count and then each element as type letter, length, blank and
    // value: "A7" opens seven elements, "C8 Terminal" is a text of 8 characters and "N3 400" a
    // number of 3 digits. A length that does not fit its value would shift everything after it.
    const std::string text = "A7 N1 0N1 0C8 TerminalN2 16N1 8N3 400N1 0";
    ASSERT_EQ(rt::platform::registry().write("HKCU\\Software\\WINKELP\\WINDOWS\\", "DOVUR",
                                             rt::platform::RegValue::string(text)),
              0);
    // This read has to come before SETWINPROPERTY, which returned false above while no record had
    // been read.
    const Value r = hr::GETWINPROPERTY();
    ASSERT_TRUE(r.is_array());
    EXPECT_EQ(r.array_items().size(), 7u);
    EXPECT_TRUE(hr::SETWINPROPERTY());
    EXPECT_EQ(rt::platform::registry().read("HKCU\\Software\\WINKELP\\WINDOWS\\", "DOVUR")->text, text);
}

TEST_F(Program, UnopenedHrYearIsAnnounced) {
    // The current year comes first and the opened year second. 2027 against 2026 gives two
    // separate messages, in this order; equal years give none.
    hr::announce_unopened_year(2027, Value::integer(2026));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "Rok 2027 jeszcze nie został otwarty"_cp);
    EXPECT_EQ(alerts[1], "Proszę go otworzyć !!!"_cp);
    alerts.clear();
    hr::announce_unopened_year(2026, Value::integer(2026));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Program, EndQuestionAndMissingFunctions) {
    user(" 3", '0');
    // "Nie" keeps the module.
    hc.input().push_keys({key::Right, key::Enter});
    EXPECT_FALSE(hr::KONIECPRACY());
    hc.input().push_text("T");
    EXPECT_TRUE(hr::KONIECPRACY());

    // A name nobody registered does not end the program: the caller gets nil and the user one
    // message.
    EXPECT_TRUE(hr::call_or_unavailable("NIE_MA_TAKIEJ_FUNKCJI").is_nil());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Ta funkcja nie jest jeszcze dostępna"_cp);
}

// KBDSLEEP waits on the console's clock: the whole time when nothing is typed, up to a key otherwise, and the key
// stays for whoever reads next.
TEST_F(Program, KeyboardSleepWaitsOnTheConsoleClock) {
    struct Case {
        const char* what;
        int pause_ms;  // before the key; -1: no key
        std::int64_t waited_ms;
        // Zero stands for no key. In the last case the key comes at 900 ms, 200 ms after the wait
        // of 700 is over, so the read that follows at once still finds nothing.
        int key_left;  // what the next read finds at once
    } cases[] = {
        {"nothing typed", -1, 700, 0},
        {"a key after 300 ms", 300, 300, 'x'},
        {"a key after the wait", 900, 700, 0},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        // Each case has a console of its own, installed over the fixture's for the length of the
        // loop body, so no key or clock time is carried into the next case.
        rt::HeadlessConsole h;
        rt::ConsoleInstall in_use{h.console()};
        if (cs.pause_ms >= 0) {
            // The pause goes into the queue ahead of the key, because it delays what is queued
            // after it.
            h.input().push_pause(cs.pause_ms);
            h.input().push_key('x');
        }
        const std::int64_t start = h.clock().now_ms();
        hr::KBDSLEEP(0.7);
        // The times are compared exactly, which works because the wait is measured on the headless
        // console's clock and not on real time.
        EXPECT_EQ(h.clock().now_ms() - start, cs.waited_ms);
        EXPECT_EQ(h->next_key(), cs.key_left);
    }
}

// A function another part builds runs in a frame of its name, so the error log's call stack shows it.
TEST_F(Program, AFunctionCalledByNameHasItsFrame) {
    std::vector<rt::ProcEntry> seen;
    // The function copies the call stack while it runs, since its own frame is gone once it has
    // returned. Element 0 is the innermost frame.
    rt::functions().add("PROBA_RAMKI", [&seen](std::span<Value>) {
        seen = rt::call_stack();
        return Value();
    });
    ASSERT_TRUE(hr::call_named("PROBA_RAMKI").has_value());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].name, "PROBA_RAMKI");
    // The name is given in small letters, yet the frame carries it in capitals. The empty alerts
    // below show that this call found the function and did not end in the message for a missing
    // one.
    hr::call_or_unavailable("proba_ramki");
    EXPECT_EQ(seen[0].name, "PROBA_RAMKI");
    EXPECT_TRUE(alerts.empty());
}

}  // namespace

namespace {

using rt::Value;

TEST_F(ProgramFixture, OutsideProgramGetsItsArgumentWholeAndNoShellSeesIt) {
    // A program that writes a line into the file its one argument names.
    put_bytes("C:\\WORK\\gen", "#!/bin/sh\n[ $# -eq 1 ] && printf '  wynik programu  ' > \"$1\"\n");
    // The file was written as plain data and must be made executable before it can be started.
    std::filesystem::permissions(native("C:\\WORK\\gen"), std::filesystem::perms::owner_all);
    // The blank and the semicolon have to arrive as part of one file name. A shell in between
    // would split the text there and run touch, which would leave x.txt behind. The blanks around
    // the program's output are trimmed from the result.
    EXPECT_EQ(hr::F_ZEWN("./gen", "a b;touch x.txt"), "wynik programu");
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\a b;touch x.txt")));
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\x.txt")));
    // The where-am-I report went to zewn.txt first.
    EXPECT_EQ(bytes_of("C:\\WORK\\zewn.txt").rfind("Module: DEZA/", 0), 0u);
    // No ".exe" is added to a name without a point: a missing program runs nothing and the file is not there.
    EXPECT_EQ(hr::F_ZEWN("brak_programu", "wynik"), "");
}

TEST_F(ProgramFixture, UsbPrintFileMovesToTheNextFreeNumber) {
    // The first call takes the file away as 001, so a new one can be written under the same name
    // and becomes 002. The third call finds an empty file and leaves it where it is.
    put_bytes("C:\\WORK\\usb.prn", "pierwszy");
    hr::DOUSB();
    put_bytes("C:\\WORK\\usb.prn", "drugi");
    hr::DOUSB();
    put_bytes("C:\\WORK\\usb.prn", "");
    hr::DOUSB();
    EXPECT_EQ(bytes_of("C:\\WORK\\usb\\001usb.prn"), "pierwszy");
    EXPECT_EQ(bytes_of("C:\\WORK\\usb\\002usb.prn"), "drugi");
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\usb.prn")));  // an empty one stays
}

}  // namespace
