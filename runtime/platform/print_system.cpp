#include "runtime/platform/print_system.hpp"

#include <cups/cups.h>

#include <cstring>

#include "runtime/state/state_reset.hpp"

namespace rt::platform {

namespace {

// cupsGetNamedDest's result, freed on every way out.
struct Dest {
    cups_dest_t* d = nullptr;
    explicit Dest(std::string_view name) {
        const std::string n(name);
        d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.c_str(), nullptr);
    }
    ~Dest() {
        if (d) cupsFreeDests(1, d);
    }
    Dest(const Dest&) = delete;
    Dest& operator=(const Dest&) = delete;
};

struct DestInfo {
    cups_dinfo_t* info = nullptr;
    explicit DestInfo(cups_dest_t* d) : info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {}
    ~DestInfo() {
        if (info) cupsFreeDestInfo(info);
    }
    DestInfo(const DestInfo&) = delete;
    DestInfo& operator=(const DestInfo&) = delete;
};

std::string option(const cups_dest_t* d, const char* name) {
    const char* v = cupsGetOption(name, d->num_options, d->options);
    return v ? v : "";
}

PrintDestination describe(const cups_dest_t* d) {
    PrintDestination p;
    p.name = d->name;
    // A destination that does not say is taken as accepting: the scheduler refuses the job if it is not.
    const std::string accepting = option(d, "printer-is-accepting-jobs");
    p.accepting = accepting.empty() || accepting == "true";
    p.is_default = d->is_default != 0;
    p.reason = option(d, "printer-state-reasons");
    if (p.reason == "none") p.reason.clear();
    return p;
}

class CupsPrintSystem : public PrintSystem {
public:
    std::optional<PrintDestination> destination(std::string_view name) override {
        if (name.empty()) return std::nullopt;
        Dest d(name);
        if (!d.d) return std::nullopt;
        return describe(d.d);
    }

    std::vector<PrintDestination> destinations() override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<PrintDestination> out;
        for (int i = 0; i < n; ++i) {
            if (dests[i].instance) continue;
            out.push_back(describe(&dests[i]));
        }
        cupsFreeDests(n, dests);
        return out;
    }

    std::optional<PrintMedia> default_media(std::string_view name) override {
        Dest d(name);
        if (!d.d) return std::nullopt;
        DestInfo info(d.d);
        if (!info.info) return std::nullopt;
        cups_size_t size{};
        if (!cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d.d, info.info, 0, &size)) return std::nullopt;
        // CUPS gives hundredths of millimetres.
        return PrintMedia{.name = size.media,
                          .width_mm = size.width / 100.0,
                          .length_mm = size.length / 100.0,
                          .left_mm = size.left / 100.0,
                          .right_mm = size.right / 100.0,
                          .top_mm = size.top / 100.0,
                          .bottom_mm = size.bottom / 100.0};
    }

    PrintJobResult submit(std::string_view destination, std::string_view title, std::string_view format,
                          std::string_view document) override {
        PrintJobResult r;
        Dest d(destination);
        if (!d.d) {
            r.reason = cupsLastErrorString();
            return r;
        }
        DestInfo info(d.d);
        const std::string t(title), f(format);
        int job = 0;
        if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, d.d, info.info, &job, t.c_str(), 0, nullptr) != IPP_STATUS_OK) {
            r.reason = cupsLastErrorString();
            return r;
        }
        bool ok = cupsStartDestDocument(CUPS_HTTP_DEFAULT, d.d, info.info, job, t.c_str(), f.c_str(), 0, nullptr, 1) ==
                  HTTP_STATUS_CONTINUE;
        for (std::size_t at = 0; ok && at < document.size(); at += 65536) {
            const std::size_t n = std::min<std::size_t>(65536, document.size() - at);
            ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.data() + at, n) == HTTP_STATUS_CONTINUE;
        }
        // Finishing is needed even after a failed write: it reads the scheduler's answer.
        const ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, d.d, info.info);
        if (!ok || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
            r.reason = cupsLastErrorString();
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, d.d, job);
            return r;
        }
        r.ok = true;
        r.job_id = job;
        return r;
    }
};

std::unique_ptr<PrintSystem>& installed() {
    static std::unique_ptr<PrintSystem> s;
    return s;
}

}  // namespace

std::unique_ptr<PrintSystem> make_cups_print_system() { return std::make_unique<CupsPrintSystem>(); }

PrintSystem& print_system() {
    static std::unique_ptr<PrintSystem> cups = make_cups_print_system();
    return installed() ? *installed() : *cups;
}

void set_print_system(std::unique_ptr<PrintSystem> s) { installed() = std::move(s); }

namespace {

const rt::StateReset print_system_reset(
    "runtime: print system", [] { set_print_system(nullptr); }, rt::ResetStage::Runtime);

}  // namespace

}  // namespace rt::platform
