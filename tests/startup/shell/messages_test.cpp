// Messages between users in real processes: the other working users get one file each, the sender none; the
// recipient reads it (shown on top, the file gone); unsafe characters of the text never reach the file name.
#include <algorithm>

#include "catalog/holder.hpp"
#include "runtime/fs/files.hpp"
#include "startup/shell/shell.hpp"
#include "startup/users/user.hpp"
#include "startup/users/users_fixture.hpp"

namespace {

class Messages : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        make_users({{" 0", "ADMIN", "Administrator", std::string("Adm1n")},
                    {" 1", "ADAM", "Adam Nowak", std::string("ab")},
                    {" 2", "EWA", "Ewa Kos", std::string("ew")},
                    {" 3", "OLA", "Ola Lis", std::string("ol")},
                    {" 4", "OLA-B", "Ola Bak", std::string("ob")}});
        EXPECT_TRUE(hr::open_users_table());
        reset();
    }
    static std::function<bool()> login_as(std::string ident, std::string password) {
        return [ident, password] {
            hr::users_state() = {};
            return hr::H_CHECK(true, {}, 6, ident, password);
        };
    }
    static std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const auto& e : rt::fs::list_dir(hr::messages_folder() + "*.*")) out.push_back(e.name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Messages, OneFileForEachOtherWorkingUserNoneForTheSenderAndTheRecipientReadsIt) {
    cattest::Holder adam(login_as("ADAM", "ab"));
    cattest::Holder ewa(login_as("EWA", "ew"));
    ASSERT_TRUE(adam.taken());
    ASSERT_TRUE(ewa.taken());
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("OLA"), std::string("ol")));

    EXPECT_EQ(hr::SENDMSGTOUSERS(std::string("Ala ma kota   ")), 2);
    EXPECT_EQ(files(), (std::vector<std::string>{"$$$-ADAM-Ala ma kota OLA", "$$$-EWA-Ala ma kota OLA"}));
    EXPECT_TRUE(hr::GETMSGSTOME().empty());

    // EWA ends; ADAM's process goes too, and this process logs in as ADAM to read his.
    ewa.release();
    adam.release();
    reset();
    hr::users_state() = {};
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("ADAM"), std::string("ab")));
    const std::vector<std::string> mine = hr::GETMSGSTOME();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].rfind("$$$-ADAM-Ala ma kota OLA ", 0), 0u) << mine[0];
    // The box waits for a key: what it shows is read while it waits.
    std::string shown;
    hc->set_key(rt::key::F5, [&](const rt::KeyCallContext&) {
        for (int r = 0; r < hc->screen_rows(); ++r) shown += hc->screen_text(r) + "\n";
    });
    hc.input().push_key(rt::key::F5);
    hc.input().push_key(rt::key::Enter);
    hr::READMSGSFROMUSERS();
    EXPECT_NE(shown.find("Ala ma kota OLA"), std::string::npos) << shown;
    EXPECT_EQ(files(), (std::vector<std::string>{"$$$-EWA-Ala ma kota OLA"}));
}

TEST_F(Messages, TextsWithSeparatorsOrControlBytesStayOneFileNameBelowTheLimit) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"a/b\\c", "$$$-EWA-a_b_c OLA"},
        {"../../etc", "$$$-EWA-.._.._etc OLA"},
        {std::string("x\ty\x01z"), "$$$-EWA-x_y_z OLA"},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::message_file_name("EWA", c.text, "OLA"), c.expected) << c.text;
    // A long text of Polish letters (two bytes each on disk) is cut so the name fits.
    const std::string name = hr::message_file_name("EWA", std::string(300, '\xA5'), "OLA");
    EXPECT_LE(rt::cp852_to_utf8(name).size(), 254u);
    EXPECT_EQ(name.substr(name.size() - 4), " OLA");
    EXPECT_GT(name.size(), 100u);
}

TEST_F(Messages, AUserNeverReadsTheMessagesOfALongerIdentifierHisBegins) {
    // "OLA-B" begins with "OLA-": a file for OLA-B also fits OLA's pattern.
    std::error_code ec;
    rt::fs::make_dirs(hr::messages_folder(), ec);
    for (const char* n : {"$$$-OLA-B-hej OLA", "$$$-OLA-czesc EWA"})
        rt::fs::open_file(hr::messages_folder() + n, rt::fs::Access::write, rt::fs::Disposition::create_always);
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("OLA"), std::string("ol")));
    const std::vector<std::string> mine = hr::GETMSGSTOME();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].rfind("$$$-OLA-czesc EWA ", 0), 0u);
    hr::CLEARMSGSTOME();
    EXPECT_EQ(files(), (std::vector<std::string>{"$$$-OLA-B-hej OLA"}));
}

}  // namespace
