// The printing system of the machine (CUPS): destinations by name, their default media, and documents submitted as
// one job each. The program prints only through this seam, so tests put a recording one in its place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::platform {

struct PrintDestination {
    std::string name;
    bool accepting = false;   // the queue takes jobs
    bool is_default = false;  // the system's (or the user's) default destination
    std::string reason;       // why it does not accept jobs, when the scheduler says
};

// A paper size with the margins the device cannot print on, in millimetres.
struct PrintMedia {
    std::string name;  // e.g. "iso_a4_210x297mm"
    double width_mm = 0, length_mm = 0;
    double left_mm = 0, right_mm = 0, top_mm = 0, bottom_mm = 0;
};

struct PrintJobResult {
    bool ok = false;
    int job_id = 0;
    std::string reason;  // the scheduler's reason when not ok
};

// A destination's document defaults.
struct DocumentDefaults {
    bool landscape = false;
    int dpi = 0;  // 0: not said
};

// A job whose document is sent piece by piece (a raw printer's bytes as they come).
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // Sends bytes; false when they did not reach the scheduler (reason() says why).
    virtual bool write(std::string_view bytes) = 0;
    // Ends the document: the job prints.
    virtual PrintJobResult finish() = 0;
    // Drops the job: nothing of it prints.
    virtual void cancel() = 0;
    const std::string& reason() const { return reason_; }

protected:
    std::string reason_;
};

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // The destination of that name; nullopt when the system does not know it.
    virtual std::optional<PrintDestination> destination(std::string_view name) = 0;
    // Every destination the system offers, the default one marked.
    virtual std::vector<PrintDestination> destinations() = 0;
    // The destination's default media; nullopt when it reports none.
    virtual std::optional<PrintMedia> default_media(std::string_view name) = 0;
    // Submits one document as one job; `title` is UTF-8, `format` a MIME type ("application/pdf").
    virtual PrintJobResult submit(std::string_view destination, std::string_view title, std::string_view format,
                                  std::string_view document) = 0;
    // The document defaults of a destination; nullopt when it says none.
    virtual std::optional<DocumentDefaults> document_defaults(std::string_view /*name*/) { return std::nullopt; }
    // Makes the destination the user's default; false when that failed.
    virtual bool set_user_default(std::string_view /*name*/) { return false; }
    // Starts a job whose document comes in pieces; nullptr (the reason in `reason`) when the scheduler refused it.
    // By default the pieces are kept and submitted as one document at finish().
    virtual std::unique_ptr<PrintJob> start_job(std::string_view destination, std::string_view title,
                                                std::string_view format, std::string& reason);
};

// The CUPS client (the scheduler named by CUPS_SERVER and the client configuration, as every CUPS program).
std::unique_ptr<PrintSystem> make_cups_print_system();

// The print system in use: CUPS unless one was installed.
PrintSystem& print_system();
// Installs another print system (nullptr: back to CUPS).
void set_print_system(std::unique_ptr<PrintSystem> s);

}  // namespace rt::platform
