// An upgrade that fails while files change names must leave the table under its own names, byte for byte, and
// delete scratch files only once that is so.
#include "catalog_fixture.hpp"

namespace {

using rt::Value;

class UpgradeFailure : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2), fld("OPIS", 'M', 10)},
                   {{Value("01"), Value("pierwszy opis")}, {Value("02"), Value("drugi")}});
        dbf_before = bytes_of("C:\\WORK\\P.DBF");
        dbt_before = bytes_of("C:\\WORK\\P.DBT");
    }
    // Makes the renames whose 1-based numbers are in `failing` fail with access denied.
    void fail_renames(std::set<int> failing) {
        hr::set_upgrade_file_ops({[this, failing](const std::string& from, const std::string& to, std::error_code& ec) {
            renames.push_back(from + " -> " + to);
            if (failing.count(static_cast<int>(renames.size()))) {
                ec = rt::fs::make_dos_error(rt::fs::dos::access_denied);
                return false;
            }
            return rt::fs::rename_file(from, to, rt::fs::Overwrite::no, ec);
        }});
    }
    hr::Descriptor descriptor() {
        return adhoc(100, "P", "P.DBF", {entry("NR", 'C', 2), entry("OPIS", 'M', 10), entry("NOWE", 'N', 3, 0)});
    }
    std::vector<std::string> scratch_files() {
        std::vector<std::string> out;
        for (const auto& e : rt::fs::list_dir(""))
            if (e.name[0] == '$') out.push_back(e.name);
        return out;
    }

    std::string dbf_before, dbt_before;
    std::vector<std::string> renames;
};

TEST_F(UpgradeFailure, EachFailingRenameLeavesTheOriginals) {
    // 1 DBF aside, 2 memo aside, 3 new DBF in, 4 new memo in.
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        renames.clear();
        ui->asked.clear();
        fail_renames({k});
        auto d = descriptor();
        EXPECT_FALSE(hr::DBFOPEN(d, "P"));
        ASSERT_EQ(ui->asked.size(), 1u);
        const std::string& box = ui->asked[0].text;
        EXPECT_EQ(box.rfind("Błąd aktualizacj zbioru .\\P.DBF; Błąd zarządzania zbiorami roboczymi"_cp, 0), 0u) << box;
        EXPECT_NE(box.find("(DOS 5)"), std::string::npos) << box;
        EXPECT_GE(renames.size(), static_cast<std::size_t>(k));
        EXPECT_EQ(bytes_of("C:\\WORK\\P.DBF"), dbf_before);
        EXPECT_EQ(bytes_of("C:\\WORK\\P.DBT"), dbt_before);
        EXPECT_TRUE(scratch_files().empty());
        EXPECT_FALSE(ws().area(100).used());
    }
    // With the renames working again the same upgrade goes through and keeps the memo texts.
    hr::set_upgrade_file_ops({});
    auto d = descriptor();
    ASSERT_TRUE(hr::DBFOPEN(d, "P"));
    auto& wa = ws().area(100);
    wa.go_top();
    EXPECT_EQ(wa.get("OPIS").text(), "pierwszy opis");
    EXPECT_EQ(wa.field_count(), 3u);
    EXPECT_TRUE(scratch_files().empty());
}

TEST_F(UpgradeFailure, WhenTheOriginalsCannotComeBackNothingIsDeleted) {
    // The new DBF cannot take the name, and the old one cannot be put back either.
    fail_renames({3, 4, 5, 6, 7});
    auto d = descriptor();
    EXPECT_FALSE(hr::DBFOPEN(d, "P"));
    ASSERT_EQ(ui->asked.size(), 1u);
    const std::string& box = ui->asked[0].text;
    auto kept = scratch_files();
    ASSERT_FALSE(kept.empty());
    // Every kept file is named in the message, the old table's copies among them.
    bool old_dbf_kept = false;
    for (const auto& n : kept) {
        EXPECT_NE(box.find(n), std::string::npos) << n << " not in " << box;
        if (n.size() > 4 && n.substr(n.size() - 4) == ".$$F") {
            old_dbf_kept = true;
            EXPECT_EQ(bytes_of("C:\\WORK\\" + n), dbf_before);
        }
    }
    EXPECT_TRUE(old_dbf_kept);
}

TEST_F(UpgradeFailure, ScratchNamesAreUniqueAndCreatedExclusively) {
    // A file that a clock-based name would have hit is never touched.
    rt::fs::Fd f = rt::fs::create_exclusive("$45123.DBF");
    f.close();
    auto d = descriptor();
    ASSERT_TRUE(hr::DBFOPEN(d, "P"));
    EXPECT_EQ(scratch_files(), std::vector<std::string>{"$45123.DBF"});
}

}  // namespace
