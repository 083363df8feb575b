#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "common/alert_hook.hpp"
#include "common/error_texts.hpp"
#include "printing/spreadsheet/cells.hpp"
#include "printing/spreadsheet/drivers.hpp"
#include "runtime/console/device.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// libxlsxwriter says what went wrong in English lines on stderr, which is the screen the program draws on: for
// the extent of each call they go to a memory file of the workbook, appended at its closing to the log file
// "xlsxwriter.log" of the current folder (made only when there is something to say; nowhere when even that cannot
// be written, as on a full disk). The person is told the cause in Polish.
class LibraryOutputTo {
public:
    explicit LibraryOutputTo(int caught) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        if (caught >= 0 && saved_ >= 0) ::dup2(caught, STDERR_FILENO);
    }
    ~LibraryOutputTo() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    LibraryOutputTo(const LibraryOutputTo&) = delete;
    LibraryOutputTo& operator=(const LibraryOutputTo&) = delete;

private:
    int saved_ = -1;
};

// What the library said into the memory file, appended to the log; the memory file is emptied.
void log_library_output(int caught) {
    if (caught < 0) return;
    std::string said;
    char buf[4096];
    ::lseek(caught, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(caught, buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    if (said.empty()) return;
    (void)::ftruncate(caught, 0);
    ::lseek(caught, 0, SEEK_SET);
    const int log = ::open("xlsxwriter.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (log < 0) return;
    rt::fs::write_all(log, said);
    ::close(log);
}

// The system's text of an operating-system error (errno; "" for none).
std::string system_text(int error) {
    return error == 0 ? std::string()
                      : sheet_file_error_text(rt::fs::dos_code(std::error_code(error, std::generic_category())));
}

}  // namespace

std::string sheet_file_error_text(int dos_code) {
    if (dos_code == 0) return {};
    rt::ErrorInfo e;
    e.os_code = dos_code;
    return is_disk_full(e) ? error_description(e) : dos_error_text(e.os_code);
}

std::string workbook_error_text(int error, int os_error, const std::string& file) {
    std::string what;
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED: what = "Brak pamięci do utworzenia arkusza"_cp; break;
        case LXW_ERROR_CREATING_XLSX_FILE: what = "Nie można utworzyć pliku arkusza: "_cp + file; break;
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE: what = "Nie można zapisać zbioru roboczego arkusza"_cp; break;
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE: what = "Nie można zapisać pliku arkusza: "_cp + file; break;
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            what = "Raport ma więcej wierszy lub kolumn, niż mieści arkusz"_cp;
            break;
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: what = "Tekst komórki jest dłuższy, niż mieści arkusz"_cp; break;
        default: what = "Błąd zapisu arkusza (kod "_cp + std::to_string(error) + ")"; break;
    }
    const std::string os = system_text(os_error);
    return os.empty() ? what : what + ";" + os;
}

struct TXlsxDrvr::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* format = nullptr;
    std::filesystem::path target;
    // The workbook is written beside the target and renamed over it once complete, so a failed write leaves no
    // file and an old file stays whole.
    std::filesystem::path scratch;
    lxw_error first_error = LXW_NO_ERROR;
    int first_errno = 0;
    // the library's stderr while it works on this workbook (a memory file; /dev/null when none can be made)
    int said = -1;

    Book() {
        said = ::memfd_create("xlsxwriter", MFD_CLOEXEC);
        if (said < 0) said = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    ~Book() {
        log_library_output(said);
        if (said >= 0) ::close(said);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
};

TXlsxDrvr::TXlsxDrvr() = default;

TXlsxDrvr::~TXlsxDrvr() {
    if (book_ && book_->workbook) {
        // Never closed: nothing is written.
        std::error_code ec;
        {
            LibraryOutputTo quiet(book_->said);
            workbook_close(book_->workbook);
        }
        log_library_output(book_->said);
        std::filesystem::remove(book_->scratch, ec);
    }
}

bool TXlsxDrvr::Create(const std::string& file) {
    file_ = file;
    auto b = std::make_unique<Book>();
    b->target = rt::fs::native_path(file);
    b->scratch = b->target;
    b->scratch += ".~" + std::to_string(::getpid());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    LibraryOutputTo quiet(b->said);
    errno = 0;
    b->workbook = workbook_new_opt(b->scratch.c_str(), &options);
    if (!b->workbook) {
        error_ = workbook_error_text(LXW_ERROR_MEMORY_MALLOC_FAILED, errno, file);
        return false;
    }
    b->sheet = workbook_add_worksheet(b->workbook, nullptr);
    b->format = workbook_add_format(b->workbook);
    if (!b->sheet || !b->format) {
        // In the constant-memory mode the sheet's rows go to a temporary file from the start.
        error_ = workbook_error_text(LXW_ERROR_CREATING_TMPFILE, errno, file);
        workbook_close(b->workbook);
        b->workbook = nullptr;
        return false;
    }
    format_set_font_name(b->format, cFont.c_str());
    format_set_font_size(b->format, iSize);
    book_ = std::move(b);
    row_ = 1;
    return true;
}

void TXlsxDrvr::SetCell(int row, int col, std::string_view cp852) {
    if (!book_ || !book_->workbook || row < 1 || col < 1) return;
    const WorkbookCell cell = workbook_cell(rt::cp852_to_utf8(cp852));
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(col - 1);
    lxw_error e = LXW_NO_ERROR;
    LibraryOutputTo quiet(book_->said);
    errno = 0;
    if (cell.number) {
        e = worksheet_write_number(book_->sheet, r, c, *cell.number, book_->format);
    } else {
        e = worksheet_write_string(book_->sheet, r, c, cell.text.c_str(), book_->format);
    }
    if (e != LXW_NO_ERROR && book_->first_error == LXW_NO_ERROR) {
        book_->first_error = e;
        book_->first_errno = errno;
    }
}

void TXlsxDrvr::cell_out(const Value& value) {
    if (!value.is_array()) return;
    int col = 1;
    for (const Value& v : value.array_items()) SetCell(row_, col++, v.is_text() ? v.text() : rt::devout_text(v));
    ++row_;
}

bool TXlsxDrvr::Close() {
    if (!book_ || !book_->workbook) return false;
    lxw_error e = LXW_NO_ERROR;
    int os_error = 0;
    {
        LibraryOutputTo quiet(book_->said);
        errno = 0;
        e = workbook_close(book_->workbook);
        os_error = errno;
    }
    book_->workbook = nullptr;
    log_library_output(book_->said);
    std::error_code ec;
    if (book_->first_error != LXW_NO_ERROR) {
        e = book_->first_error;
        os_error = book_->first_errno;
    }
    if (e != LXW_NO_ERROR) {
        error_ = workbook_error_text(e, e == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE ? 0 : os_error, file_);
        std::filesystem::remove(book_->scratch, ec);
        return false;
    }
    // the replaced file's permissions, else the installation's (the library made the file with the umask's)
    rt::fs::give_permissions(book_->scratch, book_->target);
    std::filesystem::rename(book_->scratch, book_->target, ec);
    if (ec) {
        error_ = "Nie można zapisać pliku arkusza: "_cp + file_ + ";" + system_text(ec.value());
        std::filesystem::remove(book_->scratch, ec);
        return false;
    }
    return true;
}

}  // namespace hr
