/*
 * Checks the text helpers of the transfer export, then one export of four transfers run in two
 * modes. The helper tests pass literal text straight to the functions. The export test hands
 * PRZTOFILE a list built by the fixture, whose Answers reply to the questions and keep the
 * messages, and then counts the lines of the files left in C:\OUT.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/text/codepage.hpp"
#include "transfer_fixture.hpp"
#include "transfers/transfer_export.hpp"

namespace {

using transfertest::Row;

// The run found is replaced in the rest by one blank, so "Bank 1020-3040" leaves "Bank" and two
// blanks. Of runs of equal length the first wins, as with 12, 34 and 56. A dash alone is no
// account, and without an account the rest is empty too.
TEST(TransferHelpers, SeekAccountTakesTheLongestRunOfDigitsAndDashes) {
    const struct {
        const char* text;
        const char* account;
        const char* rest;
    } cases[] = {{"PKO BP 12-3456-78 oddz. 2", "12-3456-78", "PKO BP   oddz. 2"},
                 {"Bank 1020-3040", "1020-3040", "Bank  "},
                 {"12 34 oraz 56", "12", "  34 oraz 56"},
                 {"Bez numeru - tylko nazwa", "", ""},
                 {"", "", ""}};
    for (const auto& c : cases) {
        const auto [account, rest] = hr::SEEKACCOUNT(c.text);
        EXPECT_EQ(account, c.account) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(TransferHelpers, TransfdecSwapsTheSeparators) {
    EXPECT_EQ(hr::TRANSFDEC(1234.5, "9,999.99", true), "1.234,50");
    EXPECT_EQ(hr::TRANSFDEC(1234.5, "9,999.99", false), "1,234.50");
    // Two lines of five characters, broken at blanks and padded: "ala  " and "ma   ". The third
    // word has no line left and is dropped.
    EXPECT_EQ(hr::LONG2SHORT("ala ma kota", 5, 2), "ala  ma   ");
}

TEST(TransferHelpers, BankMessagesOfSplitAndTaxPayments) {
    EXPECT_EQ(hr::split_payment_message(rt::Value::number(23, 2), " 5260250274 ", " FV/1 ", "Zapłata"),
              "/VAT/23.00/IDC/5260250274/INV/FV/1/TXT/Zapłata");
    // A VAT amount given as text instead of a number yields no message at all.
    EXPECT_EQ(hr::split_payment_message(rt::Value("23"), "1", "2", "x"), "");
    // The NIP is cut to 14 characters and the invoice number to 35.
    EXPECT_EQ(hr::split_payment_message(rt::Value::number(1, 2), std::string(20, '9'), std::string(40, 'F'), "t"),
              "/VAT/1.00/IDC/" + std::string(14, '9') + "/INV/" + std::string(35, 'F') + "/TXT/t");
    // The identifier is cut to 14 characters and the form symbol to 6.
    EXPECT_EQ(hr::tax_payment_message("N1234567890123456", "26M12", "VAT-7KWARTAL", "Podatek"),
              "/TI/N1234567890123/OKR/26M12/SFP/VAT-7K/TXT/Podatek");
}

TEST(TransferHelpers, PrepprzCollapsesBlanksInTheCallersRecords) {
    const rt::Value list = transfertest::list_of({{"  Jan   Kowalski ", "ul.  Polna  1", "1", 1, " a  b "}});
    // The value shares its array with the caller, so the changes show through the const list.
    hr::PREPPRZ(list);
    const rt::Array& r = list.array_items()[0].array_items();
    EXPECT_EQ(r[5].text(), "Jan Kowalski");
    EXPECT_EQ(r[6].text(), "ul. Polna 1");
    EXPECT_EQ(r[9].text(), "a b");
}

class TransferExport : public transfertest::TransferFixture {};

TEST_F(TransferExport, ModeOneWritesEveryPayerAccountOnItsOwnAndReportsTheSum) {
    std::vector<Row> rows = transfertest::fixture_rows();
    // Two transfers for each payer account; the leading digits registered below pick Multicash for
    // one account and KB24 for the other, hence two lines in each file.
    rows[2].payer_account = "10 1090 1014 0000 0001 2345 0000";
    rows[3].payer_account = "10 1090 1014 0000 0001 2345 0000";
    hr::ABANKINIT();
    hr::ABANKPUT("12 102", rt::Value::array(rt::Array{rt::Value("Multicash"), rt::Value("")}));
    hr::ABANKPUT("10 109", rt::Value::array(rt::Array{rt::Value("KB24"), rt::Value("")}));
    EXPECT_EQ(hr::PRZTOFILE(transfertest::list_of(rows), rt::Value::integer(1)), 4);
    ASSERT_FALSE(answers->told.empty());
    EXPECT_EQ(answers->told.back(), "Zakończono eksport przelewów.;Poprawnie przepisano     4 przelewów.");
    const std::string pli = output("PRZELEWY.PLI"), csv = output("PRZELEWY.CSV");
    EXPECT_EQ(std::count(pli.begin(), pli.end(), '\n'), 2);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);

    // Any other mode: one run, the writer of the first transfer's bank.
    answers->told.clear();
    EXPECT_EQ(hr::PRZTOFILE(transfertest::list_of(rows), rt::Value::integer(0)), 4);
    EXPECT_EQ(answers->told.back(), "Zakończono eksport przelewów.;Poprawnie przepisano     4 przelewów.");
}

}  // namespace
