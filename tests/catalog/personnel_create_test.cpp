// A fresh installation: every personnel table the module owns is created by KELPOPEN with the letter A, with its
// memo and index files. The structure is read back by an independent DBF reader (Debian's python3-dbfread) and by
// ours; the index headers hold the key texts as written; opening again asks nothing and changes no byte.
#include <cstdio>
#include <map>
#include <sstream>

#include "catalog_fixture.hpp"
#include "personnel_expected.hpp"

namespace {

constexpr const char* kFolder = "C:\\DATA\\";

// Expected notation (NAME:C6, NAME:N5.3, NAME:D, trailing *) to NAME:TYPE:LEN:DEC.
std::string plain(std::string tok) {
    if (!tok.empty() && tok.back() == '*') tok.pop_back();
    auto colon = tok.find(':');
    std::string name = tok.substr(0, colon);
    char type = tok[colon + 1];
    std::string size = tok.substr(colon + 2);
    int len = 0, dec = 0;
    if (type == 'D')
        len = 8;
    else if (type == 'L')
        len = 1;
    else if (type == 'M')
        len = 10;
    else {
        auto dot = size.find('.');
        len = std::stoi(size.substr(0, dot));
        if (dot != std::string::npos) dec = std::stoi(size.substr(dot + 1));
    }
    return name + ":" + type + ":" + std::to_string(len) + ":" + std::to_string(dec);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The fields of every DBF in a folder as the independent reader sees them, by upper-case file name.
std::map<std::string, std::vector<std::string>> read_with_dbfread(const std::filesystem::path& folder) {
    testsupport::TempDir tmp;
    const auto script = tmp / "fields.py";
    testsupport::write_bytes(script,
                             "import os, sys\n"
                             "from dbfread import DBF\n"
                             "d = sys.argv[1]\n"
                             "for n in sorted(os.listdir(d)):\n"
                             "    if n.upper().endswith('.DBF'):\n"
                             "        t = DBF(os.path.join(d, n), load=False, ignore_missing_memofile=True)\n"
                             "        print(n.upper(), ' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, "
                             "f.decimal_count) for f in t.fields))\n");
    std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + folder.string() + "' 2>&1";
    std::map<std::string, std::vector<std::string>> out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    int rc = ::pclose(p);
    EXPECT_EQ(rc, 0) << "python3-dbfread: " << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto w = words(line);
        if (w.empty()) continue;
        out[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
    }
    return out;
}

// A text field of an NTX header: NUL-terminated at the given offset.
std::string header_text(const std::string& bytes, std::size_t at) {
    if (bytes.size() < at) return "<short file>";
    return std::string(bytes.c_str() + at);
}

class PersonnelCreate : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        rt::fs::make_dirs(kFolder);
    }
    std::map<std::string, std::string> folder_bytes() {
        std::map<std::string, std::string> m;
        for (const auto& e : rt::fs::list_dir(std::string(kFolder) + "*.*")) m[e.name] = bytes_of(kFolder + e.name);
        return m;
    }
    std::vector<std::string> our_fields(const std::string& dbf) {
        rt::dbf::OpenOptions o;
        ws().use(401, native(kFolder + dbf).string(), "READ_TMP", o);
        std::vector<std::string> out;
        for (const auto& f : ws().area(401).table().fields())
            out.push_back(f.name + ":" + f.type + ":" + std::to_string(f.len) + ":" + std::to_string(f.dec));
        ws().close(401);
        return out;
    }
};

TEST_F(PersonnelCreate, FreshTablesWithTheirFilesAndOneFieldPerName) {
    for (const PersonnelTable& t : personnel_tables()) {
        if (payroll_table(t.id)) continue;
        SCOPED_TRACE("id " + std::to_string(t.id));
        EXPECT_TRUE(hr::KELPOPEN(t.id, std::nullopt, "ACE", std::nullopt, kFolder));
    }
    EXPECT_TRUE(ui->asked.empty()) << ui->asked.front().text;

    const auto independent = read_with_dbfread(native("C:\\DATA"));
    for (const PersonnelTable& t : personnel_tables()) {
        if (payroll_table(t.id)) continue;
        SCOPED_TRACE(t.dbf);
        // Each name once: the employee's TYTUB takes its final six characters at its first place.
        std::vector<std::string> expected;
        for (const auto& w : words(t.fields))
            if (w != "TYTUB:C4") expected.push_back(plain(w));
        ASSERT_TRUE(independent.count(t.dbf));
        EXPECT_EQ(independent.at(t.dbf), expected);
        EXPECT_EQ(our_fields(t.dbf), expected);
        if (t.memo != "<nil>") {
            EXPECT_TRUE(rt::fs::file_exists(kFolder + t.memo));
        }
        for (const std::string& e : t.indexes) {
            auto sp = e.find(' ');
            auto for_at = e.find(" FOR ");
            std::string file = e.substr(0, sp);
            std::string key = e.substr(sp + 1, for_at == std::string::npos ? std::string::npos : for_at - sp - 1);
            std::string cond = for_at == std::string::npos ? "" : e.substr(for_at + 5);
            std::string bytes = bytes_of(kFolder + file);
            EXPECT_EQ(header_text(bytes, 22), key) << file;
            EXPECT_EQ(header_text(bytes, 282), cond) << file;
        }
    }
    // POPI names no memo file, yet its memo field needs one beside it.
    EXPECT_TRUE(rt::fs::file_exists(std::string(kFolder) + "POPI.DBT"));
    const auto& pracow = independent.at("PERSONEL.DBF");
    auto at = std::find(pracow.begin(), pracow.end(), "INWALIDA:N:1:0");
    ASSERT_NE(at, pracow.end());
    EXPECT_EQ(*(at + 1), "TYTUB:C:6:0");

    // Opened again in a new run: nothing asked, not a byte changed.
    const auto before = folder_bytes();
    hr::ERASECHECKED();
    for (const PersonnelTable& t : personnel_tables()) {
        if (payroll_table(t.id)) continue;
        EXPECT_TRUE(hr::KELPOPEN(t.id, std::nullopt, "", std::nullopt, kFolder)) << t.id;
    }
    EXPECT_TRUE(ui->asked.empty());
    ws().close_all();
    EXPECT_EQ(folder_bytes(), before);
}

TEST_F(PersonnelCreate, PayrollTablesAreNeverCreatedHere) {
    for (int id : {163, 152, 215}) {
        EXPECT_FALSE(hr::KELPOPEN(id, std::nullopt, "AE", std::nullopt, kFolder)) << id;
        EXPECT_TRUE(rt::fs::list_dir(std::string(kFolder) + "*.*").empty()) << id;
    }
}

// A repeated name in any descriptor: one field, the last definition, at the place of the first.
TEST_F(PersonnelCreate, RepeatedNamesMergeAtCreation) {
    auto d = adhoc(
        30, "REP", "REP.DBF",
        {entry("A", 'C', 2), entry("B", 'N', 5, 1), entry("a ", 'C', 8), entry("C", 'D', 8), entry("B", 'N', 9, 2)});
    ASSERT_TRUE(hr::DBFOPEN(d, "AE"));
    std::vector<std::string> got;
    for (const auto& f : ws().area(30).table().fields())
        got.push_back(f.name + ":" + f.type + ":" + std::to_string(f.len) + ":" + std::to_string(f.dec));
    EXPECT_EQ(got, (std::vector<std::string>{"A:C:8:0", "B:N:9:2", "C:D:8:0"}));
}

}  // namespace
