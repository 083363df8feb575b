// 500 pages of 60 full lines, with bold and density tokens, written through PRNDEVOUT onto the page printer and
// composed as one PDF document (the print system is a sink that keeps only the document's size).
#include <benchmark/benchmark.h>

#include "printing/printer_module.hpp"
#include "printing/printer_text.hpp"
#include "printing/std_printer.hpp"
#include "runtime/platform/print_system.hpp"
#include "runtime/xbase/value.hpp"

namespace {

// Times the writing and composing of a long document with nothing reaching a real printer. The
// benchmark installs this sink as the print system; each iteration then creates a printer, makes
// it the module's current one, sends it 30,000 identical lines and ends the document. The sink
// accepts any destination name, answers each submitted document with success and remembers the
// size of the last one only.
class Sink : public rt::platform::PrintSystem {
public:
    std::size_t bytes = 0;
    std::optional<rt::platform::PrintDestination> destination(std::string_view name) override {
        return rt::platform::PrintDestination{
            .name = std::string(name), .accepting = true, .is_default = true, .reason = {}};
    }
    std::vector<rt::platform::PrintDestination> destinations() override { return {}; }
    std::optional<rt::platform::PrintMedia> default_media(std::string_view) override { return std::nullopt; }
    rt::platform::PrintJobResult submit(std::string_view, std::string_view, std::string_view,
                                        std::string_view document) override {
        bytes = document.size();
        return {.ok = true, .job_id = 1, .reason = {}};
    }
};

void BM_PrinterPages(benchmark::State& state) {
    auto sink = std::make_unique<Sink>();
    // Ownership passes to the print system on the next line; this pointer keeps the size readable
    // and holds only while the sink stays installed.
    Sink* s = sink.get();
    rt::platform::set_print_system(std::move(sink));
    const std::string plain(64, 'x');
    const std::string line = "~~BON   Pozycja~~BOFF  " + plain + "~~W12   " + std::string(8, '9') + "~~W10   ";
    for (auto _ : state) {
        auto p = std::make_shared<hr::Win_StdPrn>("Q");
        p->create();
        p->set_font(hr::FontRequest{"Courier New CE", 10, 10, 238});
        // The height comes from the font just chosen, so this has to follow set_font.
        p->set_line_height(p->font_char_height());
        hr::printer_module().swap_printer(p);
        p->start_doc("benchmark");
        for (int page = 0; page < 500; ++page) {
            // Page 0 needs no break before it, so 500 pages take 499 breaks.
            if (page) p->new_page();
            for (int row = 0; row < 60; ++row) {
                p->set_prc(row, 0);
                hr::PRNDEVOUT(rt::Value(line));
            }
        }
        p->end_doc();
        hr::printer_module().swap_printer(nullptr);
    }
    state.counters["pdf_bytes"] = static_cast<double>(s->bytes);
}
BENCHMARK(BM_PrinterPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
