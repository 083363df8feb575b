#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>

#include "printing/spreadsheet/cells.hpp"
#include "printing/spreadsheet/drivers.hpp"
#include "runtime/console/device.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::Value;

struct TXlsxDrvr::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* format = nullptr;
    std::filesystem::path target;
    // The workbook is written beside the target and renamed over it once complete, so a failed write leaves no
    // file and an old file stays whole.
    std::filesystem::path scratch;
    lxw_error first_error = LXW_NO_ERROR;
};

TXlsxDrvr::TXlsxDrvr() = default;

TXlsxDrvr::~TXlsxDrvr() {
    if (book_ && book_->workbook) {
        // Never closed: nothing is written.
        std::error_code ec;
        workbook_close(book_->workbook);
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
    b->workbook = workbook_new_opt(b->scratch.c_str(), &options);
    if (!b->workbook) {
        error_ = lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    b->sheet = workbook_add_worksheet(b->workbook, nullptr);
    b->format = workbook_add_format(b->workbook);
    if (!b->sheet || !b->format) {
        error_ = lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED);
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
    if (cell.number) {
        e = worksheet_write_number(book_->sheet, r, c, *cell.number, book_->format);
    } else {
        e = worksheet_write_string(book_->sheet, r, c, cell.text.c_str(), book_->format);
    }
    if (e != LXW_NO_ERROR && book_->first_error == LXW_NO_ERROR) book_->first_error = e;
}

void TXlsxDrvr::cell_out(const Value& value) {
    if (!value.is_array()) return;
    int col = 1;
    for (const Value& v : value.array_items()) SetCell(row_, col++, v.is_text() ? v.text() : rt::devout_text(v));
    ++row_;
}

bool TXlsxDrvr::Close() {
    if (!book_ || !book_->workbook) return false;
    const lxw_error e = workbook_close(book_->workbook);
    book_->workbook = nullptr;
    std::error_code ec;
    const lxw_error failed = book_->first_error != LXW_NO_ERROR ? book_->first_error : e;
    if (failed != LXW_NO_ERROR) {
        error_ = lxw_strerror(failed);
        std::filesystem::remove(book_->scratch, ec);
        return false;
    }
    // the replaced file's permissions, else the installation's (the library made the file with the umask's)
    rt::fs::give_permissions(book_->scratch, book_->target);
    std::filesystem::rename(book_->scratch, book_->target, ec);
    if (ec) {
        error_ = ec.message();
        std::filesystem::remove(book_->scratch, ec);
        return false;
    }
    return true;
}

}  // namespace hr
