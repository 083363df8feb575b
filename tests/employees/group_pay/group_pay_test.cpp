// The group pay change: who the list holds, the cell check, the history row a change stores, the amount pictures by
// year, the print's lines, and the whole run on the headless console: a changed cell stored, the employee table
// locked against another process while the list is open and free after it, the list's index file gone.
#include <gtest/gtest.h>

#include <filesystem>

#include "../card/card_form_fixture.hpp"
#include "catalog/locks.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "support/child_process.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using rt::Value;

class GroupPay : public CardFormFixture {
protected:
    GroupPay() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AE"));
        rt::memvars().declare_public("PRNPRZER") = Value::integer(1);
        hr::RegisterServices rights = hr::register_services();
        rights.user_right = [](int) { return true; };
        hr::set_register_services(std::move(rights));
    }
    static void pay(const char* nr, rt::Date on, double basic, double percent = 0, double allowance = 0) {
        add("POPS", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                     {"D_WYNZAS", Value(on)},
                     {"STANO", Value("ST1")},
                     {"ETAT", Value::number(1, 3)},
                     {"SGM", Value("M")},
                     {"KAR_PRA", Value("K")},
                     {"TYPUMOWY", Value("01")},
                     {"D_UM", Value(D(2030, 1, 1))},
                     {"GRWYNZAS", Value("A1")},
                     {"WYNZAS", Value::number(basic, 2)},
                     {"PRDODFUN", Value::number(percent, 1)},
                     {"DODFUN", Value::number(allowance, 2)}});
    }
    // The members the list's index holds, in its order.
    std::vector<std::string> members(const char* department, rt::Date date) {
        auto& s = hr::group_pay_state();
        s.department = rt::fmt::padr(department, 6);
        s.date = date;
        auto& emp = area("PRACOW");
        ws().select(emp.number());
        std::vector<std::string> out;
        std::string file;
        {
            auto index = hr::group_pay_index(emp);
            EXPECT_TRUE(index);
            if (!index) return out;
            file = index->file();
            for (emp.go_top(); !emp.eof(); emp.skip())
                out.push_back(rt::fmt::trim_blanks(emp.get_text(emp.field_index("NREWID"))));
        }
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
        emp.set_order(1);
        return out;
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(GroupPay, TheListHoldsTheEmployedOfTheDepartmentHiredByTheDate) {
    employee("1", " ", "ADAMSKI", "A", {{"DZIAL", Value("100")}, {"D_DEZA", Value(D(2020, 1, 1))}});
    employee("2", " ", "BOREK", "B", {{"DZIAL", Value("110")}, {"D_DEZA", Value(D(2024, 6, 1))}});
    employee("3", " ", "CEGLA", "C", {{"DZIAL", Value("110")}, {"D_DEZA", Value(D(2024, 6, 2))}});
    employee("4", "T", "DUDA", "D", {{"DZIAL", Value("100")}, {"D_DEZA", Value(D(2020, 1, 1))}});
    employee("5", " ", "ELS", "E", {{"DZIAL", Value("200")}, {"D_DEZA", Value(D(2020, 1, 1))}});
    const struct {
        const char* department;
        rt::Date date;
        std::vector<std::string> listed;
    } cases[] = {
        {"1", D(2024, 6, 1), {"1", "2"}},  // hired on the date in, the day after out, dismissed out
        {"1", D(2024, 6, 2), {"1", "2", "3"}},
        {"11", D(2024, 6, 2), {"2", "3"}},
        {"", D(2024, 6, 1), {"1", "2", "5"}},  // every department
        {"3", D(2024, 6, 1), {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(members(k.department, k.date), k.listed)
            << k.department << " " << rt::fmt::dtoc(k.date, "yyyy.mm.dd");
    // Quotes and operators in a department are only characters of a department.
    EXPECT_TRUE(members("1\"+'", D(2024, 6, 1)).empty());
}

TEST(GroupPayCheck, NegativeValuesRefusedAndTheOtherAmountZeroed) {
    const struct {
        const char* field;
        double value;
        const char* refusal;
        hr::PayCells after;
    } cases[] = {
        {"wynzas", -1, "Ujemna wartość wynagrodzenia zasadniczego", {"A", 1, "B", 10, 20, "C", 30, 40}},
        {"wynzas", 5, "", {"A", 1, "B", 10, 20, "C", 30, 40}},
        {"prdodfun", -1, "Ujemna wartość % dodatku funkcyjnego", {"A", 1, "B", 10, 20, "C", 30, 40}},
        {"prdodfun", 12, "", {"A", 1, "B", 10, 0, "C", 30, 40}},
        {"prdodfun", 0, "", {"A", 1, "B", 10, 20, "C", 30, 40}},
        {"dodfun", -1, "Ujemna wartość dodatku funkcyjnego", {"A", 1, "B", 10, 20, "C", 30, 40}},
        {"dodfun", 5, "", {"A", 1, "B", 0, 20, "C", 30, 40}},
        {"prprereg", -1, "Ujemna wartość % premii regulaminowej", {"A", 1, "B", 10, 20, "C", 30, 40}},
        {"prprereg", 5, "", {"A", 1, "B", 10, 20, "C", 30, 0}},
        {"prereg", -1, "Ujemna wartość premii regulaminowej", {"A", 1, "B", 10, 20, "C", 30, 40}},
        {"prereg", 5, "", {"A", 1, "B", 10, 20, "C", 0, 40}},
        {"grwynzas", -1, "", {"A", 1, "B", 10, 20, "C", 30, 40}},
    };
    for (const auto& k : cases) {
        hr::PayCells cells{"A", 1, "B", 10, 20, "C", 30, 40};
        EXPECT_EQ(hr::SPRANGGET(k.field, k.value, cells), rt::utf8_to_cp852(k.refusal)) << k.field << k.value;
        EXPECT_EQ(cells, k.after) << k.field << k.value;
    }
}

TEST(GroupPayPictures, NoDecimalsBefore1995) {
    EXPECT_EQ(hr::group_pay_amount_picture(1994), "999999999");
    EXPECT_EQ(hr::group_pay_amount_picture(1995), "@E 999999.99");
}

TEST_F(GroupPay, AChangeStoresAHistoryRowOnTheChangeDate) {
    const rt::Date on = D(2024, 7, 1);
    struct Case {
        const char* what;
        rt::Date existing;  // the row there is (empty: none)
        double basic;       // the new basic rate
        hr::PayChange result;
        std::size_t rows;  // the employee's rows afterwards
    } cases[] = {
        {"a change appends a row", D(2024, 1, 1), 5000, hr::PayChange::Written, 2},
        {"a row on the date is overwritten", D(2024, 7, 1), 5000, hr::PayChange::Written, 1},
        {"no change writes nothing", D(2024, 1, 1), 4000, hr::PayChange::Unchanged, 1},
        {"no row valid on the date", D(2024, 8, 1), 5000, hr::PayChange::NoHistory, 1},
        {"no row at all", {}, 5000, hr::PayChange::NoHistory, 0},
    };
    int n = 10;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string nr = std::to_string(++n);
        if (!k.existing.empty()) pay(nr.c_str(), k.existing, 4000, 10, 0);
        hr::PayCells cells{"A1", k.basic, "   ", 10, 0, "   ", 0, 0};
        EXPECT_EQ(hr::store_pay_cells(rt::fmt::padl(nr, 6), on, cells), k.result);
        const auto rows = rows_of("POPS", nr);
        EXPECT_EQ(rows.size(), k.rows);
        if (k.result != hr::PayChange::Written) continue;
        const std::uint32_t newest = rows.front();
        EXPECT_EQ(field("POPS", newest, "D_WYNZAS").date(), on);
        EXPECT_EQ(field("POPS", newest, "WYNZAS").number(), 5000);
        EXPECT_EQ(field("POPS", newest, "PRDODFUN").number(), 10);
        for (const char* f : {"STANO", "SGM", "KAR_PRA", "TYPUMOWY"})
            EXPECT_NE(rt::fmt::trim_blanks(field("POPS", newest, f).text()), "") << f;
        EXPECT_EQ(field("POPS", newest, "ETAT").number(), 1);
        EXPECT_EQ(field("POPS", newest, "D_UM").date(), D(2030, 1, 1));
    }
}

TEST_F(GroupPay, ThePrintsLinesByEmployee) {
    employee("1", " ", "ADAMSKI", "JAN", {{"DZIAL", Value("100")}});
    employee("2", " ", "BOREK", "EWA", {{"DZIAL", Value("100")}});
    pay("1", D(2024, 1, 1), 4500.5, 10);
    auto& s = hr::group_pay_state();
    s.date = D(2024, 7, 1);
    s.department = "      ";
    const hr::ListPrintJob job = hr::group_pay_print_job();
    EXPECT_EQ(job.titles, std::vector<std::string>{"Grupowa zmiana płac na dzień: 2024.07.01"_cp});
    ASSERT_EQ(job.lines.size(), 3u);
    EXPECT_EQ(job.lines[0].cells[5], "A1    4.500,50      10,0       0,00       0,0       0,00");
    EXPECT_EQ(job.lines[1].cells[5], "Brak danych w historii zatrudnienia w firmie");
    s.date = D(1994, 7, 1);
    pay("2", D(1990, 1, 1), 1234567);
    EXPECT_EQ(hr::group_pay_print_job().lines[1].cells[5].substr(0, 14), "A1   1,234,567");
}

// The whole run: the date accepted, "Aktualizuj", a new basic rate typed into the second cell, the editor left.
// Meanwhile another process tries to lock an employee: refused while the list is open, granted after.
TEST_F(GroupPay, TheRunStoresTheChangeAndHoldsTheEmployeesUntilLeft) {
    employee("1", " ", "ADAMSKI", "JAN", {{"DZIAL", Value("100")}, {"D_DEZA", Value(D(2020, 1, 1))}});
    pay("1", D(2024, 1, 1), 4000);
    area("PRACOW").go_top();
    hr::group_pay_state() = {};
    // Another process opens the table itself and tries the first employee.
    const std::string path = area("PRACOW").table().path();
    auto other_locks = [path] {
        const pid_t pid = testsupport::spawn([path] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, path, "INNY", {rt::dbf::OpenMode::Shared, false});
            w.area(400).go_top();
            return w.area(400).lock_record(w.area(400).recno()) ? 0 : 1;
        });
        return testsupport::wait_for(pid);
    };
    std::vector<int> during;
    c().set_key(key::F12, [&](const rt::KeyCallContext&) { during.push_back(other_locks()); });
    std::vector<int> keys{key::PgDn, key::F12, 'A', key::Right};
    for (char ch : std::string("5000")) keys.push_back(ch);
    keys.insert(keys.end(), {key::Enter, key::Esc, key::F12, key::Esc});
    for (int k : keys) {
        in().push_key(k);
        in().push_pause(300);
    }
    EXPECT_TRUE(hr::ANGAZ_GR());
    c().set_key(key::F12, {});
    EXPECT_EQ(during, (std::vector<int>{1, 1}));
    EXPECT_EQ(other_locks(), 0);
    const auto rows = rows_of("POPS", "1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(field("POPS", rows.front(), "WYNZAS").number(), 5000);
    const rt::Ymd t = rt::Date::today().ymd();
    EXPECT_EQ(field("POPS", rows.front(), "D_WYNZAS").date(), D(t.year, t.month, 1));
    // No temporary index left behind.
    std::size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
        left += e.path().filename().string().rfind("$I", 0) == 0;
    EXPECT_EQ(left, 0u);
}

}  // namespace
