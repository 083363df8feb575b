// Record lock and unlock pairs in a shared open, with lock tracking off and on: every pair with tracking writes and
// removes a row of the lock registry, which may cost at most 1 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/xbase/memvar.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::dbf::OpenMode;
using rt::dbf::Workspace;

constexpr int kRecords = 100;

// An installation in a scratch folder with a table of 100 records in the current folder C:\WORK.
struct Installation {
    std::filesystem::path root;
    std::string table;
    Installation() {
        root = std::filesystem::temp_directory_path() / ("bench-locks-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        rt::fs::set_root(root);
        rt::fs::make_dirs("C:\\TQ\\INSTAL");
        rt::fs::make_dirs("C:\\WORK");
        rt::fs::change_dir("C:\\WORK");
        rt::platform::set_registry_file(root / "registry.ini");
        hr::register_system_functions();
        table = rt::fs::native_path("C:\\WORK\\LISTA.DBF").string();
        rt::dbf::Table::create(table, {{"NAZW", 'C', 20, 0}});
        auto& ws = Workspace::instance();
        ws.use(1, table, "", {OpenMode::Exclusive, false});
        for (int i = 0; i < kRecords; ++i) {
            ws.area(1).append_blank();
            ws.area(1).put_text(0, "rekord " + std::to_string(i));
        }
        ws.close(1);
        // The registry's table, as after its first opening.
        hr::KELPOPEN(500, std::nullopt, "AP");
        hr::KELPCLOSE(500);
    }
    ~Installation() {
        Workspace::instance().close_all();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Installation& installation() {
    static Installation i;
    return i;
}

void lock_pairs(benchmark::State& state, bool tracking) {
    auto& inst = installation();
    if (tracking) {
        rt::memvars().declare_public("FLAGLOCKS") = rt::Value(true);
        if (!hr::OPENLOCKS() && !hr::ISOPENLOCKS()) {
            state.SkipWithError("the lock registry did not open");
            return;
        }
    }
    auto& ws = Workspace::instance();
    ws.use(5, inst.table, "LISTA", {OpenMode::Shared, false});
    auto& wa = ws.area(5);
    std::uint32_t rec = 0;
    for (auto _ : state) {
        rec = rec % kRecords + 1;
        wa.go_to(rec);
        if (!wa.lock_record(0)) state.SkipWithError("lock refused");
        wa.unlock_record(rec);
    }
    ws.close(5);
    if (tracking) hr::CLOSELOCKS();
    state.SetItemsProcessed(state.iterations());
}

void BM_LockPairsTrackingOff(benchmark::State& state) { lock_pairs(state, false); }
void BM_LockPairsTrackingOn(benchmark::State& state) { lock_pairs(state, true); }

}  // namespace

BENCHMARK(BM_LockPairsTrackingOff)->Iterations(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockPairsTrackingOn)->Iterations(10000)->Unit(benchmark::kMillisecond);
