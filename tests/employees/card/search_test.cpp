// The employee search: the index orders and weights under a restriction, the key texts the dialog seeks, and which
// employees the search dialog offers for the criteria.
#include "employees/card/search.hpp"
#include "card_fixture.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/browse/browse.hpp"

namespace {

using rt::Value;

// A restriction takes over the index of its base order and carries the only weight. With base 2,
// search order 2 is answered by index 10 with weight 0.5, while orders 1 and 3 keep their index
// but weigh 0. Without a restriction all three weigh 0.5.
TEST(EmployeeSearchOrders, IndexAndWeightFollowTheRestriction) {
    const struct {
        const char* what;
        int base;  // 0: no restriction
        int index[3];
        double weight[3];
    } cases[] = {
        {"none", 0, {1, 2, 3}, {0.5, 0.5, 0.5}},
        {"by number", 1, {10, 2, 3}, {0.5, 0, 0}},
        {"by surname", 2, {1, 10, 3}, {0, 0.5, 0}},
        {"by department", 3, {1, 2, 10}, {0, 0, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Slot 10 is filled directly with code and base order, so no table has to be open. A pair
        // of nils stands for no restriction.
        hr::CONTAINER(10, c.base ? Value::array(rt::Array{Value("1"), Value::integer(c.base)})
                                 : Value::array(rt::Array{Value(), Value()}));
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(hr::SZUKIND(n), c.index[n - 1]) << n;
            EXPECT_DOUBLE_EQ(hr::SZUKWAGA(n), c.weight[n - 1]) << n;
        }
    }
}

TEST(EmployeeSearchFields, KeysCarryTheViewLetterAndTheRestriction) {
    auto f = hr::employee_search_fields("T");
    ASSERT_EQ(f.size(), 13u);
    EXPECT_TRUE(f[0].range_start);
    // The view letter comes first, then the number padded on the left to six places: T, four
    // blanks, 12.
    EXPECT_EQ(f[0].key_of("12"), "T    12");
    EXPECT_EQ(f[2].key_expression, "PRACOW->zwoln+PRACOW->nazwisko");
    EXPECT_EQ(f[2].key_of("NOWAK"), "TNOWAK");
    // A text with an asterisk gets a question mark where the view letter would stand, so this key
    // does not name the view.
    EXPECT_EQ(f[2].key_of("NOW*K"), "?NOW*K");
    EXPECT_EQ(f[3].order, 0);
    // Dates are sought without a view letter, as eight digits with the dots taken out.
    EXPECT_EQ(f[5].key_of("2024.06.01"), "20240601");
    hr::CONTAINER(10, Value::array(rt::Array{Value("12 "), Value::integer(3)}));
    f = hr::employee_search_fields(" ");
    // The restriction's code is trimmed and put before what was typed: "12 " and A give 12A, after
    // the blank of the employed view.
    EXPECT_EQ(f[4].key_of("A"), " 12A");
    // A text that already begins with the code is not prefixed again, which would give 1212A.
    EXPECT_EQ(f[4].key_of("12A"), " 12A");  // typed in full
    // Department is base order 3 of this restriction, so its field is sought in the restricted
    // index, number 10.
    EXPECT_EQ(f[4].order, 10);
}

// The two employed people differ in every criterion tried below. The third is dismissed but shares
// surname and department with the first, so a search that strayed out of its view would show up in
// the result.
class EmployeeSearch : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        open(150);
        open(164);
        employee("1", " ", "NOWAK", "PROD",
                 {{"IMIE", Value("ANNA")},
                  {"D_DEZA", Value(D(2010, 3, 1))},
                  {"PLEC", Value("K")},
                  {"MIASTO", Value("ŁÓDŹ"_cp)}});
        employee("2", " ", "NOWICKI", "ADM",
                 {{"IMIE", Value("JAN")},
                  {"D_DEZA", Value(D(2020, 5, 1))},
                  {"PLEC", Value("M")},
                  {"MIASTO", Value("KRAKÓW"_cp)}});
        employee("3", "T", "NOWAK", "PROD", {{"IMIE", Value("EWA")}, {"D_DEZA", Value(D(2001, 1, 1))}});
    }
    // The numbers of the employees the search dialog offers for criteria in a view: the browser's list, the one
    // taken at once, or none (the dialog says so and is left).
    std::vector<std::string> taken(const hr::EmployeeSearchCriteria& c, const char* letter) {
        rt::HeadlessConsole hc;
        rt::ConsoleInstall install(hc.console());
        // The dialog takes its criteria from this shared object, so they are set here instead of
        // being typed key by key. The whole object is replaced, and nothing is left over from an
        // earlier case.
        hr::employee_search_criteria() = c;
        hr::CONTAINER(5, Value(std::string(letter) == "T" ? "ZW" : std::string(letter) == "Z" ? "ZL" : "PR"));
        // F12 in the browser: the employees it lists (Esc then leaves it, and the form)
        std::optional<std::vector<std::string>> browsed;
        hc->set_key(rt::key::F12, [&](const rt::KeyCallContext&) {
            // Outside a browser the key does nothing and the list stays unset, which is how a
            // search that opened no browser is told apart later.
            if (hr::browse_window_depth() == 0) return;
            auto& cur = ws().current();
            // Listing moves the record pointer the browser is using, so the position is remembered
            // and put back.
            const std::uint32_t at = cur.recno();
            browsed.emplace();
            for (cur.go_top(); !cur.eof(); cur.skip())
                browsed->push_back(rt::fmt::trim_blanks(cur.get("NREWID").text()));
            cur.go_to(at);
        });
        // The keys are queued beforehand because the dialog runs inside SZUKPRACOW and returns
        // only when it is left.
        hc.input().push_keys({rt::key::PgDn, rt::key::F12, rt::key::Esc, rt::key::Esc, rt::key::Esc});
        auto& wa = area("PRACOW");
        wa.set_order(1);
        // Going one past the last record puts the area at its end. If it is no longer there after
        // the search, the search has taken an employee.
        wa.go_bottom();
        wa.skip();
        hr::SZUKPRACOW();
        if (browsed) return *browsed;
        if (!wa.eof()) return {rt::fmt::trim_blanks(wa.get("NREWID").text())};
        return {};
    }
};

TEST_F(EmployeeSearch, CriteriaTakeTheirEmployees) {
    using V = std::vector<std::string>;
    // Builds criteria in which only the fields set by the given function differ from the defaults.
    auto with = [](auto change) {
        hr::EmployeeSearchCriteria c;
        change(c);
        return c;
    };
    // Criteria are joined: NOWAK fits employee 1 and JAN fits employee 2, so together they find
    // nobody. Date limits are inclusive, as employee 1 was hired on the very day given as the
    // last. Department takes a prefix, so AD finds ADM.
    const struct {
        const char* what;
        hr::EmployeeSearchCriteria c;
        const char* letter;
        V expected;
    } cases[] = {
        {"nothing typed", {}, " ", {"1", "2"}},
        {"dismissed view", {}, "T", {"3"}},
        {"surname prefix", with([](auto& c) { c.surname = "NOWA"; }), " ", {"1"}},
        {"surname wildcard", with([](auto& c) { c.surname = "NOW*KI"; }), " ", {"2"}},
        {"number range", with([](auto& c) { c.number_from = "2", c.number_to = "9"; }), " ", {"2"}},
        {"hired from", with([](auto& c) { c.hired_from = D(2015, 1, 1); }), " ", {"2"}},
        {"hired until", with([](auto& c) { c.hired_to = D(2010, 3, 1); }), " ", {"1"}},
        {"sex", with([](auto& c) { c.sex = "K"; }), " ", {"1"}},
        {"department", with([](auto& c) { c.department = "AD"; }), " ", {"2"}},
        {"town", with([](auto& c) { c.town = "ŁÓDŹ"_cp; }), " ", {"1"}},
        {"first name and surname", with([](auto& c) { c.surname = "NOWAK", c.first_name = "JAN"; }), " ", {}},
        {"wildcard among the dismissed", with([](auto& c) { c.surname = "NOW*"; }), "T", {"3"}},
        {"department of the dismissed", with([](auto& c) { c.department = "PROD"; }), "T", {"3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(taken(c.c, c.letter), c.expected) << c.what;
}

TEST_F(EmployeeSearch, ARestrictionLimitsTheSearch) {
    // PR leaves employee 1 alone: employee 2 is in ADM, and employee 3 is in PROD but dismissed.
    ASSERT_TRUE(hr::restrict_departments("PR", 1));
    // The department field starts from the restriction's code (sought once, not as the code twice).
    EXPECT_EQ(taken({}, " "), std::vector<std::string>{"1"});
    // The criteria were handed over empty, so the code found here was written into the shared
    // object by the dialog.
    EXPECT_EQ(rt::fmt::trim_blanks(hr::employee_search_criteria().department), "PR");
}

TEST_F(EmployeeSearch, CriteriaAreKeptForTheRun) {
    hr::employee_search_criteria().surname = "NOWAK";
    EXPECT_EQ(hr::employee_search_criteria().surname, "NOWAK");
    // The function is also reached by name from expression text, and without a restriction order 2
    // stays 2.
    EXPECT_EQ(rt::eval_text("SZUKIND(2)").number(), 2);
}

}  // namespace
