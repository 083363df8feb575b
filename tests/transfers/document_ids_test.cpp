/*
 * Checks how hr::DO_NEW numbers new documents and how hr::OK_ZAPL limits payments to them. A
 * document lies in table 65, and a twin row with the same id lies in table 64; the tests open only
 * table 65 for hr::DO_NEW and later compare the ids of both. Numbering must also hold when several
 * processes add documents at once, so one test starts real child processes.
 */
#include <gtest/gtest.h>

#include <set>

#include "catalog/opener.hpp"
#include "common/values.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "support/child_process.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"
#include "transfers/settlement.hpp"

namespace {

class DocumentIdTable : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        // The registration puts the dialogs' box in; the test keeps its messages.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        for (int id : {64, 65}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "APX")) << (alerts.empty() ? "" : alerts.back());
            hr::KELPCLOSE(id);
        }
    }
    // Every id of the two tables.
    static std::vector<std::string> ids_of(int table, const char* alias) {
        // Finds the area by its alias rather than taking the current one, and passes over deleted
        // rows, so only living ids are compared.
        std::vector<std::string> out;
        EXPECT_TRUE(hr::KELPOPEN(table, std::nullopt, "H"));
        rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().area(rt::dbf::Workspace::instance().area_of(alias));
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            if (!wa.deleted()) out.push_back(hr::text_of(wa.get("DOKID")));
        hr::KELPCLOSE(table);
        return out;
    }
};

TEST_F(DocumentIdTable, NewDocumentsGetConsecutiveIdsAndTheirTwins) {
    ASSERT_TRUE(hr::KELPOPEN(65, std::nullopt, "H"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(hr::DO_NEW());
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    // The id is the number in five bytes with the highest first, so 3 is four zero bytes and a 3.
    // The explicit length is needed because a plain literal would end at the first zero byte.
    EXPECT_EQ(hr::text_of(wa.get("DOKID")), std::string("\0\0\0\0\3", 5));
    EXPECT_EQ(hr::number_of(wa.get("NDOKID")), 3);
    hr::KELPCLOSE(65);
    EXPECT_EQ(ids_of(64, "IDOBR").size(), 3u);
}

TEST_F(DocumentIdTable, ThreeProcessesMakeDistinctIds) {
    constexpr int kEach = 200;
    std::vector<pid_t> children;
    for (int p = 0; p < 3; ++p) {
        // Failures are passed on as exit codes, because an assertion that failed in a child would
        // not be counted in the parent.
        children.push_back(testsupport::spawn([] {
            if (!hr::KELPOPEN(65, std::nullopt, "H")) return 3;
            for (int i = 0; i < kEach; ++i)
                if (!hr::DO_NEW()) return 4;
            hr::KELPCLOSE(65);
            return 0;
        }));
    }
    for (pid_t c : children) EXPECT_EQ(testsupport::wait_for(c), 0);
    const std::vector<std::string> documents = ids_of(65, "DOBR");
    const std::vector<std::string> ids = ids_of(64, "IDOBR");
    EXPECT_EQ(documents.size(), 3u * kEach);
    // A set drops duplicates, so a size of 600 proves that no id was given twice.
    EXPECT_EQ(std::set<std::string>(documents.begin(), documents.end()).size(), 3u * kEach);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), std::set<std::string>(documents.begin(), documents.end()));
    // Stands after the comparisons, so those have already run when the missing program ends the
    // test here.
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool");
    const auto v = testsupport::run_command("'" + testsupport::program_dir() + "/xbtool' verify '" +
                                            native("IDOBROT.DBF").string() + "' '" + native("ID.NTX").string() + "'");
    EXPECT_EQ(v.status, 0) << v.out;
}

}  // namespace

namespace {

TEST_F(DocumentIdTable, PaymentsFitTheDocumentsAtTwoDecimals) {
    ASSERT_TRUE(hr::KELPOPEN(65, std::nullopt, "H"));
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    // The documents get the ids 1, 2 and 3 in this order, with 0.01, -0.01 and 10 still open.
    const std::pair<double, double> documents[] = {{100, 99.99}, {-50, -49.99}, {10, 0}};
    for (const auto& [value, settled] : documents) {
        ASSERT_TRUE(hr::DO_NEW());
        wa.put("WARTOSC", rt::Value::number(value, 2));
        wa.put("ROZLICZONE", rt::Value::number(settled, 2));
        wa.commit();
    }
    // In all these cases a payment fits while settled plus amount, at two decimals, is no larger
    // in size than the document's value. For document 1, 0.005 makes 99.995, rounded to 100.00,
    // and fits; 0.015 makes 100.005, rounded to 100.01, and does not. For document 3, -10 just
    // fits, while -10.005 becomes -10.01.
    const struct {
        std::uint32_t document;
        double amount;
        bool fits;
    } cases[] = {{1, 0.01, true},   {1, 0.02, false},  {1, 0.004, true},  {1, 0.005, true},
                 {1, 0.015, false}, {2, -0.01, true},  {2, -0.02, false}, {2, 0.01, true},
                 {3, 10, true},     {3, 10.01, false}, {3, -10, true},    {3, -10.005, false}};
    for (const auto& c : cases) {
        // Emptied for each case, so the count below shows one message per refusal and none for a
        // payment that fits.
        alerts.clear();
        EXPECT_EQ(hr::OK_ZAPL(c.document, 3, c.amount, 0), c.fits) << c.document << " " << c.amount;
        EXPECT_EQ(alerts.size(), c.fits ? 0u : 1u);
    }
    ASSERT_FALSE(hr::OK_ZAPL(1, 3, 1, 0));
    EXPECT_EQ(rt::cp852_to_utf8(alerts.back()),
              "Zapłata przekracza wartość dokumentu.;Prawdopodobnie dokument został już rozliczony.");
    hr::KELPCLOSE(65);
}

}  // namespace
