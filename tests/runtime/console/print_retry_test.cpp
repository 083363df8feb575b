// A print error under an installed error handler: the handler's "retry" writes again, also after it sent the
// printer to another file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console/device.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "support/test_support.hpp"

namespace {

class PrintRetry : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    rt::OutputDevice dev;
    std::vector<rt::ErrorInfo> asked;

    void SetUp() override {
        auto map = rt::fs::drive_map();
        map.drives['C'] = dir.path();
        map.drives['D'] = "/dev";
        rt::fs::set_drive_map(map);
        dev.set_device(rt::DeviceKind::Printer);
    }
    void TearDown() override { dev.close_printer_file(); }
};

TEST_F(PrintRetry, RetryWritesAgainThenToTheFileTheHandlerChose) {
    dev.set_printer_file("D:\\FULL");  // every write fails: no space left
    rt::set_error_handler([this](const rt::ErrorInfo& e) {
        asked.push_back(e);
        if (asked.size() == 2) dev.set_printer_file("C:\\X.PRN");
        return rt::Value(true);
    });
    dev.devpos(0, 2);
    dev.devout_text("ABC");
    ASSERT_EQ(asked.size(), 2u);  // the first retry met the full device again
    EXPECT_EQ(asked[0].gen_code, rt::EG_PRINT);
    EXPECT_TRUE(asked[0].can_retry);
    EXPECT_EQ(testsupport::read_bytes(dir / "X.PRN"), "  ABC");
    EXPECT_EQ(dev.pcol(), 5);
}

TEST_F(PrintRetry, WithoutAPrintFileTheErrorIsAskedAndThrownWhenNotRetried) {
    rt::set_error_handler([this](const rt::ErrorInfo& e) {
        asked.push_back(e);
        return rt::Value();
    });
    EXPECT_THROW(dev.devout_text("A"), rt::Error);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].gen_code, rt::EG_PRINT);
}

}  // namespace
