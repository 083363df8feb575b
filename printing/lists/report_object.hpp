// The report object of the longer reports: the caller's line block turns an item (a record number or an array
// element) into lines, and the object puts them on pages of exactly the page length with a heading and title box,
// page headers and footers, keeps an item's lines together, breaks pages on request, cuts pages wider than the
// printer into strips, and writes each page to the printer through the output routing or, while no printer prints,
// into the print file of the printer configuration (item 1). A spreadsheet gets the titles and the body's rows
// (rows of cells as they are, text lines cut at their column bars, printing/lists/sheet_rows.hpp); page headers,
// headings and footers never reach it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/lists/sheet_rows.hpp"
#include "runtime/console/pace.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

class PrinterObject;

// The print file of a run: opened for appending; what it held before the run is kept when a write error sends the
// report elsewhere, and a file this run created is erased then.
class ReportOutputFile {
public:
    bool open(const std::string& name);
    bool write(std::string_view bytes);
    void close();
    // Back to what the file held when the run opened it (erased when the run created it).
    void discard();
    // The run goes on in another file, which gets what this run wrote so far; this one is discarded. False (this
    // one kept) when the other cannot be opened or take it; the same file named again goes on in place.
    bool move_to(const std::string& name);
    // The DOS code of the last failed write (112: the disk is full).
    int error() const { return error_; }
    bool is_open() const { return static_cast<bool>(fd_); }
    bool failed() const { return failed_; }
    void clear_error() { failed_ = false; }
    const std::string& name() const { return name_; }

private:
    rt::fs::Fd fd_;
    std::string name_;
    bool created_ = false;
    std::uintmax_t size_at_open_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

class NPrint : public rt::Object, public std::enable_shared_from_this<NPrint> {
public:
    explicit NPrint(rt::Value line_block);
    std::string_view class_name() const override { return "NPRINT"; }

    // Read-only properties.
    int COUNT() const { return count_; }
    int RECCOUNT() const { return reccount_; }
    const ReportOutputFile& FILE() const { return file_; }
    bool LASTPAGE() const { return lastpage_; }
    bool BEFORELPAGE() const { return beforelpage_; }
    int LINE() const { return line_; }
    int PAGE() const { return page_; }
    int PGLENGTH() const { return pglength_; }
    int PGWIDTH() const { return pgwidth_; }
    int PGWIDMAX() const { return pgwidmax_; }
    const std::shared_ptr<PrinterObject>& PRNOBJECT() const { return prnobject_; }
    const std::vector<int>& DIVIDER() const { return divider_; }
    // Read-write properties.
    rt::Value& CARGO() { return cargo_; }
    bool CONTINUE() const { return continue_; }
    void CONTINUE(bool v) { continue_ = v; }
    int ISHEAD() const { return ishead_; }
    void ISHEAD(int v) { ishead_ = v; }
    int ISEMPTY() const { return isempty_; }
    void ISEMPTY(int v) { isempty_ = v; }
    const std::string& NAME() const { return name_; }
    void NAME(std::string v) { name_ = std::move(v); }
    bool DIVIDEBLOCK() const { return divideblock_; }
    void DIVIDEBLOCK(bool v) { divideblock_ = v; }

    // Messages.
    NPrint& ADDLINE(rt::Value line);
    NPrint& RHEADER(std::string text, int n);
    NPrint& ADDPHEADER(rt::Value line);
    NPrint& ADDPFOOTER(rt::Value line);
    NPrint& ADDRFOOTER(rt::Value line);
    NPrint& CLRPHEADER();
    NPrint& CLRPFOOTER();
    int PAGELEFT() const;
    NPrint& PROLOGUE();
    NPrint& EPILOGUE();
    NPrint& DBEXECUTE(const rt::Value& key_prefix = {}, const rt::Value& condition = {});
    NPrint& AREXECUTE(const rt::Value& array, std::optional<int> from = {}, std::optional<int> count = {});
    NPrint& COLLECT(const rt::Value& item);
    NPrint& PAGEBEFORE();
    NPrint& PAGEAFTER();
    NPrint& STAYON();
    NPrint& RESERVE(int n);
    NPrint& ADDDIVIDER(int col);
    NPrint& CLRDIVIDER();

    // The variant with sums (SPRINTSUM): structured lines {cells, widths}, page sums at every page bottom.
    bool ISPAGESUM() const { return ispagesum_; }
    void ISPAGESUM(bool v) { ispagesum_ = v; }
    std::array<std::string, 3>& TEXTSUM() { return textsum_; }
    NPrint& CLRLINE();
    void with_sums() { with_sums_ = true; }

    // The start columns of the strips after the first (empty: none), decided on page 1.
    const std::vector<int>& strip_starts() const { return cuts_; }

private:
    bool go_on();
    void break_page();
    void write_page(bool last);
    void decide_strips();
    std::string image(const std::vector<rt::Value>& lines, int from_col, int to_col) const;
    void write_to_file(const std::string& bytes);
    void status();
    void close_run();
    // A line as it goes out: structured lines of the variant with sums laid out (their sums added when `count`).
    rt::Value laid_out(const rt::Value& line, bool count);
    std::vector<rt::Value> sum_lines() const;

    int count_ = 0, reccount_ = 0;
    ReportOutputFile file_;
    bool lastpage_ = false;
    int line_ = 1, page_ = 1, pglength_ = 66, pgwidth_ = 0;
    rt::Value cargo_;
    bool continue_ = true;
    // The status line and the look for Esc, a few times a second.
    rt::Pace pace_;
    int ishead_ = 1;
    std::string name_;
    std::vector<rt::Value> pfooters_, pheaders_;
    std::array<std::string, 3> rheader_;
    rt::Value line_block_;
    int reserve_ = 0;
    std::vector<rt::Value> pending_, page_lines_;
    std::string prefix_, new_page_code_, new_line_code_;
    bool auto_feed_ = true;
    bool stayon_ = false;
    std::vector<int> divider_;
    int pgwidmax_ = 80;
    std::vector<rt::fs::TempFile> strip_files_;
    bool page_before_ = false, page_after_ = false;
    std::vector<rt::Value> cur_footers_;
    int isempty_ = 1;
    std::vector<rt::Value> rfooters_;
    bool divideblock_ = false, beforelpage_ = false;
    std::shared_ptr<PrinterObject> prnobject_;
    bool printing_ = false;  // configuration item 17 at the start of the run
    bool sheet_ = false;     // a spreadsheet driver takes the run: no pages, rows only
    SheetRows sheet_rows_;
    bool doc_started_ = false;
    std::vector<int> cuts_;
    bool with_sums_ = false, ispagesum_ = false;
    std::array<std::string, 3> textsum_{"Obroty strony", "Obroty z przeniesienia", "Obroty do przeniesienia"};
    struct SumColumn {
        int col = 0, width = 0;
        std::string picture;
    };
    std::map<int, SumColumn> sum_columns_;
    std::map<int, double> page_sums_, carried_sums_;
};

// NPRINTNEW: a report object with the line block (a code block, called with the object and the item).
std::shared_ptr<NPrint> NPRINTNEW(const rt::Value& line_block = {});
// The same with a C++ line block.
std::shared_ptr<NPrint> NPRINTNEW(std::function<void(NPrint&, const rt::Value&)> line_block);

// SPRINTSUM: the report object whose lines are structured lines: {cells, widths}, a cell a text, a block
// (called with the object) or {value or block, picture, sum number}; numeric cells with a sum number add to that
// page sum, shown with ISPAGESUM in three lines at every page bottom (TEXTSUM labels them).
std::shared_ptr<NPrint> SPRINTSUM(const rt::Value& line_block = {});

// OBJ_ERROR: a write into the print file failed (the box names a full disk); "Powtórzyć" (or Esc) retries, "Do
// zbioru" moves the report, with what it wrote so far, into a print file the user names, "Wyjście z modułu" takes
// the run's part out of the print file, commits the tables and ends the program. False when the run cannot go on.
// Without a console the run's part goes and rt::Error (EG_WRITE, the DOS code, the file) is thrown.
bool OBJ_ERROR(ReportOutputFile& file);

}  // namespace hr
