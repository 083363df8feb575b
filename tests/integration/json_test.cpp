// The JSON reader and writer: the lenient reading rules, the pairs of the inner steps, the writer's table, the
// prettifier and minifier, deep nesting, and a comparison with Python's json module on valid documents.
#include "integration/json/json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/format/number.hpp"
#include "runtime/xbase/expr.hpp"
#include "support/installation.hpp"
#include "support/test_support.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::Value;

// A value in a form independent of both writers: numbers as %.12g, texts with every byte outside printable ASCII
// as \u00xx, hash keys in byte order.
std::string canon(const Value& v) {
    // Has to stay in step with kPythonCanon: the comparison with Python is made on these texts
    // character by character, so a change of form here needs the same change there.
    switch (v.type()) {
        case rt::Type::Nil: return "null";
        case rt::Type::Logical: return v.logical() ? "true" : "false";
        case rt::Type::Number: {
            char buf[64];
            // Adding 0.0 turns a negative zero into a plain one, so "-0.0" reads as "0" on both
            // sides. Twelve significant digits hide differences in the last binary places;
            // -12345678901234 becomes -1.23456789012e+13.
            std::snprintf(buf, sizeof buf, "%.12g", v.number() + 0.0);
            return buf;
        }
        case rt::Type::Text: {
            std::string out = "\"";
            // Read as unsigned: with a signed char the byte E9 would be negative and print as
            // ffffffe9, which does not fit the buffer of six characters and the closing zero.
            for (unsigned char c : v.text()) {
                if (c < 32 || c >= 127 || c == '"' || c == '\\') {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
            }
            return out + "\"";
        }
        case rt::Type::Array: {
            std::string out = "[";
            for (const Value& i : v.array_items()) out += (out.size() > 1 ? "," : "") + canon(i);
            return out + "]";
        }
        case rt::Type::Hash: {
            // Sorted by the canonical key, so two hashes with the same content give the same text
            // whatever order their pairs were added in.
            std::vector<std::pair<std::string, std::string>> pairs;
            for (const auto& [k, i] : v.hash_ref()->items()) pairs.emplace_back(canon(k), canon(i));
            std::sort(pairs.begin(), pairs.end());
            std::string out = "{";
            for (const auto& [k, i] : pairs) out += (out.size() > 1 ? "," : "") + k + ":" + i;
            return out + "}";
        }
        // Without quotes, so a value of a type JSON cannot give, such as a date, is not mistaken
        // for the text "?".
        default: return "?";
    }
}

// The same canonical form from Python, for the documents of a file separated by byte 30.
constexpr const char* kPythonCanon = R"PY(
import json, sys
def canon(v):
    if v is None: return "null"
    if v is True: return "true"
    if v is False: return "false"
    if isinstance(v, (int, float)): return "%.12g" % (float(v) + 0.0)
    if isinstance(v, str):
        # a \\u escape above 255 reads as "?"
        v = "".join(c if ord(c) < 256 else "?" for c in v)
        return '"' + "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else "\\u%04x" % ord(c) for c in v) + '"'
    if isinstance(v, list): return "[" + ",".join(canon(i) for i in v) + "]"
    pairs = sorted((canon(k), canon(i)) for k, i in v.items())
    return "{" + ",".join(k + ":" + i for k, i in pairs) + "}"
docs = open(sys.argv[1], encoding="latin-1").read().split("\x1e")
print("\x1e".join(canon(json.loads(d)) for d in docs), end="")
)PY";

// Random valid documents of every shape, written by Python's json with varied blanks.
constexpr const char* kPythonDocs = R"PY(
import json, random, sys
random.seed(int(sys.argv[2]))
def text():
    return "".join(random.choice('ab "\\/\n\t\x01' + "\u00e9\u0141z09") for _ in range(random.randint(0, 8)))
def number():
    k = random.randint(0, 4)
    if k == 0: return random.randint(-10**12, 10**12)
    if k == 1: return round(random.uniform(-1e6, 1e6), random.randint(0, 6))
    if k == 2: return random.randint(-9, 9) * 10.0 ** random.randint(-6, 6)
    return random.randint(-100, 100)
def value(depth):
    k = random.randint(0, 7 if depth < 4 else 4)
    if k == 0: return None
    if k == 1: return random.random() < 0.5
    if k in (2, 3): return number()
    if k == 4: return text()
    if k in (5, 6): return [value(depth + 1) for _ in range(random.randint(0, 4))]
    return {text(): value(depth + 1) for _ in range(random.randint(0, 4))}
docs = []
for i in range(300):
    v = value(0)
    sep = random.choice([(",", ":"), (", ", ": "), (" ,\n", " :\t")])
    docs.append(json.dumps(v, ensure_ascii=random.random() < 0.5, separators=sep, indent=random.choice([None, 2])))
open(sys.argv[1], "w", encoding="latin-1", errors="replace").write("\x1e".join(docs))
)PY";

// Gives one record more than there are separators, so an empty text is one empty record and a
// separator at the end adds an empty one. Byte 30 can serve as the separator because JSON allows
// it inside a string only as an escape.
std::vector<std::string> split_records(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find('\x1e', start);
        // On the last record end is npos; the length is then larger than what is left, and
        // substr() stops at the end of the text.
        out.push_back(s.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

TEST(JsonRead, TheLenientRulesOfReading) {
    struct Case {
        std::string text;
        std::string canonical;  // "FAIL": NIL from U_FROMJSON
    };
    const std::vector<Case> cases = {
        {"42", "42"},
        {"-1.5e2", "-150"},
        {"2E-3", "0.002"},
        {"1.5E+1", "15"},
        {"-0.5e-1", "-0.05"},
        {"7e0", "7"},
        {"[true, null, 3]", "[true,null,3]"},
        {"{}", "{}"},
        {R"({"a":{},"b":1})", R"({"a":{},"b":1})"},
        {"[1, 2,]", "[1,2]"},
        {"[]", "[]"},
        {"[,1]", "[1]"},
        {R"({"a":1,})", R"({"a":1})"},
        {R"("\u00e9")", "\"\\u00e9\""},
        {R"("\u00C9")", "\"\\u00c9\""},
        {R"("\u20ac")", "\"?\""},
        {R"("\b\f\n\r\t\q\"\\\/")", "\"\\u0008\\u000c\\u000a\\u000d\\u0009q\\u0022\\u005c/\""},
        {"\"abc", "FAIL"},
        {"[1, 2", "FAIL"},
        {R"({"a": 1)", "FAIL"},
        {R"({"a": "x)", "FAIL"},
        {R"("\u12)", "FAIL"},
        {R"("\uzzzz")", "FAIL"},
        {"  x 7", "7"},
        {"TRUE", "true"},
        {"False", "false"},
        {"nULL", "null"},
        {"Nope", "FAIL"},
        {"tru", "FAIL"},
        {"", "FAIL"},
        {"xyz :", "FAIL"},
        {R"({"a":1,"a":2})", R"({"a":2})"},
        {"[1 2]", "[1]"},
        {R"({"a" x : y 1 z})", R"({"a":1})"},
        {"[1, [2, [3]], {\"k\": [\"v\"]}]", R"([1,[2,[3]],{"k":["v"]}])"},
        {"12abc", "12"},
        {"1.2.3", "1.2"},
        {"[1, x]", "[1]"},
        {"[1, nope]", "FAIL"},
        {"1e999", "FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value v = hr::U_FROMJSON(c.text);
        if (c.canonical == "FAIL") {
            EXPECT_TRUE(v.is_nil()) << canon(v);
            // A nil result alone is ambiguous, since the text null also reads as nil. The position
            // -1 is what marks a failure.
            EXPECT_EQ(hr::GETJSONVAL(c.text).pos, -1);
        } else {
            EXPECT_EQ(canon(v), c.canonical);
        }
    }
    // The exponent gives the decimal value itself, not a binary neighbour of it.
    EXPECT_EQ(hr::U_FROMJSON("2E-3").number(), 0.002);
    EXPECT_EQ(hr::U_FROMJSON("-1.5e2").number(), -150.0);
    // One byte, E9, and not the two bytes of its UTF-8 form.
    EXPECT_EQ(hr::U_FROMJSON(R"("\u00e9")").text(), std::string(1, '\xe9'));
    EXPECT_TRUE(hr::U_FROMJSON("{}").is_hash());
    EXPECT_TRUE(hr::U_FROMJSON("[1,]").is_array());
}

TEST(JsonRead, InnerStepsGiveTheValueAndTheLastPositionUsed) {
    struct Case {
        const char* step;
        std::string text;
        std::string canonical;
        // The number of characters used up to the end of the value, counted from the start of the
        // text: in "  x 7" the 7 is the fifth. -1 means failure.
        long pos;
    };
    // The position shows what a step leaves for its caller: "42]" stops at 2, before the bracket,
    // and "1e" at 1, because an exponent without digits is not part of the number. For JSONTFN
    // both "null" and "nil" give nil, and 4 against -1 tells them apart.
    const std::vector<Case> cases = {
        {"GETJSONVAL", "  x 7", "7", 5},
        {"GETJSONVAL", "ab [1] c", "[1]", 6},
        {"GETJSONVAL", "no value here?", "null", -1},
        {"JSONSTR", "\"ab\" tail", "\"ab\"", 4},
        {"JSONSTR", "\"a\\\"b\"", "\"a\\u0022b\"", 6},
        {"JSONSTR", "\"open", "null", -1},
        {"JSONNUM", "-1.5e2,", "-150", 6},
        {"JSONNUM", "42]", "42", 2},
        {"JSONNUM", "1e", "1", 1},
        {"JSONTFN", "false]", "false", 5},
        {"JSONTFN", "TRUE!", "true", 4},
        {"JSONTFN", "null", "null", 4},
        {"JSONTFN", "nil", "null", -1},
        {"JSONARR", "[1,[2]] x", "[1,[2]]", 7},
        {"JSONARR", "[1,[2] x", "null", -1},
        {"JSONOBJ", "{\"a\":[1]}x", "{\"a\":[1]}", 9},
        {"JSONOBJ", "{\"a\":[1}", "null", -1},
    };
    // The steps are called by name below, so they have to be registered first.
    hr::register_system_functions();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.text);
        const Value pair = rt::functions().call(c.step, {Value(c.text)});
        // The inner steps return an array of two, the value and the position, and the failed call
        // keeps that shape.
        ASSERT_TRUE(pair.is_array());
        ASSERT_EQ(pair.array_items().size(), 2u);
        EXPECT_EQ(canon(pair.array_items()[0]), c.canonical);
        EXPECT_EQ(pair.array_items()[1].number(), static_cast<double>(c.pos));
    }
    // Not a text: the failed pair.
    const Value none = rt::functions().call("GETJSONVAL", {Value::integer(5)});
    EXPECT_TRUE(none.array_items()[0].is_nil());
    EXPECT_EQ(none.array_items()[1].number(), -1.0);
}

TEST(JsonRead, NestingDeeperThan512LevelsIsNoValueAndNeverAStackOverflow) {
    // Builds n levels around a single 1. An object level needs a key to be valid, so two levels of
    // '{' give {"k":{"k":1}}.
    const auto nested = [](std::size_t n, char open, char close) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) t += open == '{' ? std::string("{\"k\":") : std::string(1, open);
        t += "1";
        for (std::size_t i = 0; i < n; ++i) t += close;
        return t;
    };
    // The limit is tested on both sides, for arrays and objects separately: 512 levels are read,
    // 513 give nil.
    EXPECT_TRUE(hr::U_FROMJSON(nested(512, '[', ']')).is_array());
    EXPECT_TRUE(hr::U_FROMJSON(nested(513, '[', ']')).is_nil());
    EXPECT_TRUE(hr::U_FROMJSON(nested(512, '{', '}')).is_hash());
    EXPECT_TRUE(hr::U_FROMJSON(nested(513, '{', '}')).is_nil());
    // Far beyond the limit, so a reader that descended first and checked the depth afterwards
    // would run out of stack here.
    EXPECT_TRUE(hr::U_FROMJSON(nested(100000, '[', ']')).is_nil());
    // The same depth with no closing brackets: the limit has to act on the way in, not when a
    // level is closed.
    EXPECT_TRUE(hr::U_FROMJSON(std::string(100000, '[')).is_nil());
    EXPECT_EQ(hr::GETJSONVAL(nested(100000, '{', '}')).pos, -1);
}

TEST(JsonWrite, EachTypeAsTheTableWritesIt) {
    // An array whose second item is the array itself. The writer has to notice that it is already
    // inside it and puts null there, giving [1, null] instead of going round without end.
    const Value self = Value::array({Value::integer(1)});
    self.array_items().push_back(self);
    // The keys are added as b, a, q"k and expected as a, b, q"k, so the output follows the order
    // of the keys and not that of insertion.
    Value table = Value::hash();
    table.hash_ref()->set(Value("b"), Value::integer(1));
    table.hash_ref()->set(Value("a"), Value::array({Value(true), Value()}));
    table.hash_ref()->set(Value("q\"k"), Value::hash());
    // The class name does not reach the output: an object is written as "Type Object", whatever
    // class_name() returns.
    struct NamedObject : rt::Object {
        std::string_view class_name() const override { return "TEST"; }
    };
    struct Case {
        Value value;
        std::string json;
    };
    const std::vector<Case> cases = {
        {Value::array({Value("a\"b\nc"), Value(rt::Date::from_ymd(2024, 1, 31)), Value()}),
         R"(["a\"b\nc", "20240131", null])"},
        {Value::integer(42), "42"},
        {Value::number(-1.5, 2), "-1.50"},
        {Value(rt::fmt::val("0.002")), "0.002"},
        {Value(false), "false"},
        {Value(), "null"},
        {Value(rt::Date()), "\"        \""},
        {Value("tab\there\\ \f\r \x01\x1f\b\x7f"), R"("tab\there\\ \f\r \u0001\u001f\u0008)"
                                                   "\x7f\""},
        {Value(std::string("\xe9\xa5")), "\"\xe9\xa5\""},
        {table, R"({"a": [true, null], "b": 1, "q\"k": {}})"},
        {Value::array(), "[]"},
        {Value::hash(), "{}"},
        {Value(rt::ObjectRef(std::make_shared<NamedObject>())), "\"Type Object\""},
        {rt::eval_text("{|| 1}"), "\"Type Block\""},
        {self, "[1, null]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(hr::U_TOJSON(c.value), c.json);
    }
    // The array holds a reference to itself, so it would not be released with its last outside
    // user. Emptying it breaks the circle.
    self.array_items().clear();
}

TEST(JsonText, PrettifyWithAWidthOrTabsAndMinifyWithComments) {
    // The second member has a comma, a colon and braces inside a string, which must not cause line
    // breaks. The third ends in an escaped backslash, so the quote after it does close the string.
    const std::string doc = R"({"a":[1, 2],"b":"x, y: {z}","c":"e\\","d":{}})";
    // An empty object is opened like any other, which leaves a line holding nothing but the
    // indentation between its braces.
    EXPECT_EQ(hr::U_JSONPRETTIFY(doc, 2),
              "{\r\n  \"a\": [\r\n    1,\r\n    2\r\n  ],\r\n  \"b\": \"x, y: {z}\",\r\n  \"c\": \"e\\\\\",\r\n"
              "  \"d\": {\r\n    \r\n  }\r\n}");
    // Without a width each level is indented by one tab, and the line break and tab already in the
    // text are dropped instead of being added to.
    EXPECT_EQ(hr::U_JSONPRETTIFY("[1,\n\t[2]]"), "[\r\n\t1,\r\n\t[\r\n\t\t2\r\n\t]\r\n]");
    // A negative width gives the same text as 0.
    EXPECT_EQ(hr::U_JSONPRETTIFY("[1,\n\t[2]]", -3), hr::U_JSONPRETTIFY("[1,\n\t[2]]", 0));
    // What was read back from the prettified text is what was read from the text.
    EXPECT_EQ(canon(hr::U_FROMJSON(hr::U_JSONPRETTIFY(doc, 4))), canon(hr::U_FROMJSON(doc)));

    struct Case {
        std::string text, minified;
    };
    const std::vector<Case> cases = {
        {"{\n  // a comment \"with a quote\n  \"url\": \"http://a//b\", /* block\n */ \"n\" :\t1\r\n}",
         R"({"url":"http://a//b","n":1})"},
        {"[1, \"a b\"] // to the end", R"([1,"a b"])"},
        {"[1 /* open", "[1"},
        {R"(["e\\", "/*x*/", "q\"//"])", R"(["e\\","/*x*/","q\"//"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hr::U_JSONMINIFY(c.text), c.minified);
    }
}

TEST(JsonText, EscapeKeepsItsOrderAndLeavesOtherBytesAlone) {
    // Six characters go in, and each comes out as a backslash and a letter or sign.
    EXPECT_EQ(hr::U_ESCPJSONSTR("\\\"\f\n\r\t"), "\\\\\\\"\\f\\n\\r\\t");
    EXPECT_EQ(hr::U_ESCPJSONSTR("\\n"), "\\\\n") << "the backslash first, so an escape is never escaped again";
    // The slash may stand unescaped in JSON, and bytes from 80 up are left as they are.
    EXPECT_EQ(hr::U_ESCPJSONSTR("/\x80\xff"), "/\x80\xff");
}

class JsonFile : public InstallationFixture {};

TEST_F(JsonFile, ReadThroughThePathLayerMinifiedUnlessAskedNot) {
    put_bytes("C:\\WORK\\DANE.JSON", "// nagłówek\n{\"a\": [1, 2], /* x */ \"b\": \"c\"}\n");
    // The name is given in lower case and without a directory, yet it reaches the file stored as
    // C:\WORK\DANE.JSON.
    EXPECT_EQ(canon(hr::U_READJSONFILE("dane.json")), R"({"a":[1,2],"b":"c"})");
    EXPECT_EQ(canon(hr::U_READJSONFILE("C:\\WORK\\DANE.JSON")), R"({"a":[1,2],"b":"c"})");
    // Without minifying, a comment's text is read like any other: the slashes cannot begin a value, the 5 can.
    put_bytes("C:\\WORK\\K.JSON", "// 5\n[7]");
    EXPECT_EQ(canon(hr::U_READJSONFILE("K.JSON")), "[7]");
    // Reading takes the first value it meets, so the 5 in the comment is the result and [7] is not
    // reached.
    EXPECT_EQ(canon(hr::U_READJSONFILE("K.JSON", false)), "5");
    // A missing file and a missing directory both give nil.
    EXPECT_TRUE(hr::U_READJSONFILE("BRAK.JSON").is_nil());
    EXPECT_TRUE(hr::U_READJSONFILE("C:\\NIE\\MA\\TAKIEGO.JSON").is_nil());
}

// Valid documents: what we read equals what Python reads, and what we write Python reads as the same value.
TEST(JsonDifferential, AgreesWithPythonsJsonOnValidDocuments) {
    testsupport::TempDir d;
    const std::string docs_file = (d / "docs").string(), out_file = (d / "ours").string();
    testsupport::write_bytes(d / "gen.py", kPythonDocs);
    testsupport::write_bytes(d / "canon.py", kPythonCanon);
    // The seed is fixed at 7, so each run gets the same documents and a failure can be repeated.
    ASSERT_EQ(testsupport::run_command("python3 " + (d / "gen.py").string() + " " + docs_file + " 7").status, 0);
    // The generator also uses a letter above 255. It arrives as an escape or, replaced when the
    // file is written, as "?", and both readers turn the escape into "?" too.
    std::vector<std::string> docs = split_records(testsupport::read_bytes(docs_file));
    // A few written by hand: blanks of every kind, exponents, escapes.
    for (const char* extra : {" \r\n\t{ \"a\" : [ 1e2 , -0.0 , 1E-2 , 0.5 ] } ", R"("\u0041\u00ff\/\"")",
                              R"([[], {}, [{}], {"": ""}])", "-12345678901234", "[1.0, 10, 1.5e+3]"})
        docs.emplace_back(extra);
    // The file is written again with the added documents, so Python reads exactly the list that
    // U_FROMJSON() is given.
    testsupport::write_bytes(docs_file, [&] {
        std::string all;
        for (std::size_t i = 0; i < docs.size(); ++i) all += (i ? "\x1e" : "") + docs[i];
        return all;
    }());
    const testsupport::CommandResult py =
        testsupport::run_command("python3 " + (d / "canon.py").string() + " " + docs_file);
    ASSERT_EQ(py.status, 0);
    const std::vector<std::string> expected = split_records(py.out);
    // Checked before the loop, which takes expected[i] for each document.
    ASSERT_EQ(expected.size(), docs.size());

    std::string written;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i]);
        const Value v = hr::U_FROMJSON(docs[i]);
        EXPECT_EQ(canon(v), expected[i]);
        // Joined with the same separator as the input, so the same Python script can read our
        // output.
        written += (i ? "\x1e" : "") + hr::U_TOJSON(v);
    }
    testsupport::write_bytes(out_file, written);
    const testsupport::CommandResult back =
        testsupport::run_command("python3 " + (d / "canon.py").string() + " " + out_file);
    // json.loads raises an error on invalid JSON and the script ends with a status other than 0,
    // so this covers the syntax of what U_TOJSON() writes.
    ASSERT_EQ(back.status, 0) << "Python's json refused what we wrote";
    // Compared with what Python made of the originals, so a value lost in reading or in writing
    // shows up here.
    EXPECT_EQ(split_records(back.out), expected);
}

}  // namespace
