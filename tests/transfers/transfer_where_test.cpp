// The destination menu of a transfer list: the bank export offered only where a payer's bank has a standard, and
// the sorted copy that PRZZAPIS hands to it.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "system/system_by_name.hpp"
#include "transfer_fixture.hpp"
#include "transfers/transfer_print.hpp"
#include "transfers/transfer_text.hpp"

namespace {

namespace key = rt::key;
using transfertest::Row;

// Runs the menus on a headless console fed from a queue of keys. Pressing kSnap while a dialog
// waits copies the whole screen into shots, which is how a test sees what was shown before its
// next key answers it.
class TransferWhere : public transfertest::TransferFixture {
protected:
    TransferWhere() : install_console_(hc_.console()) {
        hc_.console().set_key(kSnap, [this](const rt::KeyCallContext&) {
            std::string shot;
            for (int r = 0; r < hc_.console().screen_rows(); ++r) shot += hc_.console().screen_text(r) + "\n";
            shots.push_back(shot);
        });
    }
    // The handler captures this, so it is taken off the console before the members it writes to
    // are destroyed.
    ~TransferWhere() override { hc_.console().set_key(kSnap, {}); }
    // The base set-up comes first, and ABANKINIT has run before a test body can call assign.
    void SetUp() override {
        transfertest::TransferFixture::SetUp();
        hr::register_system_functions();
        hr::ABANKINIT();
    }
    // Every destination but the caller's own export hidden, so the menu is the export or nothing.
    static void only_the_export() {
        // The variables are only declared here and get no value. With the other rows gone, a
        // single Enter picks the export.
        for (const char* v : {"czy_ekr", "czy_druk", "czy_zb", "czy_xml", "czy_excel", "czy_prn"})
            rt::memvars().declare_public(v);
    }
    // Gives a bank its export standard, stored as the first element of the entry. Without such an
    // entry the menu has no export to offer.
    static void assign(const char* bank, const char* standard) {
        hr::ABANKPUT(bank, rt::Value::array(rt::Array{rt::Value(standard), rt::Value("")}));
    }
    // The payee names of the written Multicash lines, in file order.
    std::vector<std::string> payees_written() {
        // The file is turned into UTF-8 so that the literals match, and the names are in capitals
        // as the export writes them. A payee that is absent is left out, so the comparison with
        // the expected list fails on its length.
        std::vector<std::string> out;
        const std::string file = rt::cp852_to_utf8(output("PRZELEWY.PLI"));
        for (const char* name : {"JAN KOWALSKI", "PRZEDSIĘBIORSTWO", "ANNA NOWAK", "HURTOWNIA BETA"}) {
            const std::size_t at = file.find(name);
            if (at != std::string::npos) out.emplace_back(name);
        }
        // Names are ordered by where each first occurs in the file. Only names that were found get
        // here, so each search in the comparison gives a real position.
        std::sort(out.begin(), out.end(),
                  [&file](const std::string& a, const std::string& b) { return file.find(a) < file.find(b); });
        return out;
    }
    rt::HeadlessBackend& in() { return hc_.input(); }

    static constexpr int kSnap = 2;
    // The console is declared before the installer that refers to it, so it is built first and
    // destroyed last.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

TEST_F(TransferWhere, TheExportIsOfferedOnlyForABankWithAStandard) {
    only_the_export();
    const rt::Value list = transfertest::list_of(transfertest::fixture_rows());
    // No standard for the payer's bank: nothing to offer, nothing written.
    in().push_keys({key::Esc});
    // False tells the caller that there was nothing to choose from, unlike leaving a PRZZAPIS menu
    // with Esc, which still gives true.
    EXPECT_FALSE(hr::PRZWHERE(list, rt::Value::integer(0)));
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\PRZELEWY.PLI"));
    EXPECT_TRUE(answers->told.empty());

    assign("12 102", "Multicash");
    // Enter runs the export and the menu comes back afterwards, so Esc is needed to leave it.
    in().push_keys({key::Enter, key::Esc});
    EXPECT_TRUE(hr::PRZWHERE(list, rt::Value::integer(0)));
    EXPECT_EQ(payees_written(),
              (std::vector<std::string>{"JAN KOWALSKI", "PRZEDSIĘBIORSTWO", "ANNA NOWAK", "HURTOWNIA BETA"}));
    // This has to stop the test on an empty list, since back() must not be called on one.
    ASSERT_FALSE(answers->told.empty());
    EXPECT_EQ(answers->told.back(), "Zakończono eksport przelewów.;Poprawnie przepisano     4 przelewów.");
    // An empty queue shows that the menus took all the keys, with no extra or missing question on
    // the way.
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(TransferWhere, SaveSortsACopyByPayerBankAccountAndPayeeBankOrByTheCallersOrder) {
    only_the_export();
    assign("12 102", "Multicash");
    std::vector<Row> rows = transfertest::fixture_rows();
    // The banks are given out of order, C, A, B, D, so the sorted file (second, third, first,
    // fourth row) differs from the order of the list.
    rows[0].payee_bank = "Bank C";
    rows[1].payee_bank = "Bank A";
    rows[2].payee_bank = "Bank B";
    rows[3].payee_bank = "Bank D";
    const rt::Value list = transfertest::list_of(rows);

    in().push_keys({key::Enter, key::Esc});
    EXPECT_TRUE(hr::PRZZAPIS(list, rt::Value::integer(0)));
    EXPECT_EQ(payees_written(),
              (std::vector<std::string>{"PRZEDSIĘBIORSTWO", "ANNA NOWAK", "JAN KOWALSKI", "HURTOWNIA BETA"}));
    // The caller's list is as it was.
    EXPECT_EQ(hr::TransferRecord(list.array_items()[0]).text(hr::kPayeeName), "Jan Kowalski");

    // The caller's comparison: the larger amount first.
    in().push_keys({key::Enter, key::Esc});
    // The block answers whether a goes before b, so > puts the larger ninth element first. It
    // replaces the default order: Hurtownia Beta moves from last place to first.
    EXPECT_TRUE(hr::PRZZAPIS(list, rt::Value::integer(0), {}, rt::Value(rt::compile_block("{|a, b| a[9] > b[9]}"))));
    EXPECT_EQ(payees_written(),
              (std::vector<std::string>{"HURTOWNIA BETA", "PRZEDSIĘBIORSTWO", "ANNA NOWAK", "JAN KOWALSKI"}));

    // Left at once: still true, nothing written.
    rt::fs::erase_file("C:\\OUT\\PRZELEWY.PLI");
    in().push_keys({key::Esc});
    EXPECT_TRUE(hr::PRZZAPIS(list, rt::Value::integer(0)));
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\PRZELEWY.PLI"));
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(TransferWhere, TheFileDestinationPrintsTheOrdersThroughTheHooks) {
    // The other destinations are not hidden in this test, so the menu has its further rows and two
    // Downs reach the file.
    const rt::Value list = transfertest::list_of(transfertest::fixture_rows());
    in().push_keys({key::Down, key::Down, key::Enter, key::Enter});  // "Zbiór", the name offered
    in().push_pause(10);
    in().push_keys({key::Esc});
    EXPECT_TRUE(hr::PRZWHERE(list, rt::Value::integer(0)));
    std::error_code ec;
    // The file is looked up by pattern because its name is the one the program offered, not one
    // the test typed.
    const std::vector<rt::fs::DirEntry> files = rt::fs::list_dir("*.PRN", {}, ec);
    ASSERT_EQ(files.size(), 1u);
    const std::string printed = rt::cp852_to_utf8(bytes_of(files[0].name));
    // Four copies of each of the four orders.
    std::size_t orders = 0;
    // Each search starts one past the last match, so every heading is counted once: 4 orders * 4
    // copies = 16.
    for (std::size_t at = printed.find("P O L E C E N I E"); at != std::string::npos;
         at = printed.find("P O L E C E N I E", at + 1))
        ++orders;
    EXPECT_EQ(orders, 16u) << printed;
    for (const char* payee : {"Jan Kowalski", "Anna Nowak", "Hurtownia Beta"})
        EXPECT_NE(printed.find(payee), std::string::npos) << payee;
    // Nothing was exported.
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\PRZELEWY.PLI"));
}

TEST_F(TransferWhere, TheFileDialogAndTheQuestionAboutAnExistingFile) {
    // Without this the fixture's own answers would stand in for the dialogs, and the queued keys
    // would go unread.
    hr::set_transfer_ui(nullptr);  // the console's dialogs
    const rt::Value list = transfertest::list_of(transfertest::fixture_rows());
    // Queues the keys for one pass through the dialog, so it has to be called before run. The
    // picture is taken first, while the offered name still shows; Ctrl+Y then clears each field
    // before the new text is typed. The name is typed without an extension, which the format adds.
    auto answer_dialog = [this] {
        in().push_keys({kSnap, key::CtrlY});
        in().push_text("C:\\OUT");
        in().push_keys({key::Enter, key::CtrlY});
        in().push_text("ZLEC");
        in().push_keys({key::Enter, key::Enter});
    };
    // Starts at a value no export can give, so the 4 must have been set by run.
    int count = -1;
    answer_dialog();
    ASSERT_TRUE(run("Multicash", list, count));
    EXPECT_EQ(count, 4);
    ASSERT_EQ(shots.size(), 1u);
    for (const char* text :
         {"Adres zbioru tekstowego", "Podaj nośnik i ścieżkę:", "Podaj nazwę zbioru:    L1410304", ".PLI"})
        EXPECT_NE(shots[0].find(text), std::string::npos) << text << "\n" << shots[0];
    // Kept as the measure for the later runs: appending must give it twice, a fresh file once.
    const std::string first = output("ZLEC.PLI");

    // The file is there: "Dopisanie" offered where the format appends.
    shots.clear();
    answer_dialog();
    // The second picture catches the question itself. Right moves from "Rezygnacja" to
    // "Dopisanie", and Left, used further down, to "Kasowanie".
    in().push_keys({kSnap, key::Right, key::Enter});
    ASSERT_TRUE(run("Multicash", list, count));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[1].find("Zbiór C:\\OUT\\ZLEC.PLI istnieje"), std::string::npos) << shots[1];
    for (const char* button : {"Kasowanie", "Rezygnacja", "Dopisanie"})
        EXPECT_NE(shots[1].find(button), std::string::npos) << button << "\n" << shots[1];
    EXPECT_EQ(output("ZLEC.PLI"), first + first);

    // "Rezygnacja", offered first: nothing written.
    answer_dialog();
    in().push_keys({key::Enter});
    EXPECT_FALSE(run("Multicash", list, count));
    // A refusal resets the count, so the 4 of the run before does not linger.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(output("ZLEC.PLI"), first + first);

    // "Kasowanie": the file written anew.
    answer_dialog();
    in().push_keys({key::Left, key::Enter});
    EXPECT_TRUE(run("Multicash", list, count));
    EXPECT_EQ(output("ZLEC.PLI"), first);

    // A format that does not append offers no "Dopisanie".
    shots.clear();
    // The same typed answers lead to ZLEC.CSV under this format, so a file of that name has to be
    // there for the question to come up.
    put_bytes("C:\\OUT\\ZLEC.CSV", "stary\r\n");
    answer_dialog();
    // Esc at the question counts as a refusal, and the old content stays.
    in().push_keys({kSnap, key::Esc});
    EXPECT_FALSE(run("KB24", list, count));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[1].find("Zbiór C:\\OUT\\ZLEC.CSV istnieje"), std::string::npos) << shots[1];
    EXPECT_EQ(shots[1].find("Dopisanie"), std::string::npos) << shots[1];
    EXPECT_EQ(output("ZLEC.CSV"), "stary\r\n");
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(TransferWhere, TheExportFileNameIsRefusedWithItsReason) {
    // Needed by the later calls, both as the file that must exist and as the one that would be
    // overwritten.
    put_bytes("C:\\OUT\\STARY.DTA", "[formularze]\r\n");
    const struct {
        const char* name;
        bool must_exist;
        const char* message;
    } refused[] = {
        {"  ", false, "Nazwa tabeli musi być wypełniona."},
        {"C:\\OUT\\A*", false, "Błędna nazwa tabeli:"},
        {"C:\\BRAK\\X", false, "nie istnieje i nie można jej utworzyć."},
        {"C:\\OUT\\NIEMA", true, "Tabela nie istnieje."},
    };
    for (const auto& r : refused) {
        shots.clear();
        // CHECKFILE changes the name it is given, so each case passes a string of its own.
        std::string name = r.name;
        // The picture is taken while the message is up, and Enter then closes it.
        in().push_keys({kSnap, key::Enter});
        EXPECT_FALSE(hr::CHECKFILE(name, r.must_exist, "DTA")) << r.name;
        ASSERT_EQ(shots.size(), 1u) << r.name;
        EXPECT_NE(shots[0].find(r.message), std::string::npos) << r.name << "\n" << shots[0];
    }

    // A required file that is there, and a new one that can be made: taken with the extension, nothing asked.
    std::string name = "C:\\OUT\\STARY";
    EXPECT_TRUE(hr::CHECKFILE(name, true, "DTA"));
    EXPECT_EQ(name, "C:\\OUT\\STARY.DTA");
    name = "C:\\OUT\\NOWY";
    EXPECT_TRUE(hr::CHECKFILE(name, false, "DTA"));
    EXPECT_EQ(name, "C:\\OUT\\NOWY.DTA");
    // Accepting a new name must not leave a file behind; the call only settles that it can be
    // made.
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\NOWY.DTA"));

    // An existing file to be written: "Rezygnacja" (offered first) keeps it, "Kasowanie" erases it.
    shots.clear();
    // The name goes back to the form without an extension, and the question must still show the
    // full one.
    name = "C:\\OUT\\STARY";
    in().push_keys({kSnap, key::Enter});
    EXPECT_FALSE(hr::CHECKFILE(name, false, "DTA"));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("C:\\OUT\\STARY.DTA"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("istnieje."), std::string::npos) << shots[0];
    EXPECT_TRUE(rt::fs::file_exists("C:\\OUT\\STARY.DTA"));
    in().push_keys({key::Left, key::Enter});
    // The name is passed on as the refused call left it.
    EXPECT_TRUE(hr::CHECKFILE(name, false, "DTA"));
    // The old file is already gone when the call returns, before the caller has written anything.
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\STARY.DTA"));
    EXPECT_EQ(in().pending(), 0u);
}

}  // namespace
