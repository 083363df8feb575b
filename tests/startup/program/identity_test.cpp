// The module identity by name and the month names.
#include <gtest/gtest.h>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/identity.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;
using rt::Value;

namespace {

std::string call(const char* name, std::vector<Value> args = {}) {
    // The call goes through the function table, so the registration is tested along with the
    // function itself.
    return rt::functions().call(name, std::move(args)).text();
}

TEST(ModuleIdentity, SetWithATextOnlyAndReadBack) {
    // The table must be filled before the first call. The calls below work on one held identity,
    // so their order counts: what one sets, the next reads.
    hr::register_system_functions();
    EXPECT_EQ(call("GCFGNS"), "DEZA");
    EXPECT_EQ(call("GCFGNSS"), "DOVUR");
    EXPECT_EQ(call("GCFGNSSS"), "SYSTEM KADROWY");
    EXPECT_EQ(call("GCFGNSSSS"), "");
    EXPECT_EQ(call("GCFGVER"), "850.016");  // the suite version the error report and the information box show
    EXPECT_EQ(call("GCFGDATETIME"), "23.01.09 10:34");
    EXPECT_EQ(call("GCFGINTERNAL", {Value::integer(5)}), "850.002");  // not a text: ignored
    // The setting call already answers with the new stamp; the bare call after it shows that the
    // stamp is kept.
    EXPECT_EQ(call("GCFGDATETIME", {Value("01.02.03 04:05")}), "01.02.03 04:05");
    EXPECT_EQ(call("GCFGDATETIME"), "01.02.03 04:05");
    EXPECT_EQ(call("GCFGLIBINTERNAL", {Value("x")}), "850.016");
    EXPECT_EQ(call("GCFGLIBDATETIME"), "24.12.10 08:07");
}

TEST(ModuleIdentity, MonthNames) {
    struct Case {
        Value month;
        std::string name;
    };
    // Texts are read as numbers, with a blank or a zero in front: " 9" is September, "02"
    // February. 0 and 13 lie just outside the range and give an empty name, as do a text without
    // digits, a logical and nil.
    for (const Case& c : std::vector<Case>{{Value::integer(1), "STYCZEŃ"_cp},
                                           {Value::integer(10), "PAŹDZIERNIK"_cp},
                                           {Value::integer(12), "GRUDZIEŃ"_cp},
                                           {Value(" 9"), "WRZESIEŃ"_cp},
                                           {Value("02"), "LUTY"},
                                           {Value::integer(0), ""},
                                           {Value::integer(13), ""},
                                           {Value("abc"), ""},
                                           {Value(true), ""},
                                           {Value(), ""}})
        EXPECT_EQ(hr::MIESIAC(c.month), c.name) << c.name;
}

}  // namespace
