/*
 * Checks how documents enter the cash and bank reports: hr::RK1FIND finds or opens the report for
 * a day and books an amount, and hr::WYRAMODIFY changes the totals of the report the table stands
 * on. Reports form a chain, in which each one opens with the closing balance of the one before,
 * BILANS + WINIEN - MA, so a change in one moves the openings of the later ones. Tests write the
 * rows with reports(), close the table, make the call and read the rows back. Refusals are checked
 * by their message and by totals that stay as they were.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "catalog/opener.hpp"
#include "catalog/opener_ui.hpp"
#include "common/values.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/child_process.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"
#include "transfers/settlement.hpp"
#include "transfers/settlement_documents.hpp"

namespace {

using rt::dbf::ws;
rt::Date day(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }

// One row to be written. A closed text that is not empty, such as "01", marks the report as
// closed.
struct Report {
    const char* ident;
    rt::Date start;
    double bilans, winien, ma;
    const char* closed = "";
};

// The wait texts and questions of the lock loops, answered from the test.
class RecordingUi : public hr::BasicOpenerUi {
public:
    std::vector<std::string> statuses, questions;
    // The reply to each question; with 2 the lock loop gives up instead of trying again.
    int answer = 2;
    int ask(std::string_view text, const std::vector<std::string>&) override {
        questions.push_back(rt::cp852_to_utf8(text));
        return answer;
    }
    // Empty texts are left out, so the first recorded status is a real wait text.
    void show_status(std::string_view text) override {
        if (!text.empty()) statuses.push_back(rt::cp852_to_utf8(text));
    }
};

class CashReports : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        // Set after the registration, which installs an alert hook of its own and would otherwise
        // replace this one.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(rt::cp852_to_utf8(m)); });
        for (int id : {58, 64, 65, 66, 67}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "APX")) << (alerts.empty() ? "" : alerts.back());
            hr::KELPCLOSE(id);
        }
    }
    // Writes the same amounts to the plain fields and to those ending in S, as if the rate were 1,
    // and lets each report start and end on the same day. The table is closed again, so the call
    // under test starts without it open.
    void reports(const std::vector<Report>& rows) {
        ASSERT_TRUE(hr::KELPOPEN(67, std::nullopt, "H"));
        rt::dbf::WorkArea& wa = ws().current();
        for (const Report& r : rows) {
            wa.append_blank();
            wa.put("IDENT", rt::Value(r.ident));
            wa.put("ODDATY", rt::Value(r.start));
            wa.put("DODATY", rt::Value(r.start));
            wa.put("BILANS", rt::Value::number(r.bilans, 2));
            wa.put("WINIEN", rt::Value::number(r.winien, 2));
            wa.put("MA", rt::Value::number(r.ma, 2));
            wa.put("BILANSS", rt::Value::number(r.bilans, 2));
            wa.put("WINIENS", rt::Value::number(r.winien, 2));
            wa.put("MAS", rt::Value::number(r.ma, 2));
            wa.put("UZ_ZAMYK", rt::Value(r.closed));
        }
        wa.commit();
        wa.unlock_all();
        hr::KELPCLOSE(67);
    }
    // Every report: ident -> {start, bilans, winien, ma}.
    struct Row {
        rt::Date start;
        double bilans, winien, ma, bilanss, winiens;
    };
    // The map is keyed by IDENT, so two reports with the same number in different years would fall
    // into one entry; a test with such rows has to walk the table itself.
    std::map<std::string, Row> all_reports() {
        std::map<std::string, Row> out;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(hr::KELPOPEN(67, std::nullopt, "H"));
        rt::dbf::WorkArea& wa = ws().current();
        for (wa.go_top(); !wa.eof(); wa.skip(1)) {
            auto n = [&wa](const char* f) { return hr::number_of(wa.get(f)); };
            out[hr::text_of(wa.get("IDENT"))] = {
                hr::date_of(wa.get("ODDATY")), n("BILANS"), n("WINIEN"), n("MA"), n("BILANSS"), n("WINIENS")};
        }
        hr::KELPCLOSE(67);
        return out;
    }
    // The reports table open and on the report.
    rt::dbf::WorkArea& on_report(const std::string& ident) {
        // Leaves the table open for the caller, who must close it. An ident that is not there
        // leaves the table at its end.
        EXPECT_TRUE(hr::KELPOPEN(67, std::nullopt, "H"));
        rt::dbf::WorkArea& wa = ws().current();
        for (wa.go_top(); !wa.eof() && hr::text_of(wa.get("IDENT")) != ident; wa.skip(1)) {}
        return wa;
    }
};

TEST_F(CashReports, JanuaryWithOnlyLastYearsReportsOpensReportOneCarryingTheBalance) {
    reports({{"KAS001", day(2025, 12, 1), 100, 50, 20},
             {"KAS002", day(2025, 12, 15), 130, 10, 0},
             {"BNK001", day(2025, 12, 20), 999, 0, 0}});
    std::string id;
    // The fourth argument true books the 25 on the WINIEN side; false would book it under MA. The
    // report's number comes back in id.
    ASSERT_TRUE(hr::RK1FIND("KAS", day(2026, 1, 5), id, true, 25));
    EXPECT_EQ(id, "KAS001");
    // The December report KAS001 is last year's; the new one is the row dated this year.
    bool found = false;
    // Rows are counted here because KAS001 now exists twice. Four means that the three old rows
    // stayed and exactly one was added; BNK001 with its 999 belongs to another desk and must not
    // reach the balance.
    int rows = 0;
    EXPECT_TRUE(hr::KELPOPEN(67, std::nullopt, "H"));
    rt::dbf::WorkArea& wa = ws().current();
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        ++rows;
        if (hr::date_of(wa.get("ODDATY")) != day(2026, 1, 5)) continue;
        found = true;
        EXPECT_EQ(hr::text_of(wa.get("IDENT")), "KAS001");
        EXPECT_EQ(hr::number_of(wa.get("BILANS")), 140);  // 130 + 10 - 0 of KAS002
        EXPECT_EQ(hr::number_of(wa.get("WINIEN")), 25);
        EXPECT_EQ(hr::text_of(wa.get("ORYG_NR")).substr(0, 3), "001");
    }
    hr::KELPCLOSE(67);
    EXPECT_TRUE(found);
    EXPECT_EQ(rows, 4);
}

TEST_F(CashReports, ANewReportBetweenOthersTakesTheNextNumberAndMovesTheLaterBalances) {
    reports({{"KAS001", day(2026, 1, 5), 0, 100, 0}, {"KAS002", day(2026, 1, 10), 100, 0, 40}});
    std::string id;
    // Into the report that starts on the day: the later one's opening balance moves with it.
    ASSERT_TRUE(hr::RK1FIND("KAS", day(2026, 1, 5), id, false, 30));
    EXPECT_EQ(id, "KAS001");
    auto r = all_reports();
    EXPECT_EQ(r["KAS001"].ma, 30);
    // KAS001 now closes with 0 + 100 - 30 = 70, which becomes the opening of KAS002 in place of
    // 100.
    EXPECT_EQ(r["KAS002"].bilans, 70);
    // A day without a report of its own: number 3, opening with KAS001's closing balance (0 + 100 - 30).
    ASSERT_TRUE(hr::RK1FIND("KAS", day(2026, 1, 7), id, true, 5));
    // Numbers follow the order in which reports are opened, not their dates: 003 lies between 001
    // and 002.
    EXPECT_EQ(id, "KAS003");
    r = all_reports();
    EXPECT_EQ(r["KAS003"].start, day(2026, 1, 7));
    EXPECT_EQ(r["KAS003"].bilans, 70);
    EXPECT_EQ(r["KAS003"].winien, 5);
    // The new report closes with 70 + 5 = 75, and the next one by date, KAS002, opens with that.
    EXPECT_EQ(r["KAS002"].bilans, 75);
    EXPECT_EQ(r["KAS001"].winien, 100);
}

TEST_F(CashReports, AClosedLaterReportKeepsTheDocumentOut) {
    reports({{"KAS001", day(2026, 1, 5), 0, 100, 0}, {"KAS002", day(2026, 1, 10), 100, 0, 0, "01"}});
    std::string id;
    // KAS001 itself is open, but booking into it would move the opening balance of the closed
    // KAS002. On the 7th a new report would do the same, so that is refused too and no row is
    // added.
    EXPECT_FALSE(hr::RK1FIND("KAS", day(2026, 1, 5), id, true, 30));
    EXPECT_FALSE(hr::RK1FIND("KAS", day(2026, 1, 7), id, true, 30));
    const auto r = all_reports();
    EXPECT_EQ(r.size(), 2u);
    EXPECT_EQ(r.at("KAS001").winien, 100);
    EXPECT_EQ(r.at("KAS002").bilans, 100);
    // A month's report starts on the first.
    ASSERT_TRUE(hr::RK1FIND("KAS", day(2026, 2, 17), id, true, 1, true));
    EXPECT_EQ(all_reports().at(id).start, day(2026, 2, 1));
}

TEST_F(CashReports, AReportChangeIsRefusedWithItsReason) {
    reports({{"KAS001", day(2026, 1, 5), 0, 0, 0}});
    const struct {
        const char* field;
        const char* value;
        rt::Value debit;
        bool force;
        bool bank;
        const char* message;
    } cases[] = {
        {"UZ_KSIE", "01", rt::Value(true), false, true,
         "Operacja niewykonywalna, ponieważ aktualny;wyciąg jest zaksięgowany !"},
        {"UZ_ZAMYK", "01", rt::Value(true), false, false,
         "Operacja niewykonywalna, ponieważ aktualny;raport jest zamknięty !"},
        {"UZ_ZAMYK", "", rt::Value(), false, false, "Nierozpoznany dokument!"},
        {"UZ_ZAMYK", "", rt::Value("T"), false, false, "Błędny typ parametru"},
    };
    // Each case sets its marks anew on the same record, because the marks of the case before are
    // still in the table.
    for (const auto& c : cases) {
        rt::dbf::WorkArea& wa = on_report("KAS001");
        wa.lock_record(0);
        // Clears the booked mark of the first case, which would otherwise still be there in the
        // later ones. The last two cases also empty UZ_ZAMYK, so only the debit argument is left
        // as the reason for refusal.
        wa.put("UZ_KSIE", rt::Value(""));
        wa.put(c.field, rt::Value(c.value));
        wa.commit();
        wa.unlock_all();
        std::string message;
        // The change works on the record the table stands on. The amounts go from 0 to 10 at rate
        // 1, so an accepted change would show up as 10 more in the totals.
        EXPECT_FALSE(hr::WYRAMODIFY(c.bank, c.debit, day(2026, 1, 5), 0, 10, 1, 1, message, c.force));
        EXPECT_EQ(rt::cp852_to_utf8(message), c.message);
        hr::KELPCLOSE(67);
    }
    // Forced, a closed report changes.
    rt::dbf::WorkArea& wa = on_report("KAS001");
    wa.lock_record(0);
    wa.put("UZ_ZAMYK", rt::Value("01"));
    wa.commit();
    wa.unlock_all();
    std::string message;
    EXPECT_TRUE(hr::WYRAMODIFY(false, rt::Value(true), day(2026, 1, 5), 0, 10, 1, 1, message, true));
    hr::KELPCLOSE(67);
    EXPECT_EQ(all_reports().at("KAS001").winien, 10);
}

TEST_F(CashReports, AReportChangeMovesTheTotalsInBothCurrencies) {
    reports({{"EUR001", day(2026, 1, 5), 0, 100, 0}, {"EUR002", day(2026, 1, 10), 100, 0, 0}});
    // Called for its effect: the table must be open and standing on EUR001 before hr::WYRAMODIFY.
    rt::dbf::WorkArea& wa = on_report("EUR001");
    (void)wa;
    std::string message;
    // 10 EUR at 4.25 became 12.50 EUR at 4.30: 2.50 more, 53.75 - 42.50 = 11.25 more in PLN.
    ASSERT_TRUE(hr::WYRAMODIFY(false, rt::Value(true), day(2026, 1, 4), 10, 12.5, 4.25, 4.3, message));
    hr::KELPCLOSE(67);
    const auto r = all_reports();
    // Comparing doubles exactly works here, since 102.5 and 111.25 have exact binary forms.
    EXPECT_EQ(r.at("EUR001").winien, 102.5);
    EXPECT_EQ(r.at("EUR001").winiens, 111.25);
    // No documents: the report ends on the date; the later report's openings move.
    EXPECT_EQ(r.at("EUR002").bilans, 102.5);
    EXPECT_EQ(r.at("EUR002").bilanss, 111.25);
}

TEST_F(CashReports, AReportHeldByAnotherStationIsWaitedForThenAskedAbout) {
    reports({{"KAS001", day(2026, 1, 5), 0, 0, 0}, {"KAS002", day(2026, 1, 10), 0, 0, 0}});
    // Nothing may be open when the child starts, so that it opens the table and takes its lock on
    // its own.
    ws().close_all();
    const std::string held = (tmp_ / "held").string(), go = (tmp_ / "go").string();
    // The child plays the other station. The file held tells the parent that the lock is taken,
    // and the file go tells the child to end; exit codes 3 and 4 show which step failed. It locks
    // KAS002 while the parent changes KAS001, since the later report's opening must be changed as
    // well.
    const pid_t child = testsupport::spawn([&] {
        if (!hr::KELPOPEN(67, std::nullopt, "H")) return 3;
        rt::dbf::WorkArea& wa = ws().current();
        for (wa.go_top(); !wa.eof() && hr::text_of(wa.get("IDENT")) != "KAS002"; wa.skip(1)) {}
        if (!wa.lock_record(0)) return 4;
        testsupport::write_bytes(held, "1");
        // Waits at most 200 times 50 ms, about 10 seconds, so the child ends even if go never
        // appears. The parent has to give up before that, or the lock would be gone.
        for (int i = 0; i < 200 && !std::filesystem::exists(go); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 0;
    });
    for (int i = 0; i < 200 && !std::filesystem::exists(held); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(held));

    auto ui = std::make_shared<RecordingUi>();
    const auto old_ui = hr::set_opener_ui(ui);
    rt::PrivateScope scope;
    scope.declare("PRNTF", rt::Value::integer(1));
    on_report("KAS001");
    std::string message;
    EXPECT_FALSE(hr::WYRAMODIFY(false, rt::Value(true), day(2026, 1, 5), 0, 10, 1, 1, message));
    // The old dialogs are put back and the child is released before the first fatal assertion, so
    // that a failure leaves neither behind.
    hr::set_opener_ui(old_ui);
    testsupport::write_bytes(go, "1");
    EXPECT_EQ(testsupport::wait_for(child), 0);

    EXPECT_EQ(rt::cp852_to_utf8(message), "Błąd blokady raportów!");
    ASSERT_FALSE(ui->statuses.empty());
    // rfind with position 0 tests only the beginning of the text, so whatever follows the counter
    // 1 does not matter.
    EXPECT_EQ(ui->statuses.front().rfind("Proszę czekać na dostęp do zbioru raportów ... 1", 0), 0u)
        << ui->statuses.front();
    // Exactly one question: the answer 2 ended the loop the first time it was asked.
    ASSERT_EQ(ui->questions.size(), 1u);
    EXPECT_EQ(ui->questions[0],
              "Aktualny lub jeden z kolejnych raportów;jest aktualnie używany z innego stanowiska.;"
              "Kontynuować próbę zablokowania raportu,;czy zrezygnować - rezygnacja spowoduje,;"
              "przerwanie wykonywanej operacji.");
    hr::KELPCLOSE(67);
    // Nothing changed.
    EXPECT_EQ(all_reports().at("KAS001").winien, 0);
}

}  // namespace
