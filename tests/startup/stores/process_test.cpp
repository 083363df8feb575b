// Stores of one file written by several processes at once, and a writer that dies midway.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "runtime/xbase/memfile.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/stores/memstore.hpp"
#include "startup/stores/stores.hpp"
#include "tests/startup/startup_fixture.hpp"

namespace {

using rt::MemEntry;
using rt::Value;

class StoreProcesses : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // Payroll's part of the file, which no writer of this module owns.
        foreign_ = {{"PLM_RB", Value::integer(7)}, {"PLM_PTR1", Value("Składki")}, {"INNY", Value("zostaje")}};
        for (int i = 0; i < 200; ++i) foreign_.push_back({"PLM_X" + std::to_string(i), Value(std::string(200, 'x'))});
        rt::write_mem_file(native("Pla_.mem"), foreign_);
    }
    // Runs `body` in a child process; the child's exit status tells whether it threw.
    static pid_t spawn(const std::function<void()>& body) {
        pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                body();
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        return pid;
    }
    static int wait_for(pid_t pid) {
        int st = 0;
        waitpid(pid, &st, 0);
        return st;
    }
    void expect_foreign_kept(const std::vector<MemEntry>& now) {
        for (const auto& f : foreign_) {
            const Value* v = hr::find_record(now, f.name);
            ASSERT_NE(v, nullptr) << f.name;
            EXPECT_EQ(*v, f.value) << f.name;
        }
    }
    std::vector<MemEntry> foreign_;
};

TEST_F(StoreProcesses, TwoStoresSavedAtOnceBothKeepTheirChange) {
    constexpr int kRounds = 40;
    pid_t a = spawn([] {
        for (int i = 1; i <= kRounds; ++i) {
            auto items = hr::INICZUSMEM();
            items[0] = Value("NKP" + std::to_string(i));
            if (!hr::ZAPZUSMEM(items)) throw 1;
        }
    });
    pid_t b = spawn([] {
        for (int i = 1; i <= kRounds; ++i) {
            auto items = hr::INICKZPMEM();
            items[2] = Value::integer(i);
            if (!hr::ZAPKZPMEM(items)) throw 1;
        }
    });
    EXPECT_EQ(wait_for(a), 0);
    EXPECT_EQ(wait_for(b), 0);
    auto now = rt::read_mem_file(native("Pla_.mem"));
    EXPECT_EQ(hr::find_record(now, "PLM_KONT")->text(), "NKP" + std::to_string(kRounds));
    EXPECT_EQ(hr::find_record(now, "PLM_WPIS")->number(), kRounds);
    expect_foreign_kept(now);
    // Saves leave no lock file behind.
    EXPECT_FALSE(std::filesystem::exists(native("Pla_.mem.LCK")));
}

TEST_F(StoreProcesses, WriterKilledMidwayLeavesAReadableFile) {
    for (int delay_ms : {3, 17, 41}) {
        pid_t w = spawn([] {
            for (int i = 1;; ++i) {
                auto items = hr::INICKZPMEM();
                items[2] = Value::integer(i);
                hr::ZAPKZPMEM(items);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        kill(w, SIGKILL);
        wait_for(w);
        std::vector<MemEntry> now;
        ASSERT_NO_THROW(now = rt::read_mem_file(native("Pla_.mem"))) << delay_ms;
        expect_foreign_kept(now);
        // The lock died with the writer: the next save goes through.
        auto items = hr::INICKZPMEM();
        items[3] = Value::integer(delay_ms);
        ASSERT_TRUE(hr::ZAPKZPMEM(items));
        EXPECT_EQ(hr::KZPMEM(4, true).number(), delay_ms);
        // A lock file the killed writer left goes with that save.
        EXPECT_FALSE(std::filesystem::exists(native("Pla_.mem.LCK"))) << delay_ms;
    }
}

}  // namespace
