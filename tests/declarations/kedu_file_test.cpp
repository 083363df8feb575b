/*
 * Runs whole KEDU exports, through hr::write_kedu_file and through the xbtool kedu command line,
 * and checks the bytes, messages, permissions and leftovers they produce. The fixture builds a job
 * whose blocks callback is sample_blocks; a RecordingUi answers the writer's question and keeps
 * its messages, and successful results are compared with a golden file from the source tree. The
 * tool tests state the same blocks as an xBase expression, so both routes have to give the same
 * bytes. The failure tests look at the message or exit status, at the old file's contents and at
 * stray .TMP files.
 */
#include "declarations/kedu_export.hpp"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "support/installation.hpp"
#include "support/test_support.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;
namespace fs = std::filesystem;

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }

// Answers the question as told and keeps what was shown, in UTF-8.
class RecordingUi : public hr::KeduUi {
public:
    // Declining is the default, so a test that expects to create a fresh file fails if one is
    // already there.
    explicit RecordingUi(bool replace = false) : replace_(replace) {}
    bool replace_existing(std::string_view q) override {
        // The writer speaks code page 852; converting here lets the expectations be plain UTF-8
        // literals.
        questions.push_back(rt::cp852_to_utf8(q));
        return replace_;
    }
    void tell(std::string_view m) override { messages.push_back(rt::cp852_to_utf8(m)); }
    std::vector<std::string> questions, messages;

private:
    bool replace_;
};

// The blocks of the golden file's documents.
void sample_blocks(hr::KeduLines& lines, const Value&, int position) {
    // Covers trimming, a blank value and escaping in one list. The blank second value is left out
    // but still uses up its number, so the file has p1 and p3 and no p2.
    hr::BLOKXML("I", arr({Value("  Kowalska & Syn  "), Value("   "), Value("Żółć <b> \"x\" 'y'"_cp)}), lines);
    // position serves both as the day of January and as id_bloku, which makes the documents
    // differ: the second one carries 2024-01-02 and id_bloku 2.
    hr::BLOKXML("II", arr({Value(hr::DDATAXML(rt::Date::from_ymd(2024, 1, position)))}), lines, {}, position);
    // Only the nested list takes the child name: it becomes A, with its empty second item dropped,
    // while the plain "x" after it stays p2.
    hr::BLOKXML("III", arr({arr({Value("Äą"_cp), Value("")}), Value("x")}), lines, {"A"});
}

// Checks well-formedness, not a schema. The shell's status is non-zero for malformed XML and also
// when xmllint is not installed, so the tests need it on the PATH.
bool xmllint_ok(const fs::path& p) {
    std::string cmd = "xmllint --noout '" + p.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// The match is case-sensitive and does not descend: only names ending in upper-case .TMP directly
// in dir are found.
std::vector<std::string> temp_files(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".TMP") out.push_back(e.path().filename().string());
    return out;
}

class KeduFileTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        // This folder exists before each test, so a test about a missing folder has to name
        // another one.
        rt::fs::make_dirs("C:\\EXPL");
    }
    // The path goes in without an extension; the writer adds .xml. The prepare callback stays
    // unset, and the one test that needs it to fail installs its own.
    hr::KeduJob job(const char* form, std::string path, int documents = 1) {
        hr::KeduJob j;
        j.form = hr::kedu_form(form);
        j.path = std::move(path);
        j.documents = documents;
        j.blocks = sample_blocks;
        return j;
    }
    // Read from the source tree, not from the test's drives. It holds two ZUA documents made by
    // sample_blocks, so a change to those blocks has to be made in this data file and in
    // kToolBlock as well.
    std::string golden() const {
        return testsupport::read_bytes(fs::path(HR_SOURCE_DIR) / "tests/declarations/data/two_zua.xml");
    }
};

TEST_F(KeduFileTest, TwoZuaDocumentsMatchTheGoldenFile) {
    RecordingUi ui;
    ASSERT_TRUE(hr::write_kedu_file(job("ZUA", "C:\\EXPL\\ZUA", 2), ui));
    // Comparing bytes also pins down line ends, encoding and layout, which comparing parsed XML
    // would miss.
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), golden());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Utworzono zbiór C:\\EXPL\\ZUA.xml"});
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(xmllint_ok(native("C:\\EXPL\\ZUA.xml")));
    EXPECT_TRUE(temp_files(native("C:\\EXPL")).empty());
}

// Ten documents are the shortest run that shows the id is joined as text rather than added up: for
// ZUA the prefix 100 followed by 9 gives 1009, and followed by 10 gives 10010, where a sum would
// give 1010.
TEST_F(KeduFileTest, DocumentsNumberedWithTheFormsPrefixAndNoLeadingZeros) {
    struct Case {
        const char* form;
        const char* element;
        std::string first, last;
    } cases[] = {{"ZUA", "ZUSZUA", "1001", "10010"},
                 {"ZZA", "ZUSZZA", "2001", "20010"},
                 {"ZWUA", "ZUSZWUA", "3001", "30010"},
                 {"ZCNA", "ZUSZCNA", "4001", "40010"}};
    for (const auto& c : cases) {
        RecordingUi ui;
        std::string path = std::string("C:\\EXPL\\") + c.form;
        ASSERT_TRUE(hr::write_kedu_file(job(c.form, path, 10), ui)) << c.form;
        std::string file = bytes_of(path + ".xml");
        std::vector<std::string> ids;
        std::string open = std::string("<") + c.element + " id_dokumentu=\"";
        // Each id is cut out between the end of the opening text and the next quote. Searching on
        // from p + 1 keeps the same tag from being found again.
        for (std::size_t p = file.find(open); p != std::string::npos; p = file.find(open, p + 1))
            ids.push_back(file.substr(p + open.size(), file.find('"', p + open.size()) - p - open.size()));
        ASSERT_EQ(ids.size(), 10u) << c.form;
        EXPECT_EQ(ids.front(), c.first);
        EXPECT_EQ(ids[8], c.first.substr(0, 3) + "9");
        EXPECT_EQ(ids.back(), c.last);
        EXPECT_TRUE(xmllint_ok(native(path + ".xml"))) << c.form;
        // CR LF after every line, nothing bare.
        std::size_t crlf = 0, lf = 0;
        // crlf counts only line feeds that follow a carriage return, so it equals lf only if no
        // line feed stands alone. The i > 0 test guards the look back at the first byte.
        for (std::size_t i = 0; i < file.size(); ++i)
            if (file[i] == '\n') ++lf, crlf += i > 0 && file[i - 1] == '\r';
        EXPECT_EQ(crlf, lf);
        // Nine bytes are the seven of the closing tag plus CR LF.
        EXPECT_EQ(file.substr(file.size() - 9), "</KEDU>\r\n");
    }
}

// Every value read back through libxml2 is the trimmed original with control bytes as blanks.
TEST_F(KeduFileTest, HostileValuesReadBackThroughAnXmlParser) {
    // Values that would break or change the markup if written raw. The one with "&amp;" has to
    // come back as those same characters, which shows that an existing entity is escaped again.
    // The literal with \x7f is split before the "b" because a hex escape would otherwise take the
    // b as another digit.
    const std::vector<std::string> values = {"a & b && c",
                                             "<tag attr=\"1\">x</tag>",
                                             "]]>",
                                             "'\"'\"",
                                             "<!-- -->",
                                             "&amp; &#60; &lt;",
                                             "<![CDATA[x]]>",
                                             std::string("a\x01\x02\x1f\x7f"
                                                         "b"),
                                             "  \tzęby\r\n  "_cp,
                                             "ŻÓŁĆ źdźbło Ä Ď"_cp,
                                             "</p1><p2>",
                                             "?>"};
    // Repeats the writer's cleaning on the code page 852 bytes: control bytes turn into blanks
    // first, then the outer blanks go. The cast matters where char is signed, since the bytes from
    // 128 up, Polish letters among them, would count as less than 32 and be blanked.
    auto expected = [](const std::string& cp) {
        std::string s = cp;
        for (char& ch : s)
            if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
        // Needs at least one character that is not blank: for a blank value both searches give
        // npos and substr throws. The writer leaves such values out anyway, so the list above
        // holds none.
        std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
        return rt::cp852_to_utf8(s.substr(a, b - a + 1));
    };
    hr::KeduJob j = job("ZZA", "C:\\EXPL\\HOSTILE");
    // The callback holds values by reference, which works because the job is run in this same
    // scope. No value is blank after cleaning, so value i comes out as element p(i + 1) without
    // gaps.
    j.blocks = [&](hr::KeduLines& lines, const Value&, int) {
        rt::Array items;
        for (const auto& v : values) items.emplace_back(v);
        hr::BLOKXML("IV", Value::array(items), lines, {}, 1);
    };
    RecordingUi ui;
    ASSERT_TRUE(hr::write_kedu_file(j, ui));
    fs::path file = native("C:\\EXPL\\HOSTILE.xml");
    EXPECT_TRUE(xmllint_ok(file));

    // XML_PARSE_NONET keeps the parser off the network, and the null encoding makes it follow the
    // document's own declaration.
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr block = nullptr;
    // KEDU > ZUSZZA > IV
    for (xmlNodePtr d = xmlDocGetRootElement(doc)->children; d; d = d->next)
        if (d->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(d->name)) == "ZUSZZA")
            for (xmlNodePtr b = d->children; b; b = b->next)
                if (b->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(b->name)) == "IV")
                    block = b;
    ASSERT_NE(block, nullptr);
    std::vector<std::pair<std::string, std::string>> got;
    for (xmlNodePtr p = block->children; p; p = p->next) {
        // The CR LF between the tags is parsed as text nodes, which have to be passed over.
        if (p->type != XML_ELEMENT_NODE) continue;
        // libxml2 returns a copy that the caller owns, so it is freed once the string has been
        // built from it.
        xmlChar* content = xmlNodeGetContent(p);
        got.emplace_back(reinterpret_cast<const char*>(p->name), reinterpret_cast<const char*>(content));
        xmlFree(content);
    }
    xmlFreeDoc(doc);
    // Has to stop the test on a mismatch, because the loop below indexes got by the positions of
    // values.
    ASSERT_EQ(got.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(got[i].first, "p" + std::to_string(i + 1));
        EXPECT_EQ(got[i].second, expected(values[i])) << i;
    }
}

TEST_F(KeduFileTest, ExistingFileKeptOnRezygnacjaAndReplacedInPlaceOnKasowanie) {
    // The old file under other letters: the new one takes its place, never one beside it.
    put_bytes("C:\\EXPL\\zua.XML", "old contents");
    ::chmod(native("C:\\EXPL\\zua.XML").c_str(), 0640);
    {
        RecordingUi ui(false);
        EXPECT_FALSE(hr::write_kedu_file(job("ZUA", "C:\\EXPL\\ZUA", 2), ui));
        // The question names the file as the job asked for it, not with the letters found on disk.
        EXPECT_EQ(ui.questions, std::vector<std::string>{"Zbiór C:\\EXPL\\ZUA.xml istnieje"});
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(bytes_of("C:\\EXPL\\zua.XML"), "old contents");
    }
    {
        RecordingUi ui(true);
        EXPECT_TRUE(hr::write_kedu_file(job("ZUA", "C:\\EXPL\\ZUA", 2), ui));
        EXPECT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Utworzono zbiór C:\\EXPL\\ZUA.xml"});
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(native("C:\\EXPL"))) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"zua.XML"});
    EXPECT_EQ(bytes_of("C:\\EXPL\\zua.XML"), golden());
    struct stat st;
    ASSERT_EQ(::stat(native("C:\\EXPL\\zua.XML").c_str(), &st), 0);
    // 0640 was set on the old file at the start; the replacement has to carry it over rather than
    // take the mode of a new file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(KeduFileTest, NewFileGetsTheUmasksPermissions) {
    // The umask belongs to the whole process, so it is put back before an assertion can end the
    // test. With 027 a new file asked for as 0666 ends up as 0640.
    mode_t old = ::umask(027);
    RecordingUi ui;
    bool ok = hr::write_kedu_file(job("ZUA", "C:\\EXPL\\NOWY"), ui);
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(::stat(native("C:\\EXPL\\NOWY.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(KeduFileTest, RelativePathIsInTheCurrentFolder) {
    RecordingUi ui;
    ASSERT_TRUE(hr::write_kedu_file(job("ZUA", "ZUA", 2), ui));
    // The current folder is C:\WORK, so the file lands there, while the message repeats the path
    // just as it was given.
    EXPECT_EQ(bytes_of("C:\\WORK\\ZUA.xml"), golden());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Utworzono zbiór ZUA.xml"});
}

TEST_F(KeduFileTest, MissingFolderCannotBeCreated) {
    // The first folder is missing straight under the drive, the second under a folder that exists.
    // The writer creates neither and says so.
    for (std::string path : {"C:\\NOSUCH\\ZUA", "C:\\EXPL\\NOSUCH\\ZUA"}) {
        RecordingUi ui;
        EXPECT_FALSE(hr::write_kedu_file(job("ZUA", path), ui));
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Nie można utworzyć zbioru " + path + ".xml"});
    }
    // A folder in the file's place.
    rt::fs::make_dirs("C:\\EXPL\\DIR.xml");
    RecordingUi ui;
    EXPECT_FALSE(hr::write_kedu_file(job("ZUA", "C:\\EXPL\\DIR"), ui));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Nie można utworzyć zbioru C:\\EXPL\\DIR.xml"});
}

TEST_F(KeduFileTest, RunTimeErrorInTheBlocksLeavesTheOldFileAndNoTemporaryFile) {
    put_bytes("C:\\EXPL\\ZUA.xml", "old");
    hr::KeduJob j = job("ZUA", "C:\\EXPL\\ZUA", 3);
    // Fails at the second of three documents, when the first has already gone through.
    j.prepare = [](int position) {
        if (position == 2) rt::throw_arg_error(3012, "FILL", {});
    };
    // The answer would be to replace, so the old file survives because of the error and not
    // because of a refusal.
    RecordingUi ui(true);
    EXPECT_THROW(hr::write_kedu_file(j, ui), rt::Error);
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), "old");
    EXPECT_TRUE(temp_files(native("C:\\EXPL")).empty());
    EXPECT_TRUE(ui.messages.empty());
}

// A write that fails half-way (the process may not make files larger than a few kilobytes): the failure message,
// false, the old file as it was, no temporary file.
TEST_F(KeduFileTest, WriteFailingHalfWayKeepsTheOldFile) {
    const std::string old(3000, 'o');
    put_bytes("C:\\EXPL\\ZUA.xml", old);
    // Empties the stdio buffers so that the child does not start with a copy of the parent's
    // pending output.
    std::fflush(nullptr);
    // The size limit is set in a child process because a lowered hard limit cannot be raised again
    // without privileges, and later tests have to write freely.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write itself fails instead, and that is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {
            4096, 4096
        };
        ::setrlimit(RLIMIT_FSIZE, &lim);
        RecordingUi ui(true);
        // Fifty documents take the output well past the 4096 bytes allowed.
        bool ok = hr::write_kedu_file(job("ZUA", "C:\\EXPL\\ZUA", 50), ui);
        // The exit status tells the parent what happened: 0 is a failure with the right message, 1
        // a write that went through, 2 a failure with other messages. _exit keeps the child from
        // running on into the fixture's teardown and the remaining tests.
        bool said = ui.messages == std::vector<std::string>{"Nie udało się utworzyć zbioru C:\\EXPL\\ZUA.xml"};
        ::_exit(ok ? 1 : said ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), old);
    EXPECT_TRUE(temp_files(native("C:\\EXPL")).empty());
}

TEST_F(KeduFileTest, ReadOnlyFolderCannotBeCreatedAndTheOldFileStays) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    put_bytes("C:\\EXPL\\ZUA.xml", "old");
    ::chmod(native("C:\\EXPL").c_str(), 0555);
    RecordingUi ui(true);
    // The result is held until the folder has its write permission back, since entries cannot be
    // deleted from a folder without it.
    bool ok = hr::write_kedu_file(job("ZUA", "C:\\EXPL\\ZUA"), ui);
    ::chmod(native("C:\\EXPL").c_str(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Nie można utworzyć zbioru C:\\EXPL\\ZUA.xml"});
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), "old");
}

// A read-only file is never replaced, whatever the answer: the reason, false, the file as it was.
TEST_F(KeduFileTest, ReadOnlyFileIsNotReplaced) {
    put_bytes("C:\\EXPL\\ZUA.xml", "old");
    ::chmod(native("C:\\EXPL\\ZUA.xml").c_str(), 0444);
    RecordingUi ui(true);
    EXPECT_FALSE(hr::write_kedu_file(job("ZUA", "C:\\EXPL\\ZUA"), ui));
    // The UI would have said yes, so an empty list shows that the read-only check comes before the
    // question.
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Zbiór C:\\EXPL\\ZUA.xml jest tylko do odczytu;nie można go zastąpić"});
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), "old");
    EXPECT_TRUE(temp_files(native("C:\\EXPL")).empty());
}

// ---------------------------------------------------------------- xbtool kedu

using ToolRun = testsupport::CommandResult;

// The tool in the test's drive tree (the current folder is C:\WORK).
ToolRun run_tool(const std::string& args) {
    // The tool is a separate process, so the environment variable hands it the root of the test's
    // drive tree. args goes to the shell as it is: callers put paths and blocks in single quotes
    // to keep backslashes and double quotes intact. Dropping stderr leaves only standard output in
    // the result.
    std::string cmd = "DOVUR_ROOT='" + rt::fs::drive_map().root.string() + "' " + testsupport::program_dir() +
                      "/xbtool kedu " + args + " 2>/dev/null";
    return testsupport::run_command(cmd);
}

// The same blocks as sample_blocks, with l for the lines and n for the position. Single quotes
// wrap the whole for the shell and double quotes delimit the xBase texts, so quote characters
// inside a value are made with CHR(39) and CHR(34). STR(n, 1) gives one digit, so n = 2 yields
// 20240102.
constexpr const char* kToolBlock =
    "'{|l, n| BLOKXML(\"I\", {\"  Kowalska & Syn  \", \"   \", \"Żółć <b> \"+CHR(34)+\"x\"+CHR(34)+\" "
    "\"+CHR(39)+\"y\"+CHR(39)}, l),"
    " BLOKXML(\"II\", {DDATAXML(STOD(\"2024010\" + STR(n, 1)))}, l, NIL, n),"
    " BLOKXML(\"III\", {{\"Äą\", \"\"}, \"x\"}, l, {\"A\"})}'";

TEST_F(KeduFileTest, ToolWritesTheSameFileThroughTheSamePath) {
    ToolRun r = run_tool(std::string("--count 2 ZUA 'C:\\EXPL\\ZUA' ") + kToolBlock);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Utworzono zbiór C:\\EXPL\\ZUA.xml\n");
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), golden());

    // Without --replace the question is printed and the file stays; with it the file is replaced.
    put_bytes("C:\\EXPL\\ZUA.xml", "old");
    r = run_tool(std::string("--count 2 ZUA 'C:\\EXPL\\ZUA' ") + kToolBlock);
    // Status 1 means that the export was not made; a bad command line gives 2, as
    // ToolRefusesBadArguments checks.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Zbiór C:\\EXPL\\ZUA.xml istnieje\n");
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), "old");
    r = run_tool(std::string("--replace --count 2 ZUA 'C:\\EXPL\\ZUA' ") + kToolBlock);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bytes_of("C:\\EXPL\\ZUA.xml"), golden());

    r = run_tool("ZUA 'C:\\NOSUCH\\ZUA' '{|l, n| NIL}'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Nie można utworzyć zbioru C:\\NOSUCH\\ZUA.xml\n");

    // A run-time error in the block: no file, no temporary file.
    r = run_tool("--count 3 ZZA 'C:\\EXPL\\ERR' '{|l, n| IIF(n == 2, 1 + \"x\", BLOKXML(\"I\", {\"a\"}, l))}'");
    // The block adds a number to a text at n == 2, so the error strikes after the first document.
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(rt::fs::file_exists("C:\\EXPL\\ERR.xml"));
    EXPECT_TRUE(temp_files(native("C:\\EXPL")).empty());

    // The schema version goes to the head.
    r = run_tool("--version 5_4 ZWUA 'C:\\EXPL\\V54' '{|l, n| NIL}'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(bytes_of("C:\\EXPL\\V54.xml").find("KEDU_5_4 kedu_5_4.xsd"), std::string::npos);
    EXPECT_TRUE(xmllint_ok(native("C:\\EXPL\\V54.xml")));
}

// An absolute path of the machine names the file where it says, inside the drive tree or outside it; --replace
// does not overwrite a read-only file.
TEST_F(KeduFileTest, ToolTakesAnAbsolutePathAndLeavesAReadOnlyFile) {
    testsupport::TempDir outside;
    for (const fs::path& dir : {fs::path(native("C:\\EXPL")), outside.path()}) {
        const std::string target = (dir / "ABS").string();
        ToolRun r = run_tool("ZUA '" + target + "' '{|l, n| NIL}'");
        EXPECT_EQ(r.status, 0) << target << ": " << r.out;
        EXPECT_TRUE(fs::exists(target + ".xml")) << target;

        ::chmod((target + ".xml").c_str(), 0444);
        const std::string before = testsupport::read_bytes(target + ".xml");
        r = run_tool("--replace ZUA '" + target + "' '{|l, n| BLOKXML(\"I\", {\"a\"}, l)}'");
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_NE(r.out.find("jest tylko do odczytu"), std::string::npos) << r.out;
        EXPECT_EQ(testsupport::read_bytes(target + ".xml"), before);
        EXPECT_TRUE(temp_files(dir).empty());
    }
}

TEST_F(KeduFileTest, ToolRefusesBadArguments) {
    // In turn: an unknown form, no block, a zero count, a count that is no number, a text that is
    // not a block, an unfinished block and an unknown option. Each has to end with status 2.
    for (std::string args :
         {"XYZ 'C:\\EXPL\\A' '{|l, n| NIL}'", "ZUA 'C:\\EXPL\\A'", "--count 0 ZUA A '{|l,n| NIL}'",
          "--count x ZUA A '{|l,n| NIL}'", "ZUA A 'not a block'", "ZUA A '{|l, n| '", "--bogus ZUA A '{|l,n| NIL}'"}) {
        EXPECT_EQ(run_tool(args).status, 2) << args;
    }
    EXPECT_TRUE(temp_files(native("C:\\EXPL")).empty());
    EXPECT_FALSE(rt::fs::file_exists("C:\\EXPL\\A.xml"));
}

}  // namespace
