// The data archive on 100 MB in 14 files of 1 to 20 MB (half of every file runs of one byte, half varied bytes):
// a backup without and with run-length packing, and the restore of the packed archive (every file rebuilt into its
// temporary file, checked and installed). Peak memory is reported (maxrss_kb): it stays that of one block whatever
// the file sizes.
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "archive/archive.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"

namespace {

using namespace hr::arc;

// Answers every question with its first button ("Koniec" at the end) and confirms every dialog.
class QuietUi : public ArchiveUi {
public:
    int ask(std::string_view, const std::vector<std::string>& b) override {
        return !b.empty() && b[0] == "Raport" ? 2 : 1;
    }
    int choose(std::string_view, const std::vector<std::string>&, int) override { return 1; }
    std::optional<Picked> pick(std::string_view, const std::vector<PickItem>&, std::string_view) override {
        return Picked{{1}, 1};
    }
    bool backup_dialog(RunState& s, std::string_view, const std::vector<std::string>&) override {
        if (s.part == 1) s.compression = compression;
        return true;
    }
    std::optional<std::string> folder_form(std::string_view, std::string_view) override { return std::nullopt; }
    void progress(std::string_view, std::string_view, double, double) override {}
    void status(std::string_view) override {}
    void print(const Report&) override {}
    int compression = 0;
};

const std::vector<int> kSizesMb{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 20};  // 100 MB

struct Scratch {
    std::filesystem::path root;
    Scratch() {
        root = std::filesystem::temp_directory_path() / ("bench-arc-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        rt::fs::set_root(root);
        rt::fs::make_dirs("A:\\");
        rt::fs::make_dirs("C:\\DANE\\");
        std::mt19937 rng(1);
        std::string block(1 << 20, '\0');
        for (std::size_t f = 0; f < kSizesMb.size(); ++f) {
            std::ofstream out(rt::fs::native_path("C:\\DANE\\F" + std::to_string(f) + ".DBF"), std::ios::binary);
            for (int mb = 0; mb < kSizesMb[f]; ++mb) {
                for (std::size_t i = 0; i < block.size(); ++i)
                    block[i] = i % 8192 < 4096 ? static_cast<char>('A' + i / 8192 % 26) : static_cast<char>(rng());
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

Catalogue definition() {
    Catalogue c = ARCCREATE(6, std::string(" 1"));
    ARCADDGROUP(c, "Dane", "C:\\DANE\\", 1, "00_ZA2");
    ARCADDFILE(c, "F*.DBF", 1);
    return c;
}

void report_memory(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["maxrss_kb"] = static_cast<double>(u.ru_maxrss);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100 * (1 << 20));
}

void Backup(benchmark::State& state) {
    scratch();
    QuietUi ui;
    ui.compression = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Catalogue c = definition();
        RunState s = ARCCONTROL(rt::Value("BENCH"));
        if (!ARCHIVE(ui, c, s)) state.SkipWithError("backup failed");
    }
    report_memory(state);
}
BENCHMARK(Backup)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void Restore(benchmark::State& state) {
    scratch();
    QuietUi ui;
    ui.compression = 2;
    Catalogue made = definition();
    RunState s = ARCCONTROL(rt::Value("BENCH"));
    if (!ARCHIVE(ui, made, s)) state.SkipWithError("backup failed");
    for (auto _ : state) {
        Catalogue c = made;
        for (GroupRecord& g : c.groups)
            for (FileRecord& f : g.files) f.slot = RestoreSlot{};
        RunState r = ARCCONTROL(rt::Value("BENCH"));
        if (!RESTORE(ui, r, c)) state.SkipWithError("restore failed");
    }
    report_memory(state);
}
BENCHMARK(Restore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
