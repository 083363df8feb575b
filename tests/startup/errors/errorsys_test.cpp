// The program's error handler on the headless console: how each kind of error is answered, what a fatal error
// leaves in the error log and in ERRORS.TXT, and the texts and helpers callable by name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "common/error_texts.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/startup_fixture.hpp"
#include "startup/users/password_hash.hpp"
#include "support/small_disk.hpp"
#include "system/system_by_name.hpp"

namespace {

using namespace std::string_literals;
using rt::operator""_cp;
using rt::Value;

struct LogRow {
    std::string ns, error, location, operation, memo;
};

class ErrorSys : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        hr::register_system_functions();
        install_ = std::make_unique<rt::ConsoleInstall>(con.console());
        hr::install_error_system(true);
        rt::set_program_end([](int status) { throw rt::ProgramEnd{status}; });
    }

    // Runs an expression that is expected to end the program; the exit status.
    int ends_with(const std::string& text) {
        try {
            rt::eval_text(text);
        } catch (const rt::ProgramEnd& e) {
            return e.status;
        }
        ADD_FAILURE() << text << " did not end the program";
        return -1;
    }

    std::vector<LogRow> log_rows() {
        std::vector<LogRow> rows;
        if (!rt::fs::file_exists("C:\\TQ\\INSTAL\\ERRORLOG.DBF")) return rows;
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(450, native("C:\\TQ\\INSTAL\\ERRORLOG.DBF").string(), "LOGCHECK", {rt::dbf::OpenMode::Shared, true});
        auto& wa = ws.area(450);
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            rows.push_back({wa.get("NS").text(), wa.get("ERROR").text(), wa.get("LOCATION").text(),
                            wa.get("OPERATION").text(), wa.get("MEMO").text()});
        ws.close(450);
        return rows;
    }

    rt::HeadlessConsole con{25, 80};
    std::unique_ptr<rt::ConsoleInstall> install_;
};

TEST_F(ErrorSys, EachKindOfErrorIsAnsweredAsTheHandlerSays) {
    // A zero divisor gives 0 and work goes on.
    EXPECT_EQ(rt::eval_text("1/0 + 10 % 0 + 2").number(), 2);

    // An open refused because another station has the file, with a default possible: quietly false, the network
    // flag set, no row.
    rt::ErrorInfo shared;
    shared.gen_code = rt::EG_OPEN;
    shared.os_code = 32;
    shared.can_default = true;
    EXPECT_EQ(hr::DEFERROR(shared), Value(false));
    EXPECT_TRUE(rt::neterr());
    rt::set_neterr(false);

    // A failed append lock: the same.
    rt::ErrorInfo append;
    append.gen_code = rt::EG_APPENDLOCK;
    append.can_default = true;
    EXPECT_EQ(hr::DEFERROR(append), Value(false));
    EXPECT_TRUE(rt::neterr());
    EXPECT_TRUE(log_rows().empty());

    // An open error for another reason is fatal: one row, status 1.
    rt::ErrorInfo missing = shared;
    missing.os_code = 2;
    missing.subsystem = "DBFNTX";
    missing.description = "Open error";
    missing.file_name = "C:\\X.DBF";
    con.input().push_pause(3000);             // "Opis błędu zapisany w ERRORLOG" goes by itself
    con.input().push_keys({rt::key::Enter});  // "Koniec"
    try {
        hr::DEFERROR(missing);
        ADD_FAILURE() << "not fatal";
    } catch (const rt::ProgramEnd& e) {
        EXPECT_EQ(e.status, 1);
    }
    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].error, rt::fmt::padr("DBFNTX/0 (21)2 DOS(N", 20));

    // An error inside ERREXECUTE comes back as the error object and never reaches the handler.
    rt::memvars().assign("r", Value::integer(5));
    Value err = rt::eval_text("ERREXECUTE(@r, {|x| x + 1}, \"a\")");
    ASSERT_NE(rt::error_of(err), nullptr);
    EXPECT_EQ(rt::error_of(err)->sub_code, rt::base_sub::kPlus);
    EXPECT_TRUE(rt::memvars().find("r")->is_nil());
    EXPECT_EQ(log_rows().size(), 1u);
}

// A full disk is named as such in the box; the log row keeps the technical code. Any other error of the table layer
// is said in Polish, with its kind and code, never in the runtime's English words.
TEST_F(ErrorSys, FullDiskAndTableErrorsAreSaidInPolishAndLoggedWithTheirCodes) {
    struct Case {
        rt::ErrorInfo error;
        std::string shown, not_shown, logged;
    };
    rt::ErrorInfo full;
    full.gen_code = rt::EG_WRITE;
    full.os_code = 39;
    full.subsystem = "DBFNTX";
    full.description = "Write error - No space left on device";
    full.operation = "write";
    full.file_name = "C:\\X.DBF";
    rt::ErrorInfo damaged;
    damaged.gen_code = rt::EG_CORRUPTION;
    damaged.sub_code = 1012;
    damaged.subsystem = "DBFNTX";
    damaged.description = "Damaged file - record 7 does not exist";
    damaged.file_name = "C:\\X.DBF";
    for (const Case& c :
         {Case{full, "Brak miejsca na dysku C:\\X.DBF"_cp, "Zarezerwowane", "DBFNTX/0 (24)39 DOS"},
          Case{damaged, "Uszkodzony zbiór danych C:\\X.DBF (Błąd DBFNTX/1012)"_cp, "Damaged", "DBFNTX/1012 (32)"}}) {
        const std::string box = hr::fatal_error_text(c.error);
        con.input().push_pause(3000);
        con.input().push_keys({rt::key::Enter});
        try {
            hr::DEFERROR(c.error);
            ADD_FAILURE() << "not fatal";
        } catch (const rt::ProgramEnd&) {}
        EXPECT_NE(box.find(c.shown), std::string::npos) << rt::cp852_to_utf8(box);
        EXPECT_EQ(box.find(c.not_shown), std::string::npos) << rt::cp852_to_utf8(box);
        EXPECT_EQ(box.find("???"), std::string::npos) << rt::cp852_to_utf8(box);
        ASSERT_FALSE(log_rows().empty());
        EXPECT_EQ(log_rows().back().error.rfind(c.logged, 0), 0u) << log_rows().back().error;
        EXPECT_NE(log_rows().back().operation.find(c.error.description.substr(0, 10)), std::string::npos);
        if (hr::is_disk_full(c.error)) {
            EXPECT_NE(log_rows().back().memo.find("39 Brak miejsca na dysku."_cp), std::string::npos);
            EXPECT_EQ(log_rows().back().memo.find("Zarezerwowane"), std::string::npos);
        }
    }
}

TEST_F(ErrorSys, APrinterErrorOffersRepairRetryAndAFile) {
    auto map = rt::fs::drive_map();
    map.drives['D'] = "/dev";
    rt::fs::set_drive_map(map);
    auto& dev = rt::output_device();
    dev.set_printer_file("D:\\FULL");
    dev.set_device(rt::DeviceKind::Printer);
    // "Powtórzyć" first (the device is still full), then "Do zbioru" with the name X.
    con.input().push_keys({rt::key::Enter});
    con.input().push_keys({rt::key::Right, rt::key::Enter});
    con.input().push_text("X");
    con.input().push_keys({rt::key::Del, rt::key::Del, rt::key::Enter});
    dev.devout_text("ABC");
    dev.set_device(rt::DeviceKind::Screen);
    dev.close_printer_file();
    EXPECT_EQ(testsupport::read_bytes(native("C:\\WORK\\X")), "ABC");
    ASSERT_GE(con.input().tones().size(), 2u);
    EXPECT_EQ(con.input().tones()[0], (std::pair<double, double>{300, 3}));
    EXPECT_TRUE(log_rows().empty());
}

// A print file on a disk that fills up: the box names the full disk and the file; sent on into another file
// ("Do zbioru"), the print is whole there and the failed file goes; leaving the module takes the print out of it.
TEST_F(ErrorSys, APrintFileOnAFullDiskIsNamedAndNotLeftHalfWritten) {
    testsupport::SmallDisk disk(64 * 1024);
    if (!disk.ready()) GTEST_SKIP() << "mounting a small disk needs the right to mount";
    disk.map_as('E');
    constexpr int kSnap = -41;  // F12: the box binds nothing to it
    std::string box;
    con->set_key(kSnap, [&](const rt::KeyCallContext&) {
        for (int r = 0; r < con->screen_rows(); ++r) box += con->screen_text(r) + "\n";
    });
    auto& dev = rt::output_device();
    const std::string line(200, 'x');
    auto print = [&] {
        dev.set_device(rt::DeviceKind::Printer);
        dev.setprc(0, 0);
        for (int i = 0; i < 1000; ++i) {
            dev.devpos(i, 0);
            dev.devout_text(line);
        }
        dev.set_device(rt::DeviceKind::Screen);
        dev.close_printer_file();
    };
    const std::filesystem::path out = disk.path() / "OUT.PRN";

    dev.set_printer_file("E:\\OUT.PRN");
    con.input().push_keys({kSnap, rt::key::Right, rt::key::Enter});
    con.input().push_text("X");
    con.input().push_keys({rt::key::Del, rt::key::Del, rt::key::Enter});
    print();
    EXPECT_NE(box.find("Brak miejsca na dysku dla zbioru: E:\\OUT.PRN"), std::string::npos) << box;
    EXPECT_FALSE(std::filesystem::exists(out));
    std::string whole;
    for (int i = 0; i < 1000; ++i) whole += (i ? "\r\n" : "") + line;
    EXPECT_TRUE(testsupport::read_bytes(native("C:\\WORK\\X")) == whole);

    dev.set_printer_file("E:\\OUT.PRN");
    con.input().push_keys({rt::key::End, rt::key::Enter});  // "Wyjście z modułu"
    try {
        print();
        ADD_FAILURE() << "the module did not end";
    } catch (const rt::ProgramEnd& e) {
        EXPECT_EQ(e.status, 1);
    }
    dev.set_device(rt::DeviceKind::Screen);
    EXPECT_FALSE(dev.has_printer_file());
    EXPECT_FALSE(std::filesystem::exists(out));
    con->set_key(kSnap, {});
}

TEST_F(ErrorSys, AFatalErrorLeavesOneRowNamingTheProcedureAndTheReportOnRequest) {
    rt::functions().add("ERRSYS_PROC", [](std::span<Value>) -> Value {
        RT_PROC("ERRSYS_PROC");
        return rt::eval_text("UNDEFINED_VAR_Q + 1");
    });
    auto& ws = rt::dbf::Workspace::instance();
    rt::dbf::FieldDef f;
    f.name = "A";
    f.type = 'C';
    f.len = 4;
    rt::dbf::Workspace::create(native("C:\\WORK\\OPEN.DBF").string(), {f});
    ws.use(5, native("C:\\WORK\\OPEN.DBF").string(), "OTWARTA", {});
    ws.select(5);
    con->write_at(3, 10, "EKRAN PRZED BLEDEM");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        con.input().push_pause(3000);
        con.input().push_keys({rt::key::Right, rt::key::Enter});  // "Wydruk"
        con.input().push_pause(3000);
        EXPECT_EQ(ends_with("ERRSYS_PROC()"), 1);
    }

    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 2u);
    const LogRow& r = rows[0];
    EXPECT_EQ(r.ns, "DEZ");
    EXPECT_EQ(r.error, rt::fmt::padr("BASE/1003 (14)", 20));
    EXPECT_EQ(r.location.rfind("ERRSYS_PROC(", 0), 0u) << r.location;
    EXPECT_EQ(r.operation, rt::fmt::padr("UNDEFINED_VAR_Q Variable does not exist", 40));
    // The nine sections in order, as the screen and the tables were when the error was raised.
    std::size_t at = 0;
    for (const std::string& mark :
         {"KELP:"s, "Compiler:"s, "Desctiption: Variable does not exist"s, "\r\n"s + std::string(70, '*'),
          "Pracujący użytkownicy:\r\n"_cp, "CallStack:\r\n  1. ERRSYS_PROC "s, "Databases:    (current: 5)"s,
          "-->  5. OTWARTA 1/0[0]"s, "curDir:      C:\\WORK"s, "EKRAN PRZED BLEDEM"s,
          "Rjestr\r\nHKCU\\Software\\WINKELP\\\r\n"s}) {
        std::size_t p = r.memo.find(mark, at);
        ASSERT_NE(p, std::string::npos) << mark << "\n" << rt::cp852_to_utf8(r.memo);
        at = p;
    }
    EXPECT_EQ(r.memo.find("ERRORLOG"), std::string::npos);  // the log itself was opened after the section was built

    std::string txt = bytes_of("C:\\WORK\\ERRORS.TXT");
    ASSERT_FALSE(txt.empty());
    EXPECT_EQ(txt.back(), '\f');
    // The same report (the free space and memory figures move between the two writes).
    std::size_t same = r.memo.find("diskSpace:");
    EXPECT_EQ(txt.substr(0, same), r.memo.substr(0, same));
    EXPECT_EQ(std::count(txt.begin(), txt.end(), '\f'), 2);
    for (const char* win : {"C:\\TQ\\INSTAL\\ERRORLOG.DBF", "C:\\WORK\\ERRORS.TXT"}) {
        struct stat st {};
        ASSERT_EQ(::stat(native(win).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0007, 0u) << win;
    }
}

TEST_F(ErrorSys, LeavingTheModuleAfterAPrinterErrorClosesTheTablesAndEndsWithStatusOne) {
    rt::dbf::FieldDef f;
    f.name = "A";
    f.type = 'C';
    f.len = 4;
    auto& ws = rt::dbf::Workspace::instance();
    rt::dbf::Workspace::create(native("C:\\WORK\\T.DBF").string(), {f});
    ws.use(4, native("C:\\WORK\\T.DBF").string(), "", {});
    auto& dev = rt::output_device();
    dev.set_device(rt::DeviceKind::Printer);                // no print file: the printer is not ready
    con.input().push_keys({rt::key::End, rt::key::Enter});  // "Wyjście z modułu"
    try {
        dev.devout_text("A");
        ADD_FAILURE() << "the module did not end";
    } catch (const rt::ProgramEnd& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_FALSE(ws.area(4).used());
    EXPECT_TRUE(log_rows().empty());
}

TEST_F(ErrorSys, WhenTheLogCannotBeOpenedNothingIsWrittenButTheBoxStillComes) {
    rt::dbf::FieldDef f;
    f.name = "NS";
    f.type = 'C';
    f.len = 3;
    auto& ws = rt::dbf::Workspace::instance();
    rt::dbf::Workspace::create(native("C:\\TQ\\INSTAL\\ERRORLOG.DBF").string(), {f});
    ws.use(20, native("C:\\TQ\\INSTAL\\ERRORLOG.DBF").string(), "HOLDLOG", {rt::dbf::OpenMode::Exclusive, false});
    rt::memvars().declare_public("PRNTF") = Value::integer(0);
    // While the box is up: the colours the handler falls back on are there.
    constexpr int kSnap = -41;  // F12: the box binds nothing to it
    std::string colour;
    con->set_key(kSnap, [&](const rt::KeyCallContext&) {
        if (Value* v = rt::memvars().find("C_K")) colour = v->text();
    });
    con.input().push_pause(3000);  // the open's retry looks at the keyboard first
    con.input().push_keys({kSnap, rt::key::Enter});
    testing::internal::CaptureStderr();
    EXPECT_EQ(ends_with("UNDEFINED_VAR_Q"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // not through the last resort
    EXPECT_EQ(colour, "W/N");
    EXPECT_NE(con->screen_text(0).size(), 0u);
    EXPECT_EQ(ws.area(20).reccount(), 0u);
    // The box was there; no message about the log.
    EXPECT_TRUE(alerts.empty());
    con->set_key(kSnap, {});
}

TEST_F(ErrorSys, AFaultInsideTheHandlerEndsThroughTheLastResortWithoutARow) {
    // An argument whose class cannot be named: the report's list of arguments fails inside the handler.
    struct Faulty : rt::Object {
        std::string_view class_name() const override {
            rt::eval_text("NO_SUCH_VAR_IN_HANDLER");
            return "FAULTY";
        }
    };
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        rt::throw_arg_error(1099, "SUBSTR", {Value(rt::ObjectRef(std::make_shared<Faulty>()))});
    } catch (const rt::ProgramEnd& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    // the error in hand, not the one inside the handler
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("SUBSTR"), std::string::npos) << said;
    EXPECT_EQ(said.find("NO_SUCH_VAR_IN_HANDLER"), std::string::npos) << said;
    EXPECT_TRUE(log_rows().empty());
}

TEST_F(ErrorSys, TheOpenerReportsASharingFailureWithoutALogRow) {
    rt::dbf::FieldDef f;
    f.name = "A";
    f.type = 'C';
    f.len = 4;
    rt::dbf::Workspace::create(native("C:\\WORK\\HELD.DBF").string(), {f});
    rt::dbf::Workspace::instance().use(9, native("C:\\WORK\\HELD.DBF").string(), "HOLDER",
                                       {rt::dbf::OpenMode::Exclusive, false});
    rt::memvars().declare_public("PRNTF") = Value::integer(0);
    hr::AdHocArgs a;
    a.alias = "HELD";
    a.dbf = "HELD.DBF";
    auto d = hr::KELPFILE(600, a);
    ASSERT_TRUE(d);
    hr::KELPPREPARE(*d);
    d->id = 10;
    EXPECT_FALSE(hr::DBFOPEN(*d, "EH"));
    EXPECT_TRUE(log_rows().empty());
}

TEST(ErrorTexts, OperatingSystemCodesAndErrorSummaries) {
    struct Dos {
        int code;
        const char* text;
    };
    const Dos dos[] = {{0, ""},
                       {2, "Nie znaleziono zbioru."},
                       {15, "Błednie wskazano napęd."},
                       {32, "Zbiór w użyciu z innego stanowiska (sharing)."},
                       {88, "Błędne dane sieci."},
                       {14, "; Zarezerwowane."},
                       {37, "; Zarezerwowane."},
                       {49, "; Zarezerwowane."},
                       {73, "; Zarezerwowane."},
                       {81, "; Zarezerwowane."},
                       {39, "Brak miejsca na dysku."},  // a full disk, in the reserved range or not
                       {112, "Brak miejsca na dysku."},
                       {50, "Nieobsłużone żądanie sieciowe."},
                       {89, "Nierozpoznany błąd."},
                       {99, "Nierozpoznany błąd."},
                       {-1, "Nierozpoznany błąd."}};
    for (const Dos& d : dos) EXPECT_EQ(hr::ERRDOSDESC(d.code), rt::utf8_to_cp852(d.text)) << d.code;

    rt::ErrorInfo e;
    e.severity = 3;
    e.subsystem = "DBFNTX";
    e.sub_code = 1001;
    e.description = "Open error";
    e.file_name = "A.DBF";
    e.operation = "USE";
    e.os_code = 5;
    EXPECT_EQ(hr::ERRTYPE(e), "Błąd krytyczny DBFNTX/1001"_cp);
    EXPECT_EQ(hr::ERRDESC(e), "Open error A.DBF USE");
    EXPECT_EQ(hr::ERRDOS(e), ";Zabroniony dostęp (np. atrybut read-only). (DOS 5)"_cp);
    rt::ErrorInfo bare;
    bare.severity = 1;
    bare.subsystem = "";
    bare.description = "X";
    // Two literals: "??/" in one would be a trigraph.
    EXPECT_EQ(hr::ERRTYPE(bare),
              "Ostrzeżenie ???"
              "/???"_cp);
    EXPECT_EQ(hr::ERRDESC(bare), "X");
    bare.severity = 0;
    EXPECT_EQ(hr::ERRTYPE(bare).substr(0, 8), "Sytuacja");
}

TEST(ErrorToolkit, CompilesAndEvaluatesWithErrorsCaught) {
    EXPECT_TRUE(hr::S2B(Value("1+")).is_nil());
    EXPECT_TRUE(hr::S2B(Value("")).is_nil());
    EXPECT_TRUE(hr::S2B(Value::integer(1)).is_nil());
    Value twice = hr::S2B(Value("x*2"), Value("x"));
    ASSERT_TRUE(twice.is_block());
    EXPECT_EQ(rt::eval_block(twice, {Value::integer(21)}).number(), 42);

    Value result = Value::integer(9);
    Value args[] = {Value::integer(1), Value::integer(2)};
    EXPECT_TRUE(hr::ERREXECUTE(result, Value(rt::compile_block("{|a,b| a+b}")), args).is_nil());
    EXPECT_EQ(result.number(), 3);
    Value zero[] = {Value::integer(1), Value::integer(0)};
    Value err = hr::ERREXECUTE(result, Value(rt::compile_block("{|a,b| a/b}")), zero);
    ASSERT_NE(rt::error_of(err), nullptr);
    EXPECT_EQ(rt::error_of(err)->gen_code, rt::EG_ZERODIV);
    EXPECT_TRUE(result.is_nil());
}

}  // namespace

namespace {

TEST(ErrorReport, ArgumentsAreListedByType) {
    rt::ErrorInfo e;
    EXPECT_EQ(hr::E_ARGUMENTS(e), std::string(70, '*') + "\r\n");
    e.args = {Value(),
              Value::array({Value::integer(1), Value::integer(2)}),
              Value(rt::compile_block("{|| 1}")),
              Value(std::string(45, 'x')),
              Value(rt::Date::from_ymd(2024, 3, 5)),
              Value(true),
              Value(false),
              Value::number(12.5, 1),
              rt::error_value({})};
    const std::string expected =
        "Arguments:\r\n"
        "         1       NIL\r\n"
        "         2     Array  (2)\r\n"
        "         3     Block\r\n"
        "         4 Character: " +
        std::string(40, 'x') +
        "\r\n"
        "         5      Date: 20240305\r\n"
        "         6   Logical  (.T.)\r\n"
        "         7   Logical  (.F.)\r\n"
        "         8   Numeric: 12.5\r\n"
        "         9    Object: ERROR\r\n";
    EXPECT_EQ(hr::E_ARGUMENTS(e), expected);
}

// An error raised inside a function that takes, asks for or hashes a password (directly or further down) may
// carry the password among its arguments: the report never writes them. Other errors list theirs.
TEST(ErrorReport, ArgumentsOfAnErrorInAPasswordFunctionAreNeverWritten) {
    const std::string secret = "Sekretne-Haslo-7";
    auto raised_in = [&](const char* outer) {
        rt::ErrorInfo info;
        RT_PROC(outer);
        RT_PROC("SUBSTR_HELPER");
        try {
            rt::ProtectedSection guard;
            rt::throw_arg_error(1110, "SUBSTR", {Value(secret), Value::integer(3)});
        } catch (const rt::Error& e) {
            info = e.info();
        }
        return info;
    };
    for (const char* name :
         {"UZYTKOWNIK", "HASLO", "HASLO0", "USTHASLO", "CHKPASSWD", "SPRHASLO", "H_SETPASSWD", "ADMIPASS", "H_CHECK",
          "H_GETBOXED", "H_CHKSUM", "CHECKPASSWD", "WRITEPASSWD", "CHECKOUTDATE", "PASSWORD_HASH", "password_verify"}) {
        rt::ErrorInfo e = raised_in(name);
        ASSERT_FALSE(e.args.empty()) << name;
        EXPECT_EQ(hr::E_ARGUMENTS(e).find(secret), std::string::npos) << name;
        EXPECT_EQ(hr::E_ARGUMENTS(e), std::string(70, '*') + "\r\n") << name;
        // The function itself failing, with no frame of its own.
        rt::ErrorInfo direct;
        direct.operation = name;
        direct.args = {Value(secret)};
        EXPECT_EQ(hr::E_ARGUMENTS(direct).find(secret), std::string::npos) << name;
    }
    EXPECT_NE(hr::E_ARGUMENTS(raised_in("KARTA")).find(secret), std::string::npos);
}

TEST(ErrorReport, FirstSectionShowsTheSuiteVersion) {
    hr::register_system_functions();
    const std::string info = hr::E_INFO();
    EXPECT_NE(info.find("KELP:850.016, Uprawnienia:"), std::string::npos) << info;
}

TEST(ErrorReport, CallStackOfTheErrorInHandAndTheHandlersOwnLevels) {
    std::string box, section;
    int offset = -1;
    auto old = rt::set_error_handler([&](const rt::ErrorInfo& e) {
        RT_PROC("DEFERROR");
        box = hr::CALLSTACK();
        section = hr::E_CALLSTACK(e);
        offset = hr::E_OFFSET();
        return Value();
    });
    {
        RT_PROC("MAIN");
        RT_PROC("WYBOR");
        EXPECT_THROW(rt::eval_text("NIEMA"), rt::Error);
    }
    rt::set_error_handler(old);
    EXPECT_EQ(offset, 1);
    std::string wybor = ";" + rt::fmt::padr("WYBOR", 22), main = ";" + rt::fmt::padr("MAIN", 22);
    ASSERT_EQ(box.size(), 2 * 29u);
    EXPECT_EQ(box.substr(0, 23), wybor);
    EXPECT_EQ(box.substr(29, 23), main);
    EXPECT_EQ(section.substr(0, 30), "CallStack:\r\n  1. WYBOR       (");
}

TEST(ErrorReport, RegistryDepthFirstWithoutTheLoggedUsersRecord) {
    testsupport::Installation install;
    auto& reg = rt::platform::registry();
    reg.write("HKCU\\Software\\WINKELP\\OKNO", "X", rt::platform::RegValue::string("10"));
    reg.write("HKCU\\Software\\WINKELP\\OKNO", "N", rt::platform::RegValue::number(5));
    reg.write("HKCU\\Software\\WINKELP\\SHELL1\\USERS", "DATA", rt::platform::RegValue::string("{\"ADAM\",\"$hash\"}"));
    reg.write("HKCU\\Software\\WINKELP\\SHELL1\\USERS\\ADAM", "6-10:00:00", rt::platform::RegValue::string("10:00:00"));
    reg.write("HKCU\\Software\\WINKELP", "A", rt::platform::RegValue::string("1"));
    EXPECT_EQ(hr::E_REGINFO(), std::string(70, '*') +
                                   "\r\nRjestr\r\n"
                                   "HKCU\\Software\\WINKELP\\\r\nA=1\r\n"
                                   "HKCU\\Software\\WINKELP\\OKNO\\\r\nX=10\r\nN=?\r\n"
                                   "HKCU\\Software\\WINKELP\\SHELL1\\\r\n"
                                   "HKCU\\Software\\WINKELP\\SHELL1\\USERS\\\r\n"
                                   "HKCU\\Software\\WINKELP\\SHELL1\\USERS\\ADAM\\\r\n6-10:00:00=10:00:00\r\n");
}

}  // namespace
