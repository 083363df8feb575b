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

// A job kept in memory and submitted whole.
class BufferedJob : public PrintJob {
public:
    BufferedJob(PrintSystem& ps, std::string_view dest, std::string_view title, std::string_view format)
        : ps_(ps), dest_(dest), title_(title), format_(format) {}
    bool write(std::string_view bytes) override {
        doc_.append(bytes);
        return true;
    }
    PrintJobResult finish() override {
        PrintJobResult r = ps_.submit(dest_, title_, format_, doc_);
        reason_ = r.reason;
        return r;
    }
    void cancel() override { doc_.clear(); }

private:
    PrintSystem& ps_;
    std::string dest_, title_, format_, doc_;
};

// A job streamed to the scheduler on a connection of its own, so other requests may run meanwhile.
class CupsJob : public PrintJob {
public:
    ~CupsJob() override {
        if (open_) cancel();
        if (http_) httpClose(http_);
        if (info_) cupsFreeDestInfo(info_);
        if (dest_) cupsFreeDests(1, dest_);
    }
    bool start(std::string_view dest, std::string_view title, std::string_view format) {
        const std::string d(dest), t(title), f(format);
        dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, d.c_str(), nullptr);
        if (!dest_) return fail();
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http_) return fail();
        info_ = cupsCopyDestInfo(http_, dest_);
        if (cupsCreateDestJob(http_, dest_, info_, &job_, t.c_str(), 0, nullptr) != IPP_STATUS_OK) return fail();
        if (cupsStartDestDocument(http_, dest_, info_, job_, t.c_str(), f.c_str(), 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE) {
            cupsCancelDestJob(http_, dest_, job_);
            return fail();
        }
        open_ = true;
        return true;
    }
    bool write(std::string_view bytes) override {
        if (!open_) return false;
        if (bytes.empty()) return true;
        if (cupsWriteRequestData(http_, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE) return true;
        return fail();
    }
    PrintJobResult finish() override {
        PrintJobResult r;
        if (!open_) {
            r.reason = reason_;
            return r;
        }
        open_ = false;
        if (cupsFinishDestDocument(http_, dest_, info_) > IPP_STATUS_OK_EVENTS_COMPLETE) {
            fail();
            cupsCancelDestJob(http_, dest_, job_);
            r.reason = reason_;
            return r;
        }
        r.ok = true;
        r.job_id = job_;
        return r;
    }
    void cancel() override {
        if (!open_) return;
        open_ = false;
        // The connection is dropped in the middle of the document, so the scheduler never gets a whole one; then
        // the job is removed.
        httpClose(http_);
        http_ = nullptr;
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest_->name, job_, 0);
    }

private:
    bool fail() {
        reason_ = cupsLastErrorString();
        return false;
    }
    cups_dest_t* dest_ = nullptr;
    cups_dinfo_t* info_ = nullptr;
    http_t* http_ = nullptr;
    int job_ = 0;
    bool open_ = false;
};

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

    std::optional<DocumentDefaults> document_defaults(std::string_view name) override {
        Dest d(name);
        if (!d.d) return std::nullopt;
        DestInfo info(d.d);
        if (!info.info) return std::nullopt;
        DocumentDefaults out;
        if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.d, info.info, CUPS_ORIENTATION))
            out.landscape =
                ippGetInteger(a, 0) == IPP_ORIENT_LANDSCAPE || ippGetInteger(a, 0) == IPP_ORIENT_REVERSE_LANDSCAPE;
        if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.d, info.info, "printer-resolution")) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int x = ippGetResolution(a, 0, &y, &units);
            out.dpi = units == IPP_RES_PER_INCH ? x : static_cast<int>(x * 2.54 + 0.5);
        }
        return out;
    }

    bool set_user_default(std::string_view name) override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        bool found = false;
        for (int i = 0; i < n; ++i) {
            dests[i].is_default = !dests[i].instance && name == dests[i].name;
            found = found || dests[i].is_default;
        }
        const bool ok = found && cupsSetDests2(CUPS_HTTP_DEFAULT, n, dests) == 0;
        cupsFreeDests(n, dests);
        return ok;
    }

    std::unique_ptr<PrintJob> start_job(std::string_view destination, std::string_view title, std::string_view format,
                                        std::string& reason) override {
        auto job = std::make_unique<CupsJob>();
        if (!job->start(destination, title, format)) {
            reason = job->reason();
            return nullptr;
        }
        return job;
    }
};

std::unique_ptr<PrintSystem>& installed() {
    static std::unique_ptr<PrintSystem> s;
    return s;
}

}  // namespace

std::unique_ptr<PrintJob> PrintSystem::start_job(std::string_view destination, std::string_view title,
                                                 std::string_view format, std::string& reason) {
    if (!this->destination(destination)) {
        reason = "The printer or class does not exist.";
        return nullptr;
    }
    return std::make_unique<BufferedJob>(*this, destination, title, format);
}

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
