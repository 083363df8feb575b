// The firm's own bank account chosen for a transfer, the customer's lines taken from the customer table, and the
// transfer edit dialog of each type on the headless console.
#include <gtest/gtest.h>

#include "catalog/opener.hpp"
#include "common/values.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/users/user.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"
#include "transfers/settlement.hpp"
#include "transfers/transfer_record.hpp"
#include "transfers/transfer_text.hpp"

namespace {

namespace key = rt::key;
using rt::operator""_cp;
using rt::dbf::ws;
using Fields = std::vector<std::pair<const char*, rt::Value>>;

// The lines of a transfer have a fixed width, so expected texts are padded with blanks before they
// are compared.
std::string line(std::string_view s) { return rt::fmt::padr(s, hr::kTransferLine); }

// Gives each test a headless console and small tables: a cash desk, two active bank accounts, an
// inactive one and one customer. Keys are queued before a dialog is called, because the call
// returns only when the dialog is finished. The key kSnap stands among them and copies the screen
// at that moment into shots.
class OwnAccount : public InstallationFixture {
protected:
    OwnAccount() : install_console_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    // The handler captures this, so it is removed while the console and shots still exist.
    ~OwnAccount() override { c().set_key(kSnap, {}); }
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        // The customer module makes the customers table; here it has the fields the transfers read.
        rt::dbf::Workspace::create("KLIENCI.DBF", {{"KLIENT", 'C', 15, 0},
                                                   {"NAZWA1", 'C', 45, 0},
                                                   {"NAZWA2", 'C', 45, 0},
                                                   {"NAZWA3", 'C', 45, 0},
                                                   {"MIASTO", 'C', 25, 0},
                                                   {"KONTO", 'C', 80, 0}});
        // The customers table above must exist before this loop opens table 33.
        for (int id : {33, 58, 259}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "APX")) << (alerts.empty() ? "" : alerts.back());
            hr::KELPCLOSE(id);
        }
        append(58, {{"KASA", rt::Value("KAS")}, {"NAZWA", rt::Value("Kasa główna"_cp)}});
        // B02 is appended before B01 on purpose: the list shows the accounts by code, so the test
        // reaches B02 only after one Down.
        append(58, {{"KASA", rt::Value("B02")},
                    {"CZYBANK", rt::Value(true)},
                    {"NAZWA", rt::Value("Bank Drugi S.A. Oddział w Krakowie"_cp)},
                    {"WALUTA", rt::Value("EUR")},
                    {"NRRACHB", rt::Value("61 1090 1014 0000 0712 1981 2874")}});
        append(58, {{"KASA", rt::Value("B01")},
                    {"CZYBANK", rt::Value(true)},
                    {"NAZWA", rt::Value("Bank Pierwszy")},
                    {"NRRACHB", rt::Value("12 1020 1026 0000 1102 0000 0001")}});
        append(58, {{"KASA", rt::Value("B03")},
                    {"CZYBANK", rt::Value(true)},
                    {"AKTYWNY", rt::Value(false)},
                    {"NAZWA", rt::Value("Bank Zamknięty"_cp)}});
        append(33, {{"KLIENT", rt::Value("K1")},
                    {"NAZWA1", rt::Value("Przedsiębiorstwo Handlowo-Usługowe"_cp)},
                    {"NAZWA2", rt::Value("Zębowski i Wspólnicy"_cp)},
                    {"MIASTO", rt::Value("Gdańsk"_cp)},
                    {"KONTO", rt::Value("PKO BP 10501445-22-12345-8 oddz. 2")}});
    }
    void append(int id, const Fields& fields) {
        ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "H"));
        rt::dbf::WorkArea& wa = ws().current();
        wa.append_blank();
        // As the cash module adds its rows: active unless said otherwise.
        if (id == 58) wa.put("AKTYWNY", rt::Value(true));
        // Comes after the default above, so a field given by the caller wins; this is how B03
        // becomes inactive.
        for (const auto& [f, v] : fields) wa.put(f, v);
        wa.commit();
        wa.unlock_all();
        hr::KELPCLOSE(id);
    }
    // A user of number " 5" with the rights text given.
    static void log_in(std::string rights) {
        hr::LoggedUser u;
        u.number = " 5";
        u.ident = "JAN";
        u.rights = std::move(rights);
        hr::H_SETGET(u);
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    static constexpr int kSnap = 2;
    // Must stay declared before install_console_, which is built from its console; members are
    // made in the order of declaration and destroyed in reverse.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

TEST_F(OwnAccount, ACashDeskIsRefusedWithItsReason) {
    // The unknown and the inactive desk are refused even to the administrator. For another user
    // the third character of the rights decides: 0 is let in, while 1 and 6 are refused.
    const struct {
        const char* who;
        std::string rights;  // empty: the administrator
        const char* code;
        const char* message;
    } cases[] = {
        {"unknown code", "", "X99", "Brak kasy w kartotece"},
        {"administrator", "", "B01", ""},
        {"administrator, a cash desk", "", "KAS", ""},
        {"inactive", "", "B03", "Nieaktywna kasa lub rachunek bankowy"},
        {"no right in module 3", std::string(25, '6'), "B01", "Brak uprawnień do kasy"},
        {"level 1 in module 3", "661" + std::string(22, '6'), "B01", "Brak uprawnień do kasy"},
        {"level 0 in module 3", "660" + std::string(22, '6'), "B01", ""},
    };
    for (const auto& cs : cases) {
        // Both branches set the user, since the one of the case before would otherwise still be
        // logged in.
        if (cs.rights.empty()) {
            hr::H_SETGET(hr::LoggedUser{});
        } else {
            log_in(cs.rights);
        }
        // Filled beforehand, so the empty message of an allowed desk shows that the call cleared
        // it.
        std::string message = "?";
        EXPECT_EQ(hr::ALLOWKAMOD(cs.code, message), std::string(cs.message).empty()) << cs.who;
        EXPECT_EQ(rt::cp852_to_utf8(message), cs.message) << cs.who;
    }
}

TEST_F(OwnAccount, TheChoiceListsTheActiveBankAccountsAndFillsTheLines) {
    // Old texts stand in the lines, so the checks show that a choice replaces them and that Esc
    // does not.
    std::array<std::string, 2> bank{"stary bank", ""}, account{"stare konto", ""};
    // The list opens on B01, and Down moves to B02.
    in().push_keys({kSnap, key::Down, key::Enter});
    ASSERT_TRUE(hr::RACHUNEK(c(), bank, account));
    ASSERT_EQ(shots.size(), 1u);
    const std::string& list = shots[0];
    EXPECT_NE(list.find("Wybierz rachunek bankowy: "), std::string::npos) << list;
    EXPECT_NE(list.find(rt::fmt::padr("Nazwa banku", 40) + " Wal Nr rachunku bankowego"), std::string::npos) << list;
    EXPECT_NE(list.find("Bank Pierwszy"), std::string::npos) << list;
    EXPECT_NE(list.find("Bank Drugi S.A. Oddział w Krakowie"), std::string::npos) << list;
    // Neither the cash desk nor the inactive account.
    EXPECT_EQ(list.find("Kasa główna"), std::string::npos) << list;
    EXPECT_EQ(list.find("Bank Zamknięty"), std::string::npos) << list;
    // The bank's name in two lines of 30, the account cut at 30.
    EXPECT_EQ(bank, (std::array<std::string, 2>{line("Bank Drugi S.A. Oddział w"_cp), line("Krakowie")}));
    EXPECT_EQ(account, (std::array<std::string, 2>{line("61 1090 1014 0000 0712 1981 28"), line("74")}));
    // No key left over means that the dialog asked for exactly the keys that were queued.
    EXPECT_EQ(in().pending(), 0u);

    // Esc: nothing chosen, the lines stay.
    in().push_keys({key::Esc});
    EXPECT_FALSE(hr::RACHUNEK(c(), bank, account));
    EXPECT_EQ(bank[1], line("Krakowie"));

    // A user without the right sees no account to choose.
    log_in(std::string(25, '6'));
    shots.clear();
    // The snapshot shows what stands on the screen in place of the list, and Enter closes it.
    in().push_keys({kSnap, key::Enter});
    EXPECT_FALSE(hr::LISTARACHB(c()).has_value());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].find("Wybierz rachunek bankowy: "), std::string::npos) << shots[0];
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(OwnAccount, TheCustomersLinesComeFromTheCustomerTable) {
    // The first four lines take the name and the fifth the town; the "x" texts show that all of
    // them are overwritten.
    std::array<std::string, 6> name{"x", "x", "x", "x", "x", "x"};
    std::array<std::string, 2> account{"x", "x"};
    ASSERT_TRUE(hr::PODPNAZWA("K1", name, account));
    std::string joined;
    for (std::size_t i = 0; i < 4; ++i) {
        // The text is in code page 852 with one byte per letter, so 30 bytes are also 30 columns.
        EXPECT_EQ(name[i].size(), 30u) << i;
        // Joined with single blanks, the name can be compared whole, wherever the lines were
        // broken; blanks from empty lines at the end are trimmed below.
        joined += std::string(rt::fmt::alltrim(name[i])) + (i < 3 ? " " : "");
    }
    EXPECT_EQ(std::string(rt::fmt::alltrim(joined)), "Przedsiębiorstwo Handlowo-Usługowe Zębowski i Wspólnicy"_cp);
    EXPECT_EQ(name[4], line("Gdańsk"_cp));
    // Only the number is taken: the bank's name before it and "oddz. 2" after it stay out.
    EXPECT_EQ(name[5], line(""));
    // The account found in the account text of the customer.
    EXPECT_EQ(account[0], line("10501445-22-12345-8"));
    EXPECT_EQ(account[1], line(""));

    // A customer that is not there leaves the lines alone.
    std::array<std::string, 6> other{"a", "b", "c", "d", "e", "f"};
    // The account lines still hold the values of the call before, so the check below shows that a
    // failed search does not touch them either.
    EXPECT_FALSE(hr::PODPNAZWA("BRAK", other, account));
    EXPECT_EQ(other[0], "a");
    EXPECT_EQ(account[0], line("10501445-22-12345-8"));
}

}  // namespace

namespace {

TEST_F(OwnAccount, TheCustomerListFillsThePayeeInTheEditDialog) {
    // Added before the dialog starts, because the second list offers the accounts stored in table
    // 259.
    append(259, {{"KLIENT", rt::Value("K1")}, {"RACHUNEK", rt::Value("98102030405060708090001111")}});
    hr::TransferForm f;
    f.payee_name = {"Stary odbiorca", "", "", "", "", ""};
    f.amount = 10;
    f.date = rt::Date::from_ymd(2026, 12, 14);
    // The dialog edits this record in place, so the result is read back from it with
    // hr::transfer_form.
    rt::Value record = hr::ARRTOPRZ(f);
    hr::TransferEdit how;
    how.addresses = true;
    in().push_keys({key::Enter});  // "Tak"
    // The payer's four name lines, two address lines, two bank lines and two account lines.
    for (int i = 0; i < 10; ++i) in().push_keys({key::Enter});
    // Tab on the payee opens the customer list. The first Enter takes K1 and leads to the list of
    // its accounts, the second takes the account, and PgDn finishes the dialog. Each snapshot is
    // taken before the Enter that closes its list.
    in().push_keys({key::Tab, kSnap, key::Enter, kSnap, key::Enter, key::PgDn});
    ASSERT_TRUE(hr::PPMODIFY(c(), record, how));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Wykaz kontrahentów"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("Rachunki K1"), std::string::npos) << shots[1];
    const hr::TransferForm back = hr::transfer_form(record);
    // The name fields are joined and then broken into lines of 30. "Przedsiębiorstwo" has 16
    // characters and the next word would make 34, so it stands alone; the second line ends the
    // first field and begins the second one, 28 characters in all.
    EXPECT_EQ(back.payee_name[0], line("Przedsiębiorstwo"_cp));
    EXPECT_EQ(back.payee_name[1], line("Handlowo-Usługowe Zębowski i"_cp));
    EXPECT_EQ(back.payee_name[4], line("Gdańsk"_cp));
    // The account of the customer's record, and the one chosen from the customer's accounts below it.
    EXPECT_EQ(back.payee_account[0], line("10501445-22-12345-8"));
    EXPECT_EQ(back.payee_account[1], line("98102030405060708090001111"));
    EXPECT_EQ(in().pending(), 0u);
}

}  // namespace

namespace {

TEST_F(OwnAccount, TheCustomersAccountsAreOfferedOrTheirAbsenceSaid) {
    // The table has no account for K1 yet, so Enter answers a message and the result is an empty
    // text.
    in().push_keys({kSnap, key::Enter});
    EXPECT_EQ(hr::DISPNRRACH(c(), "K1"), "");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Brak rachunków dla K1"), std::string::npos) << shots[0];

    append(259, {{"KLIENT", rt::Value("K1")}, {"RACHUNEK", rt::Value("11 1111 2222")}});
    // The blanks at the end are there to show that the chosen account comes back trimmed.
    append(259, {{"KLIENT", rt::Value("K1")}, {"RACHUNEK", rt::Value("22 3333 4444  ")}});
    // Belongs to another customer and must not appear in the list of K1.
    append(259, {{"KLIENT", rt::Value("K2")}, {"RACHUNEK", rt::Value("99 9999")}});
    shots.clear();
    in().push_keys({kSnap, key::Down, key::Enter});
    EXPECT_EQ(hr::DISPNRRACH(c(), "K1"), "22 3333 4444");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Rachunki K1"), std::string::npos) << shots[0];
    EXPECT_EQ(shots[0].find("99 9999"), std::string::npos) << shots[0];

    // Without the accounts' table.
    std::filesystem::remove(native("\\TQ\\INSTAL\\IMPKL.DBF"));
    // Holds an entry, so the check below shows that a failed call empties the list and leaves no
    // old accounts in it.
    std::vector<std::string> accounts{"x"};
    shots.clear();
    in().push_keys({kSnap, key::Enter});
    EXPECT_FALSE(hr::GETNRRACH("K1", accounts));
    EXPECT_TRUE(accounts.empty());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Błąd otwarcia słownika rachunków kontrahentów."), std::string::npos) << shots[0];
    EXPECT_EQ(in().pending(), 0u);
}

}  // namespace
