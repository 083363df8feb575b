/*
 * Books cash documents, invoices, interest notes and payments into real DBF tables in a test
 * installation and reads the rows back. SetUp creates the tables and a minimal cash desk and
 * customer, and the tests then call the booking functions and look at table 65 (documents), 66
 * (payments) and 67 (cash reports). The append and each_document helpers open and close their
 * table themselves, while some functions under test work on the table the test has opened,
 * selected and positioned. Messages to the user are collected in alerts, so a refusal is checked
 * by its return value and its text.
 */
#include <gtest/gtest.h>

#include "catalog/changes/changes.hpp"
#include "catalog/opener.hpp"
#include "common/values.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/program/program.hpp"
#include "support/installation.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"
#include "transfers/settlement.hpp"
#include "transfers/settlement_documents.hpp"

namespace {

using rt::dbf::ws;
rt::Date day(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }
// Character fields come back padded to their width, so they are compared without the blanks.
std::string trim(const rt::Value& v) { return std::string(rt::fmt::alltrim(hr::text_of(v))); }

class SettlementDocuments : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        // The messages arrive in CP852 and are turned into UTF-8 to match the literals in this
        // source. The hook holds this, so it may be called only while the fixture lives.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(rt::cp852_to_utf8(m)); });
        // The customer module makes the customers table; here it has the fields the documents read.
        rt::dbf::Workspace::create("KLIENCI.DBF", {{"KLIENT", 'C', 15, 0},
                                                   {"NAZWA1", 'C', 45, 0},
                                                   {"NAZWA2", 'C', 45, 0},
                                                   {"NAZWA3", 'C', 45, 0},
                                                   {"MIASTO", 'C', 25, 0},
                                                   {"KONTO", 'C', 80, 0}});
        // Opening with "APX" creates a missing table, which the later openings with "H" rely on. A
        // failure here ends SetUp, and the test body is then not run.
        for (int id : {33, 58, 64, 65, 66, 67}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "APX")) << (alerts.empty() ? "" : alerts.back());
            hr::KELPCLOSE(id);
        }
        // The cash() documents name the desk KAS. It is a cash desk, not a bank, and keeps its
        // money in ZLN.
        append(58, {{"KASA", rt::Value("KAS")}, {"CZYBANK", rt::Value(false)}, {"WALUTA", rt::Value("ZLN")}});
        // K2 is the known second customer that the invoice test needs.
        append(33, {{"KLIENT", rt::Value("K2")}});
    }
    // ASSERT_TRUE leaves only this helper when the table does not open: the failure is recorded,
    // but the calling test goes on.
    void append(int id, const std::vector<std::pair<const char*, rt::Value>>& fields) {
        ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "H"));
        testsupport::append_row(ws().current(), fields);
        hr::KELPCLOSE(id);
    }
    // The documents that are not deleted, in record order, through `fn` on each.
    void each_document(const std::function<void(rt::dbf::WorkArea&)>& fn) {
        ASSERT_TRUE(hr::KELPOPEN(65, std::nullopt, "H"));
        rt::dbf::WorkArea& wa = ws().current();
        // Order 0 is the record order, so the sequences the tests compare do not depend on an
        // index.
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            if (!wa.deleted()) fn(wa);
        // The table closes here, so a callback must copy what it wants to keep and not hold on to
        // the work area.
        hr::KELPCLOSE(65);
    }
    int documents() {
        int n = 0;
        each_document([&n](rt::dbf::WorkArea&) { ++n; });
        return n;
    }
    // The number is made from the kind alone, so two documents of one kind share it. The text
    // "stara" is the starting value for the payment test.
    static hr::CashDocument cash(const char* kind, double value) {
        hr::CashDocument d;
        d.number = std::string(kind) + "/1";
        d.customer = "K1";
        d.kind = kind;
        d.date = day(2026, 1, 5);
        d.cash_code = "KAS";
        d.value = value;
        d.currency = "ZLN";
        d.text = "stara";
        return d;
    }
};

TEST_F(SettlementDocuments, CashDocumentsGoIntoTheirReportInTurnAndIntoTheChangeRegister) {
    // The register must exist and be started before the first document, or the two additions read
    // back at the end would not be in it.
    ASSERT_TRUE(hr::create_change_register());
    ASSERT_TRUE(hr::ZMIAINI());
    ASSERT_TRUE(hr::DOKADD(cash("KP", 100)));
    ASSERT_TRUE(hr::DOKADD(cash("KW", 30)));
    // Not a cash kind, or a kind of no side.
    EXPECT_FALSE(hr::DOKADD(cash("FA", 1)));
    EXPECT_FALSE(hr::DOKADD(cash("XX", 1)));
    std::vector<std::pair<std::string, double>> seen;
    // No report was prepared, so the first document brings KAS001 into being and the second joins
    // it. The refused kinds took no position: the numbers run 1, 2.
    each_document([&seen](rt::dbf::WorkArea& wa) {
        EXPECT_EQ(hr::text_of(wa.get("IDENT")), "KAS001");
        EXPECT_EQ(trim(wa.get("UZ_ZMIANA")), "0");
        // NDOKID is the numeric twin of DOKID and must stay equal to what KONWERTID makes of it.
        EXPECT_EQ(hr::number_of(wa.get("NDOKID")), hr::KONWERTID(hr::text_of(wa.get("DOKID"))));
        seen.emplace_back(trim(wa.get("RODZAJ")), hr::number_of(wa.get("RAPORTLP")));
    });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, double>>{{"KP", 1}, {"KW", 2}}));
    ASSERT_TRUE(hr::KELPOPEN(67, std::nullopt, "H"));
    // The receipt KP 100 goes to WINIEN and the payment KW 30 to MA. The amounts in PLN are the
    // same below, because the desk keeps ZLN.
    EXPECT_EQ(hr::number_of(ws().current().get("WINIEN")), 100);
    EXPECT_EQ(hr::number_of(ws().current().get("MA")), 30);
    // The turnover and the dates counted again from the report's documents.
    rt::Date last;
    const hr::Turnover t = hr::LICZOBROTY(false, last);
    EXPECT_EQ(std::vector<double>({t.debit, t.credit, t.debit_pln, t.credit_pln}),
              std::vector<double>({100, 30, 100, 30}));
    EXPECT_EQ(last, day(2026, 1, 5));
    std::uint32_t latest = 0;
    EXPECT_EQ(hr::MAXMINDOKDATE(latest), std::make_pair(day(2026, 1, 5), day(2026, 1, 5)));
    EXPECT_EQ(latest, 2u);
    hr::KELPCLOSE(67);
    // One row of an addition for each document.
    std::vector<std::string> rows;
    {
        // The register is opened directly in a high area of its own, away from the areas in use,
        // and shared so that it does not shut out another opening.
        ws().use(400, native(hr::change_register_folder() + "REJZMIA.DBF").string(), "RZT",
                 {rt::dbf::OpenMode::Shared});
        rt::dbf::WorkArea& rz = ws().area(400);
        for (rz.go_top(); !rz.eof(); rz.skip(1)) rows.push_back(trim(rz.get("NAZWAZB")) + " " + trim(rz.get("POLE")));
        ws().close(400);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"dokobrot DOPISANO", "dokobrot DOPISANO"}));
    EXPECT_TRUE(hr::OK_DO_RAP());
}

TEST_F(SettlementDocuments, ADocumentWithoutAReportIsTakenBackWithTheMessage) {
    // The day already has a report with UZ_ZAMYK filled in, so the new document finds none to go
    // into. It must not stay behind: documents() counts the rows not deleted, and there are none.
    append(67, {{"IDENT", rt::Value("KAS001")}, {"ODDATY", rt::Value(day(2026, 1, 5))}, {"UZ_ZAMYK", rt::Value("01")}});
    EXPECT_FALSE(hr::DOKADD(cash("KP", 100)));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Błąd podczas wyszukiwania raportu kasowego");
    EXPECT_EQ(documents(), 0);
}

TEST_F(SettlementDocuments, AnInvoiceOfAKnownSecondCustomerIsHisUnlessTheCustomerHandlingIsOn) {
    hr::InvoiceDocument d;
    d.number = "FV/1";
    d.customer = "K1";
    d.second_customer = "K2";
    d.kind = "FA";
    d.date = day(2026, 1, 5);
    d.value = 123;
    d.interest = true;
    ASSERT_TRUE(hr::DOFADD(d));
    {
        // The scope ends MOBNAKL again before the next invoice. If it stayed on, K1/K2 for the
        // kind FU would say nothing about that kind.
        rt::PrivateScope scope;
        scope.declare("MOBNAKL", rt::Value(true));
        ASSERT_TRUE(hr::DOFADD(d));
    }
    d.kind = "FU";
    ASSERT_TRUE(hr::DOFADD(d));
    d.kind = "KP";
    EXPECT_FALSE(hr::DOFADD(d));
    std::vector<std::string> who;
    each_document([&who](rt::dbf::WorkArea& wa) {
        who.push_back(trim(wa.get("RODZAJ")) + " " + trim(wa.get("KLIENT")) + "/" + trim(wa.get("PLATNIK")) + " " +
                      trim(wa.get("R_ODS")));
    });
    // Read as kind, customer/payer and interest flag. Without the switch the FA invoice goes to K2
    // with K1 paying, with it the customers stay as given, and FU leaves them as given even
    // without the switch. The refused KP left no row.
    EXPECT_EQ(who, (std::vector<std::string>{"FA K2/K1 T", "FA K1/K2 T", "FU K1/K2 T"}));
}

TEST_F(SettlementDocuments, AnInterestNoteChangesOnlyWhileNothingOfItIsSettled) {
    hr::NoteDocument n;
    n.number = "NO/1";
    n.kind = "NO";
    n.customer = "K1";
    n.date = day(2026, 1, 5);
    n.value = 12;
    ASSERT_TRUE(hr::DONADD(n));
    std::string note_id;
    each_document([&note_id](rt::dbf::WorkArea& wa) { note_id = hr::text_of(wa.get("DOKID")); });
    // Two payment rows: the first points to the note by its id, the second holds the empty id.
    // DONMODI(1, ...) finds the note and DONMODI(2, ...) reports that there is none.
    append(66, {{"DOKIDNOTY", rt::Value(note_id)}});
    append(66, {{"DOKIDNOTY", rt::Value(hr::empty_document_id())}});
    EXPECT_TRUE(hr::DONMODI(1, 55));
    each_document([](rt::dbf::WorkArea& wa) {
        EXPECT_EQ(hr::number_of(wa.get("WARTOSC")), 55);
        EXPECT_EQ(hr::date_of(wa.get("DATA")), rt::Date::today());
    });
    EXPECT_FALSE(hr::DONMODI(2, 55));
    EXPECT_EQ(alerts.back(), "Brak noty odsetkowej.");
    ASSERT_TRUE(hr::KELPOPEN(65, std::nullopt, "H"));
    // The table is open for sharing, so the record is locked before the change and released after
    // the commit. A settled amount of 1 out of 55 is already enough to refuse the next change.
    ws().current().lock_record(0);
    ws().current().put("ROZLICZONE", rt::Value::number(1, 2));
    ws().current().commit();
    ws().current().unlock_all();
    hr::KELPCLOSE(65);
    EXPECT_FALSE(hr::DONMODI(1, 60));
    EXPECT_EQ(alerts.back(), "Dokument rozliczony, zmiana noty niemożliwa.");
}

TEST_F(SettlementDocuments, APaymentChangesTheCashDocumentsTextByItsMode) {
    ASSERT_TRUE(hr::DOKADD(cash("KP", 100)));
    append(66, {});
    ASSERT_TRUE(hr::KELPOPEN(65, std::nullopt, "H"));
    ASSERT_TRUE(hr::KELPOPEN(66, std::nullopt, "H"));
    // DZ_ZAPL works on tables already open, so both stay open for the whole test and the payment
    // table stands on its blank row.
    rt::dbf::WorkArea& doc = ws().area(ws().area_of("DOBR"));
    rt::dbf::WorkArea& pay = ws().area(ws().area_of("DZAP"));
    pay.go_top();
    auto text = [&doc] {
        // The document is positioned anew before each reading, so the result does not depend on
        // where the last call left the table.
        doc.go_to(1);
        return trim(doc.get("TRESC"));
    };
    hr::PaymentBooking b;
    b.text = "nowa";
    b.text_mode = 1;
    // Text mode 1 books the 10 but leaves the document's text as it was.
    ASSERT_TRUE(hr::DZ_ZAPL(1, 0, 10, 0, 0, b));
    EXPECT_EQ(text(), "stara");
    b.text_mode = 2;
    b.operation = "OP";
    ASSERT_TRUE(hr::DZ_ZAPL(1, 0, 10, 0, 0.5, b));
    EXPECT_EQ(text(), "nowa");
    EXPECT_EQ(trim(doc.get("RODZOP")), "OP");
    // The two bookings add up: 10 + 10 = 20.
    EXPECT_EQ(hr::number_of(doc.get("ROZLICZONE")), 20);
    // Taken back to nothing: the text goes.
    ASSERT_TRUE(hr::DZ_ZAPL(1, 0, -20, 0, 0, b));
    EXPECT_EQ(text(), "");
    // The payment's value is a running sum, 10 + 10 - 20 = 0. The rate difference is summed apart
    // from it, 0 + 0.5 + 0, so it stays at 0.5.
    EXPECT_EQ(hr::number_of(pay.get("WARTOSC")), 0);
    EXPECT_EQ(hr::number_of(pay.get("ROZNICAKUR")), 0.5);
    // The labels of the document.
    doc.go_to(1);
    // The labels below take no document as an argument: they read the current record of the
    // selected area.
    ws().select(doc.number());
    EXPECT_EQ(hr::IDDOKUM(), "KAS/001/000001       ");
    EXPECT_EQ(hr::IDDOKUM(true).size(), 47u);
    // K, the year 2026, the report KAS001 and the position in that report, right-aligned in six
    // places.
    EXPECT_EQ(hr::UST_FILTR().value_or("?"), "K2026KAS001     1");
    EXPECT_EQ(hr::ALLOWKOBR(), 4);
    hr::KELPCLOSE(66);
    hr::KELPCLOSE(65);
}

TEST_F(SettlementDocuments, TheIdTableIsRebuiltFromTheDocuments) {
    ASSERT_TRUE(hr::DOKADD(cash("KP", 100)));
    ASSERT_TRUE(hr::DOKADD(cash("KP", 200)));
    EXPECT_TRUE(hr::OBSPRCHECKID());
    // The id after the empty one is the first given out, so this removes the entry of a document
    // that still exists. The check must notice that, and the rebuild must restore it.
    ASSERT_TRUE(hr::DELIDOBR(hr::next_document_id(hr::empty_document_id())));
    EXPECT_FALSE(hr::OBSPRCHECKID());
    EXPECT_EQ(hr::REBUILDID(true), 0);
    EXPECT_TRUE(hr::OBSPRCHECKID());
    // An ARCDEF.DBF of no bytes is not a usable table. The rebuild answers 1 then, where 0 stood
    // for success.
    put_bytes("\\TQ\\INSTAL\\ARCDEF.DBF", "");
    EXPECT_EQ(hr::REBUILDID(true), 1);
    EXPECT_EQ(hr::USERID(" 9"), "????????");
}

TEST_F(SettlementDocuments, ThePaymentUpgradeFillsTheSecondValuesAtTheRates) {
    append(66, {{"WARTOSC", rt::Value::number(100, 2)},
                {"KURSOD", rt::Value::number(4.25, 8)},
                {"KURSDO", rt::Value::number(1, 8)}});
    append(66, {{"WARTOSC", rt::Value::number(100, 2)},
                {"WARTOSCDO", rt::Value::number(7, 2)},
                {"KURSOD", rt::Value::number(4.25, 8)},
                {"KURSDO", rt::Value::number(1, 8)}});
    // The first row has no second value and gets 100 * 4.25 / 1 = 425. The second already holds 7,
    // which must not be overwritten.
    ASSERT_TRUE(hr::UPGR440());
    ASSERT_TRUE(hr::KELPOPEN(66, std::nullopt, "H"));
    rt::dbf::WorkArea& wa = ws().current();
    wa.set_order(0);
    wa.go_top();
    EXPECT_EQ(hr::number_of(wa.get("WARTOSCDO")), 425);
    wa.skip(1);
    EXPECT_EQ(hr::number_of(wa.get("WARTOSCDO")), 7);
    hr::KELPCLOSE(66);
}

}  // namespace

namespace {

TEST_F(SettlementDocuments, OnlyACashOrBankDocumentHasAccountingEntriesToDelete) {
    hr::InvoiceDocument invoice;
    invoice.number = "FV/1";
    invoice.customer = "K1";
    invoice.kind = "FA";
    invoice.date = day(2026, 1, 5);
    invoice.value = 123;
    ASSERT_TRUE(hr::DOFADD(invoice));
    ASSERT_TRUE(hr::DOKADD(cash("KP", 100)));
    ASSERT_TRUE(hr::KELPOPEN(65, std::nullopt, "H"));
    rt::dbf::WorkArea& doc = ws().current();
    doc.set_order(0);

    // The invoice: no key (by name .F.), nothing deleted, nothing said.
    doc.go_to(1);
    EXPECT_FALSE(hr::UST_FILTR().has_value());
    EXPECT_EQ(hr::call_named("UST_FILTR").value_or(rt::Value()), rt::Value(false));
    // Clearing makes the emptiness check below speak of KAS_STPOZ alone.
    alerts.clear();
    EXPECT_FALSE(hr::KAS_STPOZ());
    EXPECT_EQ(hr::call_named("KAS_STPOZ").value_or(rt::Value()), rt::Value(false));
    EXPECT_TRUE(alerts.empty());

    // The cash document has its key; its entries' table is not known here, so nothing is deleted and it says so.
    doc.go_to(2);
    // This is record 2 of the table, yet the key ends in 1: it carries the position in the cash
    // report, where the invoice does not count.
    EXPECT_EQ(hr::UST_FILTR().value_or("?"), "K2026KAS001     1");
    EXPECT_FALSE(hr::KAS_STPOZ());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Ta funkcja nie jest jeszcze dostępna");
    hr::KELPCLOSE(65);
}

}  // namespace
