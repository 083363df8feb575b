// The personnel tables as the catalogue describes them through KELPFILE called by name: alias, folders, files,
// class, indexes with their key and FOR texts, and the full field lists with the fields that carry an upgrade fill.
#include <sstream>

#include "catalog_fixture.hpp"
#include "personnel_expected.hpp"

namespace {

using rt::Value;

class PersonnelTables : public CatalogFixture {};

std::string opt_text(const Value& v) { return v.is_text() ? v.text() : "<nil>"; }

std::string size_text(const Value& v) { return v.is_number() ? std::to_string(static_cast<int>(v.number())) : "?"; }

// A field entry of the nine-item form in the notation of the expected lists: NAME:C6, NAME:N5.3, NAME:D, a
// trailing * when it carries a fill.
std::string field_text(const Value& f) {
    const rt::Array& a = f.array_items();
    std::string type = a[1].text();
    std::string s = hr::upper_trim(a[0].text()) + ":" + type;
    if (type == "C" || type == "N") {
        s += size_text(a[2]);
        if (a[3].is_number() && a[3].number() != 0) s += "." + size_text(a[3]);
    } else {
        // Dates, logicals and memos have their fixed sizes.
        const int fixed = type == "D" ? 8 : type == "L" ? 1 : 10;
        EXPECT_EQ(static_cast<int>(a[2].number()), fixed) << s;
    }
    if (a.size() > 4 && a[4].is_block()) s += "*";
    return s;
}

TEST_F(PersonnelTables, EveryTableAsTheModuleDescribesIt) {
    for (const PersonnelTable& t : personnel_tables()) {
        SCOPED_TRACE("id " + std::to_string(t.id));
        Value d = rt::functions().call("KELPFILE", {Value::integer(t.id)});
        ASSERT_TRUE(d.is_array());
        const rt::Array& a = d.array_items();
        ASSERT_EQ(a.size(), 9u);
        EXPECT_EQ(a[0].number(), t.id);
        EXPECT_EQ(opt_text(a[1]), t.alias);
        EXPECT_EQ(opt_text(a[2]), t.folder_var);
        EXPECT_EQ(opt_text(a[3]), t.default_folder);
        EXPECT_EQ(opt_text(a[4]), t.dbf);
        EXPECT_EQ(opt_text(a[5]), t.memo);
        EXPECT_EQ(opt_text(a[6]), t.data_class);

        std::vector<std::string> idx;
        for (const Value& e : a[7].array_items()) {
            const rt::Array& x = e.array_items();
            std::string s = x[0].text() + " " + x[1].text();
            if (x.size() > 3 && x[3].is_text()) s += " FOR " + x[3].text();
            EXPECT_FALSE(x.size() > 2 && x[2].is_logical() && x[2].logical()) << s << " is not unique";
            idx.push_back(s);
        }
        EXPECT_EQ(idx, t.indexes);

        std::vector<std::string> fields;
        for (const Value& f : a[8].array_items()) fields.push_back(field_text(f));
        std::vector<std::string> expected;
        std::istringstream in(t.fields);
        for (std::string w; in >> w;) expected.push_back(w);
        EXPECT_EQ(fields, expected);
    }
}

TEST_F(PersonnelTables, MemoFileNamesTheArchiveTakesAlong) {
    const std::pair<int, const char*> cases[] = {
        {150, "PERSONEL.DBT"}, {237, "EWIDEF.DBT"}, {52, "POPI.DBT"}, {151, nullptr}, {225, nullptr}};
    for (const auto& [id, memo] : cases) {
        Value v = rt::functions().call("KELPDBT", {Value::integer(id)});
        EXPECT_EQ(opt_text(v), memo ? memo : "<nil>") << id;
    }
}

TEST_F(PersonnelTables, CountriesMarkTheUnionMembers) {
    const std::pair<const char*, bool> cases[] = {
        {"PL", true},  {"DE", true},  {"GB", true},  {"HR", true},  {"IT", true}, {"SE", true},  {"CY", true},
        {"NO", false}, {"CH", false}, {"US", false}, {"pl", false}, {"", false},  {"PLN", false}};
    for (const auto& [code, member] : cases)
        EXPECT_EQ(rt::functions().call("TOUE", {Value(code)}).logical(), member) << code;
    EXPECT_FALSE(rt::functions().call("TOUE", std::vector<Value>{}).logical());
}

}  // namespace
