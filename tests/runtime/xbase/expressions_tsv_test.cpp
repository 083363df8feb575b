// Every line of the reference expression table: the expression is evaluated and its type and result text compared
// with what the reference runtime gave.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"
#include "support/test_support.hpp"

namespace {

// Reads a tab-separated table of expressions, evaluates each one and compares the type letter and
// result text with the table. The loader turns a line into a record whose expression is already in
// code page 852, together with the SET EXACT state in force at that point of the file. The test
// sets the global settings afresh before each evaluation, since both the comparison rules and the
// number formatting depend on them. Expected texts are decoded to code page bytes before they are
// compared.
struct Case {
    int line;
    bool exact;
    std::string expr;  // code page 852
    std::string type;
    std::string expected;  // as written in the file (UTF-8)
};

std::vector<Case> load_cases() {
    std::ifstream in(testsupport::fixtures_dir() / "expressions.tsv");
    std::vector<Case> cases;
    std::string line;
    bool exact = false;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line.rfind("# SET EXACT ON", 0) == 0) exact = true;
            if (line.rfind("# SET EXACT OFF", 0) == 0) exact = false;
            continue;
        }
        auto t1 = line.find('\t');
        auto t2 = line.find('\t', t1 + 1);
        // With no tab at all, t1 + 1 wraps to 0 and the second search fails too, so both tests
        // hold.
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        cases.push_back(Case{no, exact, rt::utf8_to_cp852(line.substr(0, t1)), line.substr(t1 + 1, t2 - t1 - 1),
                             line.substr(t2 + 1)});
    }
    return cases;
}

// Cuts at the first and last quote, so quotes inside the text survive. Without quotes both sums
// wrap, to 0 and npos, and the whole string is returned, as for a bare number.
std::string quoted(const std::string& s) {
    auto a = s.find('"');
    auto b = s.rfind('"');
    return rt::utf8_to_cp852(s.substr(a + 1, b - a - 1));
}

// Starts after the four characters of "hex:", so "hex:4142" gives "AB"; an odd last digit is
// dropped.
std::string unhex(const std::string& h) {
    std::string out;
    for (std::size_t i = 4; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

std::string result_text(const rt::Value& v) {
    switch (v.type()) {
        case rt::Type::Text: return v.text();
        case rt::Type::Number: return rt::fmt::str(v.num(), rt::settings());
        case rt::Type::Date: return rt::fmt::dtos(v.date());
        case rt::Type::Logical: return v.logical() ? ".T." : ".F.";
        default: return "";
    }
}

TEST(ExpressionTable, EveryLineGivesTheReferenceResult) {
    auto cases = load_cases();
    // A file that can't be opened gives no cases, and the loop would then pass without checking
    // anything.
    ASSERT_GT(cases.size(), 200u);
    for (const Case& c : cases) {
        SCOPED_TRACE("expressions.tsv line " + std::to_string(c.line) + ": " + rt::cp852_to_utf8(c.expr));
        rt::settings() = rt::fmt::Settings::system_defaults();
        // Must follow the reset, which would overwrite it.
        rt::settings().exact = c.exact;
        if (c.type == "ERR") {
            try {
                rt::Value v = rt::eval_text(c.expr);
                ADD_FAILURE() << "no error; got " << rt::cp852_to_utf8(rt::display_text(v));
            } catch (const rt::Error& e) {
                // "BASE/1341 Zero divisor %": subsystem/code, description and operation.
                EXPECT_EQ(rt::error_summary(e.info()), c.expected);
            }
            continue;
        }
        rt::Value v;
        try {
            v = rt::eval_text(c.expr);
        } catch (const rt::Error& e) {
            ADD_FAILURE() << "error " << e.what();
            continue;
        }
        EXPECT_EQ(std::string(1, v.type_letter()), c.type);
        std::string want;
        if (c.type == "C" && c.expected.rfind("hex:", 0) == 0)
            want = unhex(c.expected);
        else if (c.type == "L" || c.type == "U")
            want = c.expected == "NIL" ? "" : c.expected;
        else
            want = quoted(c.expected);
        EXPECT_EQ(rt::cp852_to_utf8(result_text(v)), rt::cp852_to_utf8(want));
        // Compares the raw bytes as well, in case the conversion to UTF-8 hides a difference.
        EXPECT_EQ(result_text(v), want);
    }
    rt::settings() = rt::fmt::Settings::system_defaults();
}

}  // namespace
