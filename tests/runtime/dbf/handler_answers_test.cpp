// The table layer's errors under an installed error handler: an open refused because another holder has the table
// and a failed append lock are asked with a default answer possible, and fail as they do without a handler.
#include "fixture_util.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"

#include <gtest/gtest.h>

using namespace rt::dbf;

namespace {

class HandlerAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        install_workareas();
        path = dbftest::copy_fixtures(dir, {"PRACOW.DBF", "PRACOW.DBT"});
        previous = rt::set_error_handler([this](const rt::ErrorInfo& e) {
            asked.push_back(e);
            return rt::Value(false);
        });
    }
    void TearDown() override {
        rt::set_error_handler(previous);
        ws().close_all();
        ws().select(1);
    }
    static Workspace& ws() { return Workspace::instance(); }
    testsupport::TempDir dir;
    std::string path;
    std::vector<rt::ErrorInfo> asked;
    rt::ErrorHandler previous;
};

TEST_F(HandlerAnswers, ASharingViolationOnOpenIsAskedAndTheOpenFails) {
    ws().use(1, path, "", {OpenMode::Exclusive, false});
    EXPECT_THROW(ws().use(2, path, "X2", {OpenMode::Shared, false}), DbError);
    EXPECT_FALSE(ws().area(2).used());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].gen_code, rt::EG_OPEN);
    EXPECT_EQ(asked[0].os_code, kDosSharingViolation);
    EXPECT_TRUE(asked[0].can_default);
}

TEST_F(HandlerAnswers, AFailedAppendLockIsAskedAndTheAppendFailsQuietly) {
    ws().use(1, path, "", {OpenMode::Shared, false});
    auto& wa = ws().area(1);
    std::uint32_t before = wa.reccount();
    // Another holder of the append lock (an open file description of its own).
    int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1000000000;
    fl.l_len = 1;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
    EXPECT_FALSE(wa.append_blank());
    ::close(fd);
    EXPECT_EQ(wa.reccount(), before);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].gen_code, rt::EG_APPENDLOCK);
    EXPECT_TRUE(asked[0].can_default);
    EXPECT_TRUE(wa.append_blank());  // free again: no question
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(HandlerAnswers, ExpectedFailuresInsideTheTableLayerAreNotAsked) {
    // Creating a table whose file does not exist yet, and opening indexes that are being replaced, catch "file not
    // found" on the way: the handler hears nothing.
    std::string fresh = (dir / "NOWA.DBF").string();
    FieldDef f;
    f.name = "A";
    f.type = 'C';
    f.len = 5;
    Workspace::create(fresh, {f});
    ws().use(3, fresh, "", {OpenMode::Exclusive, false});
    IndexSpec spec;
    spec.key = "A";
    ws().area(3).order_create((dir / "NOWA.NTX").string(), spec);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
