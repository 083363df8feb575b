/*
 * Prints by sending bytes: text, control codes and position moves all end in write_raw, which uses
 * the open descriptor if there is one and otherwise the print job. create() comes first and opens
 * the file or LPT1, or only checks the destination, whose job start_doc then begins. end_doc
 * finishes that job, while a descriptor stays open until destroy(). The position is a count kept
 * here, never read back from the device, and failed_ carries a lost write forward to end_doc.
 */
#include "printing/printers/dot_printer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/alert_hook.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "startup/datasets/seams.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

bool begins_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_lpt1(std::string_view name) { return rt::upper(rt::fmt::alltrim(name)) == "LPT1"; }

std::string program_file_name() {
    std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    return name.empty() ? rt::fs::program_name() : name;
}

}  // namespace

Win_DOTPrn::Win_DOTPrn(std::string printer_name) : name_(std::move(printer_name)) {
    if (name_.empty()) {
        // The print system's names are UTF-8 but name_ is kept in code page 852, so later lookups
        // convert it back.
        for (const rt::platform::PrintDestination& d : rt::platform::print_system().destinations())
            if (d.is_default) name_ = rt::utf8_to_cp852(d.name, '?', nullptr);
    }
    virtual_ = begins_with(name_, "Drukarka wirtualna");
}

Win_DOTPrn::~Win_DOTPrn() { destroy(); }

bool Win_DOTPrn::create() {
    // Without this a second create() would overwrite fd_ and leak the open descriptor.
    destroy();
    cancelled_ = false;
    // An extension once set is kept, so the HTML character set must be chosen before the first
    // create() to have effect here.
    if (ext_.empty()) ext_ = char_set_ == charset::kHtml ? "HTML" : "TXT";
    if (virtual_) {
        if (!rt::has_console()) return false;
        const std::vector<FileFilter> filters = {ext_ == "HTML" ? FileFilter{"Pliki html", "*.HTML"}
                                                                : FileFilter{"Pliki tekstowe", "*.TXT"}};
        const std::string chosen = WIN_GETSAVEFILENAME(rt::console(), module_short_name() + "_raport", "Wybór pliku"_cp,
                                                       filters, 524290, {}, ext_);
        if (chosen.empty()) {
            cancelled_ = true;
            return false;
        }
        std::error_code ec;
        rt::fs::Fd fd = rt::fs::open_file(chosen, rt::fs::Access::read_write, rt::fs::Disposition::create_always, ec);
        if (ec) return false;
        // Ownership passes from the Fd object to fd_; from here on destroy() has to close it.
        fd_ = fd.release();
        file_ = chosen;
        return true;
    }
    if (is_lpt1(name_)) {
        fd_ = ::open(rt::lpt1_device_file().c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0;
    }
    const std::optional<rt::platform::PrintDestination> d =
        rt::platform::print_system().destination(rt::cp852_to_utf8(name_));
    return d && d->accepting;
}

void Win_DOTPrn::destroy() {
    // end_doc clears job_, so a job still held here belongs to an unfinished document and is
    // cancelled rather than printed in part.
    if (job_) {
        job_->cancel();
        job_.reset();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    doc_open_ = false;
}

void Win_DOTPrn::report_failure(const std::string& reason) {
    // start_doc clears the flag, so each document can raise one alert at most.
    if (failed_) return;
    failed_ = true;
    show_alert("Błąd podczas drukowania na drukarce:;"_cp + name_ + ";" + rt::utf8_to_cp852(reason, '?', nullptr));
}

bool Win_DOTPrn::write_raw(std::string_view bytes) {
    // Empty input succeeds even with nothing open, so a code missing from the table sends nothing
    // and raises no alert.
    if (bytes.empty()) return true;
    if (fd_ >= 0) {
        if (rt::fs::write_all(fd_, bytes)) return true;
        report_failure(std::strerror(errno));
        return false;
    }
    // Also reached after start_doc failed to get a job; failed_ is then already set and the user
    // sees no second alert.
    if (!job_) {
        report_failure("Brak otwartego dokumentu"_cp);
        return false;
    }
    if (job_->write(bytes)) return true;
    report_failure(job_->reason());
    return false;
}

bool Win_DOTPrn::send(std::string_view bytes) {
    // The HTML file's references stand for one character each: the column counts the text as given.
    const bool html = virtual_ && char_set_ == charset::kHtml;
    if (!write_raw(html ? HTMLCONVERT(bytes) : std::string(bytes))) return false;
    col_ += static_cast<int>(bytes.size());
    return true;
}

// n counts from 1, so code(7) reads t[6]. The object's own table wins over the printer module's,
// and an entry that is not text gives "".
std::string Win_DOTPrn::code(int n) const {
    const std::vector<Value>& t = driver_.empty() ? printer_module().codes() : driver_;
    if (n < 1 || n > static_cast<int>(t.size())) return "";
    const Value& v = t[static_cast<std::size_t>(n - 1)];
    return v.is_text() ? v.text() : "";
}

void Win_DOTPrn::start_doc(std::string_view name) {
    std::string title(name);
    if (title.empty())
        title = program_file_name() + " [" + rt::fmt::dtoc(rt::Date::today(), rt::settings()) + " - " +
                rt::fmt::time_text(std::floor(rt::fmt::seconds_now())) + "]";
    failed_ = false;
    // The virtual printer and LPT1 already have a descriptor from create(); only a print-system
    // destination needs a job.
    if (!virtual_ && fd_ < 0) {
        std::string reason;
        job_ = rt::platform::print_system().start_job(rt::cp852_to_utf8(name_), rt::cp852_to_utf8(title),
                                                      "application/vnd.cups-raw", reason);
        if (!job_) report_failure(reason);
    }
    doc_open_ = true;
    write_raw(code(3));
    row_ = col_ = 0;
}

void Win_DOTPrn::end_doc() {
    write_raw(code(7));
    write_raw(code(4));
    // The page eject has to be written before finish() below, while the job still takes data.
    const Value& eject = printer_module().item(prn::kEject);
    if (eject.is_logical() && eject.logical()) new_page();
    if (job_) {
        // A document with a lost piece is not printed as if it were whole.
        if (failed_) {
            job_->cancel();
        } else if (const rt::platform::PrintJobResult r = job_->finish(); !r.ok) {
            report_failure(r.reason);
        }
        job_.reset();
    }
    doc_open_ = false;
}

void Win_DOTPrn::new_line() {
    write_raw(code(prn::kNewLine));
    // Counted even when the write failed: set_prc loops until row_ reaches its target and would
    // otherwise never end.
    ++row_;
    col_ = 0;
}

void Win_DOTPrn::new_page() {
    write_raw(code(prn::kNewPage));
    row_ = col_ = 0;
}

int Win_DOTPrn::max_col() const { return printer_module().page_width() - 1; }
int Win_DOTPrn::max_row() const { return printer_module().lines_per_page() - 1; }

int Win_DOTPrn::char_set(std::optional<int> set) {
    const int old = char_set_;
    if (set) char_set_ = *set;
    return old;
}

// Tries the densest code first and skips those the table leaves empty. With a page width of 80, n
// = 140 takes code 10, n = 132 code 9, n = 90 code 8 and n = 80 code 7.
std::string Win_DOTPrn::char_prn_width(int n) {
    const int width = printer_module().page_width();
    if (!code(10).empty() && n > static_cast<int>(width * 1.7)) return code(10);
    if (!code(9).empty() && n > static_cast<int>(width * 1.2)) return code(9);
    if (!code(8).empty() && n > width) return code(8);
    return code(7);
}

void Win_DOTPrn::set_font(const FontRequest& font) {
    if (!font.cpi) return;
    // The fraction is dropped before matching, so 17.1 selects code 9 as 17 does. A density
    // outside the four sends nothing, and name and points are ignored.
    const int cpi = static_cast<int>(*font.cpi);
    const int n = cpi == 10 ? 7 : cpi == 12 ? 8 : cpi == 17 ? 9 : cpi == 20 ? 10 : 0;
    if (n > 0) write_raw(code(n));
}

// From row 2, column 5, a move to row 4, column 3 sends two new lines and three blanks. A move up,
// or left on the same row, sends nothing and only changes the counters.
void Win_DOTPrn::set_prc(int row, int col) {
    if (row > row_) {
        while (row_ < row) new_line();
        // new_line has put the column back to 0, so the full col is sent here rather than a
        // difference.
        if (col > 0) send(std::string(static_cast<std::size_t>(col), ' '));
    } else if (col > col_) {
        send(std::string(static_cast<std::size_t>(col - col_), ' '));
    }
    // Set outright because a failed send leaves col_ behind and a backward move has not touched
    // either counter.
    row_ = row;
    col_ = col;
}

}  // namespace hr
