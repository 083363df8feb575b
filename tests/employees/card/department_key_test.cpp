// "Dział" of the employee register on the headless console: the code asked, the restriction made, changed and
// cleared, Esc and an employee of another view leaving everything as it was; the order changed under it.
#include <filesystem>

#include "card_fixture.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card_register/register.hpp"
#include "employees/container.hpp"
#include "employees/dispatch/dispatch.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

class DepartmentKey : public CardFixture {
protected:
    DepartmentKey() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFixture::SetUp();
        for (int id : {150, 164}) open(id);
        employee("1", " ", "A", "1");
        employee("2", " ", "B", "10");
        employee("3", " ", "C", "21");
        employee("4", "T", "D", "1");
        hr::CONTAINER(5, Value("PR"));
        hr::CONTAINER(3, Value(" "));
        area("PRACOW").set_order(1);
        area("PRACOW").go_top();
    }
    void type(const std::string& text, std::vector<int> then) {
        for (char ch : text) {
            hc_.input().push_key(static_cast<unsigned char>(ch));
            hc_.input().push_pause(1);
        }
        for (int k : then) {
            hc_.input().push_key(k);
            hc_.input().push_pause(1);
        }
    }
    std::string mark() { return hc_.console().screen_text(3, 58, 19); }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(DepartmentKey, RestrictChangeAndClear) {
    type("1", {key::Enter, key::Enter});
    EXPECT_TRUE(hr::GRUPPRACOW());
    ASSERT_TRUE(hr::department_restriction());
    EXPECT_EQ(listed("PRACOW", "NREWID"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(mark(), "(jest ograniczenie)");
    const std::string file = hr::department_restriction_file();

    type("2", {key::Enter, key::Enter});
    area("PRACOW").go_top();
    EXPECT_TRUE(hr::GRUPPRACOW());
    EXPECT_EQ(listed("PRACOW", "NREWID"), std::vector<std::string>{"3"});
    EXPECT_FALSE(std::filesystem::exists(file));

    type(" ", {key::Enter, key::Enter});
    area("PRACOW").go_top();
    EXPECT_TRUE(hr::GRUPPRACOW());
    EXPECT_FALSE(hr::department_restriction());
    EXPECT_EQ(hr::department_restriction_file(), "");
    EXPECT_EQ(mark(), "───────────────────");
    EXPECT_EQ(area("PRACOW").order(), 1);
}

TEST_F(DepartmentKey, EscAndAnotherViewsEmployeeChangeNothing) {
    type("1", {key::Esc});
    EXPECT_FALSE(hr::GRUPPRACOW());
    EXPECT_FALSE(hr::department_restriction());
    auto& wa = area("PRACOW");
    wa.set_order(8);
    ASSERT_TRUE(wa.seek(Value("     4")));
    EXPECT_FALSE(hr::GRUPPRACOW());  // asks nothing: no keys are left
    EXPECT_FALSE(hr::department_restriction());
}

TEST_F(DepartmentKey, CtrlF8UnderARestrictionRebuildsItInTheNewOrder) {
    employee("5", " ", "AA", "12");
    type("1", {key::Enter, key::Enter});
    ASSERT_TRUE(hr::GRUPPRACOW());
    const std::string file = hr::department_restriction_file();
    auto& wa = area("PRACOW");
    wa.go_top();
    wa.skip();
    const auto record = wa.recno();
    // "Nazwisko i imię" chosen.
    type("", {key::Down, key::Space, key::PgDn});
    hr::POMOC(hc_.console(), -27);
    EXPECT_TRUE(alerts.empty());
    const auto r = hr::department_restriction();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, "1");
    EXPECT_EQ(r->base_order, 2);
    EXPECT_EQ(wa.recno(), record);
    EXPECT_EQ(hc_.console().screen_text(23, 2, 19), "kolejność:-nazwisko");
    EXPECT_EQ(mark(), "(jest ograniczenie)");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(hr::department_restriction_file()));
    EXPECT_EQ(listed("PRACOW", "NAZWISKO"), (std::vector<std::string>{"A", "AA", "B"}));

    // Back to the number order, still within the department.
    type("", {key::Up, key::Space, key::PgDn});
    hr::POMOC(hc_.console(), -27);
    EXPECT_EQ(hr::department_restriction()->base_order, 1);
    EXPECT_EQ(listed("PRACOW", "NREWID"), (std::vector<std::string>{"1", "2", "5"}));
}

}  // namespace
