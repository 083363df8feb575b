// Index files from a shared folder whose key or FOR text was written by someone else: opened, verified, reindexed
// and appended through, such a file never runs a function with an effect. The file is refused naming itself and
// the function; the opener builds it again from the catalogue's own key.
#include <cstdio>
#include <map>

#include "catalog_fixture.hpp"
#include "runtime/dbf/error.hpp"
#include "startup/by_name/startup_by_name.hpp"
#include "startup/state.hpp"
#include "tests/support/test_support.hpp"

namespace {

using rt::Value;

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] = testsupport::read_bytes(e.path());
    return out;
}

using ToolRun = testsupport::CommandResult;  // stdout and stderr

ToolRun xbtool(const std::string& args) {
    std::string cmd = testsupport::program_dir() + "/xbtool " + args + " 2>&1";
    return testsupport::run_command(cmd);
}

struct Hostile {
    const char* name;
    const char* key;       // written into the header over the real key (nullptr: keep it)
    const char* for_cond;  // written as the FOR condition (nullptr: none)
    const char* refused;   // the function or operator the error names
};

const Hostile kCases[] = {
    {"field write", "FIELDPUT(1,\"ZZ\")+FIELD->NR", nullptr, "FIELDPUT"},
    {"record movement", "STR(DBSKIP(1))", nullptr, "DBSKIP"},
    {"file written on open", "FIELD->NR+WRITEARRAY(\"PWNED.TXT\",{1})", nullptr, "WRITEARRAY"},
    {"file written by the FOR on append", nullptr, "DICTWRITE(\"PWNED.TXT\")", "DICTWRITE"},
    {"assignment", "(X := FIELD->NR)", nullptr, ":="},
    {"increment", "STR(N++)", nullptr, "++"},
    {"macro", "&(\"FIELDPUT(1,'ZZ')\")", nullptr, "&"},
    {"block run through EVAL", "EVAL({|| FIELDPUT(1,\"ZZ\")})", nullptr, "FIELDPUT"},
    {"text run through TYPE", "TYPE(\"FIELDPUT(1,'ZZ')\")", nullptr, "TYPE"},
    {"argument by reference", "PADR(FIELD->NR,2)+UPPER(@X)", nullptr, "@"},
    {"hidden in a pure function's argument", "UPPER(SUBSTR(FIELD->NR,1,DBSKIP(1)))", nullptr, "DBSKIP"},
};

class HostileIndex : public CatalogFixture, public ::testing::WithParamInterface<Hostile> {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        hr::register_startup_functions();  // WRITEARRAY and friends: real functions with effects
        make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2), fld("AKT", 'L', 1)},
                   {{Value("02"), Value(true)}, {Value("01"), Value(false)}});
        rt::dbf::OpenOptions o;
        ws().use(401, path("P.DBF"), "X", o);
        rt::dbf::IndexSpec s;
        s.key = "FIELD->NR";
        if (GetParam().for_cond) s.for_cond = "FIELD->AKT";
        ws().area(401).order_create(path("P.NTX"), s);
        ws().close(401);
        // Plant the texts as another program could have written them.
        std::string ntx = testsupport::read_bytes(path("P.NTX"));
        auto plant = [&](std::size_t at, const char* text) {
            std::string t(text);
            t.resize(256, '\0');
            ntx.replace(at, 256, t);
        };
        if (GetParam().key) plant(22, GetParam().key);
        if (GetParam().for_cond) plant(282, GetParam().for_cond);
        testsupport::write_bytes(path("P.NTX"), ntx);
        before_ = snapshot(dir());
    }
    std::filesystem::path dir() const { return native("C:\\WORK"); }
    std::string path(const char* name) const { return (dir() / name).string(); }
    void expect_nothing_changed(const char* after) { EXPECT_EQ(snapshot(dir()), before_) << after; }

    std::map<std::string, std::string> before_;
};

TEST_P(HostileIndex, RefusedWhenOpenedNamingTheFileAndTheFunction) {
    for (bool shared : {true, false}) {
        rt::dbf::OpenOptions o;
        o.mode = shared ? rt::dbf::OpenMode::Shared : rt::dbf::OpenMode::Exclusive;
        o.readonly = shared;
        ws().use(402, path("P.DBF"), "H", o);
        try {
            ws().area(402).order_add(path("P.NTX"));
            ADD_FAILURE() << "opened";
        } catch (const rt::dbf::DbError& e) {
            EXPECT_EQ(e.sub_code(), rt::dbf::kSubRefusedExpression);
            EXPECT_EQ(e.file(), path("P.NTX"));
            EXPECT_NE(std::string(e.what()).find(GetParam().refused), std::string::npos) << e.what();
        }
        EXPECT_EQ(ws().area(402).order_count(), 0u);
        ws().close(402);
        expect_nothing_changed(shared ? "shared open" : "exclusive open");
    }
}

TEST_P(HostileIndex, ToolRefusesToVerifyOrReindex) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
    for (const char* cmd : {"verify", "reindex"}) {
        ToolRun r = xbtool(std::string(cmd) + " '" + path("P.DBF") + "' '" + path("P.NTX") + "'");
        EXPECT_EQ(r.status, 1) << cmd << ": " << r.out;
        EXPECT_NE(r.out.find(path("P.NTX")), std::string::npos) << cmd << ": " << r.out;
        EXPECT_NE(r.out.find(GetParam().refused), std::string::npos) << cmd << ": " << r.out;
        expect_nothing_changed(cmd);
    }
}

TEST_P(HostileIndex, OpenerRebuildsFromTheCatalogueAndAppendsSafely) {
    auto d = adhoc(100, "P", "P.DBF", {}, {{"P.NTX", "FIELD->NR", false, ""}});
    ASSERT_TRUE(hr::DBFOPEN(d, "S"));
    auto& wa = ws().area(100);
    EXPECT_EQ(wa.order_key(1), "FIELD->NR");
    EXPECT_EQ(wa.order_for(1), "");
    ASSERT_TRUE(wa.append_blank());
    wa.put("NR", Value("00"));
    wa.commit();
    EXPECT_FALSE(wa.verify_order(1));
    wa.go_top();
    EXPECT_EQ(wa.get("NR").text(), "00");
    ws().close(100);
    auto after = snapshot(dir());
    EXPECT_EQ(after.size(), before_.size());  // no file written beside the table and its index
    EXPECT_FALSE(after.count("PWNED.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileIndex, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

// A pure key of the system's own functions opens, verifies and is kept by the opener.
TEST_F(CatalogFixture, SystemPureFunctionsStillKeyAnIndex) {
    make_table("C:\\WORK\\S.DBF", {fld("SET", 'N', 6)}, {{Value::integer(12)}, {Value::integer(3)}});
    auto d = adhoc(100, "S", "S.DBF", {}, {{"S.NTX", "SSS(FIELD->SET)+DESCEND(DTOS(DATE()))", false, ""}});
    ASSERT_TRUE(hr::DBFOPEN(d, "S"));
    ws().close(100);
    ASSERT_TRUE(hr::DBFOPEN(d, "S"));
    EXPECT_FALSE(ws().area(100).verify_order(1));
    ws().area(100).go_top();
    EXPECT_EQ(ws().area(100).get("SET").number(), 3);
}

}  // namespace

namespace {

// The tool says what is wrong in words a script can test for: an interrupted update, a missing file.
TEST_F(CatalogFixture, ToolNamesAnInterruptedIndexAndAMissingFile) {
    if (!std::filesystem::exists(testsupport::program_dir() + "/xbtool")) GTEST_SKIP() << "xbtool not built";
    make_table("C:\\WORK\\I.DBF", {fld("NR", 'C', 2)}, {{Value("02")}, {Value("01")}});
    const std::string dbf = native("C:\\WORK\\I.DBF").string(), ntx = native("C:\\WORK\\I.NTX").string();
    rt::dbf::OpenOptions o;
    ws().use(401, dbf, "X", o);
    rt::dbf::IndexSpec s;
    s.key = "FIELD->NR";
    ws().area(401).order_create(ntx, s);
    ws().close(401);
    std::string bytes = testsupport::read_bytes(ntx);
    bytes.replace(1020, 4, "UPD!");
    testsupport::write_bytes(ntx, bytes);
    ToolRun v = xbtool("verify '" + dbf + "' '" + ntx + "'");
    EXPECT_EQ(v.status, 1);
    EXPECT_NE(v.out.find("interrupted update: reindex needed"), std::string::npos) << v.out;
    EXPECT_EQ(testsupport::read_bytes(ntx), bytes);  // verifying writes nothing
    ToolRun r = xbtool("reindex '" + dbf + "' '" + ntx + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(xbtool("verify '" + dbf + "' '" + ntx + "'").status, 0);
    ToolRun missing = xbtool("verify '" + native("C:\\WORK\\NONE.DBF").string() + "' '" + ntx + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("NONE.DBF: not found"), std::string::npos) << missing.out;
}

}  // namespace

namespace {

// A key of the program's own that writes a field reaches back into its own index: an error, not a recursion
// without end. (A value put back as it stands changes nothing and reaches nothing, so the key writes another.)
TEST_F(CatalogFixture, KeyEvaluationIsNotReentered) {
    make_table("C:\\WORK\\G.DBF", {fld("NR", 'C', 2)}, {{Value("02")}, {Value("01")}});
    rt::dbf::OpenOptions o;
    o.mode = rt::dbf::OpenMode::Exclusive;
    ws().use(401, native("C:\\WORK\\G.DBF").string(), "G", o);
    ws().select(401);
    rt::dbf::IndexSpec s;
    s.key = "IIF(EMPTY(FIELDPUT(1, IIF(FIELD->NR == \"77\", \"78\", \"77\"))), FIELD->NR, FIELD->NR)";
    auto& wa = ws().area(401);
    try {
        wa.order_create(native("C:\\WORK\\G.NTX").string(), s);
        wa.go_top();
        wa.put("NR", Value("09"));
        wa.commit();
        wa.append_blank();
        wa.put("NR", Value("05"));
        wa.commit();
    } catch (const rt::dbf::DbError& e) {
        EXPECT_EQ(e.sub_code(), rt::dbf::kSubRefusedExpression) << e.what();
        return;
    }
    ADD_FAILURE() << "no re-entry seen";
}

}  // namespace
