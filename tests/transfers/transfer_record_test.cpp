/*
 * Checks how a transfer form becomes a record and comes back, how the bank message is made, and
 * how the dialogs change both. The record tests call ARRTOPRZ and the text functions directly on
 * variants of sample_form(). The dialog tests run on a headless console: all keys are queued
 * first, then the dialog is called and consumes them, and the kSnap key stores the screen at that
 * point of the queue. The order of the queued keys must therefore match the order of the questions
 * and fields. Screens are searched as UTF-8 text, while record items are in code page 852.
 */
#include <gtest/gtest.h>

#include "common/amount_in_words.hpp"
#include "common/values.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/installation.hpp"
#include "transfers/currency.hpp"
#include "transfers/transfer_file.hpp"
#include "transfers/transfer_record.hpp"
#include "transfers/transfer_text.hpp"

namespace {

namespace key = rt::key;
using rt::operator""_cp;

// The common starting point, with the split flag, the invoice, the NIP and the tax fields left
// unset; each test sets only what it is about. The document's VAT of 23 matters: it is what turns
// split payment on by default in the dialog tests.
hr::TransferForm sample_form() {
    hr::TransferForm f;
    f.payer_bank = {"Bank Płatnika"_cp, "Oddział 1"_cp};
    f.payer_name = {"Firma Żółw"_cp, "Sp. z o.o.", "", "", "ul. Długa 5"_cp, "00-950 Warszawa"};
    f.payer_account = {"12 1020 1026 0000 1102 0000 00", "01"};
    f.payee_bank = {"Bank Odbiorcy", ""};
    f.payee_name = {"Jan Kowalski", "", "", "", "ul. Polna 1", "61-001 Poznań"_cp};
    f.payee_account = {"34 1140 2004 0000 3102 0000 00", "02"};
    f.amount = 1.15;
    f.title = {"Faktura", "12/2026", "", "", "", "", "", ""};
    f.date = rt::Date::from_ymd(2026, 12, 14);
    f.kept = rt::Value("X1");
    f.document_vat = rt::Value::number(23, 2);
    return f;
}

// The item constants count from 1, so code that reaches into array_items() itself has to subtract
// 1.
std::string item(const rt::Value& r, int i) { return hr::TransferRecord(r).text(i); }

TEST(TransferRecord, ItemsAreTheFormsLinesJoined) {
    const rt::Value r = hr::ARRTOPRZ(sample_form());
    ASSERT_EQ(r.array_items().size(), 25u);
    // Four name lines of 30 characters each. Empty lines keep their width, so a line can be found
    // again by its position.
    EXPECT_EQ(item(r, hr::kPayerName).size(), 120u);
    // "Firma Żółw" has 10 characters and is padded with 20 blanks, so the second line starts right
    // after position 30.
    EXPECT_EQ(item(r, hr::kPayerName).substr(0, 40), "Firma Żółw                    Sp. z o.o."_cp);
    EXPECT_EQ(item(r, hr::kPayerAddress), rt::fmt::padr("ul. Długa 5"_cp, 30) + rt::fmt::padr("00-950 Warszawa", 30));
    // Each account line is 30 characters, so the second line starts at 31.
    EXPECT_EQ(item(r, hr::kPayeeAccount).substr(30, 2), "02");
    // Title lines are not padded to a fixed width but followed by one blank each: 7 + 1 + 7 + 1
    // characters and a blank for each of the six empty lines make 22.
    EXPECT_EQ(item(r, hr::kTitle), "Faktura 12/2026       ");
    EXPECT_EQ(hr::TransferRecord(r).number(hr::kAmount), 1.15);
    EXPECT_EQ(item(r, hr::kKept), "X1");
    // The form comes back out of the record.
    const hr::TransferForm back = hr::transfer_form(r);
    // The lines come back padded to 30 characters, so a form that has been through a record is not
    // equal to the one it was made from.
    EXPECT_EQ(back.payee_name[5], rt::fmt::padr("61-001 Poznań"_cp, 30));
    EXPECT_EQ(back.payer_account[1], rt::fmt::padr("01", 30));
}

// The flag and the message do not always go together. Without a NIP the message is still written,
// with an empty IDC part, but the flag goes off. A VAT that is not a number gives neither.
TEST(TransferRecord, SplitPaymentMessageFollowsWhatIsGiven) {
    const struct {
        const char* what;
        std::string message, tax_form, invoice, nip;
        rt::Value vat;
        bool flag;
        std::string item24;
    } cases[] = {
        {"a ready message", "/VAT/1,00/TXT/x", "", "", "", rt::Value(), true, "/VAT/1,00/TXT/x"},
        {"a tax payment", "", "VAT-7", "", "", rt::Value(), true,
         "/TI/1234567890/OKR/26M12/SFP/VAT-7/TXT/Faktura 12/2026"},
        {"invoice, NIP and VAT", "", "", "FV/1", "5260250274", rt::Value::number(23, 2), true,
         "/VAT/23.00/IDC/5260250274/INV/FV/1/TXT/Faktura 12/2026"},
        {"no NIP", "", "", "FV/1", "", rt::Value::number(23, 2), false, "/VAT/23.00/IDC//INV/FV/1/TXT/Faktura 12/2026"},
        {"VAT not a number", "", "", "FV/1", "5260250274", rt::Value(), false, ""},
    };
    for (const auto& c : cases) {
        hr::TransferForm f = sample_form();
        f.split = true;
        f.message = c.message;
        f.tax_form = c.tax_form;
        // The tax identifier and period are set in all the cases, yet only the one with a tax form
        // gets a tax message: these two alone do not make a transfer a tax payment.
        f.tax_id = "1234567890";
        f.tax_period = "26M12";
        f.invoice = c.invoice;
        f.nip = c.nip;
        f.vat = c.vat;
        const rt::Value r = hr::ARRTOPRZ(f);
        EXPECT_EQ(hr::TransferRecord(r).flag(hr::kSplit), c.flag) << c.what;
        EXPECT_EQ(item(r, hr::kBankMessage), c.item24) << c.what;
    }
    // Without the flag no message is made.
    hr::TransferForm f = sample_form();
    // Invoice, NIP and VAT are complete here, so the missing split flag is the only reason for the
    // empty message.
    f.invoice = "FV/1";
    f.nip = "1";
    f.vat = rt::Value::number(1, 2);
    EXPECT_EQ(item(hr::ARRTOPRZ(f), hr::kBankMessage), "");
}

TEST(TransferRecord, PrintedSplitMessageCarriesALongInvoiceIntoTheTitle) {
    // 37 characters, two more than the invoice part takes. The "/9" left over is put in front of
    // the title.
    const std::string invoice = std::string(35, 'F') + "/9";
    const std::vector<std::string> lines =
        hr::FRMMPP(rt::Value::number(1234.5, 2), "5260250274", invoice, "Zapłata za towar dostarczony w grudniu"_cp);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.size(), 53u);
        joined += l;
    }
    // The parts before the title take 72 characters: 12 for the VAT, 15 for the NIP, 40 for the
    // invoice and 5 for the mark of the text. Two lines of 53 leave 34 for the title, so it ends
    // after "w" and the last word is lost.
    EXPECT_EQ(std::string(rt::fmt::alltrim(joined)),
              "/VAT/1234.50/IDC/5260250274/INV/" + std::string(35, 'F') + "/TXT//9 Zapłata za towar dostarczony w"_cp);
}

TEST(TransferRecord, AmountInWordsInTwoLinesOfFifty) {
    const auto lines = hr::SPRSLOWNIE(1234567.89);
    EXPECT_EQ(lines[0].size(), 50u);
    EXPECT_EQ(lines[1].size(), 50u);
    // The same words, broken between the lines.
    auto words = [](std::string s) { return rt::fmt::strtran(s, " ", ""); };
    // Breaking and padding the lines changes the blanks, so the words are compared with all blanks
    // taken out.
    EXPECT_EQ(words(lines[0] + lines[1]), words(hr::SLOWNIE(1234567.89)));
    // Shows that this amount really needs the second line; otherwise the comparison above would
    // say nothing about the break.
    EXPECT_NE(std::string(rt::fmt::alltrim(lines[1])), "");
}

// Holds a headless console, installed as the current one for the life of the test, and the screens
// taken by kSnap. A test queues its keys before it calls a dialog, because the call returns only
// when the dialog is finished.
class TransferDialog : public InstallationFixture {
protected:
    TransferDialog() : install_console_(hc_.console()) {
        // A queued kSnap runs this handler when the dialog reads it, so the picture shows the
        // state after all the keys before it.
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    // The handler holds a pointer to this fixture, so it is taken off while the fixture still
    // exists.
    ~TransferDialog() override { c().set_key(kSnap, {}); }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string screen() {
        std::string s;
        // Rows are joined with line ends, so a text broken over two rows is not found by a search.
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    static constexpr int kSnap = 2;
    // Must be declared before install_console_, which is built from its console. Members are
    // destroyed in reverse order, so the installation ends before the console does.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

TEST_F(TransferDialog, WithoutEditingTheRecordIsOnlyRebuilt) {
    hr::TransferForm f = sample_form();
    f.foreign_amount = rt::Value::number(0.27, 2);
    f.currency = "EUR";
    rt::Value record = hr::ARRTOPRZ(f);
    // A second handle to the same array, not a copy. The checks below read it to see that the
    // dialog changed the caller's record and did not just put a new one into the variable.
    const rt::Value same = record;
    hr::TransferEdit how;
    how.edit = false;
    how.split_options = true;
    // With editing off, the type of the transfer is still asked, and it is the only question; the
    // check for pending keys at the end relies on this.
    in().push_keys({key::Enter});  // "Za dokument"
    EXPECT_TRUE(hr::PPMODIFY(c(), record, how));
    // The caller's record changed in place; the foreign amount goes where the field was not offered.
    EXPECT_TRUE(same.array_items()[hr::kForeignAmount - 1].is_nil());
    EXPECT_EQ(item(same, hr::kCurrency), "");
    EXPECT_EQ(item(same, hr::kKept), "X1");
    EXPECT_EQ(hr::number_of(same.array_items()[hr::kMessageWidth - 1]), 53);
    EXPECT_EQ(in().pending(), 0u);
}

// Without the setting, the document's VAT of 23 is enough to turn split payment on. The value 1
// turns it off in spite of the VAT, and 2 turns it on even with a VAT of zero.
TEST_F(TransferDialog, SplitPaymentDefaultFollowsTheSetting) {
    const rt::Value record = hr::ARRTOPRZ(sample_form());  // the document's VAT is 23
    EXPECT_TRUE(hr::split_payment_default(record));
    // The variable lives only as long as this scope, so the setting does not leak into other
    // tests.
    rt::PrivateScope scope;
    scope.declare("MOBPRZMPP", rt::Value::integer(1));
    EXPECT_FALSE(hr::split_payment_default(record));
    *rt::memvars().find("MOBPRZMPP") = rt::Value::integer(2);
    hr::TransferForm f = sample_form();
    f.document_vat = rt::Value::number(0, 2);
    EXPECT_TRUE(hr::split_payment_default(hr::ARRTOPRZ(f)));
}

TEST_F(TransferDialog, ATaxTransferAsksItsFieldsAndWidensTheMessage) {
    rt::Value record = hr::ARRTOPRZ(sample_form());
    hr::TransferEdit how;
    how.split_options = true;
    // Two steps down reach the tax transfer, the third type. The Enter after the second picture
    // answers the question about editing, and the third picture shows the open form.
    in().push_keys({kSnap, key::Down, key::Down, key::Enter, kSnap, key::Enter, kSnap});
    // To the first tax field: the payer's eight lines, the payee's eight, the date and the amount.
    for (int i = 0; i < 18; ++i) in().push_keys({key::Enter});
    // Ctrl+Y empties the field first, so the typed text does not mix with what the field held.
    in().push_keys({key::CtrlY});
    in().push_text("1234567890");
    in().push_keys({key::Enter, key::CtrlY});
    in().push_text("26M12");
    in().push_keys({key::Enter, key::CtrlY});
    in().push_text("VAT-7");
    // PgDn accepts the form from any field, so those after the tax form need no keys of their own.
    in().push_keys({key::PgDn});
    ASSERT_TRUE(hr::PPMODIFY(c(), record, how));
    // The pictures are read by index below, so their number has to be right first.
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0].find("Wybierz typ przelewu:"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Przelew podatkowy"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("Czy chcesz zmienić zawartość przelewu?"), std::string::npos) << shots[1];
    EXPECT_NE(shots[2].find("MODYFIKACJA TREŚCI POLECENIA PRZELEWU"), std::string::npos) << shots[2];
    EXPECT_NE(shots[2].find("W ciężar rachunku"), std::string::npos) << shots[2];
    EXPECT_NE(shots[2].find("Symbol płatności:"), std::string::npos) << shots[2];
    // Both sides fit the screen.
    EXPECT_NE(shots[2].find("Jan Kowalski"), std::string::npos) << shots[2];
    EXPECT_NE(shots[2].find("Treść przelewu"), std::string::npos) << shots[2];
    const hr::TransferRecord r(record);
    EXPECT_TRUE(r.flag(hr::kSplit));
    EXPECT_EQ(r.text(hr::kBankMessage), "/TI/1234567890/OKR/26M12/SFP/VAT-7/TXT/Faktura 12/2026");
    // A tax transfer gets a message width of 71; the other types in these tests get 53.
    EXPECT_EQ(r.number(hr::kMessageWidth), 71);
}

TEST_F(TransferDialog, AnIncomingTransferOffersNoTaxTypeAndEscKeepsTheRecord) {
    rt::Value record = hr::ARRTOPRZ(sample_form());
    // Read before the dialog runs, because the record may be changed in place.
    const std::string before = item(record, hr::kPayerName);
    hr::TransferEdit how;
    how.split_options = true;
    how.outgoing = false;
    // The two Enters answer the type and the question about editing. The payer's name is then
    // typed over, so Esc has a real change to throw away.
    in().push_keys({kSnap, key::Enter, key::Enter, key::CtrlY});
    in().push_text("Ktos Inny");
    in().push_keys({key::Esc});
    EXPECT_FALSE(hr::PPMODIFY(c(), record, how));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].find("Przelew podatkowy"), std::string::npos) << shots[0];
    EXPECT_EQ(item(record, hr::kPayerName), before);
}

}  // namespace

namespace {

TEST_F(TransferDialog, TheRateDialogGivesTheRateOfOneUnit) {
    // The value passed in is shown as the rate for a unit of 1. With the unit at 100 the same rate
    // becomes 4 / 100 = 0.04, and the typed rate gives 15.2345 / 100 = 0.152345.
    double value = 4;
    in().push_keys({kSnap, key::CtrlY});
    in().push_text("100");
    in().push_keys({key::Enter, kSnap, key::CtrlY});
    // The rate's last decimal fills the field and ends the form.
    in().push_text("15.2345");
    ASSERT_TRUE(hr::READKURS(c(), value));
    EXPECT_DOUBLE_EQ(value, 0.152345);
    // No Enter was queued after the rate, and none of its digits may be left over.
    EXPECT_EQ(in().pending(), 0u);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Kurs"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("      Jednostka: "), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Po przeliczeniu:       4.00000000"), std::string::npos) << shots[0];
    // Shown again as the unit changes.
    EXPECT_NE(shots[1].find("Po przeliczeniu:       0.04000000"), std::string::npos) << shots[1];
    // Compared exactly, unlike the dialog's result: RECALC has to return the very double that the
    // literal stands for.
    EXPECT_EQ(hr::RECALC(100, 15.2345), 0.152345);
    // Esc keeps the value.
    in().push_keys({key::CtrlY});
    in().push_text("7");
    in().push_keys({key::Esc});
    EXPECT_FALSE(hr::READKURS(c(), value));
    EXPECT_DOUBLE_EQ(value, 0.152345);
}

TEST_F(TransferDialog, ThePrintCurrencyShowsUnderTheMenuLine) {
    hr::WALWYDRUKU("EUR");
    hr::DISPWALWYDRUKU(c());
    // The text has 11 characters and ends at the right edge. The offset counts bytes, so it
    // matches the column only while the row has no multi-byte letters before it.
    EXPECT_EQ(c().screen_text(3).substr(c().screen_cols() - 11), "Waluta: EUR");
}

}  // namespace

namespace {

TEST_F(TransferDialog, TheExportFilesLookUpOffersTheDtaFilesOfTheFolder) {
    rt::fs::make_dirs("C:\\OUT");
    put_bytes("C:\\OUT\\STARY.DTA", "[formularze]\r\n");
    // With no replacement set, transfer_ui() gives the dialog that works on the console, which is
    // the one the queued keys are for.
    hr::set_transfer_ui(nullptr);
    std::string file = "C:\\OUT\\BP143045.DTA";
    // Tab opens the list of files from the file field. After it is left, the typed name replaces
    // the suggested one; the folder and the extension in the result were not typed.
    in().push_keys({key::Tab, kSnap, key::CtrlY});
    in().push_text("STARY");
    // Back in the form: confirmed; the existing file is erased only after "Kasowanie".
    in().push_keys({key::Enter, key::Enter, kSnap, key::Left, key::Enter});
    ASSERT_TRUE(hr::transfer_ui().ask_export_file(file));
    EXPECT_EQ(file, "C:\\OUT\\STARY.DTA");
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\STARY.DTA"));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Pliki DTA"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("istnieje."), std::string::npos) << shots[1];
    EXPECT_EQ(in().pending(), 0u);
}

}  // namespace

namespace {

// Through the question to the first field after the amount: the payer's eight lines, the payee's eight, the date
// and the amount.
void to_the_split_fields(rt::HeadlessBackend& in) {
    // The type of the transfer, where it is asked, has to be answered before this.
    in.push_keys({key::Enter});  // "Tak"
    for (int i = 0; i < 18; ++i) in.push_keys({key::Enter});
}

TEST_F(TransferDialog, ADocumentTransferTakesInvoiceVatAndNip) {
    rt::Value record = hr::ARRTOPRZ(sample_form());
    hr::TransferEdit how;
    how.split_options = true;
    in().push_keys({key::Enter});  // "Za dokument"
    to_the_split_fields(in());
    in().push_keys({kSnap, key::Enter, key::CtrlY});  // the check box stays as the document's VAT sets it
    in().push_text("FV/7");
    in().push_keys({key::Enter, key::CtrlY});
    // Typed without decimals; the message shows it with two, as 23.00.
    in().push_text("23");
    in().push_keys({key::Enter, key::CtrlY});
    in().push_text("5260250274");
    in().push_keys({key::PgDn});
    ASSERT_TRUE(hr::PPMODIFY(c(), record, how));
    ASSERT_EQ(shots.size(), 1u);
    for (const char* label : {"Podzielona płatność: [X]", "Nr faktury:", "Kwota VAT: ", "NIP: "})
        EXPECT_NE(shots[0].find(label), std::string::npos) << label << "\n" << shots[0];
    // The fields depend on the type chosen: a document transfer offers neither the free bank
    // message nor the tax symbol.
    EXPECT_EQ(shots[0].find("Treść komunikatu bankowego"), std::string::npos) << shots[0];
    EXPECT_EQ(shots[0].find("Symbol płatności:"), std::string::npos) << shots[0];
    const hr::TransferRecord r(record);
    EXPECT_TRUE(r.flag(hr::kSplit));
    EXPECT_EQ(r.text(hr::kBankMessage), "/VAT/23.00/IDC/5260250274/INV/FV/7/TXT/Faktura 12/2026");
    EXPECT_EQ(r.number(hr::kMessageWidth), 53);
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(TransferDialog, AnyTransferCarriesTheTypedBankMessage) {
    rt::PrivateScope scope;
    scope.declare("MOBPRZMPP", rt::Value::integer(1));  // split payment off by default
    rt::Value record = hr::ARRTOPRZ(sample_form());
    hr::TransferEdit how;
    how.split_options = true;
    // One step down from the document transfer, which is selected when the menu opens.
    in().push_keys({key::Down, key::Enter});  // "Dowolny przelew"
    to_the_split_fields(in());
    // The picture is taken before Space ticks the check box, so it shows the box empty while the
    // record ends up with the flag set.
    in().push_keys({kSnap, key::Space, key::Enter, key::CtrlY});
    in().push_text("/VAT/1,00/IDC/1/INV/2/TXT/x");
    in().push_keys({key::PgDn});
    ASSERT_TRUE(hr::PPMODIFY(c(), record, how));
    ASSERT_EQ(shots.size(), 1u);
    const std::string& screen = shots[0];
    EXPECT_NE(screen.find("Podzielona płatność: [ ]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Treść komunikatu bankowego: "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Nr faktury:"), std::string::npos) << screen;
    const hr::TransferRecord r(record);
    EXPECT_TRUE(r.flag(hr::kSplit));
    // The message is kept as typed, with the comma in the amount; it is not rebuilt from the
    // form's fields.
    EXPECT_EQ(r.text(hr::kBankMessage), "/VAT/1,00/IDC/1/INV/2/TXT/x");
    EXPECT_EQ(r.number(hr::kMessageWidth), 53);
}

TEST_F(TransferDialog, WithAnInvoiceNumberTheTypeIsNotAsked) {
    hr::TransferForm f = sample_form();
    f.invoice = "FV/9";
    f.nip = "5260250274";
    f.vat = rt::Value::number(23, 2);
    rt::Value record = hr::ARRTOPRZ(f);
    hr::TransferEdit how;
    how.split_options = true;
    // The first key after the picture already answers the question about editing. Were the type
    // asked first, Right and Enter would go to that menu and the question would be left without
    // keys.
    in().push_keys({kSnap, key::Right, key::Enter});  // "Nie": the record is only rebuilt
    // Declining to edit still counts as success: the record is rebuilt and the call gives true.
    // Only Esc makes it false.
    ASSERT_TRUE(hr::PPMODIFY(c(), record, how));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].find("Wybierz typ przelewu:"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Czy chcesz zmienić zawartość przelewu?"), std::string::npos) << shots[0];
    // A document transfer whose default (the document's VAT) is on and whose invoice, NIP and VAT are given.
    const hr::TransferRecord r(record);
    EXPECT_TRUE(r.flag(hr::kSplit));
    EXPECT_EQ(r.text(hr::kBankMessage), "/VAT/23.00/IDC/5260250274/INV/FV/9/TXT/Faktura 12/2026");
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(TransferDialog, WithoutSplitOptionsTheForeignAmountIsOfferedAndKept) {
    hr::TransferForm f = sample_form();
    f.foreign_amount = rt::Value::number(0.27, 2);
    f.currency = "EUR";
    rt::Value record = hr::ARRTOPRZ(f);
    // With split_options left at its default the type is not asked, so the single Enter answers
    // the question about editing.
    hr::TransferEdit how;
    in().push_keys({key::Enter, kSnap, key::PgDn});
    ASSERT_TRUE(hr::PPMODIFY(c(), record, how));
    ASSERT_EQ(shots.size(), 1u);
    const std::string& screen = shots[0];
    EXPECT_NE(screen.find("W walucie: "), std::string::npos) << screen;
    EXPECT_NE(screen.find(" EUR"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Podzielona płatność"), std::string::npos) << screen;
    const hr::TransferRecord r(record);
    // The opposite of the case with split options, where the same amount and currency are cleared
    // from the record.
    EXPECT_EQ(r.number(hr::kForeignAmount), 0.27);
    EXPECT_EQ(r.text(hr::kCurrency), "EUR");
    EXPECT_FALSE(r.flag(hr::kSplit));
    EXPECT_EQ(r.number(hr::kMessageWidth), 53);
}

}  // namespace

namespace {

TEST_F(TransferDialog, TheTitleDialogKeepsItsLinesOnlyOnOk) {
    std::array<std::string, 8> title{"Faktura", "12/2026", "", "", "", "", "", ""};
    in().push_keys({kSnap, key::CtrlY});
    in().push_text("Zapłata za grudzień");
    in().push_keys({key::Enter, key::CtrlY});
    in().push_text("FV 7/2026");
    // Accepts the dialog from the third line, so the remaining lines are never visited.
    in().push_keys({key::PgDn});
    ASSERT_TRUE(hr::TRESCMODIFY(c(), title));
    ASSERT_EQ(shots.size(), 1u);
    for (const char* text : {"Treść przelewu", "miejsce na", "stempel"})
        EXPECT_NE(shots[0].find(text), std::string::npos) << text << "\n" << shots[0];
    // The keys are typed in UTF-8, but the line comes back in code page 852 and padded to the
    // width of a title line.
    EXPECT_EQ(title[0], rt::fmt::padr("Zapłata za grudzień"_cp, hr::kTitleLine));
    EXPECT_EQ(title[1], rt::fmt::padr("FV 7/2026", hr::kTitleLine));
    // Lines that were not touched are padded as well, so an empty line is no longer an empty
    // string after the dialog is accepted.
    EXPECT_EQ(title[2], std::string(hr::kTitleLine, ' '));

    // Esc: the lines as they were.
    in().push_keys({key::CtrlY});
    in().push_text("inna");
    in().push_keys({key::Esc});
    EXPECT_FALSE(hr::TRESCMODIFY(c(), title));
    EXPECT_EQ(title[0], rt::fmt::padr("Zapłata za grudzień"_cp, hr::kTitleLine));
    EXPECT_EQ(in().pending(), 0u);
}

}  // namespace

namespace {

TEST_F(TransferDialog, EveryPartOfTheDialogFitsTheScreenWithAllItsOptions) {
    rt::Value record = hr::ARRTOPRZ(sample_form());
    // Addresses, amount in words and split options together give the tallest form, which is where
    // a part could fall off the screen.
    hr::TransferEdit how;
    how.addresses = true;
    how.in_words = true;
    how.split_options = true;
    in().push_keys({key::Enter, key::Enter, kSnap, key::Esc});  // "Za dokument", "Tak"
    // The form is opened only to be looked at, so it is left with Esc and the call gives false.
    EXPECT_FALSE(hr::PPMODIFY(c(), record, how));
    ASSERT_EQ(shots.size(), 1u);
    // The amount of 1.15 reads as "jeden 15/100". The buttons are checked along with the fields.
    for (const char* text : {"Adres: ul. Długa 5", "Adres: 61-001 Poznań", "Słownie: jeden 15/100",
                             "Nr faktury:", "NIP: ", "[Treść przelewu]", "[OK]"})
        EXPECT_NE(shots[0].find(text), std::string::npos) << text << "\n" << shots[0];
}

}  // namespace
