// Dictionaries: order of pairs, exact keys, copies handed out, the file form; and the bit sets.
#include "catalog/dict.hpp"

#include <fstream>

#include "catalog_fixture.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using rt::Value;

// Lets nested array values be written inline as brace lists, so arr({1, arr({"x"})}) builds an
// array holding an array.
Value arr(std::initializer_list<Value> v) { return Value::array(rt::Array(v)); }
// Reads the dictionary as the plain array of pairs that it is and collects the keys in stored
// order, so one comparison checks both membership and positions.
std::vector<Value> keys(const Value& d) {
    std::vector<Value> out;
    for (const Value& p : d.array_items()) out.push_back(hr::DICTKEY(p));
    return out;
}

TEST(Dict, PutKeepsPositionsAndRemoveMovesTheRestUp) {
    Value d = hr::DICTNEW();
    // DICTPUT answers nil when the key is new. When the key exists it answers the pair that was
    // replaced, as the put of 10 over 1 shows below.
    EXPECT_TRUE(hr::DICTPUT(d, Value("A"), Value::integer(1)).is_nil());
    hr::DICTPUT(d, Value("B"), Value::integer(2));
    hr::DICTPUT(d, Value("C"), Value::integer(3));
    Value old = hr::DICTPUT(d, Value("A"), Value::integer(10));
    EXPECT_EQ(hr::DICTKEY(old), Value("A"));
    EXPECT_EQ(hr::DICTVALUE(old).number(), 1);
    EXPECT_EQ(keys(d), (std::vector<Value>{Value("A"), Value("B"), Value("C")}));
    EXPECT_EQ(hr::DICTSCAN(d, Value("A")).number(), 10);
    // Positions count from 1, which leaves 0 free to mean "not found".
    EXPECT_EQ(hr::DICTFIND(d, Value("C")), 3);
    EXPECT_EQ(hr::DICTKEY(hr::DICTREMOVE(d, Value("A"))), Value("A"));
    EXPECT_EQ(keys(d), (std::vector<Value>{Value("B"), Value("C")}));
    // A stood at position 1, so its removal moves C from 3 to 2. A position kept from before a
    // removal is therefore stale.
    EXPECT_EQ(hr::DICTFIND(d, Value("C")), 2);
    EXPECT_TRUE(hr::DICTREMOVE(d, Value("A")).is_nil());
    EXPECT_TRUE(hr::DICTSCAN(d, Value("X")).is_nil());
}

TEST(Dict, KeysCompareExactly) {
    Value d = hr::DICTNEW();
    hr::DICTPUT(d, Value("AB"), Value::integer(1));
    EXPECT_EQ(hr::DICTFIND(d, Value("A")), 0);
    // A trailing blank counts: neither a prefix of the stored key nor the key padded with a blank
    // matches "AB".
    EXPECT_EQ(hr::DICTFIND(d, Value("AB ")), 0);
    hr::DICTPUT(d, Value::integer(5), Value("five"));
    EXPECT_EQ(hr::DICTFIND(d, Value::number(5.0, 10, 2)), 2);  // numbers by value, whatever their width
    // Type is part of the key, so the text "5" does not find the number 5 stored just above.
    EXPECT_EQ(hr::DICTFIND(d, Value("5")), 0);
}

TEST(Dict, ValuesHandedOutAreCopies) {
    Value d = hr::DICTNEW();
    // The inner array is there to tell a deep copy from a shallow one; a flat value would pass
    // with either.
    Value inner = arr({Value::integer(1), arr({Value("x")})});
    hr::DICTPUT(d, Value("K"), inner);
    // Changing what was given, or what was handed out, leaves the stored value alone.
    inner.array_items()[0] = Value::integer(99);
    Value got = hr::DICTSCAN(d, Value("K"));
    // Writes two levels down. If DICTSCAN copied just the outer array, the stored "x" would change
    // too and the second scan would show it.
    got.array_items()[1].array_items()[0] = Value("changed");
    Value again = hr::DICTSCAN(d, Value("K"));
    EXPECT_EQ(again.array_items()[0].number(), 1);
    EXPECT_EQ(again.array_items()[1].array_items()[0], Value("x"));
    // The replaced pair is handed out as well. Overwriting its key with "Z" must not rename the
    // entry, so K is still found at position 1.
    Value removed = hr::DICTPUT(d, Value("K"), Value::integer(0));
    removed.array_items()[0] = Value("Z");
    EXPECT_EQ(hr::DICTFIND(d, Value("K")), 1);
}

TEST(Dict, ChangeFindIndexScanKeyAndEval) {
    Value d = hr::DICTNEW();
    for (int i = 1; i <= 3; ++i) hr::DICTPUT(d, Value::integer(i), Value::integer(i * 10));
    // Key 7 is absent, so the change answers nil and must not add key 8; the DICTEVAL result at
    // the end has just three pairs.
    EXPECT_TRUE(hr::DICTCHANGE(d, Value::integer(7), Value::integer(8), Value()).is_nil());
    // Arguments are old key, new key, new value. The pair is rewritten where it stands, so "dwa"
    // takes position 2, and the old pair with value 20 comes back.
    Value old = hr::DICTCHANGE(d, Value::integer(2), Value("dwa"), Value::integer(200));
    EXPECT_EQ(hr::DICTVALUE(old).number(), 20);
    EXPECT_EQ(hr::DICTFIND(d, Value("dwa")), 2);
    // Builds a predicate over the value, not the key. The limit is captured by copy because the
    // inner lambda outlives the call that made it.
    auto over = [](double n) { return [n](const Value& v) { return v.is_number() && v.number() > n; }; };
    // The values are now 10, 200, 30, so the first above 15 is at position 2. For the limit 25 the
    // search again stops at 200, before reaching 30, and gives the key "dwa".
    EXPECT_EQ(hr::DICTFINDINDEX(d, over(15)), 2);
    EXPECT_EQ(hr::DICTFINDINDEX(d, over(1000)), 0);
    EXPECT_EQ(hr::DICTSCANKEY(d, over(25)), Value("dwa"));
    EXPECT_TRUE(hr::DICTSCANKEY(d, over(1000)).is_nil());
    std::vector<std::string> seen;
    // The callback receives the value first and the key second; swapping them would give "10=1".
    hr::DICTEVAL(
        d, [&](const Value& v, const Value& k) { seen.push_back(rt::display_text(k) + "=" + rt::display_text(v)); });
    EXPECT_EQ(seen, (std::vector<std::string>{"1=10", "dwa=200", "3=30"}));
}

TEST(Dict, ByNameWithBlocks) {
    // Memory variables are shared by the whole process, so they are cleared before and after. D is
    // public so that the expression texts can name it.
    rt::memvars().clear();
    hr::register_catalog_functions(rt::functions());
    rt::memvars().declare_public("D") = hr::DICTNEW();
    // The call must change D itself rather than a copy, since the later expressions look for both
    // pairs in it.
    rt::eval_text("DICTPUT(D, 'a', 1)");
    rt::eval_text("DICTPUT(D, 'b', 2)");
    EXPECT_EQ(rt::eval_text("DICTFINDINDEX(D, {|v| v > 1})"), Value::integer(2));
    EXPECT_EQ(rt::eval_text("DICTSCANKEY(D, {|v| v == 1})"), Value("a"));
    EXPECT_EQ(rt::eval_text("DICTVALUE(DICTREMOVE(D, 'a'))").number(), 1);
    EXPECT_EQ(rt::eval_text("LEN(D)"), Value::integer(1));
    EXPECT_THROW(rt::eval_text("DICTFINDINDEX(D)"), rt::Error);  // the block is required
    EXPECT_EQ(rt::eval_text("BON(0, 3)"), Value::integer(3));
    // 7 is binary 111; clearing 010 leaves 101, which is 5. That 5 has no 010 bit, so BISON(5, 2)
    // is false.
    EXPECT_EQ(rt::eval_text("BOFF(7, 2)"), Value::integer(5));
    EXPECT_EQ(rt::eval_text("BISON(5, 2)"), Value(false));
    EXPECT_EQ(rt::eval_text("BS2B(BB2S(305419896))"), Value::integer(305419896));
    rt::memvars().clear();
}

TEST(Dict, WrittenAndReadBack) {
    testsupport::TempDir tmp;
    // DOS paths resolve below this temporary root, and the folder has to exist before DICTWRITE
    // can create a file in it.
    rt::fs::set_root(tmp.path());
    rt::fs::make_dirs("C:\\DANE");
    Value d = hr::DICTNEW();
    hr::DICTPUT(d, Value("NAZWA"), Value("Firma"));
    // A numeric key with a nested array of mixed types checks that types, not just texts, survive
    // the file form.
    hr::DICTPUT(d, Value::integer(2), arr({Value(true), Value::integer(7)}));
    ASSERT_TRUE(hr::DICTWRITE("C:\\DANE\\SLOWNIK.TXT", d));
    Value back;
    ASSERT_TRUE(hr::DICTREAD("C:\\DANE\\SLOWNIK.TXT", back));
    EXPECT_EQ(hr::DICTSCAN(back, Value("NAZWA")), Value("Firma"));
    EXPECT_EQ(hr::DICTSCAN(back, Value::integer(2)).array_items()[1].number(), 7);
    // Not an array, or no file: false and the dictionary untouched.
    std::ofstream("" + rt::fs::native_path("C:\\DANE\\TEKST.TXT").string()) << "C5 abcde";
    Value keep = d;
    EXPECT_FALSE(hr::DICTREAD("C:\\DANE\\TEKST.TXT", keep));
    EXPECT_FALSE(hr::DICTREAD("C:\\DANE\\BRAK.TXT", keep));
    EXPECT_TRUE(keep == d);
}

TEST(Dict, TypedDictionaryKeepsTheSameRules) {
    hr::OrderedDict<int, std::string> d;
    EXPECT_FALSE(d.put(1, "a"));
    d.put(2, "b");
    d.put(3, "c");
    // The typed form answers with the old value alone, not a pair, and with an empty optional when
    // the key was new. Key 1 keeps its place at the front.
    EXPECT_EQ(d.put(1, "A"), std::optional<std::string>("a"));
    EXPECT_EQ(d.entries().front(), (std::pair<int, std::string>{1, "A"}));
    EXPECT_EQ(d.remove(1), std::optional<std::string>("A"));
    EXPECT_FALSE(d.remove(1));
    EXPECT_EQ(d.entries().front().first, 2);
    // find_if gives a pointer to the stored pair, or nullptr when nothing matches.
    EXPECT_EQ(d.find_if([](const std::string& v) { return v == "c"; })->first, 3);
    EXPECT_EQ(d.find_if([](const std::string& v) { return v == "z"; }), nullptr);
    EXPECT_EQ(d.find(9), nullptr);
}

TEST(BitSet, FlagsAndTheirBinaryText) {
    EXPECT_EQ(hr::BNEW(), 0u);
    EXPECT_EQ(hr::BON(0, 3), 3u);
    EXPECT_EQ(hr::BOFF(7, 2), 5u);
    EXPECT_FALSE(hr::BISON(5, 2));
    // One shared bit is enough: 101 and 110 have only 100 in common, yet the answer is true.
    EXPECT_TRUE(hr::BISON(5, 6));
    // The lowest byte comes first, so 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(hr::BB2S(0x01020304), std::string("\x04\x03\x02\x01", 4));
    // The length 4 is needed because the literal contains zero bytes; without it the string would
    // end after the first byte. Bytes above 0x7F must also not be sign-extended when they are
    // joined.
    EXPECT_EQ(hr::BS2B(std::string("\xff\x00\x00\x80", 4)), 0x800000FFu);
    // A text shorter than four bytes is read as if its missing high bytes were zero.
    EXPECT_EQ(hr::BS2B("\x01"), 1u);
}

}  // namespace
