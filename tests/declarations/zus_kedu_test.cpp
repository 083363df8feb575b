// The forms as KEDU files: a group ZUA against its golden file, the other forms read back through XPath.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"
#include "zus_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Stands in for the user when a form is written without pages: an existing file is always
// replaced, and messages are kept in the order they came, converted from code page 852 so that
// tests can compare them with UTF-8 literals.
class RecordingUi : public hr::KeduUi {
public:
    bool replace_existing(std::string_view) override { return true; }
    void tell(std::string_view m) override { messages.push_back(rt::cp852_to_utf8(m)); }
    std::vector<std::string> messages;
};

// Checks well-formedness only, as no schema is passed. The exit status decides, so a machine
// without xmllint on its path gives false as well.
bool xmllint_ok(const fs::path& p) {
    const std::string cmd = "xmllint --noout '" + p.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// The texts an XPath expression selects (the KEDU namespace as "k").
class XmlFile {
public:
    // A file that can't be parsed leaves both pointers null, hence the tests assert ok() before
    // they query. XML_PARSE_NONET keeps the parser from fetching anything over the network.
    explicit XmlFile(const fs::path& p) : doc_(xmlReadFile(p.c_str(), nullptr, XML_PARSE_NONET)) {
        if (doc_ != nullptr) {
            ctx_ = xmlXPathNewContext(doc_);
            // XPath 1.0 knows no default namespace: an unprefixed name would match nothing in a
            // KEDU file, so each element step in the tests carries "k:".
            xmlXPathRegisterNs(ctx_, BAD_CAST "k", BAD_CAST "http://www.zus.pl/2018/KEDU_5");
        }
    }
    ~XmlFile() {
        // The context refers to the document, so it is released first.
        if (ctx_ != nullptr) xmlXPathFreeContext(ctx_);
        if (doc_ != nullptr) xmlFreeDoc(doc_);
    }
    bool ok() const { return doc_ != nullptr; }
    // Texts come in document order, for attributes as well as elements. An invalid expression
    // gives the same empty list as one that matches nothing, so a test expecting size 0 depends on
    // a correctly spelled path.
    std::vector<std::string> all(const std::string& path) const {
        std::vector<std::string> out;
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST path.c_str(), ctx_);
        if (r == nullptr) return out;
        if (r->nodesetval != nullptr)
            for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
                // libxml2 hands over an allocated copy, which has to go back through xmlFree once
                // the string is built.
                xmlChar* t = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
                out.emplace_back(reinterpret_cast<const char*>(t));
                xmlFree(t);
            }
        xmlXPathFreeObject(r);
        return out;
    }
    // Insists on a single match. Otherwise it returns a text such as "<0 nodes>" or "<3 nodes>",
    // which fails the comparison and shows the count in the message.
    std::string one(const std::string& path) const {
        auto v = all(path);
        return v.size() == 1 ? v[0] : "<" + std::to_string(v.size()) + " nodes>";
    }

private:
    xmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr ctx_ = nullptr;
};

// Three employees cover the cases: one known by an identity card, one without a registered
// address, and one dismissed with three family members. write() produces a form for chosen
// employees, checks the message and the XML syntax, and returns the path, which the tests compare
// or query.
class ZusKedu : public ZusFixture {
protected:
    void SetUp() override {
        ZusFixture::SetUp();
        // One with an identity card and no PESEL (the identifier), one without a registered address.
        person("     1", {{"PESEL", V("")}, {"DO_NR", V("ABC 123456")}, {"NAZWISKO", V("KOWALSKA & SYN")}});
        person("     2", {{"NAZWISKO", V("ŻÓŁW"_cp)},
                          {"IMIE", V("ŁUCJA"_cp)},
                          {"ZKOD", V("")},
                          {"ZMIASTO", V("")},
                          {"ZGMINA", V("")},
                          {"ZULICA", V("")},
                          {"ZNRDOM", V("")},
                          {"D_DEZA", V(D(1998, 6, 1))}});
        // The dismissal on the last day of a year makes the ZWUA date fall in the next one.
        person("     3", {{"ZWOLN", V("T")}, {"D_ZW", V(D(2020, 12, 31))}, {"KODZWOLN", V("01")}});
        // Only this member has a relationship code and a PESEL, so the ZCNA test can ask for block
        // 1 alone when it checks those two fields.
        member("     3", "KOWALSKI", "PIOTR", D(1995, 8, 20), {{"POKREW", V("C")}, {"RPESEL", V("95082012345")}});
        member("     3", "KOWALSKA", "ZOFIA", D(2005, 2, 3));
        member("     3", "KOWALSKI", "JAN", D(2012, 4, 4));
    }
    fs::path write(const char* form, const std::vector<std::string>& numbers, bool identifier = false,
                   std::vector<std::uint32_t> family = {}) {
        std::vector<std::uint32_t> records;
        // record_of moves the employee table, so all record numbers are collected before the
        // writer starts.
        for (const auto& n : numbers) records.push_back(record_of(n));
        RecordingUi ui;
        EXPECT_TRUE(
            hr::write_zus_without_pages(form, std::string("C:\\EXPL\\") + form, records, identifier, family, ui));
        // Comparing the whole list also proves that nobody was left out, since that would add a
        // message. The form is named without an extension; the writer adds ".xml".
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string("Utworzono zbiór C:\\EXPL\\") + form + ".xml"});
        const fs::path p = native(std::string("C:\\EXPL\\") + form + ".xml");
        EXPECT_TRUE(xmllint_ok(p));
        return p;
    }
};

// Compared byte for byte, so indentation, encoding and line ends count as much as the values. An
// intended change of the output needs the golden file changed with it.
TEST_F(ZusKedu, GroupZuaOfTwoEmployeesMatchesTheGoldenFile) {
    const fs::path p = write("ZUA", {"     1", "     2"}, true);
    const std::string golden =
        testsupport::read_bytes(fs::path(HR_SOURCE_DIR) / "tests/declarations/data/group_zua.xml");
    EXPECT_EQ(testsupport::read_bytes(p), golden);
}

// Employee 1 has a card, 2 a PESEL, 4 neither. With the identifier flag false, the card still goes
// out for 1, because nothing else identifies that person, and 4 gets no document.
TEST_F(ZusKedu, AGroupZuaGivesEachPersonWithoutAPeselTheirDocumentAndLeavesOutOneWithNeither) {
    person("     4", {{"PESEL", V("")}, {"DO_NR", V("")}, {"PASP_NR", V("")}, {"NAZWISKO", V("BEZDOKUMENTU")}});
    std::vector<std::uint32_t> records;
    for (const char* n : {"     1", "     2", "     4"}) records.push_back(record_of(n));
    RecordingUi ui;
    // The group dialog's identifier box left unticked.
    ASSERT_TRUE(hr::write_zus_without_pages("ZUA", "C:\\EXPL\\GRUPA", records, false, {}, ui));
    // A run with nobody left out gives one message; here the one naming employee 4 comes before
    // it.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[0].find("4 BEZDOKUMENTU"), std::string::npos) << ui.messages[0];
    XmlFile x(native("C:\\EXPL\\GRUPA.xml"));
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.all("/k:KEDU/k:ZUSZUA").size(), 2u);
    // A single value for two documents: employee 2, who has a PESEL, gets neither p3 nor p4. The
    // card number loses its blank, from "ABC 123456" to "ABC123456".
    EXPECT_EQ(x.all("/k:KEDU/k:ZUSZUA/k:III/k:p3"), std::vector<std::string>{"1"});
    EXPECT_EQ(x.all("/k:KEDU/k:ZUSZUA/k:III/k:p4"), std::vector<std::string>{"ABC123456"});
    // Nobody to register: nothing is written.
    RecordingUi none;
    EXPECT_FALSE(hr::write_zus_without_pages("ZUA", "C:\\EXPL\\NIKT", {record_of("     4")}, false, {}, none));
    EXPECT_FALSE(std::filesystem::exists(native("C:\\EXPL\\NIKT.xml")));
}

TEST_F(ZusKedu, ZzaReadsBack) {
    XmlFile x(write("ZZA", {"     1"}));
    ASSERT_TRUE(x.ok());
    // The document number is part of each path, so a wrong number makes all the single-value
    // checks below fail.
    const std::string d = "/k:KEDU/k:ZUSZZA[@id_dokumentu='2001']/";
    EXPECT_EQ(x.one(d + "k:I/k:p1"), "true");
    EXPECT_EQ(x.all(d + "k:I/k:p2").size(), 0u);
    EXPECT_EQ(x.one(d + "k:II/k:p1"), "1234567890");
    EXPECT_EQ(x.one(d + "k:II/k:p7"), "ŻAK");
    EXPECT_EQ(x.one(d + "k:III/k:p3"), "1");
    EXPECT_EQ(x.one(d + "k:III/k:p4"), "ABC123456");
    // The ampersand must be escaped in the file; the parser turns it back, so the plain surname is
    // expected here.
    EXPECT_EQ(x.one(d + "k:III/k:p5"), "KOWALSKA & SYN");
    EXPECT_EQ(x.one(d + "k:IV/k:p3"), "POLSKIE");
    // The title code 011000 is split: the first four characters go here and the fifth, "0", into
    // the next field.
    EXPECT_EQ(x.one(d + "k:V/k:p1/k:p1"), "0110");
    EXPECT_EQ(x.one(d + "k:V/k:p1/k:p2"), "0");
    // The employee's occupation KIER, translated through dictionary type 13.
    EXPECT_EQ(x.one(d + "k:V/k:p2"), "123456");
    EXPECT_EQ(x.one(d + "k:VI/k:p1"), "2020-02-01");
    EXPECT_EQ(x.one(d + "k:VI/k:p2"), "07R");
    EXPECT_EQ(x.all(d + "k:VII/*").size(), 0u);
    EXPECT_EQ(x.one(d + "k:VIII/k:p2"), "PIASECZNO");
    // The phone number is cut to 12 characters, blanks included.
    EXPECT_EQ(x.one(d + "k:IX/k:p7"), "+48 22 123 4");
    EXPECT_EQ(x.one(d + "k:X/k:p1"), "00001");
    EXPECT_EQ(x.one(d + "k:XI/k:p1"), "2024-06-14");
}

TEST_F(ZusKedu, ZwuaReadsBack) {
    XmlFile x(write("ZWUA", {"     3"}));
    ASSERT_TRUE(x.ok());
    const std::string d = "/k:KEDU/k:ZUSZWUA[@id_dokumentu='3001']/";
    EXPECT_EQ(x.one(d + "k:I/k:p1"), "true");
    EXPECT_EQ(x.one(d + "k:I/k:p2"), "false");
    EXPECT_EQ(x.one(d + "k:IV/k:p1/k:p1"), "0110");
    // Insurance ends the day after the dismissal: 2020-12-31 gives 2021-01-01. The reason below is
    // own code 01 translated to 100.
    EXPECT_EQ(x.one(d + "k:IV/k:p2"), "2021-01-01");
    EXPECT_EQ(x.one(d + "k:IV/k:p3"), "100");
    EXPECT_EQ(x.one(d + "k:V/k:p1"), "2024-06-14");
}

TEST_F(ZusKedu, ZcnaOfThreeMembersReadsBack) {
    XmlFile x(write("ZCNA", {"     3"}, false, hr::family_rows("     3")));
    ASSERT_TRUE(x.ok());
    const std::string d = "/k:KEDU/k:ZUSZCNA[@id_dokumentu='4001']/";
    EXPECT_EQ(x.all(d + "k:IV/@id_bloku"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(x.all(d + "k:IV/k:A/k:p1"), (std::vector<std::string>{"2", "2", "2"}));
    // A right starts at birth but not before 1999-01-01: the member born 1995-08-20 gets that
    // date, the other two their dates of birth.
    EXPECT_EQ(x.all(d + "k:IV/k:A/k:p2"), (std::vector<std::string>{"1999-01-01", "2005-02-03", "2012-04-04"}));
    EXPECT_EQ(x.one(d + "k:IV[@id_bloku='1']/k:A/k:p3"), "95082012345");
    EXPECT_EQ(x.one(d + "k:IV[@id_bloku='1']/k:A/k:p10"), "11");
    EXPECT_EQ(x.all(d + "k:IV/k:A/k:p11"), (std::vector<std::string>{"false", "false", "false"}));
    // The members have no address of their own in the data, and the employee's town appears in
    // each block.
    EXPECT_EQ(x.all(d + "k:IV/k:B/k:p2"), (std::vector<std::string>{"WARSZAWA", "WARSZAWA", "WARSZAWA"}));
    EXPECT_EQ(x.one(d + "k:III/k:p1"), "85030712345");
    EXPECT_EQ(x.one(d + "k:VI/k:p1"), "2024-06-14");
}

}  // namespace
