// A print error under an installed error handler: the handler's "retry" writes again, also after it sent the
// printer to another file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console/device.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "support/small_disk.hpp"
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

// A print file on a disk that fills up: when nobody retries, the print stops and leaves nothing of itself there (a
// file made for it goes, one it appended to is cut back); when the handler sends the print on into another file,
// the new one holds the whole print and the failed one goes.
TEST_F(PrintRetry, APrintFileOnAFullDiskIsNotLeftLookingLikeThePrint) {
    testsupport::SmallDisk disk(64 * 1024);
    if (!disk.ready()) GTEST_SKIP() << "mounting a small disk needs the right to mount";
    disk.map_as('E');
    const std::string line(200, 'x');
    auto print = [&] {
        dev.setprc(0, 0);
        for (int i = 0; i < 1000; ++i) {
            dev.devpos(i, 0);
            dev.devout_text(line);
        }
        dev.close_printer_file();
    };
    const std::filesystem::path out = disk.path() / "OUT.PRN";
    // stopped: nothing of the print stays
    for (const std::string before : {"", "earlier print\r\n"}) {
        SCOPED_TRACE(before.empty() ? "made for the print" : "appended to");
        std::filesystem::remove(out);
        if (!before.empty()) testsupport::write_bytes(out, before);
        dev.set_printer_file("E:\\OUT.PRN", !before.empty());
        try {
            print();
            ADD_FAILURE() << "the whole print fitted";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.info().os_code, 112);
        }
        EXPECT_FALSE(dev.has_printer_file());
        if (before.empty())
            EXPECT_FALSE(std::filesystem::exists(out));
        else
            EXPECT_EQ(testsupport::read_bytes(out), before);
    }
    // sent on into another file: the whole print is there
    std::filesystem::remove(out);
    rt::set_error_handler([this](const rt::ErrorInfo& e) {
        asked.push_back(e);
        dev.set_printer_file("C:\\X.PRN", false, true);
        return rt::Value(true);
    });
    dev.set_printer_file("E:\\OUT.PRN");
    print();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(out));
    std::string whole;
    for (int i = 0; i < 1000; ++i) whole += (i ? "\r\n" : "") + line;
    EXPECT_TRUE(testsupport::read_bytes(dir / "X.PRN") == whole);
    // the file in use named again (in other letters) once room was made: the print goes on in it, whole
    asked.clear();
    std::filesystem::remove(dir / "X.PRN");
    disk.fill();
    rt::set_error_handler([&](const rt::ErrorInfo& e) {
        asked.push_back(e);
        disk.empty();
        dev.set_printer_file("E:\\out.prn", false, true);
        return rt::Value(true);
    });
    dev.set_printer_file("E:\\OUT.PRN");
    dev.devout_text(line);
    dev.close_printer_file();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(testsupport::read_bytes(out), line);
}

}  // namespace
