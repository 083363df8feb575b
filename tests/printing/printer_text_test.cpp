// The text path every printer object shares: the character sets, the cutting at control tokens, the token
// interpreter, the density codes.
#include <gtest/gtest.h>

#include <iconv.h>

#include "common/cpxchange.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_text.hpp"
#include "printing/printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;

// A printer object that writes down every call.
class RecordingObject : public hr::PrinterObject {
public:
    // One entry per call in the order of arrival, so a test can compare a whole sequence and
    // notice a call too many as well as a missing one.
    std::vector<std::string> log;
    // The character set the object reports. The text path asks for it to decide how to convert, so
    // tests change this field to choose a conversion; 238 asks for Windows-1250.
    int set = 238;

    bool create() override { return true; }
    void start_doc(std::string_view n) override { log.push_back("StartDoc " + std::string(n)); }
    void end_doc() override { log.push_back("EndDoc"); }
    void text_out(std::string_view t) override {
        log.push_back("TextOut " + std::string(t));
        col_ += static_cast<int>(t.size());
    }
    void new_line() override {
        log.push_back("NewLine");
        ++row_;
        col_ = 0;
    }
    void new_page() override {
        log.push_back("NewPage");
        row_ = col_ = 0;
    }
    int max_col() const override { return 79; }
    int max_row() const override { return 59; }
    // Returns the set that was in force before the call. Without an argument it merely reads, and
    // the object stays as it was.
    int char_set(std::optional<int> s) override {
        const int before = set;
        if (s) set = *s;
        return before;
    }
    std::string char_prn_width(int) override { return ""; }
    // Writes down just the parts of the request that were given, cut to whole numbers, so a
    // request for density alone reads "SetFont cpi=12" with no point size.
    void set_font(const hr::FontRequest& f) override {
        std::string s = "SetFont";
        if (f.points) s += " pt=" + std::to_string(static_cast<int>(*f.points));
        if (f.cpi) s += " cpi=" + std::to_string(static_cast<int>(*f.cpi));
        log.push_back(s);
    }
    void set_prc(int r, int c) override {
        // Positioning is logged as well, so a test that places the print head as a preparation has
        // to clear the log afterwards.
        log.push_back("SetPrc " + std::to_string(r) + "," + std::to_string(c));
        row_ = r;
        col_ = c;
    }
    int prow() const override { return row_; }
    int pcol() const override { return col_; }
    void bold(int w) override { log.push_back("Bold " + std::to_string(w)); }
    void underline(bool on) override { log.push_back(on ? "Underline on" : "Underline off"); }
    void italic(bool on) override { log.push_back(on ? "Italic on" : "Italic off"); }
    double dbl_width(bool on) override {
        log.push_back(on ? "DblWidth on" : "DblWidth off");
        return 10;
    }
    bool super_script(bool on) override {
        log.push_back(on ? "SuperScript on" : "SuperScript off");
        return false;
    }
    bool sub_script(bool on) override {
        log.push_back(on ? "SubScript on" : "SubScript off");
        return false;
    }
    void fill_colour(double r, double g, double b) override {
        // The colour arrives as fractions of 1 and is scaled back to 0..255, which lets the log be
        // compared with the bytes of the token.
        log.push_back("Colour " + std::to_string(static_cast<int>(r * 255)) + "," +
                      std::to_string(static_cast<int>(g * 255)) + "," + std::to_string(static_cast<int>(b * 255)));
    }
    void print_quality(int dpi) override { log.push_back("Quality " + std::to_string(dpi)); }

private:
    int row_ = 0, col_ = 0;
};

class PrinterTextTest : public PrintingTest {
protected:
    // Runs `f` with one message box expected; what the screen showed while it was up.
    template <class F>
    std::string with_alert(F f) {
        std::string shot;
        c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
        });
        // The keys are queued before f runs because the message box waits inside f. F10 takes the
        // picture while the box is up, and Enter then closes it so that f can return.
        input().push_keys({rt::key::F10, rt::key::Enter});
        f();
        return shot;
    }
    std::shared_ptr<RecordingObject> make_current() {
        // The module and the test share the object, so the test reads the log of the very object
        // that the printing functions call.
        auto o = std::make_shared<RecordingObject>();
        hr::printer_module().set_printer(o);
        return o;
    }
};

// Writes each piece as [text|token|token], which makes the blanks inside tokens visible. A single
// empty piece gives "[]", and no pieces at all would give an empty string.
std::string pieces_text(const std::vector<hr::TextPiece>& pieces) {
    std::string s;
    for (const hr::TextPiece& p : pieces) {
        s += "[" + p.text;
        for (const std::string& t : p.tokens) s += "|" + t;
        s += "]";
    }
    return s;
}

TEST_F(PrinterTextTest, TextIsCutAtTheTokens) {
    struct Case {
        std::string text, pieces;
    } cases[] = {
        {"ABC~~BON   DEF~~BOFF  ", "[ABC|~~BON   ][DEF|~~BOFF  ]"},
        {"~~BON   ~~W17   Tekst", "[|~~BON   |~~W17   ][Tekst]"},
        // A short token takes the next letters into it.
        {"~~BONDEF ghi", "[|~~BONDEF][ ghi]"},
        {"bez znaczników", "[bez znaczników]"},
        {"", "[]"},
        {"A~~NL    B~~NL    ", "[A|~~NL    ][B|~~NL    ]"},
        // A token that ends the text gets back the blanks a trimmed line took from it.
        {"koniec~~BOFF", "[koniec|~~BOFF  ]"},
        {"koniec~~BO", "[koniec|~~BO    ]"},
    };
    // A token is "~~" and the six characters after it, eight in all. In "~~BONDEF ghi" that takes
    // in DEF and leaves " ghi" as text, while "~~BOFF" at the end is filled up with two blanks.
    // Tokens next to each other gather in one piece, behind the text that precedes them.
    for (const Case& c : cases) EXPECT_EQ(pieces_text(hr::WINCONVERT(c.text)), c.pieces) << c.text;

    // By name: an array of {text, array of tokens}.
    Value v = rt::eval_text("WINCONVERT('ABC~~BON   DEF')");
    ASSERT_TRUE(v.is_array());
    ASSERT_EQ(v.array_items().size(), 2u);
    EXPECT_EQ(v.array_items()[0].array_items()[0].text(), "ABC");
    EXPECT_EQ(v.array_items()[0].array_items()[1].array_items()[0].text(), "~~BON   ");
    // The second piece has an empty array of tokens and not a missing one, so a caller can walk
    // through it without asking first.
    EXPECT_EQ(v.array_items()[1].array_items()[1].array_items().size(), 0u);
}

TEST_F(PrinterTextTest, EveryTokenBecomesItsCall) {
    // KS2METHOD compares a token in its full eight characters, so "~~BON" and "~~BONDEF" do
    // nothing. ~~SF carries its sizes as raw bytes, 0x0B for 11 points and 0x0F for 15 characters
    // per inch, and ~~CF carries three colour bytes. The zero byte is appended as a character
    // because a plain literal would end there.
    auto o = make_current();
    struct Case {
        std::string token, call;
    } cases[] = {
        {"~~NL    ", "NewLine"},
        {"~~W10   ", "SetFont cpi=10"},
        {"~~W12   ", "SetFont cpi=12"},
        {"~~W17   ", "SetFont cpi=17"},
        {"~~W20   ", "SetFont cpi=20"},
        {"~~W15   ", "SetFont cpi=15"},
        {"~~W7    ", "SetFont cpi=7"},
        {"~~BON   ", "Bold 800"},
        {"~~BOFF  ", "Bold 0"},
        {"~~DWON  ", "DblWidth on"},
        {"~~DWOFF ", "DblWidth off"},
        {"~~ION   ", "Italic on"},
        {"~~IOFF  ", "Italic off"},
        {"~~ULON  ", "Underline on"},
        {"~~ULOFF ", "Underline off"},
        {"~~SPSON ", "SuperScript on"},
        {"~~SPSOFF", "SuperScript off"},
        {"~~SBSON ", "SubScript on"},
        {"~~SBSOFF", "SubScript off"},
        {std::string("~~SF") + '\x0B' + '\x0F' + "  ", "SetFont pt=11 cpi=15"},
        {"~~DSF   ", "SetFont pt=14 cpi=10"},
        {std::string("~~CF") + '\xFF' + '\x80' + '\x00' + " ", "Colour 255,128,0"},
        {"~~DCF   ", "Colour 0,0,0"},
        {"~~DRAFT ", "Quality 300"},
        {"\r\n", "NewLine"},
        // Nothing: the font names, a density of no number or 0, unknown and short tokens.
        {"~~CR    ", ""},
        {"~~SNSRF ", ""},
        {"~~ORATOR", ""},
        {"~~W0    ", ""},
        {"~~WXY   ", ""},
        {"~~BONDEF", ""},
        {"~~BON", ""},
        {"~~XYZ   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        o->log.clear();
        hr::KS2METHOD(c.token);
        EXPECT_EQ(o->log.empty() ? "" : o->log.front(), c.call) << c.token;
        // The line above looks at the first call; this one makes sure that no second call follows
        // it.
        EXPECT_LE(o->log.size(), 1u) << c.token;
    }
}

TEST_F(PrinterTextTest, NewPageTokenPutsThePrintPositionOnRowOne) {
    auto o = make_current();
    for (const char* t : {"~~NP    ", "\f\r"}) {
        o->log.clear();
        // Moves the position away from the top first, then clears the log that this move itself
        // writes to. The position 1,0 can then come from the token alone.
        o->set_prc(7, 12);
        o->log.clear();
        hr::KS2METHOD(t);
        // The object's own new_page goes back to row 0, and the interpreter then sets row 1. The
        // order matters: a position set before the page break would be lost.
        EXPECT_EQ(o->log, (std::vector<std::string>{"NewPage", "SetPrc 1,0"}));
    }
    // Through the routing while the object prints there.
    rt::output_device().set_device(rt::DeviceKind::Printer);
    o->log.clear();
    hr::KS2METHOD("~~NP    ");
    EXPECT_EQ(o->log, (std::vector<std::string>{"NewPage", "SetPrc 1,0"}));
    // Read back through the routing, to show that a report asking for its row sees the new
    // position too.
    EXPECT_EQ(hr::WINPROW(), 1);
}

TEST_F(PrinterTextTest, FileTableCodesWorkAsTokens) {
    auto o = make_current();
    hr::WINCHNG2FILE();
    // Items 5 and 6 of the file table hold the codes for a new line and a new page. Although they
    // belong to printing into a file, the interpreter understands them as it does the tokens.
    hr::KS2METHOD(hr::PRNPARGET(Value::integer(5)).text());
    hr::KS2METHOD(hr::PRNPARGET(Value::integer(6)).text());
    EXPECT_EQ(o->log, (std::vector<std::string>{"NewLine", "NewPage", "SetPrc 1,0"}));
    // PRNOUTCODE sends a code of the current table the same way.
    o->log.clear();
    hr::WINCHNG2PRN();
    hr::PRNOUTCODE(9);
    EXPECT_EQ(o->log, (std::vector<std::string>{"SetFont cpi=17"}));
}

TEST_F(PrinterTextTest, NoObjectNoActionAndTextIsRefused) {
    hr::KS2METHOD("~~NL    ");  // nothing to act on, nothing happens
    // Without an object a token is passed over in silence, but text brings up a message, so lost
    // output does not go unnoticed.
    const std::string shot = with_alert([] { hr::PRNDEVOUT(Value("tekst")); });
    EXPECT_NE(shot.find("Brak zdefiniowanej drukarki"), std::string::npos) << shot;
}

TEST_F(PrinterTextTest, PiecesAndTokensReachTheObjectInOrder) {
    auto o = make_current();
    hr::PRNDEVOUT(Value("ABC~~BON   DEF~~BOFF  "));
    // For each piece the text goes out first and its tokens after it, so bold starts behind ABC
    // and ends behind DEF.
    EXPECT_EQ(o->log, (std::vector<std::string>{"TextOut ABC", "Bold 800", "TextOut DEF", "Bold 0"}));
    o->log.clear();
    hr::FRMPRNDEVOUT("~~W12   X");
    // A text that begins with a token has a first piece with empty text, and that empty text is
    // sent as well. The first entry is therefore "TextOut " with nothing after it.
    EXPECT_EQ(o->log, (std::vector<std::string>{"TextOut ", "SetFont cpi=12", "TextOut X"}));
    // Through the output routing, as a report writes.
    o->log.clear();
    rt::output_device().set_device(rt::DeviceKind::Printer);
    hr::WINDEVOUT(Value("~~ULON  x"));
    EXPECT_EQ(o->log, (std::vector<std::string>{"TextOut ", "Underline on", "TextOut x"}));
}

// The outside check of Windows-1250: iconv.
std::string iconv_to(const char* to, const std::string& utf8) {
    iconv_t cd = iconv_open(to, "UTF-8");
    // Four output bytes for each input byte leave ample room. What iconv did not use comes back in
    // ol and is cut off at the end, so the result has exactly the bytes written.
    std::string in = utf8, out(in.size() * 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    std::size_t il = in.size(), ol = out.size();
    // iconv reports failure as (size_t)-1; other results count the characters converted in a way
    // that cannot be reversed.
    EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

TEST_F(PrinterTextTest, TextReachesTheObjectInItsCharacterSet) {
    const std::string letters = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
    // Values carry text in code page 852, so this is the form in which the letters enter the path.
    // The sets 255 and 2 pass it on unchanged, and the others convert it.
    const std::string cp852 = rt::utf8_to_cp852(letters);
    auto o = make_current();
    struct Case {
        int set;
        std::string expected;
    } cases[] = {
        {238, iconv_to("WINDOWS-1250", letters)},
        {0, iconv_to("WINDOWS-1250", letters)},
        {255, cp852},
        {2, cp852},
        {256, hr::CPXCHANGE(cp852, hr::kCp852, hr::kCpMazovia)},
        {257, hr::CPXCHANGE(cp852, hr::kCp852, hr::kCpOverstrike)},
    };
    for (const Case& c : cases) {
        o->set = c.set;
        o->log.clear();
        hr::PRNDEVOUT(Value(cp852));
        EXPECT_EQ(o->log, (std::vector<std::string>{"TextOut " + c.expected})) << c.set;
    }
    // Guards the table itself: if the Mazovia bytes were equal to the input, a path that converts
    // nothing would pass that case.
    EXPECT_NE(cases[4].expected, cp852);
    EXPECT_NE(cases[5].expected.size(), cp852.size()) << "overstrike adds the marks";
}

TEST_F(PrinterTextTest, PictureIsAppliedBeforeTheConversion) {
    auto o = make_current();
    // The picture "@!" makes capitals and has to see code page 852. Converted first to
    // Windows-1250, ą would be byte B9, a box-drawing sign in 852 with no capital, and the word
    // would come out wrong.
    const std::string small = rt::utf8_to_cp852("ąlfa żółw");
    struct Case {
        int set;
        std::string expected;
    } cases[] = {
        {238, iconv_to("WINDOWS-1250", "ĄLFA ŻÓŁW")},
        {255, rt::utf8_to_cp852("ĄLFA ŻÓŁW")},
        {256, hr::CPXCHANGE(rt::utf8_to_cp852("ĄLFA ŻÓŁW"), hr::kCp852, hr::kCpMazovia)},
        {257, hr::CPXCHANGE(rt::utf8_to_cp852("ĄLFA ŻÓŁW"), hr::kCp852, hr::kCpOverstrike)},
        {2, rt::utf8_to_cp852("ĄLFA ŻÓŁW")},
    };
    for (const Case& c : cases) {
        o->set = c.set;
        o->log.clear();
        hr::PRNDEVOUTPICT(Value(small), "@!");
        EXPECT_EQ(o->log, (std::vector<std::string>{"TextOut " + c.expected})) << c.set;
    }
    o->log.clear();
    // The picture gives the number its two decimals, so 1234.5 is printed as 1234.50.
    hr::PRNDEVOUTPICT(Value::number(1234.5, 2), "9999.99");
    EXPECT_EQ(o->log, (std::vector<std::string>{"TextOut 1234.50"}));
}

TEST_F(PrinterTextTest, DensityCodesForALine) {
    hr::PrinterModule& m = hr::printer_module();
    auto o = std::make_shared<RecordingObject>();
    // The page width in inches is width / cpi cut to one decimal, and the density is the wanted
    // characters divided by it. 80 / 10 is 8 inches, so 96 characters need 12 per inch and 300 are
    // held to 240 / 8 = 30. The width 5 / 100 = 0.05 is cut to 0, which leaves nothing to divide
    // by and gives no code. Characters that fit at the normal density, such as 80 on 80, need no
    // code either.
    struct Case {
        int width, cpi, n;
        bool object;
        std::string code;
    } cases[] = {
        {80, 10, 96, true, "~~W12   "},
        {80, 10, 300, true, "~~W30   "},  // capped at 240
        {80, 10, 80, true, ""},
        {80, 10, 96, false, ""},  // no object: no density
        {80, 0, 96, true, ""},    // no page width in inches
        {5, 100, 96, true, ""},   // below a tenth of an inch
        {136, 17, 200, true, "~~W25   "},
    };
    for (const Case& c : cases) {
        hr::PRNCONFGET(hr::prn::kWidth, Value::integer(c.width));
        hr::PRNCONFGET(hr::prn::kCpi, Value::integer(c.cpi));
        m.swap_printer(c.object ? o : nullptr);
        EXPECT_EQ(hr::PRNWIDTH(c.n), c.code) << c.width << " " << c.cpi << " " << c.n;
    }
    hr::PRNCONFGET(hr::prn::kWidth, Value::integer(80));
    // The last case left the object in place, so the limit here is the one for printer objects.
    // Without an object it depends on the table's codes, as shown below.
    EXPECT_EQ(hr::PRNWIDMAX(), 240);

    // A dot-matrix table with the 12 and 17 characters-per-inch codes only.
    m.swap_printer(nullptr);
    hr::PRNCONFGET(hr::prn::kKind, Value::integer(1));
    // Items are numbered from 1 and the vector from 0, so index 8 is item 9, the code for 17
    // characters per inch that PRNOUTCODE(9) sends. Blank entries count as densities the printer
    // does not have.
    m.codes() = std::vector<Value>(26, Value(""));
    m.codes()[6] = Value("\x12");
    m.codes()[7] = Value(
        "\x1B"
        "M");
    m.codes()[8] = Value("\x0F");
    struct DotCase {
        int n;
        std::string code;
    } dots[] = {{150, "\x0F"},
                {97, "\x0F"},
                {96,
                 "\x1B"
                 "M"},
                {81,
                 "\x1B"
                 "M"},
                {80, "\x12"}};
    // On the 8-inch page 12 per inch reach 96 characters and 17 reach 136. So 81 to 96 take the
    // second code and 97 the third; 150 is more than fits and still gets the densest code there
    // is.
    for (const DotCase& c : dots) EXPECT_EQ(hr::PRNWIDTH(c.n), c.code) << c.n;
    EXPECT_EQ(hr::PRNWIDMAX(), 136);
    m.codes()[9] = Value(
        "\x1B"
        "P");
    // The fourth code adds 20 per inch, and 20 * 8 = 160. A line of 137 characters, one too many
    // for the third code, now moves on to this one.
    EXPECT_EQ(hr::PRNWIDMAX(), 160);
    EXPECT_EQ(hr::PRNWIDTH(137),
              "\x1B"
              "P");
}

TEST_F(PrinterTextTest, PageWidthInInchesAndTheConfigurationRecord) {
    EXPECT_DOUBLE_EQ(hr::GETLENPAGEINCH(), 8.0);
    hr::PRNCONFGET(hr::prn::kWidth, Value::integer(137));
    hr::PRNCONFGET(hr::prn::kCpi, Value::integer(17));
    EXPECT_DOUBLE_EQ(hr::GETLENPAGEINCH(), 8.0);  // 8.06 truncated
    // Gives back the width set just above, while the page length in the next line was not touched
    // and shows its default.
    EXPECT_EQ(rt::eval_text("PRNWIDTHPRN()").number(), 137);
    EXPECT_EQ(rt::eval_text("PRNLENGTHPRN()").number(), 66);

    // A short record from storage gets the defaults of the items it lacks.
    std::vector<Value> rec = hr::PrinterModule::extend_config({Value("HP"), Value(""), Value::integer(60)});
    const std::vector<Value> d = hr::PrinterModule::default_config();
    ASSERT_EQ(rec.size(), 29u);
    EXPECT_EQ(rec[0].text(), "HP");
    EXPECT_EQ(rec[2].number(), 60);
    for (std::size_t i = 3; i < rec.size(); ++i) EXPECT_TRUE(rec[i] == d[i]) << i + 1;
}

TEST_F(PrinterTextTest, SetObjPrinterReturnsThePreviousObject) {
    auto a = std::make_shared<RecordingObject>();
    auto b = std::make_shared<RecordingObject>();
    // The first call returns null because no printer has been set yet in this test. Returning the
    // previous object lets a caller put it back later.
    EXPECT_EQ(hr::SETOBJPRINTER(a), nullptr);
    EXPECT_EQ(hr::SETOBJPRINTER(b), a);
    EXPECT_EQ(hr::GETDEFPRINTER(), b);
    EXPECT_TRUE(rt::eval_text("GETDEFPRINTER()").is_object());
}

}  // namespace
