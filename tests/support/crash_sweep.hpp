// A crash sweep: an operation run again and again from the same files, with its n-th file change (n = 1, 2, ...)
// failing or ending the process, until a run ends before reaching n; after each run the test opens the tables
// again and checks what it finds. Here: the folder's files put back between runs, what the tables hold as another
// program reads them, the index check of every open order, the journals left behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog/journal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "test_support.hpp"

namespace testsupport {

// The files of a folder, put back whole (files made since then removed): the same start for every run.
class FolderCopy {
public:
    explicit FolderCopy(std::filesystem::path folder) : folder_(std::move(folder)) {
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.is_regular_file()) files_[e.path().filename().string()] = read_bytes(e.path());
    }
    // Only what differs is written again.
    void put_back() const {
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.is_regular_file() && !files_.count(e.path().filename().string())) std::filesystem::remove(e.path());
        for (const auto& [name, bytes] : files_) {
            const std::filesystem::path p = folder_ / name;
            std::error_code ec;
            if (std::filesystem::file_size(p, ec) != bytes.size() || ec || read_bytes(p) != bytes)
                write_bytes(p, bytes);
        }
    }

private:
    std::filesystem::path folder_;
    std::map<std::string, std::string> files_;
};

// Every live record of each open table (deleted ones left out), sorted, by alias: what another program reading
// the tables sees.
using TablesState = std::map<std::string, std::vector<std::string>>;
inline TablesState tables_state() {
    TablesState out;
    auto& ws = rt::dbf::ws();
    for (int n = 1; n <= rt::dbf::kMaxAreas; ++n) {
        auto& wa = ws.area(n);
        if (!wa.used()) continue;
        std::vector<std::string>& rows = out[wa.alias()];
        const std::uint32_t count = wa.reccount();
        for (std::uint32_t r = 1; r <= count; ++r) {
            wa.go_to(r);
            if (!wa.deleted()) rows.push_back(wa.record_buffer());
        }
        std::sort(rows.begin(), rows.end());
    }
    return out;
}

// "" when every table holds the rows of `before`, or every one those of `after`: an operation is whole or absent
// across its tables. Otherwise the tables that differ from each.
inline std::string mixed_tables(const TablesState& now, const TablesState& before, const TablesState& after) {
    if (now == before || now == after) return "";
    auto differing = [&](const TablesState& other) {
        std::string out;
        for (const auto& [alias, rows] : now) {
            const auto o = other.find(alias);
            if (o == other.end() || o->second != rows) out += alias + " ";
        }
        return out;
    };
    return "not as before: " + differing(before) + "; not as after: " + differing(after);
}

// The faults of the open orders of every open table ("" when every index is exact).
inline std::string index_faults() {
    std::string out;
    auto& ws = rt::dbf::ws();
    for (int n = 1; n <= rt::dbf::kMaxAreas; ++n) {
        auto& wa = ws.area(n);
        if (!wa.used()) continue;
        for (std::size_t o = 1; o <= wa.order_count(); ++o)
            if (auto f = wa.verify_order(static_cast<int>(o))) out += wa.alias() + ": " + *f + "\n";
    }
    return out;
}

// The open tables whose files hold bytes past their last record besides the end-of-file mark (a torn append that
// programs reading to the end of the file take for a row), "" when none.
inline std::string torn_tails() {
    std::string out;
    auto& ws = rt::dbf::ws();
    for (int n = 1; n <= rt::dbf::kMaxAreas; ++n) {
        auto& wa = ws.area(n);
        if (!wa.used()) continue;
        const std::string bytes = read_bytes(wa.table().path());
        if (bytes.size() < 12) continue;
        auto num = [&](std::size_t at, int len) {
            std::uint64_t v = 0;
            for (int i = len - 1; i >= 0; --i)
                v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
            return v;
        };
        const std::uint64_t end = num(8, 2) + num(4, 4) * num(10, 2);
        if (bytes.size() > end + 1) out += wa.alias() + ": " + std::to_string(bytes.size() - end - 1) + " bytes\n";
    }
    return out;
}

// The operation journals in a folder: all of them, or only those whose first entry (the operation's name) is
// whole, which the next open tells about.
inline int journals_in(const std::filesystem::path& folder, bool begun_only = false) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = rt::upper(e.path().filename().string());
        if (name.rfind("DVJ", 0) != 0 || !name.ends_with(".JRN")) continue;
        if (begun_only) {
            const std::string b = read_bytes(e.path());
            constexpr std::size_t kHead = 24;  // then the first entry: its length, type and payload, a checksum
            if (b.size() < kHead + 4) continue;
            std::size_t len = 0;
            for (int i = 3; i >= 0; --i)
                len = (len << 8) | static_cast<unsigned char>(b[kHead + static_cast<std::size_t>(i)]);
            if (b.size() < kHead + 4 + len + 4) continue;
        }
        ++n;
    }
    return n;
}

// The copies of tables an operation's journal keeps beside it ("DVJ<pid>_<n>.K<table>").
inline int journal_copies_in(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = rt::upper(e.path().filename().string());
        if (name.rfind("DVJ", 0) == 0 && e.path().extension().string().rfind(".K", 0) == 0) ++n;
    }
    return n;
}

// What the next clerk to log in is told after the recovery: once, naming the operation, when its journal was
// begun; nothing otherwise.
inline void expect_interrupted_notice(const std::string& operation, bool journal_begun) {
    const std::vector<std::string> notices = hr::take_interrupted_notices("");
    if (journal_begun) {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(rt::cp852_to_utf8(notices[0]).find(operation), std::string::npos) << rt::cp852_to_utf8(notices[0]);
    } else {
        EXPECT_TRUE(notices.empty()) << rt::cp852_to_utf8(notices[0]);
    }
}

struct SweepKind {
    rt::fs::fault::Kind kind;
    rt::fs::fault::Effect effect;
    const char* name;
};
// Every change of a run failing or ending it: writes (a crash, a torn write, a failure) and renames and unlinks
// (a crash, a failure). A failure raises its error where the program's handler ends the program (FatalErrors).
inline const std::vector<SweepKind>& every_fault() {
    using rt::fs::fault::Effect;
    using rt::fs::fault::Kind;
    static const std::vector<SweepKind> kinds = {{Kind::write, Effect::crash, "crash at write"},
                                                 {Kind::write, Effect::torn, "torn write"},
                                                 {Kind::write, Effect::fail, "failed write"},
                                                 {Kind::name, Effect::crash, "crash at rename/unlink"},
                                                 {Kind::name, Effect::fail, "failed rename/unlink"}};
    return kinds;
}

// While alive, an error raised once the plan's change failed ends the "process" there, as the program's handler
// ends the program on it: nothing more reaches the files. Errors before it are thrown as usual.
class FatalErrors {
public:
    FatalErrors()
        : before_(rt::set_error_handler([](const rt::ErrorInfo&) {
              if (rt::fs::fault::fired()) rt::fs::fault::end_here();
              return rt::Value();
          })) {}
    ~FatalErrors() { rt::set_error_handler(std::move(before_)); }
    FatalErrors(const FatalErrors&) = delete;
    FatalErrors& operator=(const FatalErrors&) = delete;

private:
    rt::ErrorHandler before_;
};

// Runs `round(plan)` for n = 1, 2, ... of each kind, until a round whose n the run did not reach (`round` runs the
// operation under the plan and says whether the plan fired); a fatal failure ends the sweep.
inline void sweep(const std::vector<SweepKind>& kinds, const std::function<bool(const rt::fs::fault::Plan&)>& round) {
    for (const SweepKind& k : kinds) {
        for (std::uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(n));
            const bool fired = round({k.kind, n, k.effect});
            rt::fs::fault::disarm();
            if (::testing::Test::HasFatalFailure() || !fired) break;
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace testsupport
