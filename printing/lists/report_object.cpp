/*
 * Prints a paged report from single items. DBEXECUTE and AREXECUTE open a run with PROLOGUE, pass
 * items to COLLECT and finish with EPILOGUE. COLLECT runs the line block, which adds pending
 * lines, and moves these to the page, breaking it first when they do not fit. break_page splits
 * what is too long, and write_page composes the page and sends it to the printer, the print file
 * or the sheet rows. Pages wider than the paper are cut into strips, and all but the first strip
 * wait in temporary files until close_run. continue_ stops the whole chain once it is false.
 */
#include "printing/lists/report_object.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "printing/lists/outline.hpp"
#include "printing/print_file.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/file_tail.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"
#include "runtime/xbase/transform.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/output/output_routing.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

std::string number_text(double v) { return rt::fmt::str_trimmed(rt::fmt::Num{v, {0, 0}}, rt::settings()); }
std::string today() { return rt::fmt::dtoc(rt::Date::today(), rt::settings()); }

std::string text_of_line(const Value& v) { return v.is_text() ? v.text() : std::string(); }

// The characters a file name cannot hold become "_".
std::string file_name_of(std::string name) {
    // Path separators are among them, so "out/a.txt" becomes "out_a.txt" and names no directory.
    for (char& ch : name)
        if (std::string_view("*?/\\:\"<>|").find(ch) != std::string_view::npos) ch = '_';
    return name;
}

void say(std::string_view text) {
    if (rt::has_console()) CMT(rt::console(), text);
}

// Bytes read from a strip file at a time in close_run.
constexpr int kStripPortion = 2048;

}  // namespace

// ---- the print file of a run

bool ReportOutputFile::open(const std::string& name) {
    close();
    name_ = name;
    failed_ = false;
    std::error_code ec;
    // Asked before opening, because opening creates a missing file. discard needs to know whether
    // to delete the file or to cut it back.
    created_ = !rt::fs::file_exists(name);
    fd_ = rt::fs::open_file(name, rt::fs::Access::write, rt::fs::Disposition::open_always, ec);
    if (ec || !fd_) {
        failed_ = true;
        return false;
    }
    // Output is appended. The old length marks where this run's bytes begin, for discard and
    // move_to.
    const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
    size_at_open_ = end > 0 ? static_cast<std::uintmax_t>(end) : 0;
    return true;
}

bool ReportOutputFile::write(std::string_view bytes) {
    if (!fd_) {
        failed_ = true;
        return false;
    }
    // This is -1 where the descriptor cannot seek, and then nothing is taken back after a failure.
    const off_t before = ::lseek(fd_.get(), 0, SEEK_CUR);
    if (!rt::fs::write_all(fd_.get(), bytes)) {
        error_ = rt::fs::dos_from_errno(errno);
        failed_ = true;
        // the part of these bytes that went out goes again: the write is retried or moved whole
        if (before >= 0 && ::ftruncate(fd_.get(), before) == 0) (void)::lseek(fd_.get(), before, SEEK_SET);
        return false;
    }
    return true;
}

// Carries the run over to another file. The old file is given up only after the copy has
// succeeded, so a failure leaves it in use as it was. Only the bytes after size_at_open_ move;
// what the file held before the run stays there.
bool ReportOutputFile::move_to(const std::string& name) {
    ReportOutputFile next;
    if (!next.open(name)) return false;
    struct stat was {
    }, now{};
    // Device and inode are compared because two names can lead to one file. Without this test the
    // file would be copied onto its own end and then cut back or deleted by discard.
    if (fd_ && ::fstat(fd_.get(), &was) == 0 && ::fstat(next.fd_.get(), &now) == 0 && was.st_dev == now.st_dev &&
        was.st_ino == now.st_ino) {
        clear_error();  // the same file: the run goes on in it
        return true;
    }
    if (fd_ && rt::fs::copy_tail(fd_.get(), static_cast<std::int64_t>(size_at_open_), next.fd_.get()) != 0) {
        // Takes the partial copy out of the target again.
        next.discard();
        return false;
    }
    // Has to come before the assignment, since it works with the old name, size and descriptor.
    discard();
    *this = std::move(next);
    return true;
}

void ReportOutputFile::close() { fd_.close(); }

// Takes back what the run wrote: a file it created is deleted, an older one is cut to its length
// at opening. The cut needs the open descriptor; the deletion goes by name and also works after
// close.
void ReportOutputFile::discard() {
    if (fd_) {
        if (!created_) (void)::ftruncate(fd_.get(), static_cast<off_t>(size_at_open_));
        fd_.close();
    }
    if (created_ && !name_.empty()) {
        std::error_code ec;
        rt::fs::erase_file(name_, ec);
    }
}

// Decides what follows a failed write. True means the write is to be tried again, on the same file
// or on the one moved to; false means the print is given up and its part of the file is gone.
bool OBJ_ERROR(ReportOutputFile& file) {
    if (!rt::has_console()) {
        // Nobody to ask (a tool's print): the print stops, takes its part out of the file, and says why.
        rt::ErrorInfo e;
        e.gen_code = rt::EG_WRITE;
        e.subsystem = "TERM";
        e.os_code = file.error();
        e.description = "Write error";
        e.operation = "PRINT";
        e.file_name = file.name();
        file.discard();
        throw rt::Error(std::move(e));
    }
    rt::Console& c = rt::console();
    const std::string text = file.error() == rt::fs::dos::disk_full
                                 ? "BŁĄD WYDRUKU !;;Brak miejsca na dysku dla zbioru: "_cp + file.name()
                                 : "BŁĄD WYDRUKU !;; sprawdź drukarkę (papier, włączenie)"_cp;
    // Choices count from 1. Answers other than 2 and 3 fall through to the end, which clears the
    // error and retries.
    const int k = alert(c, text, {"Powtórzyć"_cp, "Do zbioru"_cp, "Wyjście z modułu"_cp});
    if (k == 2) {
        if (!PRNSETOUTFILE()) {
            file.discard();
            return false;
        }
        rt::output_device().close_printer_file();
        const Value name = PRNCONFGET(prn::kDevice);
        // a file that cannot be opened or take the print so far: the box comes again for the file in use
        (void)file.move_to(file_name_of(name.is_text() ? rt::fmt::trim_blanks(name.text()) : std::string()));
        file.clear_error();
        return true;
    }
    if (k == 3) {
        file.discard();  // a print file given up is not left looking like the print
        // The program ends whether or not the tables can be committed and closed, so an exception
        // here is dropped.
        try {
            rt::ProtectedSection guard;
            auto& ws = rt::dbf::Workspace::instance();
            ws.commit_all();
            ws.close_all();
        } catch (const std::exception&) {}
        rt::end_program(1);
    }
    file.clear_error();
    return true;
}

// ---- the object

NPrint::NPrint(Value line_block) : line_block_(std::move(line_block)) {
    // Read here so that PAGELEFT and the range check of RESERVE have a page length before the
    // first run; PROLOGUE reads the settings afresh.
    PrinterModule& m = printer_module();
    pglength_ = m.lines_per_page();
    new_page_code_ = m.code(prn::kNewPage);
    new_line_code_ = m.code(prn::kNewLine);
    auto_feed_ = m.auto_feed();
    pgwidmax_ = PRNWIDMAX();
}

std::shared_ptr<NPrint> NPRINTNEW(const Value& line_block) { return std::make_shared<NPrint>(line_block); }

std::shared_ptr<NPrint> NPRINTNEW(std::function<void(NPrint&, const Value&)> line_block) {
    auto fn = std::move(line_block);
    return NPRINTNEW(Value(rt::make_native_block([fn](std::span<Value> a) {
        // The block is called with the report and the item. A call without a report object does
        // nothing, and a missing item arrives as nil.
        if (a.empty() || !a[0].is_object()) return Value();
        auto* self = dynamic_cast<NPrint*>(a[0].object().get());
        if (self) fn(*self, a.size() > 1 ? a[1] : Value());
        return Value();
    })));
}

NPrint& NPrint::ADDLINE(Value line) {
    pending_.push_back(std::move(line));
    return *this;
}

NPrint& NPrint::RHEADER(std::string text, int n) {
    // A number outside 1 to 3 falls back to the first heading line.
    if (n < 1 || n > 3) n = 1;
    rheader_[static_cast<std::size_t>(n - 1)] = std::move(text);
    return *this;
}

NPrint& NPrint::ADDPHEADER(Value line) {
    // Spreadsheet rows have no pages, so a page header is dropped at once when a driver is active.
    if (!active_spreadsheet()) pheaders_.push_back(std::move(line));
    return *this;
}
NPrint& NPrint::ADDPFOOTER(Value line) {
    pfooters_.push_back(std::move(line));
    return *this;
}
NPrint& NPrint::ADDRFOOTER(Value line) {
    rfooters_.push_back(std::move(line));
    return *this;
}
NPrint& NPrint::CLRPHEADER() {
    pheaders_.clear();
    return *this;
}
NPrint& NPrint::CLRPFOOTER() {
    pfooters_.clear();
    return *this;
}

// Lines still free on the current page. It counts the parts write_page prints, so the two must
// change together: 2 heading lines, 4 more on page 1 or with ishead_ 2, 2 end lines and 3 sum
// lines. With 60 lines per page, ishead_ 1, page 1, 2 page headers and 10 body lines, 60 - 6 - 12
// = 42 are left.
int NPrint::PAGELEFT() const {
    int used = 0;
    if (ishead_ > 0) {
        used += 2;
        if (page_ == 1 || ishead_ == 2) used += 4;
    }
    used += static_cast<int>(pheaders_.size() + page_lines_.size() + cur_footers_.size());
    if (beforelpage_ && ishead_ > 0) used += 2;
    if (lastpage_) used += static_cast<int>(rfooters_.size());
    used += reserve_;
    if (with_sums_ && ispagesum_) used += 3;
    return pglength_ - used;
}

// Asked before each item and between the steps of COLLECT. The keyboard is looked at only when
// pace_ is due. The second choice, "Tak", sets continue_ to false, and PROLOGUE is what sets it
// again.
bool NPrint::go_on() {
    if (file_.failed() || !continue_) return false;
    if (rt::has_console() && pace_.due()) {
        status();
        rt::Console& c = rt::console();
        if (c.inkey() == rt::key::Esc &&
            alert(c, name_ + ". Wciśnięto klawisz ESC.;Przerwać wydruk ?"_cp, {"Nie", "Tak"}, 1) == 2)
            continue_ = false;
    }
    return continue_;
}

// Resets the state of a run but keeps the heading lines, page headers, footers and dividers set up
// before it. Pending lines, RESERVE and STAYON from before the run are lost, so these belong in
// the line block.
NPrint& NPrint::PROLOGUE() {
    PrinterModule& m = printer_module();
    count_ = reccount_ = 0;
    // A fresh object also drops the failed state of the last run, which would make go_on refuse at
    // once.
    file_ = ReportOutputFile();
    lastpage_ = beforelpage_ = false;
    line_ = page_ = 1;
    stayon_ = false;
    reserve_ = 0;
    continue_ = true;
    pace_.again();
    strip_files_.clear();
    cuts_.clear();
    page_lines_.clear();
    pending_.clear();
    prnobject_ = m.printer();
    pglength_ = m.lines_per_page();
    new_page_code_ = m.code(prn::kNewPage);
    new_line_code_ = m.code(prn::kNewLine);
    auto_feed_ = m.auto_feed();
    pgwidmax_ = PRNWIDMAX();
    rt::output_device().set_device(rt::DeviceKind::Screen);
    if (!output_routing().spreadsheet()) rt::output_device().close_printer_file();
    const Value printing = m.item(prn::kPrinting);
    printing_ = printing.is_logical() && printing.logical();
    // Fixed for the whole run: write_page then collects rows, and EPILOGUE sends them.
    sheet_ = printing_ && active_spreadsheet() != nullptr;
    sheet_rows_ = SheetRows();
    // Only a run that does not print on a printer writes the print file: the printer's name is no file.
    if (!printing_) {
        const Value name = m.item(prn::kDevice);
        const std::string file = file_name_of(name.is_text() ? rt::fmt::trim_blanks(name.text()) : std::string());
        // Without a usable file the run is stopped here; the caller's loop takes no items and goes
        // on to close the run.
        if (file.empty() || !file_.open(file)) continue_ = false;
    }
    say("Trwa wydruk - klawisz Esc przerywa drukowanie"_cp);
    doc_started_ = false;
    // doc_started_ lets close_run end only a document that was begun here.
    if (prnobject_ && printing_) {
        prnobject_->start_doc(name_);
        prnobject_->set_prc(1, 0);
        doc_started_ = true;
    }
    return *this;
}

void NPrint::status() {
    if (!rt::has_console()) return;
    say("Trwa wydruk - klawisz Esc przerywa drukowanie,  strona: "_cp + number_text(page_) + " (" +
        number_text(count_) + ")");
}

// Prints the records of the current work area for which the condition holds. With an active order
// and a text prefix it starts at the sought key and stops when the key no longer begins with the
// prefix; otherwise it goes through the area from the top. The record position is put back
// afterwards.
NPrint& NPrint::DBEXECUTE(const Value& key_prefix, const Value& condition) {
    RT_PROC("DBEXECUTE");
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    const std::uint32_t recno = wa.used() ? wa.recno() : 0;
    PROLOGUE();
    if (continue_ && wa.used()) {
        const Value cond = condition.is_block() ? condition : Value();
        std::string key_expr;
        std::string prefix;
        if (key_prefix.is_text() && wa.order() > 0) {
            key_expr = wa.order_key();
            prefix = key_prefix.text();
            wa.seek(key_prefix, true);
        } else {
            wa.go_top();
        }
        auto in_prefix = [&] {
            if (key_expr.empty()) return true;
            const Value k = rt::eval_text(key_expr);
            // The prefix "AB" accepts the key "AB12" and ends the loop at "AC01".
            return k.is_text() && k.text().compare(0, prefix.size(), prefix) == 0;
        };
        while (!wa.eof() && in_prefix() && go_on()) {
            const Value ok = cond.is_nil() ? Value(true) : rt::eval_block(cond);
            // A condition that gives something other than a logical true skips the record.
            if (ok.is_logical() && ok.logical()) {
                // Raised before COLLECT, so that the line block already sees the number of its own
                // item.
                ++count_;
                COLLECT(Value::integer(wa.recno()));
            }
            // After STAYON the same record is passed again and its count is taken back. The line
            // block has to stop asking for it at some point, or the loop stays on this record.
            if (stayon_) {
                stayon_ = false;
                --count_;
            } else {
                wa.skip(1);
            }
        }
        wa.go_to(recno);
    }
    // Tested before EPILOGUE, which sets count_ to 0 itself. With isempty_ 0 an empty run writes
    // no page, other values write the closing page, and from 128 on a message follows.
    if (count_ == 0) {
        if (isempty_ == 0) {
            close_run();
            return *this;
        }
        EPILOGUE();
        if (isempty_ >= 128 && rt::has_console()) alert(rt::console(), "Brak danych do wydruku."_cp);
        return *this;
    }
    EPILOGUE();
    return *this;
}

NPrint& NPrint::AREXECUTE(const Value& array, std::optional<int> from, std::optional<int> count) {
    RT_PROC("AREXECUTE");
    PROLOGUE();
    if (continue_ && array.is_array()) {
        const int size = static_cast<int>(array.array_items().size());
        const int start = std::max(1, from.value_or(1));
        // Positions count from 1 and the count is cut to what the array holds: size 10, from 8,
        // count 5 gives 3 items, 8 to 10. A start past the end gives none.
        const int n = std::min(count.value_or(size), size - start + 1);
        for (int i = start; i < start + n && go_on();) {
            ++count_;
            COLLECT(array.array_items()[static_cast<std::size_t>(i - 1)]);
            if (stayon_) {
                stayon_ = false;
                --count_;
            } else {
                // The index moves on only without STAYON, so an item can be spread over several
                // calls of the line block.
                ++i;
            }
        }
    }
    // Unlike DBEXECUTE there is no test for an empty run: an empty array still goes through the
    // closing pages.
    EPILOGUE();
    return *this;
}

// Adds one item's lines to the page as a unit. When fewer lines are free than are pending, the
// page so far is written first and the lines start the next one.
NPrint& NPrint::COLLECT(const Value& item) {
    // Copied before the line block runs. If the block changes the footers and its lines then force
    // a break, the page going out still carries the old ones.
    cur_footers_ = pfooters_;
    // The last call only writes out the page. The nil item before it does reach the block, which
    // can add closing lines.
    if (!lastpage_ && line_block_.is_block())
        rt::eval_block(line_block_, {Value(rt::ObjectRef(shared_from_this())), item});
    if (go_on() && (page_before_ || lastpage_ || PAGELEFT() < static_cast<int>(pending_.size()))) {
        page_before_ = page_after_ = false;
        // A page without lines is not written unless it is the last, so PAGEBEFORE on the first
        // item leaves no blank page.
        if (!page_lines_.empty() || lastpage_) break_page();
    }
    if (go_on()) {
        for (Value& l : pending_) {
            // Laid out only now, after a possible break, so that the amounts count towards the
            // page the line stands on.
            page_lines_.push_back(with_sums_ ? laid_out(l, true) : std::move(l));
            ++line_;
        }
        pending_.clear();
    }
    if (page_after_) {
        page_before_ = page_after_ = false;
        // Here the item's own page goes out, so footers changed by its line block apply already.
        cur_footers_ = pfooters_;
        break_page();
    }
    return *this;
}

void NPrint::break_page() {
    // A page whose lines fit is written as it is; otherwise (DIVIDEBLOCK, or an item longer than a page) its
    // lines go out in portions, one page each, so that no line is lost.
    std::vector<Value> all = std::move(page_lines_);
    // Has to be really empty, which a moved-from vector need not be, because PAGELEFT counts these
    // lines below.
    page_lines_.clear();
    const bool last = lastpage_;
    // A page before the last carries no end lines: what PAGELEFT keeps for them is free there.
    auto free_lines = [&](bool as_last) {
        // PAGELEFT reads the flags from the object, so they are set for the question and put back.
        const bool keep_last = lastpage_, keep_before = beforelpage_;
        lastpage_ = as_last;
        if (!as_last) beforelpage_ = false;
        const int n = PAGELEFT();
        lastpage_ = keep_last;
        beforelpage_ = keep_before;
        return n;
    };
    if (!divideblock_ && static_cast<int>(all.size()) <= free_lines(last)) {
        page_lines_ = std::move(all);
        write_page(last);
        return;
    }
    std::size_t done = 0;
    bool final_written = false;
    do {
        const std::size_t left = all.size() - done;
        // On the last page the end lines take room. With 58 lines left, 54 free on a last page and
        // 60 on another, this is no final portion: all 58 go out on an ordinary page and the end
        // follows on its own.
        const bool final_portion = static_cast<int>(left) <= free_lines(last);
        // At least one line is taken, so the loop advances even when headings and footers fill the
        // page. 100 lines with 40 free on each page go out as 40, 40 and 20.
        const std::size_t take =
            final_portion ? left : std::min(left, static_cast<std::size_t>(std::max(1, free_lines(false))));
        page_lines_.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(done)),
                           std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(done + take)));
        done += take;
        final_written = final_portion;
        write_page(final_portion && last);
    } while (done < all.size() && continue_);
    // The last lines filled a page before the last one: the end of the report gets a page of its own.
    if (last && !final_written && continue_) {
        page_lines_.clear();
        write_page(true);
    }
}

// Fills cuts_ with the first column, counted from 1, of each strip after the first. It stays empty
// when the lines fit the paper or the user declines; without a console and without dividers
// nothing is cut.
void NPrint::decide_strips() {
    cuts_.clear();
    if (pgwidth_ <= pgwidmax_ || pgwidmax_ <= 0) return;
    if (divider_.empty()) {
        if (!rt::has_console() ||
            alert(rt::console(), "Długość linii wydruku jest większa od szerokości papieru!;Podzielić wydruk?"_cp,
                  {"Tak", "Nie"}, 1) != 1)
            return;
    } else {
        std::vector<int> positions = divider_;
        // An end mark beyond the line widths, so that the last divider also has a follower to
        // compare with.
        positions.push_back(1000000);
        int start = 1;
        for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
            const int p = positions[i];
            if (p > pgwidth_) break;
            if (p <= start + pgwidmax_ && positions[i + 1] > start + pgwidmax_) {
                cuts_.push_back(p);
                start = p;
            }
        }
    }
    // Without a usable divider the strips are as wide as the paper: lines of 200 on paper of 80
    // are cut at 81 and 161.
    if (cuts_.empty())
        for (int c = 1 + pgwidmax_; c <= pgwidth_; c += pgwidmax_) cuts_.push_back(c);
}

// Joins columns from_col to to_col of the lines into the bytes of one page; a to_col of 0 means up
// to the line's end. Lines that are not text or end before from_col still give an empty line, so
// the strips of a page stay equally high. The new page code stands before every page but the
// first, so none trails the last.
std::string NPrint::image(const std::vector<Value>& lines, int from_col, int to_col) const {
    std::string out = (page_ > 1 ? new_page_code_ : std::string()) + prefix_;
    for (const Value& l : lines) {
        if (l.is_text()) {
            const std::string& t = l.text();
            if (from_col == 1 && to_col <= 0) {
                out += t;
            } else if (static_cast<int>(t.size()) >= from_col) {
                const std::size_t start = static_cast<std::size_t>(from_col - 1);
                out += to_col > 0 ? t.substr(start, static_cast<std::size_t>(to_col - from_col + 1)) : t.substr(start);
            }
        }
        out += new_line_code_;
    }
    return out;
}

// Repeats the same bytes until they are written or OBJ_ERROR gives up. ReportOutputFile::write has
// cut off a partial write before, so a retry does not double it.
void NPrint::write_to_file(const std::string& bytes) {
    while (!file_.write(bytes)) {
        if (!OBJ_ERROR(file_)) {
            continue_ = false;
            return;
        }
    }
}

// Puts a page together in the order heading, page headers, body, filling, sums, report footers,
// page footers, and sends it out. The lines come from page_lines_, which is empty again after a
// page has gone out.
void NPrint::write_page(bool last) {
    if (sheet_) {
        // No paper, no heading, no footers: the body and the report's closing lines become rows.
        for (const Value& l : page_lines_) sheet_rows_.add(l);
        if (last)
            for (const Value& f : rfooters_) sheet_rows_.add(with_sums_ ? laid_out(f, false) : f);
        ++page_;
        line_ = 1;
        page_lines_.clear();
        return;
    }
    // Without automatic feed each page waits for paper, and any answer but the first stops the
    // run.
    if (!auto_feed_ && rt::has_console() &&
        alert(rt::console(), (name_.empty() ? std::string() : name_ + ";") + "Proszę założyć papier na drukarkę."_cp,
              {"Kontynuacja", "Przerwanie"}, 1) != 1)
        continue_ = false;
    // The width, the printer's width code and the cuts are settled on the first page and hold for
    // the whole run. Wider lines on later pages do not add strips; their excess goes into the last
    // one.
    if (continue_ && page_ == 1) {
        for (const auto* list : {&pheaders_, &page_lines_, &cur_footers_})
            for (const Value& l : *list) pgwidth_ = std::max(pgwidth_, static_cast<int>(text_of_line(l).size()));
        rt::OutputDevice& d = rt::output_device();
        const rt::DeviceKind before = d.is_printer() ? rt::DeviceKind::Printer : rt::DeviceKind::Screen;
        // PRNWIDTH is called with the printer as device when the run prints, and the device found
        // before is put back.
        if (printing_) d.set_device(rt::DeviceKind::Printer);
        prefix_ = PRNWIDTH(pgwidth_);
        d.set_device(before);
        decide_strips();
        // One file for each strip after the first, with the endings .001, .002 and so on. If one
        // cannot be made, the others are dropped and the run stops.
        for (std::size_t i = 0; i < cuts_.size(); ++i) {
            std::error_code ec;
            rt::fs::TempFile f =
                rt::fs::make_temp_file("", "$", "." + rt::fmt::padl(std::to_string(i + 1), 3, '0'), ec);
            if (ec) {
                strip_files_.clear();
                cuts_.clear();
                continue_ = false;
                break;
            }
            strip_files_.push_back(std::move(f));
        }
    }
    if (!continue_) return;

    std::vector<Value> page;
    if (ishead_ > 0) {
        const std::string left = "DATA " + today() + " ";
        const std::string right = " Str. " + number_text(page_);
        const int middle = std::max(0, pgwidth_ - static_cast<int>(left.size() + right.size()));
        page.emplace_back(left + rt::fmt::padc(report_module_title(), middle) + right);
        std::string dash(static_cast<std::size_t>(pgwidth_), '-');
        const std::string mark = "<" + number_text(page_) + "><" + number_text(page_) + ">";
        for (int c : cuts_) {
            // Centres the mark on the cut so that both sheets bear the page number. On page 3 the
            // mark "<3><3>" at cut 81 covers columns 78 to 83, which leaves "<3>" at the end of
            // one strip and "<3>" at the start of the next.
            const int start = c - static_cast<int>(mark.size()) / 2;  // 1-based
            for (std::size_t k = 0; k < mark.size(); ++k) {
                const int at = start + static_cast<int>(k) - 1;
                if (at >= 0 && at < static_cast<int>(dash.size())) dash[static_cast<std::size_t>(at)] = mark[k];
            }
        }
        page.emplace_back(dash);
        if (page_ == 1 || ishead_ == 2) {
            // The 38 columns are three bars and the firm's field of 35.
            const int inner = std::max(0, pgwidth_ - 38);
            for (int i = 0; i < 3; ++i)
                page.emplace_back("|" + rt::fmt::padc(rheader_[static_cast<std::size_t>(i)], inner) + "|" +
                                  rt::fmt::padc(rt::fmt::alltrim(report_firm_line(7 + i)), 35) + "|");
            page.emplace_back(std::string(static_cast<std::size_t>(pgwidth_), '-'));
        }
    }
    // Headers and footers are laid out without counting, since they would otherwise add to the
    // page's sums.
    for (const Value& h : pheaders_) page.push_back(with_sums_ ? laid_out(h, false) : h);
    std::vector<Value> footers;
    for (const Value& f : cur_footers_) footers.push_back(with_sums_ ? laid_out(f, false) : f);
    std::vector<Value> report_footers;
    if (last)
        for (const Value& f : rfooters_) report_footers.push_back(with_sums_ ? laid_out(f, false) : f);
    // Taken before the loop below moves the page's amounts to the carried ones.
    const std::vector<Value> sums = with_sums_ && ispagesum_ ? sum_lines() : std::vector<Value>{};
    if (last && ishead_ > 0) {
        footers.emplace_back("");
        footers.emplace_back("KONIEC WYDRUKU, DATA " + today() + " GODZ:" + rt::fmt::time_now() + "  WYKONAŁ: "_cp +
                             USER_NAME());
    }
    // Lines between headings and footers. With 60 per page, 6 above and 4 below this is 50, so 30
    // body lines are followed by 20 empty ones and the footers stand at the foot of the page.
    const int body = pglength_ - static_cast<int>(page.size() + footers.size() + report_footers.size() + sums.size());
    page.insert(page.end(), page_lines_.begin(), page_lines_.end());
    for (int i = static_cast<int>(page_lines_.size()); i < body; ++i) page.emplace_back();
    page.insert(page.end(), sums.begin(), sums.end());
    page.insert(page.end(), report_footers.begin(), report_footers.end());
    page.insert(page.end(), footers.begin(), footers.end());
    // The entries stay with amount 0, ready for the next page.
    for (auto& [n, v] : page_sums_) {
        carried_sums_[n] += v;
        v = 0;
    }

    // The last column of the first strip: 80 for a cut at 81, and 0, meaning the whole line,
    // without cuts.
    const int first_cut = cuts_.empty() ? 0 : cuts_.front() - 1;
    if (printing_) {
        rt::OutputDevice& d = rt::output_device();
        d.set_device(rt::DeviceKind::Printer);
        if (active_spreadsheet()) {
            for (const Value& l : page)
                if (l.is_array()) WINDEVOUT(l);
        } else {
            WINDEVOUT(Value(image(page, 1, first_cut)));
        }
        d.set_device(rt::DeviceKind::Screen);
    } else {
        write_to_file(image(page, 1, first_cut));
    }
    for (std::size_t i = 0; i < cuts_.size() && i < strip_files_.size(); ++i) {
        // A strip ends just before the next cut and the last one runs to the end of the line: cuts
        // 81 and 161 give 81 to 160 and 161 onwards.
        const int to = i + 1 < cuts_.size() ? cuts_[i + 1] - 1 : 0;
        if (!rt::fs::write_all(strip_files_[i].fd().get(), image(page, cuts_[i], to))) continue_ = false;
    }
    ++page_;
    line_ = 1;
    page_lines_.clear();
}

// Ends the run with two calls of COLLECT. The first gives the line block a nil item, with count_
// at 0 and the total in reccount_, and already keeps room for the end lines. The second runs no
// block and writes the last page, even an empty one.
NPrint& NPrint::EPILOGUE() {
    RT_PROC("EPILOGUE");
    if (go_on()) {
        reccount_ = count_;
        count_ = 0;
        beforelpage_ = true;
        COLLECT(Value());
        if (go_on()) {
            lastpage_ = true;
            COLLECT(Value());
        }
    }
    if (sheet_) {
        // Whatever was collected goes out, also after an interruption.
        sheet_rows_.send();
    }
    close_run();
    return *this;
}

// Sends the waiting strips after the first one, each with all its pages before the next strip
// begins, then closes the file and the printer document. It also runs after an interruption, so
// the temporary files are removed in that case too.
void NPrint::close_run() {
    int portions = 0;
    for (rt::fs::TempFile& f : strip_files_) {
        rt::fs::Fd& fd = f.fd();
        if (fd && ::lseek(fd.get(), 0, SEEK_SET) == 0) {
            char buf[kStripPortion];
            bool first = true;
            std::string carry;
            for (;;) {
                const ssize_t n = ::read(fd.get(), buf, sizeof buf);
                // At the end of the file one more round sends a token still held back.
                if (n <= 0 && carry.empty()) break;
                // The first page of a strip was stored without a new page code, so it is added
                // here to part it from what went out before.
                std::string bytes = (first ? new_page_code_ : std::string()) + std::move(carry) +
                                    std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
                carry.clear();
                first = false;
                // A token the portion's end cuts would reach the printer as text: it waits for the next portion.
                if (n > 0) {
                    std::size_t keep = bytes.size();
                    // A "~~" that starts within the last seven bytes is held back with all that
                    // follows; a single "~" at the end may be the first half of one.
                    if (const std::size_t t = bytes.rfind("~~"); t != std::string::npos && bytes.size() - t < 8)
                        keep = t;
                    else if (bytes.back() == '~')
                        keep = bytes.size() - 1;
                    carry = bytes.substr(keep);
                    bytes.resize(keep);
                }
                say("Trwa wydruk - przetwarzanie zbiorów roboczych. ("_cp + number_text(++portions) + ")");
                if (printing_) {
                    rt::output_device().set_device(rt::DeviceKind::Printer);
                    WINDEVOUT(Value(bytes));
                    rt::output_device().set_device(rt::DeviceKind::Screen);
                } else {
                    write_to_file(bytes);
                }
            }
        }
        f.remove();
    }
    strip_files_.clear();
    // Closed only now, because the strips are appended to the same file.
    file_.close();
    say("");
    if (doc_started_ && prnobject_) prnobject_->end_doc();
    doc_started_ = false;
}

std::shared_ptr<NPrint> SPRINTSUM(const Value& line_block) {
    auto r = NPRINTNEW(line_block);
    r->with_sums();
    return r;
}

// Clears page headers, both kinds of footers and the sums, but neither the heading lines nor the
// dividers.
NPrint& NPrint::CLRLINE() {
    pheaders_.clear();
    pfooters_.clear();
    rfooters_.clear();
    sum_columns_.clear();
    page_sums_.clear();
    carried_sums_.clear();
    return *this;
}

// Turns a pair {cells, widths} into a laid-out line; other values come back unchanged. A cell is a
// text, a block giving a text, or a list {value or block, picture, sum number}. With a sum number
// and a numeric value, the cell's place is remembered, and with count its amount is added to the
// page's sum.
Value NPrint::laid_out(const Value& line, bool count) {
    if (!line.is_array() || line.array_items().size() < 2 || !line.array_items()[0].is_array()) return line;
    const auto& cells = line.array_items()[0].array_items();
    const OutlineLayout layout = outline_layout(line.array_items()[1]);
    const Value self{rt::ObjectRef(shared_from_this())};
    Value texts = Value::array(0);
    int col = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const Value cell = i < cells.size() ? cells[i] : Value();
        std::string text;
        if (cell.is_text()) {
            text = cell.text();
        } else if (cell.is_block()) {
            const Value v = rt::eval_block(cell, {self});
            text = v.is_text() ? v.text() : std::string();
        } else if (cell.is_array() && !cell.array_items().empty()) {
            const auto& c = cell.array_items();
            const Value v = c[0].is_block() ? rt::eval_block(c[0], {self}) : c[0];
            const std::string picture = c.size() > 1 && c[1].is_text() ? c[1].text() : std::string();
            try {
                rt::ProtectedSection guard;
                text = rt::transform_value(v, picture);
            } catch (const rt::Error&) {
                // A value that cannot be transformed shows as "*" instead of ending the print.
                text = "*";
            }
            if (c.size() > 2 && c[2].is_number() && v.is_number()) {
                const int n = static_cast<int>(c[2].number());
                // Noted without counting too, so that sum_lines can set each total under its
                // column; the line laid out last decides the place and picture.
                sum_columns_[n] = {col, layout[i].width, picture};
                if (count) page_sums_[n] += v.number();
            }
        }
        texts.array_items().push_back(Value(text));
        // The 1 is the separator: widths 10, 5, 8 start at columns 0, 11 and 17.
        col += layout[i].width + 1;
    }
    return YOUTLINE(layout, texts, " ", current_cell_form());
}

// Gives three lines: this page's sums, those carried from earlier pages, and both together. With
// 20 on the page and 100 carried, a column shows 20, 100 and 120. PAGELEFT counts on exactly three
// lines.
std::vector<Value> NPrint::sum_lines() const {
    std::vector<Value> out;
    for (int k = 0; k < 3; ++k) {
        std::string line = textsum_[static_cast<std::size_t>(k)];
        for (const auto& [n, c] : sum_columns_) {
            const auto page = page_sums_.find(n);
            const auto carried = carried_sums_.find(n);
            const double p = page == page_sums_.end() ? 0 : page->second;
            const double b = carried == carried_sums_.end() ? 0 : carried->second;
            const double v = k == 0 ? p : k == 1 ? b : b + p;
            const std::string text = rt::fmt::padl(rt::transform_value(Value::number(v, 2), c.picture), c.width);
            // Widens a short label up to the column; the amount then replaces the characters in
            // its own columns, and what follows them is kept.
            if (static_cast<int>(line.size()) < c.col) line = rt::fmt::padr(line, c.col);
            line = line.substr(0, static_cast<std::size_t>(c.col)) + text +
                   (line.size() > static_cast<std::size_t>(c.col + c.width)
                        ? line.substr(static_cast<std::size_t>(c.col + c.width))
                        : std::string());
        }
        out.emplace_back(line);
    }
    return out;
}

NPrint& NPrint::PAGEBEFORE() {
    // Only a request: COLLECT breaks the page after the line block has returned and before the
    // item's lines are placed.
    page_before_ = true;
    return *this;
}
NPrint& NPrint::PAGEAFTER() {
    page_after_ = true;
    return *this;
}
NPrint& NPrint::STAYON() {
    stayon_ = true;
    return *this;
}
NPrint& NPrint::RESERVE(int n) {
    // A value outside the page is ignored and the earlier reserve stays.
    if (n >= 0 && n < pglength_) reserve_ = n;
    return *this;
}
NPrint& NPrint::ADDDIVIDER(int col) {
    // Dividers are kept in rising order, on which decide_strips relies; a column not beyond the
    // last one is dropped.
    if (col > 0 && (divider_.empty() || col > divider_.back())) divider_.push_back(col);
    return *this;
}
NPrint& NPrint::CLRDIVIDER() {
    divider_.clear();
    return *this;
}

}  // namespace hr
