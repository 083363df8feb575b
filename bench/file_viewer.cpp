// The text file viewer over a 20 MB print file: End (the last line and the page above it, as the viewer draws it)
// and a forward search from the first line that finds only the last one, with the bottom line's count drawn after
// every line passed, on a headless console.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/console/headless.hpp"
#include "screen/viewer/file_lines.hpp"
#include "screen/viewer/viewer.hpp"

namespace {

const std::filesystem::path& big_file() {
    static const std::filesystem::path p = [] {
        auto path = std::filesystem::temp_directory_path() / ("bench_viewer_" + std::to_string(::getpid()) + ".prn");
        std::ofstream out(path, std::ios::binary);
        std::string line(78, '.');
        std::size_t written = 0;
        for (long i = 0; written < 20u * 1024 * 1024; ++i) {
            const std::string text = "Pozycja " + std::to_string(i) + " " + line + "\r\n";
            out << text;
            written += text.size();
        }
        out << "OSTATNIA POZYCJA\r\n";
        return path;
    }();
    return p;
}

struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove(big_file(), ec);
    }
} cleanup;

void BM_ViewerEnd(benchmark::State& state) {
    hr::FileLines lines(::open(big_file().c_str(), O_RDONLY));
    for (auto _ : state) {
        lines.refresh();
        lines.go_first();
        lines.go_last();
        benchmark::DoNotOptimize(lines.skip(-19));
        benchmark::DoNotOptimize(lines.skip(19));
    }
}
BENCHMARK(BM_ViewerEnd)->Unit(benchmark::kMillisecond);

void BM_ViewerSearchToTheLastLine(benchmark::State& state) {
    rt::HeadlessConsole hc(25, 80);
    rt::ConsoleInstall install(hc.console());
    hr::FileLines lines(::open(big_file().c_str(), O_RDONLY));
    for (auto _ : state) {
        lines.refresh();
        lines.go_first();
        if (!hr::search_lines(lines, "ostatnia", false, true)) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_ViewerSearchToTheLastLine)->Unit(benchmark::kMillisecond);

}  // namespace
