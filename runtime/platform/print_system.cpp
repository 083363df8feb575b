/*
 * Answers questions about printers and sends print jobs through the CUPS client library, which is
 * loaded at run time, so a machine without it gets empty answers or a reason text. The lookups and
 * the whole-document submit use CUPS's default connection and free what they fetched before
 * returning. A streamed job opens a connection of its own and must go through start, then write,
 * then finish or cancel. Callers reach all this through print_system(), which prefers a
 * replacement set by set_print_system() and otherwise gives the CUPS one.
 */
#include "runtime/platform/print_system.hpp"

#include <cups/cups.h>

#include <cstring>
#include <optional>

#include "runtime/platform/shared_library.hpp"
#include "runtime/state/state_reset.hpp"

namespace rt::platform {

namespace {

// The CUPS client's functions, bound when printing first needs them.
struct Cups {
    // decltype takes each pointer's type from the CUPS header without referring to the function
    // itself, so the program needs no link to the library. The leading :: is needed because the
    // member has the same name as the function.
    decltype(&::cupsCancelDestJob) cupsCancelDestJob = nullptr;
    decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
    decltype(&::cupsCopyDestInfo) cupsCopyDestInfo = nullptr;
    decltype(&::cupsCreateDestJob) cupsCreateDestJob = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::cupsFindDestDefault) cupsFindDestDefault = nullptr;
    decltype(&::cupsFinishDestDocument) cupsFinishDestDocument = nullptr;
    decltype(&::cupsFreeDestInfo) cupsFreeDestInfo = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsGetDestMediaDefault) cupsGetDestMediaDefault = nullptr;
    decltype(&::cupsGetDests2) cupsGetDests2 = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::cupsSetDests2) cupsSetDests2 = nullptr;
    decltype(&::cupsStartDestDocument) cupsStartDestDocument = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippGetResolution) ippGetResolution = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
};

// Kept apart from the bound functions because its missing() text is still wanted as the failure
// reason when binding did not succeed.
const SharedLibrary& cups_library() {
    static const SharedLibrary lib("libcups.so.2", "libcups2");
    return lib;
}

// The lambda runs once, at the first call, and its outcome stays for the life of the process: a
// library installed later is not noticed until a restart.
const std::optional<Cups>& loaded_cups() {
    static const std::optional<Cups> api = []() -> std::optional<Cups> {
        const SharedLibrary& lib = cups_library();
        Cups c;
        // All or nothing: the chain stops at the first name that does not bind, and the whole
        // table is then refused. A function added to Cups must be added here too, or it stays null
        // while cups_ready() says true.
        const bool bound =
            lib.bind(c.cupsCancelDestJob, "cupsCancelDestJob") && lib.bind(c.cupsCancelJob2, "cupsCancelJob2") &&
            lib.bind(c.cupsCopyDestInfo, "cupsCopyDestInfo") && lib.bind(c.cupsCreateDestJob, "cupsCreateDestJob") &&
            lib.bind(c.cupsEncryption, "cupsEncryption") && lib.bind(c.cupsFindDestDefault, "cupsFindDestDefault") &&
            lib.bind(c.cupsFinishDestDocument, "cupsFinishDestDocument") &&
            lib.bind(c.cupsFreeDestInfo, "cupsFreeDestInfo") && lib.bind(c.cupsFreeDests, "cupsFreeDests") &&
            lib.bind(c.cupsGetDestMediaDefault, "cupsGetDestMediaDefault") &&
            lib.bind(c.cupsGetDests2, "cupsGetDests2") && lib.bind(c.cupsGetNamedDest, "cupsGetNamedDest") &&
            lib.bind(c.cupsGetOption, "cupsGetOption") && lib.bind(c.cupsLastErrorString, "cupsLastErrorString") &&
            lib.bind(c.cupsServer, "cupsServer") && lib.bind(c.cupsSetDests2, "cupsSetDests2") &&
            lib.bind(c.cupsStartDestDocument, "cupsStartDestDocument") &&
            lib.bind(c.cupsWriteRequestData, "cupsWriteRequestData") && lib.bind(c.httpClose, "httpClose") &&
            lib.bind(c.httpConnect2, "httpConnect2") && lib.bind(c.ippGetInteger, "ippGetInteger") &&
            lib.bind(c.ippGetResolution, "ippGetResolution") && lib.bind(c.ippPort, "ippPort");
        return bound ? std::optional<Cups>(c) : std::nullopt;
    }();
    return api;
}

bool cups_ready() { return loaded_cups().has_value(); }
// Only after cups_ready().
const Cups& cups() { return *loaded_cups(); }

// cupsGetNamedDest's result, freed on every way out.
struct Dest {
    cups_dest_t* d = nullptr;
    explicit Dest(std::string_view name) {
        // A string_view need not end in NUL, and CUPS takes C strings, hence the copy.
        const std::string n(name);
        d = cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.c_str(), nullptr);
    }
    ~Dest() {
        // CUPS frees destinations as an array, so a single one is passed as an array of one.
        if (d) cups().cupsFreeDests(1, d);
    }
    // A copy would free the same destination a second time.
    Dest(const Dest&) = delete;
    Dest& operator=(const Dest&) = delete;
};

// Owns the description CUPS builds of a destination's capabilities. The fetch can fail and leave
// info null, which the media and document lookups check before going on.
struct DestInfo {
    cups_dinfo_t* info = nullptr;
    explicit DestInfo(cups_dest_t* d) : info(cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {}
    ~DestInfo() {
        if (info) cups().cupsFreeDestInfo(info);
    }
    DestInfo(const DestInfo&) = delete;
    DestInfo& operator=(const DestInfo&) = delete;
};

// An option the destination lacks and one set to empty text both come back as "", so callers
// cannot tell them apart.
std::string option(const cups_dest_t* d, const char* name) {
    const char* v = cups().cupsGetOption(name, d->num_options, d->options);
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
    // "none" is the standard keyword for a printer with nothing to report; clearing it lets an
    // empty reason mean that.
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
    // Held by reference, so the print system must outlive the job.
    PrintSystem& ps_;
    std::string dest_, title_, format_, doc_;
};

// A job streamed to the scheduler on a connection of its own, so other requests may run meanwhile.
class CupsJob : public PrintJob {
public:
    ~CupsJob() override {
        // Only a job still in progress is cancelled here; finish() clears open_ first, so a
        // completed job is left to print. cancel() closes http_ and nulls it, which keeps the next
        // line from closing it again.
        if (open_) cancel();
        if (http_) cups().httpClose(http_);
        if (info_) cups().cupsFreeDestInfo(info_);
        if (dest_) cups().cupsFreeDests(1, dest_);
    }
    // Each handle is stored in its member as soon as it is obtained, so after a failure at any
    // step the destructor releases just what was reached.
    bool start(std::string_view dest, std::string_view title, std::string_view format) {
        const std::string d(dest), t(title), f(format);
        dest_ = cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, d.c_str(), nullptr);
        if (!dest_) return fail();
        // A blocking connection, given up after 30,000 ms, to the server, port and encryption the
        // CUPS client is set up with.
        http_ = cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC, cups().cupsEncryption(),
                                    1, 30000, nullptr);
        if (!http_) return fail();
        info_ = cups().cupsCopyDestInfo(http_, dest_);
        if (cups().cupsCreateDestJob(http_, dest_, info_, &job_, t.c_str(), 0, nullptr) != IPP_STATUS_OK) return fail();
        // The final 1 says this is the job's last document. HTTP "continue" is the success answer
        // here: the scheduler is ready for the data.
        if (cups().cupsStartDestDocument(http_, dest_, info_, job_, t.c_str(), f.c_str(), 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE) {
            cups().cupsCancelDestJob(http_, dest_, job_);
            return fail();
        }
        // Set only once the document is under way; before that there is nothing for write(),
        // finish() or cancel() to act on.
        open_ = true;
        return true;
    }
    bool write(std::string_view bytes) override {
        if (!open_) return false;
        // In HTTP's chunked coding a chunk of length zero ends the body, so an empty piece is
        // answered here and not sent.
        if (bytes.empty()) return true;
        if (cups().cupsWriteRequestData(http_, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE) return true;
        // open_ stays true after a failed write, so a later finish() or cancel(), or the
        // destructor, still closes the job on the scheduler.
        return fail();
    }
    PrintJobResult finish() override {
        PrintJobResult r;
        // Reached when the job never started, was cancelled or was already finished; the result is
        // then a failure with the last reason recorded.
        if (!open_) {
            r.reason = reason_;
            return r;
        }
        open_ = false;
        // IPP success codes run from "ok" up to "ok-events-complete", so only a greater status is
        // a failure.
        if (cups().cupsFinishDestDocument(http_, dest_, info_) > IPP_STATUS_OK_EVENTS_COMPLETE) {
            // The error text is taken before the cancel request, because that request replaces
            // CUPS's last error with its own outcome.
            fail();
            cups().cupsCancelDestJob(http_, dest_, job_);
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
        cups().httpClose(http_);
        http_ = nullptr;
        // The job's own connection is gone by now, so this goes over the default one, which needs
        // only the printer's name and the job number. The 0 cancels without purging the job.
        cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, dest_->name, job_, 0);
    }

private:
    bool fail() {
        reason_ = cups().cupsLastErrorString();
        return false;
    }
    cups_dest_t* dest_ = nullptr;
    cups_dinfo_t* info_ = nullptr;
    http_t* http_ = nullptr;
    int job_ = 0;
    // True from a successful start() until finish() or cancel(); it is what makes a second
    // cancel() harmless.
    bool open_ = false;
};

class CupsPrintSystem : public PrintSystem {
public:
    std::optional<PrintDestination> destination(std::string_view name) override {
        if (name.empty() || !cups_ready()) return std::nullopt;
        Dest d(name);
        if (!d.d) return std::nullopt;
        return describe(d.d);
    }

    std::vector<PrintDestination> destinations() override {
        if (!cups_ready()) return {};
        cups_dest_t* dests = nullptr;
        const int n = cups().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<PrintDestination> out;
        for (int i = 0; i < n; ++i) {
            // An instance is a saved set of options under the same printer name. PrintDestination
            // carries no instance, so listing them would show the name twice.
            if (dests[i].instance) continue;
            out.push_back(describe(&dests[i]));
        }
        cups().cupsFreeDests(n, dests);
        return out;
    }

    std::optional<PrintMedia> default_media(std::string_view name) override {
        if (!cups_ready()) return std::nullopt;
        Dest d(name);
        if (!d.d) return std::nullopt;
        DestInfo info(d.d);
        if (!info.info) return std::nullopt;
        cups_size_t size{};
        // An A4 default, for example, comes as width 21000 and length 29700, which the divisions
        // below turn into 210.0 and 297.0 mm.
        if (!cups().cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d.d, info.info, 0, &size)) return std::nullopt;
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
        if (!cups_ready()) {
            r.reason = cups_library().missing();
            return r;
        }
        Dest d(destination);
        if (!d.d) {
            r.reason = cups().cupsLastErrorString();
            return r;
        }
        DestInfo info(d.d);
        const std::string t(title), f(format);
        int job = 0;
        if (cups().cupsCreateDestJob(CUPS_HTTP_DEFAULT, d.d, info.info, &job, t.c_str(), 0, nullptr) != IPP_STATUS_OK) {
            r.reason = cups().cupsLastErrorString();
            return r;
        }
        bool ok = cups().cupsStartDestDocument(CUPS_HTTP_DEFAULT, d.d, info.info, job, t.c_str(), f.c_str(), 0, nullptr,
                                               1) == HTTP_STATUS_CONTINUE;
        // Sends pieces of at most 64 KiB and stops at the first refusal: 150,000 bytes go as
        // 65,536, 65,536 and 18,928. An empty document, or one whose start was refused, skips the
        // loop.
        for (std::size_t at = 0; ok && at < document.size(); at += 65536) {
            const std::size_t n = std::min<std::size_t>(65536, document.size() - at);
            ok = cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.data() + at, n) == HTTP_STATUS_CONTINUE;
        }
        // Finishing is needed even after a failed write: it reads the scheduler's answer.
        const ipp_status_t finished = cups().cupsFinishDestDocument(CUPS_HTTP_DEFAULT, d.d, info.info);
        if (!ok || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
            // Read before the cancel below, which would overwrite it.
            r.reason = cups().cupsLastErrorString();
            cups().cupsCancelDestJob(CUPS_HTTP_DEFAULT, d.d, job);
            return r;
        }
        r.ok = true;
        r.job_id = job;
        return r;
    }

    std::optional<DocumentDefaults> document_defaults(std::string_view name) override {
        if (!cups_ready()) return std::nullopt;
        Dest d(name);
        if (!d.d) return std::nullopt;
        DestInfo info(d.d);
        if (!info.info) return std::nullopt;
        DocumentDefaults out;
        // Each default is looked up separately; one the printer does not report leaves the field
        // as DocumentDefaults initialises it.
        if (ipp_attribute_t* a = cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.d, info.info, CUPS_ORIENTATION))
            out.landscape = cups().ippGetInteger(a, 0) == IPP_ORIENT_LANDSCAPE ||
                            cups().ippGetInteger(a, 0) == IPP_ORIENT_REVERSE_LANDSCAPE;
        if (ipp_attribute_t* a = cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.d, info.info, "printer-resolution")) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            // Only the horizontal resolution is kept. A value per centimetre is converted and
            // rounded: 118 gives 299.72 + 0.5, cut to 300 dpi.
            const int x = cups().ippGetResolution(a, 0, &y, &units);
            out.dpi = units == IPP_RES_PER_INCH ? x : static_cast<int>(x * 2.54 + 0.5);
        }
        return out;
    }

    bool set_user_default(std::string_view name) override {
        if (!cups_ready()) return false;
        cups_dest_t* dests = nullptr;
        const int n = cups().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        bool found = false;
        for (int i = 0; i < n; ++i) {
            // Every entry is written, not just the match, so the earlier default loses its flag
            // and at most the named printer itself, not an instance of it, keeps one.
            dests[i].is_default = !dests[i].instance && name == dests[i].name;
            found = found || dests[i].is_default;
        }
        // With no match nothing is saved and the present default stands. The whole list is passed
        // because CUPS stores the list it is given, not a single change.
        const bool ok = found && cups().cupsSetDests2(CUPS_HTTP_DEFAULT, n, dests) == 0;
        cups().cupsFreeDests(n, dests);
        return ok;
    }

    std::unique_ptr<PrintJob> start_job(std::string_view destination, std::string_view title, std::string_view format,
                                        std::string& reason) override {
        if (!cups_ready()) {
            reason = cups_library().missing();
            return nullptr;
        }
        auto job = std::make_unique<CupsJob>();
        if (!job->start(destination, title, format)) {
            // The text is copied out before the return destroys the job and, with it, whatever
            // handles start() had obtained.
            reason = job->reason();
            return nullptr;
        }
        return job;
    }
};

// A function-local static exists from its first use, so other static objects may call this during
// start-up whatever their order of construction.
std::unique_ptr<PrintSystem>& installed() {
    static std::unique_ptr<PrintSystem> s;
    return s;
}

}  // namespace

// The fallback for a print system that does not stream. An unknown printer is refused at once,
// since the buffered job would otherwise report it only at finish(). The this-> is needed because
// the parameter hides the method of the same name.
std::unique_ptr<PrintJob> PrintSystem::start_job(std::string_view destination, std::string_view title,
                                                 std::string_view format, std::string& reason) {
    if (!this->destination(destination)) {
        reason = "The printer or class does not exist.";
        return nullptr;
    }
    return std::make_unique<BufferedJob>(*this, destination, title, format);
}

std::unique_ptr<PrintSystem> make_cups_print_system() { return std::make_unique<CupsPrintSystem>(); }

// The CUPS system is kept apart from the installed one, so taking a replacement away brings it
// back. A reference to a replacement is dead once set_print_system() is called again, so it should
// not be held across that.
PrintSystem& print_system() {
    static std::unique_ptr<PrintSystem> cups = make_cups_print_system();
    return installed() ? *installed() : *cups;
}

// Takes ownership and destroys the replacement set before; nullptr goes back to CUPS.
void set_print_system(std::unique_ptr<PrintSystem> s) { installed() = std::move(s); }

namespace {

const rt::StateReset print_system_reset(
    "runtime: print system", [] { set_print_system(nullptr); }, rt::ResetStage::Runtime);

}  // namespace

}  // namespace rt::platform
