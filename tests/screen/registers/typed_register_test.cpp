// The typed face of a register: a row type's fields in and out of the engine's value array, the register built
// from a table of callbacks as the engine runs it, and the callbacks by name made from it.
#include <gtest/gtest.h>

#include "register_fixture.hpp"

#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/error.hpp"
#include "screen/registers/typed_register.hpp"

namespace regtest {
namespace {

namespace key = rt::key;

// A row with one field of every kind, in slots out of order and at both ends of the array.
struct Entry {
    // The defaults are non-blank on purpose: a test can then tell a row left at its defaults from
    // one overwritten with blanks.
    int level = 7;
    std::string name = "default";
    double amount = 1.5;
    rt::Date since;

    // One list serves both directions, since the caller passes in the visitor that stores or
    // reads. The first argument is the slot counted from one, the last the width of a text or the
    // decimals of a number.
    void slots(auto&& slot) {
        slot(1, level);
        slot(3, name, 10);
        slot(5, amount, 2);
        slot(30, since);
    }
};

// Joins all four fields so that one comparison covers the row. An empty date shows as eight
// blanks, and the amount has six decimals whatever its own format is.
std::string shown(const Entry& e) {
    return std::to_string(e.level) + "|" + e.name + "|" + std::to_string(e.amount) + "|" + rt::fmt::dtos(e.since);
}

TEST(TypedRow, EachFieldGoesToItsSlotCountedFromOne) {
    const Entry e{.level = 3, .name = "ALA", .amount = 12.25, .since = rt::Date::from_ymd(2024, 2, 29)};
    const Value v = hr::row_values(e);
    ASSERT_TRUE(v.is_array());
    const auto& a = v.array_items();
    ASSERT_EQ(a.size(), hr::kValueSlots);
    EXPECT_EQ(a[0].number(), 3);
    EXPECT_EQ(a[2].text(), "ALA");  // written as it stands; padded when read back
    EXPECT_EQ(a[4].number(), 12.25);
    EXPECT_EQ(a[4].type(), rt::Type::Number);
    EXPECT_EQ(a[4].num().fmt.decimals, 2);
    EXPECT_EQ(a[29].date(), rt::Date::from_ymd(2024, 2, 29));
    // Indexes 1, 3, 5 and 28 are slots 2, 4, 6 and 29, the gaps beside the used ones; a count off
    // by one would fill one of them.
    for (std::size_t i : {1u, 3u, 5u, 28u}) EXPECT_TRUE(a[i].is_nil()) << i;

    // Padding happens on the way back: "ALA" fills its declared width of 10 with seven blanks.
    const Entry back = hr::row_of<Entry>(v);
    EXPECT_EQ(shown(back), "3|ALA       |12.250000|20240229");
}

TEST(TypedRow, ReadingTakesBlanksForSlotsMissingOrOfAnotherType) {
    // Only a value that is no array keeps the member defaults. Given an array, even an empty one,
    // each field is overwritten, with a blank where its slot is missing or has the wrong type: the
    // text "1" does not become the level 1.
    const struct {
        const char* what;
        Value values;
        const char* row;
    } cases[] = {
        {"not an array: the row's defaults", Value(), "7|default|1.500000|        "},
        {"an empty array", Value::array(0), "0|          |0.000000|        "},
        {"slots of another type", Value::array({Value("1"), Value(), Value::integer(5), Value(), Value("x")}),
         "0|          |0.000000|        "},
        {"too short for the date", Value::array({Value::integer(2), Value(), Value("EWA"), Value(), Value::number(3)}),
         "2|EWA       |3.000000|        "},
    };
    for (const auto& k : cases) EXPECT_EQ(shown(hr::row_of<Entry>(k.values)), k.row) << k.what;
}

TEST(TypedRow, StoringLeavesTheOtherSlotsAsTheyAre) {
    // Slot 2 belongs to no field of the row, so "kept" has to survive, while "old" in slot 3 is
    // replaced.
    Value values = Value::array({Value(), Value("kept"), Value("old")});
    hr::store_row(Entry{.level = 1, .name = "NEW", .amount = 0, .since = {}}, values);
    const auto& a = values.array_items();
    ASSERT_EQ(a.size(), 30u);  // grown to reach the last field's slot
    EXPECT_EQ(a[1].text(), "kept");
    EXPECT_EQ(a[2].text(), "NEW");
    EXPECT_EQ(a[0].number(), 1);

    // Storing into NIL creates the array at its full size.
    Value none;
    hr::store_row(Entry{}, none);
    ASSERT_TRUE(none.is_array());
    EXPECT_EQ(none.array_items().size(), hr::kValueSlots);
}

TEST(TypedRow, FormFieldsWriteTheRowsFields) {
    // Each block is bound to the member itself, so setting through a temporary block changes e.
    Entry e;
    // No width is given here, so the text stays "OLA" without padding.
    hr::field_block(e.name).set(Value("OLA"));
    hr::field_block(e.amount, 2).set(Value::number(4.5));
    hr::field_block(e.level).set(Value::integer(9));
    hr::field_block(e.since).set(Value(rt::Date::from_ymd(2020, 1, 2)));
    EXPECT_EQ(shown(e), "9|OLA|4.500000|20200102");
    EXPECT_EQ(hr::field_block(e.amount, 2).get().num().fmt.decimals, 2);
    // A value of another type empties the field.
    hr::field_block(e.name).set(Value());
    hr::field_block(e.since).set(Value("x"));
    EXPECT_EQ(shown(e), "9||4.500000|        ");
}

// The engine's test register written as a typed row over REG: the form takes its names from `steps`.
struct NameRow {
    // Ten blanks match the width in slots, so a fresh row looks the same before and after a trip
    // through the value array.
    std::string name = std::string(10, ' ');
    void slots(auto&& slot) { slot(2, name, 10); }
};

class TypedRegisterTest : public RegisterTest {
protected:
    std::vector<std::string> trail;
    // One step is used up by each form call; once the queue is empty the form answers with Esc,
    // which keeps a run from looping for ever.
    std::deque<FormStep> typed_steps;

    // The lambdas capture the fixture, so a register built from them can be run only while this
    // test object lives.
    hr::RowCallbacks<NameRow> callbacks() {
        return {
            .row =
                [](int row, char, bool) {
                    rt::console().write_at(row, 1, rt::fmt::padr(RecordingRegister::name_of_record(), 10),
                                           rt::console().color_attr());
                },
            .search = [](int) {},
            .group = [] {},
            .header = [this] { trail.push_back("header"); },
            .bar_setup = [](char) {},
            .write =
                [this](char mode, const NameRow& r) {
                    trail.push_back(std::string("write ") + mode + " " + r.name);
                    // The row has no group field, so each record written gets the fixed group "A".
                    RecordingRegister::wa().put("GRP", Value("A"));
                    RecordingRegister::wa().put("NAME", Value(r.name));
                },
            .fill =
                [this](char mode) {
                    trail.push_back(std::string("fill ") + mode);
                    return NameRow{};
                },
            .form =
                [this](int, char, NameRow& r) {
                    // Logged before the step is applied, so the trail shows what the engine
                    // offered and not what was typed.
                    trail.push_back("form [" + r.name + "]");
                    FormStep s = typed_steps.empty() ? FormStep{"", true} : typed_steps.front();
                    if (!typed_steps.empty()) typed_steps.pop_front();
                    if (!s.esc) r.name = s.name;
                    // The callback returns nothing, so the last key is what tells how the form
                    // ended: 27 for Esc, 13 for Enter. On Esc the row stays as it came.
                    rt::console().set_last_key(s.esc ? 27 : 13);
                },
            .check =
                [this](char, const NameRow& r) {
                    const bool ok = !rt::fmt::alltrim(r.name).empty();
                    trail.push_back(ok ? "check ok" : "check refused");
                    return ok;
                },
            .may_delete = [](int) { return true; },
        };
    }
    void use_typed(hr::RowCallbacks<NameRow> cb) {
        // The name is freed first because a test may register "T" several times, once per case.
        hr::remove_register("T");
        hr::add_register("T", hr::typed_register(std::move(cb)));
    }
};

TEST_F(TypedRegisterTest, TheEngineRunsATypedRegisterAndOffersRefusedValuesAgain) {
    fill_table(2);
    use_typed(callbacks());
    // Two blanks are refused, "NOWY" is accepted, and Esc ends the next form.
    typed_steps = {{"  "}, {"NOWY"}, {"", true}};
    keys({'D', key::Esc});
    hr::run_register(args());
    // The two typed blanks come back as ten, because the row passes through the value array
    // between calls. A refusal leads straight to the form without a new fill, while a write is
    // followed by a fresh fill. Esc skips both check and write.
    const std::vector<std::string> expected = {
        "header",
        "fill D",
        "form [          ]",
        "check refused",
        "form [          ]",
        "check ok",
        "write D NOWY      ",
        "fill D",
        "form [          ]",
    };
    EXPECT_EQ(trail, expected);
    wa().go_top();
    int found = 0;
    // The comparison adds 0 or 1 per record, so the total is the number of records named "NOWY".
    for (; !wa().eof(); wa().skip()) found += rt::fmt::rtrim(wa().get_text(wa().field_index("NAME"))) == "NOWY";
    EXPECT_EQ(found, 1);
}

TEST_F(TypedRegisterTest, AnEmptyCallbackIsAMissingSlotAndTheEngineRefusesToStart) {
    fill_table(2);
    const struct {
        hr::Slot slot;
        const char* operation;
    } cases[] = {{hr::Slot::Search, "SzukT"}, {hr::Slot::Fill, "Us_T"}, {hr::Slot::Check, "Sp_T"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.operation);
        // A fresh set for each case leaves exactly one callback empty at a time.
        auto cb = callbacks();
        if (k.slot == hr::Slot::Search) cb.search = {};
        if (k.slot == hr::Slot::Fill) cb.fill = {};
        if (k.slot == hr::Slot::Check) cb.check = {};
        use_typed(cb);
        try {
            hr::run_register(args());
            // Reached only when nothing was thrown; the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "the engine started";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.info().operation, k.operation);
            ASSERT_EQ(e.info().args.size(), 1u);
            EXPECT_EQ(e.info().args[0].text(), "T");
        }
        // A refused start must not leave a register marked as running.
        EXPECT_EQ(hr::running_register(), nullptr);
    }
}

TEST_F(TypedRegisterTest, TheCallbacksByNameCallTheTypedOnesWithTheValueArray) {
    fill_table(1);
    auto cb = callbacks();
    cb.check = [this](char mode, const NameRow& r) {
        trail.push_back(std::string("check ") + mode + " " + r.name);
        return r.name.starts_with("OK");
    };
    hr::add_callback_functions(rt::functions(), "TT", hr::typed_register(std::move(cb)));
    // The value array is the fourth argument, so shorter lists are filled up with NIL: {"D"}
    // becomes "D", NIL, NIL, values. The callee may replace that argument, hence the copy back
    // into values after the call.
    auto call = [](const char* name, std::vector<Value> args, Value& values) {
        args.resize(3);
        args.push_back(values);
        const Value result = rt::functions().call(name, std::span<Value>(args));
        values = args[3];
        return result;
    };

    Value values = Value::array({Value("kept")});
    call("US_TT", {Value("D")}, values);
    ASSERT_TRUE(values.is_array());
    EXPECT_EQ(values.array_items()[1].text(), std::string(10, ' '));
    EXPECT_TRUE(values.array_items()[0].is_nil());  // a fill gives a fresh array

    typed_steps = {{"OKAY"}};
    // Put back because the fill above dropped it.
    values.array_items()[0] = Value("kept");
    call("GT_TT", {Value::integer(5), Value("A")}, values);
    EXPECT_EQ(values.array_items()[1].text(), "OKAY");
    EXPECT_EQ(values.array_items()[0].text(), "kept");  // a form leaves the slots outside the row

    // SP_TT gives true only because the form has just left "OKAY" in slot 2, so these calls must
    // follow it.
    const struct {
        const char* name;
        Value expected;
    } results[] = {{"SP_TT", Value(true)}, {"KAS_TT", Value(true)}, {"NAGTT", Value()}, {"STR_TT", Value()}};
    for (const auto& k : results) {
        const Value got = call(k.name, {Value("A")}, values);
        EXPECT_EQ(got.type(), k.expected.type()) << k.name;
        if (k.expected.is_logical()) {
            EXPECT_EQ(got.logical(), k.expected.logical()) << k.name;
        }
    }
    values.array_items()[1] = Value("BAD");
    EXPECT_FALSE(call("SP_TT", {Value("D")}, values).logical());
    // The check sees the name padded to 10, although the slot holds the bare "BAD".
    EXPECT_EQ(trail.back(), "check D BAD       ");

    // Slots the register does not supply are not made callable.
    auto partial = callbacks();
    partial.search = {};
    partial.group = {};
    // A separate name is needed, as the functions made for "TT" stay in the shared table.
    hr::add_callback_functions(rt::functions(), "TP", hr::typed_register(std::move(partial)));
    EXPECT_FALSE(rt::functions().contains("SZUKTP"));
    EXPECT_FALSE(rt::functions().contains("GRUPTP"));
    EXPECT_TRUE(rt::functions().contains("DS_TP"));
}

}  // namespace
}  // namespace regtest
