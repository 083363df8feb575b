/*
 * Checks the printed transfer order, from the layout of one copy up to the bytes in the print
 * file. form() fills a TransferForm, ARRTOPRZ turns it into the record the print functions take,
 * and copy() gives the expected box in code page 852, where each character is one byte. The first
 * tests compare the lines and values returned for a record or a list. The last two print through
 * PRZDRUKINT and read OUT.PRN back, so they switch the printer to a file and configure it before
 * the call.
 */
#include <gtest/gtest.h>

#include "printing/printer_module.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"
#include "transfers/qor_export.hpp"
#include "transfers/transfer_print.hpp"
#include "transfers/transfer_record.hpp"
#include "transfers/transfer_text.hpp"

namespace {

using rt::operator""_cp;

hr::TransferForm form(std::string payee, std::string payer_account, double amount, std::string payee_bank) {
    hr::TransferForm f;
    f.payer_bank = {"Bank Płatnika"_cp, "Oddział 1"_cp};
    f.payer_name = {"Firma Żółw"_cp, "Sp. z o.o.", "", "", "ul. Długa 5"_cp, "00-950 Warszawa"};
    f.payer_account = {std::move(payer_account), "01"};
    f.payee_bank = {std::move(payee_bank), ""};
    f.payee_name = {std::move(payee), "", "", "", "ul. Polna 1", "61-001 Poznań"_cp};
    f.payee_account = {"34 1140 2004 0000 3102 0000 00", "02"};
    f.amount = amount;
    f.title = {"Faktura", "12/2026", "", "", "", "", "", ""};
    f.date = rt::Date::from_ymd(2026, 12, 14);
    return f;
}

// Two payer accounts, so that a change of payer alone can end a collective run.
const std::string kPayer1 = "12 1020 1026 0000 1102 0000 00";
const std::string kPayer2 = "56 1050 1445 1000 0022 1234 56";

// Copy "A" of the order of 1 234,50 for Jan Kowalski with the addresses, drawn by hand from the form's layout.
const char* const kCopyA[] = {
    "┌───────────────────────────────────────────────────────────────┐",
    "│ P O L E C E N I E    P R Z E L E W U                      (A) │",
    "├───────────────────────────────┬───────────────────────────────┤",
    "│ W ciężar rachunku             │ Na dobro rachunku             │",
    "│ Firma Żółw                    │ Jan Kowalski                  │",
    "│ Sp. z o.o.                    │                               │",
    "│                               │                               │",
    "│                               │                               │",
    "│ ul. Długa 5                   │ ul. Polna 1                   │",
    "│ 00-950 Warszawa               │ 61-001 Poznań                 │",
    "├───────────────────────────────┼───────────────────────────────┤",
    "│ Bank:                         │ Bank:                         │",
    "│ Bank Płatnika                 │ Bank Odbiorcy                 │",
    "│ Oddział 1                     │                               │",
    "│ Rachunek:                     │ Rachunek:                     │",
    "│ 12 1020 1026 0000 1102 0000 00│ 34 1140 2004 0000 3102 0000 00│",
    "│ 01                            │ 02                            │",
    "├───────────────────────────────┴───────────────────────────────┤",
    "│ Kwota: 1.234,50                                               │",
    "│ Data: 2026.12.14                                              │",
    "├───────────────────────────────────────────────────────────────┤",
    "│ Faktura 12/2026                                               │",
    "│                                                               │",
    "├───────────────────────────────────────────┬───────────────────┤",
    "│                                           │                   │",
    "│                                           │                   │",
    "│                                           │                   │",
    "│                                           │                   │",
    "│                                           │                   │",
    "│                                           │                   │",
    "└───────────────────────────────────────────┴───────────────────┘",
};

// The hand-drawn copy with another letter, in code page 852.
std::vector<std::string> copy(char letter) {
    std::vector<std::string> out;
    for (const char* l : kCopyA) {
        // Converted before anything is measured: a frame character takes three bytes in UTF-8 and
        // one in code page 852, so only the converted row is as long as it is wide.
        std::string s = rt::utf8_to_cp852(l);
        const std::size_t at = s.find("(A)");
        // The letter stands one past the opening bracket. Only the heading row has the mark; the
        // other rows are the same in all copies.
        if (at != std::string::npos) s[at + 1] = letter;
        out.push_back(s);
    }
    return out;
}

class TransferPrint : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        // The settings are shared by the whole process, so each test starts from the system
        // defaults whatever ran before it.
        rt::settings() = rt::fmt::Settings::system_defaults();
    }
    // The first flag prints the address lines, the second the amount in words.
    hr::TransferPrintOptions with_addresses{true, false};
};

TEST_F(TransferPrint, TheBuiltInFormIsLaidOutByThePrintersWidth) {
    const rt::Value record = hr::ARRTOPRZ(form("Jan Kowalski", kPayer1, 1234.5, "Bank Odbiorcy"));
    // A copy is 65 columns wide. The width limits below follow from this: two copies across need
    // 130 columns and four need 260.
    for (const std::string& l : copy('A')) EXPECT_EQ(l.size(), 65u) << rt::cp852_to_utf8(l);
    EXPECT_EQ(hr::order_copy(record, 'A', with_addresses), copy('A'));

    const std::vector<std::string> a = copy('A'), b = copy('B'), c = copy('C'), d = copy('D');
    std::vector<std::string> one_across, two_across, four_across;
    for (const auto* part : {&a, &b, &c, &d}) {
        // An empty line separates copies printed one under another, so it is added before each
        // copy but the first.
        if (!one_across.empty()) one_across.emplace_back();
        one_across.insert(one_across.end(), part->begin(), part->end());
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Copies side by side touch: the frames are joined with no gap, which is why 130 columns
        // are enough for two.
        two_across.push_back(a[i] + b[i]);
        four_across.push_back(a[i] + b[i] + c[i] + d[i]);
    }
    two_across.emplace_back();
    for (std::size_t i = 0; i < a.size(); ++i) two_across.push_back(c[i] + d[i]);
    // Each limit is tried at the exact width and one column below it: 129 still gives one copy
    // across and 259 still gives two. Three copies would fit into 195 columns, but that layout is
    // not used.
    const struct {
        int width;
        const std::vector<std::string>* lines;
    } cases[] = {{80, &one_across}, {129, &one_across}, {130, &two_across}, {259, &two_across}, {260, &four_across}};
    for (const auto& w : cases) EXPECT_EQ(hr::order_lines(record, w.width, with_addresses), *w.lines) << w.width;
}

TEST_F(TransferPrint, AmountInWordsAndNoAddresses) {
    const rt::Value record = hr::ARRTOPRZ(form("Jan Kowalski", kPayer1, 1234.5, "Bank Odbiorcy"));
    const std::vector<std::string> lines = hr::order_copy(record, 'A', {false, true});
    std::string all;
    for (const std::string& l : lines) {
        // The frame keeps its width whichever optional rows are switched on or off.
        EXPECT_EQ(l.size(), 65u);
        all += rt::cp852_to_utf8(l) + "\n";
    }
    EXPECT_EQ(all.find("ul. Polna 1"), std::string::npos) << all;
    EXPECT_NE(all.find("│ Słownie złotych:"), std::string::npos) << all;
    // Only the start of the words is looked for, because the text may go on in another row of the
    // frame.
    EXPECT_NE(all.find("│ jeden tysiąc dwieście trzydzieści cztery"), std::string::npos) << all;
}

// A run is a stretch of neighbouring transfers with the same payer account and the same payee
// bank. Here the first two form one run, the third starts another by its bank, and the fourth
// starts another by its payer account, which makes three.
TEST_F(TransferPrint, CollectiveOrdersAreRunsOfPayerAndPayeeBank) {
    const rt::Value list = rt::Value::array(rt::Array{
        hr::ARRTOPRZ(form("Jan Kowalski", kPayer1, 0.29, "Bank Odbiorcy")),
        hr::ARRTOPRZ(form("Anna Nowak", kPayer1, 1.15, "Bank Odbiorcy")),
        hr::ARRTOPRZ(form("Piotr Zięba"_cp, kPayer1, 2, "Inny Bank")),
        hr::ARRTOPRZ(form("Ewa Lis", kPayer2, 4.35, "Inny Bank")),
    });
    const std::vector<rt::Value> runs = hr::collective_runs(list);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].array_items().size(), 2u);
    const hr::TransferRecord summary(hr::collective_order(runs[0]));
    // The comparison is exact, so 0.29 + 1.15 must come out as the very double that 1.44 is, with
    // no rounding residue from the addition.
    EXPECT_EQ(summary.number(hr::kAmount), 1.44);
    // The count is padded to five characters, hence four blanks before the 2.
    EXPECT_EQ(summary.text(hr::kPayeeName), "Liczba przelewów:    2"_cp);
    // The collective order has no single payee account. It keeps the first seven characters of the
    // account and then points to the attached list.
    EXPECT_EQ(summary.text(hr::kPayeeAccount), "34 1140     Według listy w załączniku"_cp);

    const std::vector<std::string> attachment = hr::attachment_lines(runs[0]);
    // Neighbouring literals without a comma join into one string, so there are six lines here: two
    // headings, the column titles, two transfers and the total. The account column shows only the
    // first 20 characters of the account, and the ordinal is padded to four.
    const std::vector<std::string> expected = {
        "Załącznik do przelewu",
        "Bank Odbiorcy",
        "  Lp Nazwisko i imię                     Nr rachunku          Tytuł                                           "
        "Kwota",
        "   1 Jan Kowalski                        34 1140 2004 0000 31 Faktura 12/2026                                 "
        " 0.29",
        "   2 Anna Nowak                          34 1140 2004 0000 31 Faktura 12/2026                                 "
        " 1.15",
        "Razem:                                                                                                        "
        " 1.44",
    };
    // The sizes must agree before the loop may index both lists.
    ASSERT_EQ(attachment.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rt::cp852_to_utf8(attachment[i]), expected[i]) << i;
}

TEST_F(TransferPrint, SplitPaymentLinesReplaceTheTemplatesSecondLines) {
    hr::TransferForm f = form("Jan Kowalski", kPayer1, 123, "Bank Odbiorcy");
    // Longer than the 30 characters of a name line on purpose, to show that the surplus is dropped
    // and does not push the second line along.
    f.payer_name[0] = std::string(40, 'N');
    f.payer_name[1] = "Druga linia nazwy płatnika"_cp;
    const std::vector<hr::TemplateVariable> plain = hr::template_variables(hr::ARRTOPRZ(f));
    // Gives a different text for a value that is not text and for a name that is not there, so a
    // failed comparison tells the two apart.
    auto value = [](const std::vector<hr::TemplateVariable>& vars, const char* name) {
        for (const auto& v : vars)
            if (v.name == name) return v.value.is_text() ? v.value.text() : std::string("?");
        return std::string("missing");
    };
    ASSERT_EQ(plain.size(), 16u);
    // The first name line is cut to its 30 characters; the collapsed name and address cut at the blank before 54.
    EXPECT_EQ(value(plain, "NAZWAZFULL"),
              std::string(30, 'N') + "Druga linia nazwy płatnika ul. Długa 5 00-950 Warszawa"_cp);
    // The 30 letters and "Druga linia nazwy" make 47 characters, with a blank at 48. The next
    // blank comes only at 57, past the limit, so the cut falls at 48.
    EXPECT_EQ(value(plain, "NAZWAZ"), std::string(30, 'N') + "Druga linia nazwy");
    EXPECT_EQ(value(plain, "NAZWAZCD"), " płatnika ul. Długa 5 00-950 Warszawa"_cp);
    // The blank at the cut stays with the second part, so the two parts joined give the text back
    // unchanged.
    EXPECT_EQ(hr::cut_at_53(std::string(40, 'N') + " " + std::string(20, 'M')),
              (std::pair<std::string, std::string>{std::string(40, 'N'), " " + std::string(20, 'M')}));
    // With no blank to cut at, the text is split hard after 53 characters, leaving 7.
    EXPECT_EQ(hr::cut_at_53(std::string(60, 'X')),
              (std::pair<std::string, std::string>{std::string(53, 'X'), std::string(7, 'X')}));
    EXPECT_EQ(hr::cut_at_53("krótki"_cp), (std::pair<std::string, std::string>{"krótki"_cp, ""}));

    f.split = true;
    f.invoice = "FV/1";
    f.nip = "5260250274";
    f.vat = rt::Value::number(23, 2);
    const std::vector<hr::TemplateVariable> split = hr::template_variables(hr::ARRTOPRZ(f));
    // The expected lines come from FRMMPP itself. The test therefore checks only where they end
    // up: the first in place of the rest of the payer's name, the second in the title.
    const std::vector<std::string> mpp = hr::FRMMPP(rt::Value::number(23, 2), "5260250274", "FV/1", "Faktura 12/2026");
    ASSERT_GE(mpp.size(), 1u);
    EXPECT_EQ(value(split, "NAZWAZCD"), mpp[0]);
    // A message that fits one line leaves the title variable empty.
    EXPECT_EQ(value(split, "TYTULEM"), mpp.size() > 1 ? mpp[1] : "");
}

TEST_F(TransferPrint, OrdersGoToThePrintFile) {
    hr::register_system_functions();
    // The output is switched to a file first; the calls with a second argument then set the file's
    // name and the printing flag.
    hr::WINCHNG2FILE();
    hr::PRNCONFGET(hr::prn::kDevice, rt::Value("OUT.PRN"));
    hr::PRNCONFGET(hr::prn::kPrinting, rt::Value(false));
    const rt::Value list = rt::Value::array(rt::Array{
        hr::ARRTOPRZ(form("Jan Kowalski", kPayer1, 0.29, "Bank Odbiorcy")),
        hr::ARRTOPRZ(form("Anna Nowak", kPayer1, 1.15, "Bank Odbiorcy")),
    });
    // Mode 1 prints collective orders. The two transfers share payer and bank, so they come out as
    // one order with an attached list.
    EXPECT_EQ(hr::PRZDRUKINT(list, rt::Value::integer(1)), 1);
    const std::string printed = rt::cp852_to_utf8(bytes_of("OUT.PRN"));
    // D is the letter of the last of the four copies.
    EXPECT_NE(printed.find("P O L E C E N I E    P R Z E L E W U                      (D)"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Liczba przelewów:    2"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Kwota: 1,44"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Załącznik do przelewu"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Razem:"), std::string::npos) << printed;
}

TEST_F(TransferPrint, ThePrintFileHoldsTheCopiesAsWideAsThePrinterAllows) {
    hr::register_system_functions();
    const rt::Value list =
        rt::Value::array(rt::Array{hr::ARRTOPRZ(form("Jan Kowalski", kPayer1, 1234.5, "Bank Odbiorcy"))});
    const std::vector<std::string> a = copy('A'), b = copy('B'), c = copy('C'), d = copy('D');
    const std::size_t rows = a.size();
    std::vector<std::string> one_across, two_across, four_across;
    // Unlike in the layout test, no empty lines stand between the copies, because only the rows of
    // the form are collected from the file.
    for (const auto* part : {&a, &b, &c, &d}) one_across.insert(one_across.end(), part->begin(), part->end());
    for (std::size_t i = 0; i < rows; ++i) two_across.push_back(a[i] + b[i]);
    for (std::size_t i = 0; i < rows; ++i) two_across.push_back(c[i] + d[i]);
    for (std::size_t i = 0; i < rows; ++i) four_across.push_back(a[i] + b[i] + c[i] + d[i]);
    const struct {
        int width;
        const std::vector<std::string>* lines;
    } cases[] = {{80, &one_across}, {130, &two_across}, {260, &four_across}};
    for (const auto& w : cases) {
        // The whole printer setup is repeated on each pass, so that no width depends on what the
        // print before it left behind.
        hr::WINCHNG2FILE();
        hr::PRNCONFGET(hr::prn::kKind, rt::Value::integer(hr::prn::kKindRaw));
        hr::PRNCONFGET(hr::prn::kWidth, rt::Value::integer(w.width));
        hr::PRNCONFGET(hr::prn::kDevice, rt::Value("OUT.PRN"));
        hr::PRNCONFGET(hr::prn::kPrinting, rt::Value(false));
        // The number of copies across follows from this width, so a setting that did not take
        // effect stops the test here and not in a long comparison.
        ASSERT_EQ(hr::PRNWIDMAX(), w.width);
        EXPECT_EQ(hr::PRZDRUKINT(list, rt::Value::integer(0), with_addresses), 1);
        // The form's rows as printed, whatever the page breaks between them.
        std::vector<std::string> printed;
        std::string file = bytes_of("OUT.PRN");
        std::size_t at = 0;
        while (at < file.size()) {
            std::size_t end = file.find('\n', at);
            // A last line without a line end is taken up to the end of the file; the position then
            // passes the size and the loop stops.
            if (end == std::string::npos) end = file.size();
            std::string line = file.substr(at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A page break can stand right before a row of the form, so leading form feeds and
            // carriage returns are skipped.
            const std::size_t box = line.find_first_not_of("\f\r");
            // In code page 852 these bytes are the four frame characters a row of the form can
            // begin with: the upper left corner, the vertical bar, the left junction and the lower
            // left corner. The check for npos must come first, as there is no character to look at
            // in a line of breaks alone.
            if (box != std::string::npos && std::string_view("\xDA\xB3\xC3\xC0").find(line[box]) != std::string::npos)
                printed.push_back(line.substr(box));
        }
        EXPECT_EQ(printed, *w.lines) << w.width << "\n" << rt::cp852_to_utf8(file);
        // Removed so that the next width reads nothing but its own output.
        rt::fs::erase_file("OUT.PRN");
    }
}

}  // namespace
