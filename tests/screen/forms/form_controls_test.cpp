// Drop-downs over a code table, the field checks against a table, the cargo record, and the form functions called
// by name from expressions.
#include "screen/forms/form_controls.hpp"

#include <gtest/gtest.h>

#include "common/alert_hook.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/forms/forms_by_name.hpp"
#include "support/test_support.hpp"

namespace {

using namespace hr;
using rt::GetSetBlock;
using rt::Value;
using rt::operator""_cp;
using rt::dbf::FieldDef;
using rt::dbf::IndexSpec;
using rt::dbf::Workspace;
namespace key = rt::key;

// Gives each test a fresh four-record code table in a temporary folder, opened in area 40 with two
// orders and left selected. The controls under test find records through the selected area, so a
// test that selects another one must come back to this one. Alert messages are collected in a
// vector, where the tests compare them as a whole list.
class TableFormTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    std::vector<std::string> alerts;
    static constexpr int kArea = 40;

    static Workspace& ws() { return Workspace::instance(); }
    rt::dbf::WorkArea& wa() { return ws().area(kArea); }

    void SetUp() override {
        rt::dbf::install_workareas();
        set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        // A code table: type, code, description; orders type+code and type+description.
        std::string path = (dir / "KODY.DBF").string();
        Workspace::create(
            path, {FieldDef{"TYP", 'C', 2, 0, 0}, FieldDef{"KOD", 'C', 3, 0, 0}, FieldDef{"OPIS", 'C', 12, 0, 0}});
        ws().use(kArea, path, "KODY", {rt::dbf::OpenMode::Exclusive, false});
        struct Row {
            const char *typ, *kod;
            std::string opis;
        };
        // Code 001 occurs under both types, so a lookup needs the type prefix to tell the records
        // apart. The _cp texts are converted to the one-byte code page, which keeps a letter such
        // as "ę" to one position of the 12-wide field.
        for (const Row& r : {Row{"11", "001", "Kierownik"}, Row{"11", "002", "Księgowa"_cp}, Row{"11", "003", "Ania"},
                             Row{"12", "001", "Dział A"_cp}}) {
            ASSERT_TRUE(wa().append_blank());
            wa().put("TYP", Value(r.typ));
            wa().put("KOD", Value(r.kod));
            wa().put("OPIS", Value(r.opis));
        }
        wa().commit();
        IndexSpec by_code;
        by_code.key = "TYP+KOD";
        wa().order_create((dir / "KODY1.NTX").string(), by_code);
        IndexSpec by_desc;
        by_desc.key = "TYP+OPIS";
        wa().order_create((dir / "KODY2.NTX").string(), by_desc);
        // The list is emptied and filled again to fix the numbers the tests rely on: order 1 is
        // KODY1 (TYP+KOD), order 2 is KODY2 (TYP+OPIS).
        wa().orders_clear();
        wa().order_add((dir / "KODY1.NTX").string());
        wa().order_add((dir / "KODY2.NTX").string());
        ws().select(kArea);
    }

    // The field is read when the source is called, not when it is made, so the same source gives a
    // new value after the table moves. Only the pointer to the name is captured, so the name must
    // outlive the source; the tests pass literals.
    ValueSource field_of(const char* name) {
        return [this, name] { return wa().get(name); };
    }
    // Builds a drop-down bound to var for codes of type 11. The block refers to var itself, so var
    // must live as long as the button.
    BGetRef code_button(Value& var, int row, int col) {
        GetSetBlock block = GetSetBlock::of(var);
        ButtonSpec s;
        s.kind = ButtonKind::DropDown;
        s.row = row;
        s.col = col;
        s.display = [this, block] { return DDDBDISPLAY(block, field_of("KOD"), field_of("OPIS"), 1, 1, "11"); };
        s.action = [this, block](BGet& g) {
            // Order 2 is passed here where the display passes 1, which is why the opened list runs
            // by description although the value stored is the code.
            DDDBEDIT(g, block, field_of("KOD"), field_of("OPIS"), 1, 2, "11");
            return Value();
        };
        return BUTTONNEW(s);
    }
};

// Drawing the button can change the variable: a code that is not in the table is replaced, not
// just shown differently.
TEST_F(TableFormTest, CodeTableDisplayFindsTheCodeOrTakesTheFirstOfThePrefix) {
    Value v("002");
    EXPECT_EQ(DDDBDISPLAY(GetSetBlock::of(v), field_of("KOD"), field_of("OPIS"), 1, 1, "11"), "[Księgowa    ]v"_cp);
    // 11+009 is not in the table, so the first record with prefix 11 in code order is taken, and
    // its 001 is written back.
    v = Value("009");
    EXPECT_EQ(DDDBDISPLAY(GetSetBlock::of(v), field_of("KOD"), field_of("OPIS"), 1, 1, "11"), "[Kierownik   ]v");
    EXPECT_EQ(v.text(), "001");
    // No record has prefix 13, so the label is 12 blanks, the code becomes 3 blanks (the width of
    // KOD) and the table ends at end of file.
    v = Value("001");
    EXPECT_EQ(DDDBDISPLAY(GetSetBlock::of(v), field_of("KOD"), field_of("OPIS"), 1, 1, "13"), "[            ]v");
    EXPECT_EQ(v.text(), "   ");
    EXPECT_TRUE(wa().eof());
}

TEST_F(TableFormTest, CodeTableDropDownByKeyAndByMouse) {
    Value v("002");
    FormFields f{code_button(v, 1, 5)};
    // The list is in description order: Ania, Kierownik, Księgowa; it starts on Księgowa.
    h.input().push_keys({key::Space, key::Up, key::Enter, key::Esc});
    READMODAL(f);
    EXPECT_EQ(v.text(), "001");
    EXPECT_EQ(f[0]->ext.button_value.text(), "001");
    EXPECT_EQ(h->screen_bytes(1, 5, 15), "[Kierownik   ]v");
    // A click opens the list below the field (frame on row 2, labels from row 3); a click on "Ania" chooses.
    h.input().push_pause(600);
    h.input().push_mouse(key::LeftDown, 1, 7);
    h.input().push_pause(600);
    h.input().push_mouse(key::LeftDown, 3, 7);
    // The choice has already closed the list, so this key ends the form.
    h.input().push_key(key::Esc);
    READMODAL(f);
    EXPECT_EQ(v.text(), "003");
}

TEST_F(TableFormTest, CodeTableDropDownWithoutRecordsOnlySoundsATone) {
    Value v("001");
    GetSetBlock block = GetSetBlock::of(v);
    ButtonSpec s;
    s.kind = ButtonKind::DropDown;
    auto g = BUTTONNEW(s);
    // Prefix 13 matches nothing, so no list opens and no key is needed. Unlike the display, which
    // blanks an unknown code, the edit leaves the variable as it was.
    DDDBEDIT(*g, block, field_of("KOD"), field_of("OPIS"), 1, 2, "13");
    EXPECT_EQ(v.text(), "001");
    EXPECT_EQ(h.input().tones().size(), 1u);
}

TEST_F(TableFormTest, DuplicateCheckSkipsTheRecordBeingEditedUnlessAdding) {
    wa().set_order(1);
    // The record the table stands on counts as the one being edited, so the position has to be set
    // before the check.
    wa().go_to(2);  // 11/002
    Value v("11002");
    auto g = BGet::make(0, 0, GetSetBlock::of(v), "KLUCZ");
    // The key 11002 is found at record 2, the current one, so it is no duplicate while editing.
    // With true, for adding, the same match is refused, since a new record has no match of its
    // own.
    EXPECT_TRUE(NKONTRD(*g, false, 1));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(NKONTRD(*g, true, 1));
    EXPECT_EQ(alerts, (std::vector<std::string>{"Powtórzenie wartości pola!"_cp}));
    EXPECT_EQ(wa().recno(), 2u);  // the table is left where it was
    EXPECT_EQ(wa().order(), 1);
    // By a scan with a block, and a map of the value.
    Value opis("Ania");
    auto d = BGet::make(0, 0, GetSetBlock::of(opis), "OPIS");
    // A block in place of an order number makes the check go through the records and compare the
    // block's value in each.
    auto scan = TableKey(std::function<Value()>([this] { return wa().get("OPIS"); }));
    // The field yields its full 12 characters, so "Ania" must be padded with 8 spaces before the
    // two can be equal.
    auto pad = [](const Value& x) {
        std::string t = x.text();
        t.resize(12, ' ');
        return Value(t);
    };
    // Ania is record 3 while the table stands on record 2, so this is a duplicate even when
    // editing.
    EXPECT_FALSE(NKONTRD(*d, false, scan, pad));
    opis = Value("Nowy");
    EXPECT_TRUE(NKONTRD(*d, false, scan, pad));
    EXPECT_EQ(wa().recno(), 2u);
}

TEST_F(TableFormTest, ExistenceCheckAndItsMessages) {
    Value v("11003");
    auto g = BGet::make(0, 0, GetSetBlock::of(v), "KLUCZ");
    EXPECT_TRUE(NKONTRR(*g, 1));
    // The trailing space shows how messages are built: the default one trims the value ("Brak
    // 11009"), while a message function receives it untrimmed ("Kod 11009 ").
    v = Value("11009 ");
    EXPECT_FALSE(NKONTRR(*g, 1));
    EXPECT_FALSE(NKONTRR(*g, 1, {}, std::string("Nie ma takiego kodu")));
    EXPECT_FALSE(NKONTRR(*g, 1, {}, MessageFn([](const Value& x) { return "Kod " + x.text(); })));
    EXPECT_EQ(alerts, (std::vector<std::string>{"Brak 11009", "Nie ma takiego kodu", "Kod 11009 "}));
}

// ---------------------------------------------------------------- checks without a table

class CheckTest : public ::testing::Test {
protected:
    std::vector<std::string> alerts;
    void SetUp() override {
        set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
};

TEST_F(CheckTest, FilledInCheckMessages) {
    Value v("   ");
    auto g = BGet::make(0, 0, GetSetBlock::of(v), "X");
    EXPECT_FALSE(NKONTRW(*g));
    // A condition that returns NIL refuses the field, with a different default message from the
    // one for an empty field.
    EXPECT_FALSE(NKONTRW(*g, [](const Value&) { return Value(); }));
    EXPECT_FALSE(NKONTRW(*g, {}, std::string("Podaj nazwisko")));
    // Trailing blanks do not matter once there is a letter. This call adds no alert, so four calls
    // leave three messages.
    v = Value("a  ");
    EXPECT_TRUE(NKONTRW(*g));
    EXPECT_EQ(alerts, (std::vector<std::string>{"Pole musi być wypełnione!"_cp, "Wprowadzono błędne/niepełne dane!"_cp,
                                                "Podaj nazwisko"}));
}

TEST_F(CheckTest, ForbiddenCharacters) {
    struct Case {
        const char* value;
        // Characters forbidden in addition to the built-in ones: "a/b" passes with an empty list
        // and is refused once the list holds the slash.
        const char* extra;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"  ok  ", "", nullptr},
        {"a@b", "", "Niedozwolony znak: \"@\""},
        {"co?", "", "Niedozwolony znak: \"?\""},
        {"it's", "", "Niedozwolony znak: \"'\""},
        {"a\"b", "", "Niedozwolony znak: \"\"\""},
        {"a/b", "/\\", "Niedozwolony znak: \"/\""},
        {"a/b", "", nullptr},
    };
    for (const auto& c : cases) {
        // Each case compares the whole list, so messages of the case before must be gone.
        alerts.clear();
        Value v(c.value);
        auto g = BGet::make(0, 0, GetSetBlock::of(v), "X");
        EXPECT_EQ(NKONTRS(*g, c.extra), c.message == nullptr) << c.value;
        EXPECT_EQ(alerts, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.value;
    }
}

TEST_F(CheckTest, RangeCheckLooksOnlyAtChangedFields) {
    Value v = Value::number(50, 3, 0);
    auto g = BGet::make(0, 0, GetSetBlock::of(v), "X");
    // 50 lies outside 1 to 10 and still passes, because the user has not touched the field.
    EXPECT_TRUE(RANGECHECK(*g, Value::integer(1), Value::integer(10)));  // unchanged
    g->set_focus();
    // The first digit typed replaces the whole number, so 50 becomes 7, which is in range; the
    // second 7 is added to it and makes 77, which is not.
    g->overstrike('7');
    EXPECT_TRUE(RANGECHECK(*g, Value::integer(1), Value::integer(10)));
    g->overstrike('7');
    EXPECT_FALSE(RANGECHECK(*g, Value::integer(1), Value::integer(10)));  // 77
}

TEST(FormControls, NamesAreCutAndCargoRecordRoundTrips) {
    // The alias before the arrow is dropped, the rest is put in capitals and cut to 10 characters.
    // In the next case the subscript is dropped too.
    EXPECT_EQ(form_field_name("pracow->nazwisko_dlugie"), "NAZWISKO_D");
    EXPECT_EQ(form_field_name("aTab[3]"), "ATAB");
    Value v("x");
    // No help name is passed, so the field's own name, in capitals, serves as one.
    auto g = ALERTGET(GetSetBlock::of(v), "pole", {}, {}, {}, "Prompt", "Opis", {}, [](BGet&) { return false; });
    EXPECT_EQ(g->help_name(), "POLE");
    Value rec = g->cargo_array();
    ASSERT_EQ(rec.array_items().size(), 11u);
    EXPECT_EQ(rec.array_items()[0].text(), "POLE");
    EXPECT_EQ(rec.array_items()[3].text(), "Prompt");
    // Item 5 holds the key check as a block. Item 6 is NIL for a plain field and holds the button
    // kind for a button, such as 2 for OK below.
    EXPECT_TRUE(rec.array_items()[5].is_block());
    EXPECT_TRUE(rec.array_items()[6].is_nil());
    auto other = BGet::make(0, 0, GetSetBlock::of(v), "INNE");
    // Loading the record into another field must carry over callbacks as well as texts: the key
    // check called below still gives the false of the first field's lambda.
    other->set_cargo_array(rec);
    EXPECT_EQ(other->ext.description, "Opis");
    ASSERT_TRUE(other->ext.key_check);
    EXPECT_FALSE(other->ext.key_check(*other));
    auto ok = BUTTONOK();
    EXPECT_EQ(ok->cargo_array().array_items()[6].number(), 2);
    EXPECT_EQ(ok->display_text(), "[OK]");
    EXPECT_EQ(BUTTONCANCEL()->display_text(), "[Przerwij]");
}

TEST(FormControls, HelpMessagesGoThroughTheHooks) {
    std::vector<std::string> calls;
    FormHooks hooks;
    hooks.help_item = [&](const std::string& n) {
        calls.push_back("item " + n);
        return Value(n);
    };
    hooks.show_help_line = [&](const Value& v) { calls.push_back("line " + v.text()); };
    hooks.show_help_text = [&](const Value& v) {
        calls.push_back("text " + v.text());
        return true;
    };
    hooks.edit_help = [&](const std::string& n) { calls.push_back("edit " + n); };
    set_form_hooks(hooks);
    Value v("x");
    // The explicit help name POMOC is used in place of the field name in every hook call.
    auto g = ALERTGET(GetSetBlock::of(v), "pole", {}, {}, {}, {}, {}, "POMOC");
    g->help_display_line();
    EXPECT_TRUE(g->help_display_text());
    g->help_edit();
    // The help item is fetched once and reused: showing the text asks for no second "item".
    // Editing may change it, so it is fetched again after "edit".
    EXPECT_EQ(calls, (std::vector<std::string>{"item POMOC", "line POMOC", "text POMOC", "edit POMOC", "item POMOC"}));
}

// ---------------------------------------------------------------- by name

class ByNameTest : public ::testing::Test {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    // Expressions see memory variables and not C++ locals, so the values that the form edits are
    // declared in this scope.
    rt::PrivateScope scope;
    std::vector<std::string> alerts;
    void SetUp() override {
        // Without this the expression evaluator could not find READMODAL, BUTTONNEW and the others
        // by name.
        register_form_functions(rt::functions());
        set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
};

TEST_F(ByNameTest, FormReadFromAnExpression) {
    scope.declare("cName", Value("     "));
    scope.declare("cRodz", Value("N"));
    scope.declare("lZaw", Value(false));
    scope.declare("aLista", rt::eval_text("DDARADD(DDARADD(DDARNEW(), 'Tak', 'T'), 'Nie', 'N')"));
    // Each field gets a block that returns the variable when called with NIL and assigns it
    // otherwise. The last numbers of a button are row, column and kind, 4 for the drop-down and 3
    // for the check box. The array stays in aF, where the later READMODAL call finds it.
    rt::eval_text(
        "EVAL({|| aF := {"
        "ALERTGET({|x| IIF(x==NIL, cName, cName:=x)}, 'cName', '@!', , {|g| NKONTRW(g)}, 'Imię: ', , , , 0, 0),"
        "BUTTONNEW({|| DDARDISPLAY(aLista, {|x| IIF(x==NIL, cRodz, cRodz:=x)})},"
        " {|g| DDAREDIT(g, aLista, {|x| IIF(x==NIL, cRodz, cRodz:=x)})}, 'RODZ', 1, 0, 4),"
        "BUTTONNEW({|| IIF(lZaw, '[X]', '[ ]')}, {|| lZaw := !lZaw}, 'ZAW', 2, 0, 3),"
        "BUTTONOK( , , 3, 0)}})"_cp);
    h.input().push_key(key::Enter);  // empty name: refused with the message
    h.input().push_text("ola");
    h.input().push_key(key::Enter);
    // The value N puts the list on "Nie", the second entry, so Up reaches "Tak" and Enter stores
    // T.
    h.input().push_keys({key::Space, key::Up, key::Enter});  // "Tak"
    h.input().push_key(key::Down);
    h.input().push_key(key::Space);  // the check box on
    // Ends the form from the check box with the entries accepted, without going on to the OK
    // button.
    h.input().push_key(key::PgDn);
    // The form starts at row 5, column 10, and field positions count from there: the drop-down at
    // row 1 appears on screen row 6, the check box on row 7.
    Value r = rt::eval_text("READMODAL(aF, 5, 10, , .T.)");
    EXPECT_TRUE(r.logical());
    // The @! picture turns the typed letters into capitals, and the value keeps its width of 5.
    EXPECT_EQ(rt::memvars().find("cName")->text(), "OLA  ");
    EXPECT_EQ(rt::memvars().find("cRodz")->text(), "T");
    EXPECT_TRUE(rt::memvars().find("lZaw")->logical());
    EXPECT_EQ(alerts, (std::vector<std::string>{"Pole musi być wypełnione!"_cp}));
    EXPECT_EQ(h->screen_bytes(5, 10, 9), "Imię: OLA"_cp);
    EXPECT_EQ(h->screen_bytes(6, 10, 6), "[Tak]v");
    EXPECT_EQ(h->screen_bytes(7, 10, 3), "[X]");
    EXPECT_EQ(rt::eval_text("GETFROMLIST(1)").type(), rt::Type::Nil);  // outside a form
    EXPECT_TRUE(rt::eval_text("WRITEDISPLAY({|| 'abc'})") == Value("abc"));
    // READEXIT returns the previous setting and stores the new one: the first call reports the
    // initial false, the second the true just set, and the setting ends up false again.
    EXPECT_FALSE(rt::eval_text("READEXIT(.T.)").logical());
    EXPECT_TRUE(rt::eval_text("READEXIT(.F.)").logical());
}

}  // namespace
