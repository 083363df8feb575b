/*
 * Writes a work certificate into a numbered .prn file in the S_PRACY folder and later prints such
 * a file again with a duplicate note in it. ZAPDUPSW works on the current PRACOW record: it
 * reserves the next free number by creating the file, prints the form into it through
 * OutputToFile, then stores the number in NRARCHIW. SWPRARCH starts from the files on disk
 * instead, so the two halves meet in archive_copy_name and copy_stem, which must agree on how a
 * name is built. The note is inserted on the fly into a scratch file, and the stored copy is left
 * as it was.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "catalog/locks.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/filenames.hpp"
#include "common/textfiles.hpp"
#include "declarations/certificate/certificate_pages.hpp"
#include "declarations/documents/documents.hpp"
#include "employees/maintenance.hpp"
#include "employees/today.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

constexpr const char* kForm = "SWform";

// A field that holds no text gives an empty string, so the name line in SWPRARCH can be joined
// without checks.
std::string trimmed_field(rt::dbf::WorkArea& w, const char* name) {
    const Value v = w.get(name);
    return v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : std::string();
}
// The number as it starts a copy's name: blanks as "_"; a character that would lead the name out of the folder or
// widen the copies' mask is "_" as well.
std::string copy_stem(const std::string& employee) {
    std::string s = CHKGENFNAME(employee);
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The printer output pointed at a file for the time of a print: device, print file, code table, configuration
// items 1 and 5 come back on every way out.
class OutputToFile {
public:
    // The old settings are read in the initialiser list, before the body changes the first of
    // them. PRNCONFGET with one argument reads an item and with two sets it.
    explicit OutputToFile(const std::string& file)
        : device_(rt::output_device().device()),
          file_(rt::output_device().printer_file()),
          file_codes_(printer_module().file_codes()),
          item1_(PRNCONFGET(prn::kDevice)),
          feed_(PRNCONFGET(prn::kAutoFeed)) {
        PRNCONFGET(prn::kDevice, Value(file));
        // The paper question of the form printer has nobody to answer it: the copy is a file.
        PRNCONFGET(prn::kAutoFeed, Value(true));
        WINCHNG2FILE();
        rt::output_device().set_printer_file(file, true);
    }
    // The print file is closed first, so its bytes are on disk when ZAPDUPSW measures it after the
    // block.
    ~OutputToFile() {
        // A destructor that lets an exception out ends the program, and this one may run while a
        // failed print is already unwinding, so errors in the restore are swallowed.
        try {
            rt::OutputDevice& d = rt::output_device();
            d.close_printer_file();
            d.set_device(device_);
            if (!file_.empty()) d.set_printer_file(file_, true);
            if (file_codes_)
                printer_module().use_file_codes();
            else
                printer_module().use_token_codes();
            PRNCONFGET(prn::kDevice, item1_);
            PRNCONFGET(prn::kAutoFeed, feed_);
        } catch (...) {}
    }
    OutputToFile(const OutputToFile&) = delete;
    OutputToFile& operator=(const OutputToFile&) = delete;

private:
    rt::DeviceKind device_;
    std::string file_;
    bool file_codes_;
    Value item1_, feed_;
};

// A size that can't be read counts as 0, so a missing file and an empty one look the same to
// ZAPDUPSW.
std::uintmax_t size_of(const std::string& file) {
    std::error_code ec;
    const std::uintmax_t n = rt::fs::file_size(file, ec);
    return ec ? 0 : n;
}

}  // namespace

// The result ends in a backslash, so callers append a file name or a mask directly. The folder
// itself may not exist yet; ZAPDUPSW creates it.
std::string archive_folder() {
    bool found = false;
    return PATHSLASH(SETDRVRPATH("00_ZA2", found)) + "S_PRACY\\";
}

// A stem of "A_12" and copy 3 give "A_1203.prn" in the archive folder. SWPRARCH cuts the number
// back out as the two characters after the stem, so the layout here and the parsing there must
// change together.
std::string archive_copy_name(const std::string& employee, int copy) {
    return archive_folder() + copy_stem(employee) + two_digits(copy) + ".prn";
}

// Needs PRACOW open and standing on the employee, since no search is made here. True means that
// the copy exists and its number is settled in the record; on a failed print the reserved file is
// removed again.
bool ZAPDUPSW() {
    TableUse p(TableUse::IfOpen{}, "PRACOW", 0);
    if (!p.ok() || p.wa().eof()) return false;
    rt::dbf::WorkArea& e = p.wa();
    const std::string employee = e.get("NREWID").text();
    const Value stored = e.get("NRARCHIW");
    const int last = stored.is_number() ? static_cast<int>(stored.number()) : 0;

    const std::string folder = archive_folder();
    std::error_code ec;
    // The second existence test covers another station making the folder between the first test
    // and make_dir: that call fails, yet the folder is there.
    if (!rt::fs::dir_exists(folder) && !rt::fs::make_dir(folder, ec) && !rt::fs::dir_exists(folder)) {
        show_alert("Nie udało się utworzyć katalogu S_PRACY"_cp);
        return false;
    }
    // An existing copy is a document issued: it is never replaced. The file is taken exclusively, so two stations
    // copying at once get two numbers.
    int number = last + 1;
    std::string file;
    // NRARCHIW is just the starting point; the files decide. With 2 stored and copy 03 already on
    // disk, the first pass fails and the second takes 04. A failure with no such file on disk has
    // another cause, such as a refused write, and trying further numbers would not help.
    for (;; ++number) {
        if (number > 99) {
            show_alert("Wykorzystano wszystkie numery duplikatów świadectwa pracy (01-99)"_cp);
            return false;
        }
        file = archive_copy_name(employee, number);
        rt::fs::Fd fd = rt::fs::create_exclusive(file, ec);
        if (!ec) break;
        if (!rt::fs::file_exists(file)) {
            show_alert("Nie udało się utworzyć duplikatu świadectwa pracy"_cp);
            return false;
        }
    }

    const std::string form = forms_folder(false) + "{" + kForm + ".dbf";
    bool written = false;
    try {
        // Without the form table nothing is printed, the reserved file stays at zero bytes, and
        // the size test below turns that into the failure message.
        if (rt::fs::file_exists(form)) {
            // Lives just for this block: its destructor must close the file before size_of reads
            // it, and before the handler below erases it when W_FORM throws.
            OutputToFile out(file);
            rt::PrivateScope scope;
            scope.declare("S_PCH1", Value(std::string("1")));
            // W_FORM takes no work area, so PRACOW is made the current one first.
            p.select();
            W_FORM(Value(NAZWADOK(form)));
        }
        written = size_of(file) > 0;
    } catch (...) {
        // The reserved file is removed before the exception goes on, otherwise its number would
        // stay taken by an incomplete copy.
        rt::fs::erase_file(file, ec);
        throw;
    }
    if (!written) {
        rt::fs::erase_file(file, ec);
        show_alert("Nie udało się utworzyć duplikatu świadectwa pracy"_cp);
        return false;
    }

    p.select();
    const std::uint32_t record = e.recno();
    // When the lock is refused the finished copy stays on disk without its number in the record.
    // The next call starts from the old number and steps over the existing file.
    if (!LOCKREC()) {
        show_alert("Nie udało się zapisać numeru;duplikatu świadectwa pracy"_cp);
        return false;
    }
    e.go_to(record);  // the number as the locked record holds it now
    const Value now = e.get("NRARCHIW");
    const int current = now.is_number() ? static_cast<int>(now.number()) : 0;
    // The field only grows. If this station made copy 03 while another stored 04 in the meantime,
    // 04 stays.
    if (number > current) e.put("NRARCHIW", Value::integer(number));
    e.commit();
    e.unlock_record(record);
    return true;
}

// The split fields of the non-comment lines of the printer configuration from line number 3 on.
// duplicate_note reads positions 3 to 5 of each entry.
std::vector<std::vector<std::string>> PRNDRVRLIST() {
    std::vector<std::vector<std::string>> out;
    READTEXTFILE(printers_cfg_path(), [&out](const TextFileLine& l) {
        if (!l.comment && l.number >= 3) out.push_back(l.fields);
        return false;
    });
    return out;
}

// Finds the driver the copy was printed with by its codes: the first whose reset and new-page
// codes both occur in the text. The note goes in at the second reset code. For a text of reset,
// page one, reset, page two, the result is reset, page one, new line, note, reset, page two. With
// no matching driver, or just one reset, the text comes back unchanged.
std::string duplicate_note(const std::string& text, const std::vector<std::vector<std::string>>& drivers,
                           rt::Date issued) {
    for (const auto& d : drivers) {
        // Indexes up to 5 are read below, so shorter entries are passed over.
        if (d.size() < 6) continue;
        const std::string reset = S2C(d[3]), new_line = S2C(d[4]), new_page = S2C(d[5]);
        // An empty code is in every text: it never picks a driver.
        if (reset.empty() || new_page.empty()) continue;
        const std::size_t first = text.find(reset);
        if (first == std::string::npos || text.find(new_page) == std::string::npos) continue;
        // The search starts behind the whole first code, so an overlapping match is not taken for
        // the second one.
        const std::size_t second = text.find(reset, first + reset.size());
        if (second == std::string::npos) return text;
        std::string out = text;
        out.replace(second, reset.size(),
                    new_line + "Duplikat wydano dnia " + rt::fmt::dtoc(issued, rt::settings()) + reset);
        return out;
    }
    return text;
}

void SWPRARCH(rt::Console& c) {
    TableUse p(TableUse::IfOpen{}, "PRACOW", 1);
    if (!p.ok()) return;
    rt::dbf::WorkArea& e = p.wa();
    DbList l;
    l.area = rt::dbf::Workspace::instance().area_of("PRACOW");
    l.order = 1;
    l.prefix = Value(std::string("T"));
    l.title = "Wydruk archiwalnego świadectwa pracy pracownika:"_cp;
    l.always = true;
    l.display = [&e] {
        return e.get("NREWID").text() + " " + rt::fmt::padr(e.get("NAZWISKO").text(), 25) + " " + e.get("IMIE").text();
    };
    const std::uint32_t chosen = MYDBCHOOSE(c, l);
    // 0 means that no employee was chosen.
    if (chosen == 0) return;
    e.go_to(chosen);
    const std::string employee = e.get("NREWID").text();
    const std::string who =
        std::string(rt::fmt::alltrim(employee)) + " " + trimmed_field(e, "NAZWISKO") + " " + trimmed_field(e, "IMIE");

    std::error_code ec;
    const std::string stem = copy_stem(employee);
    // The mask takes exactly two characters after the stem, which is the copy number. items is
    // built in the same order as copies, so the picked position serves as an index into both.
    std::vector<rt::fs::DirEntry> copies = rt::fs::list_dir(archive_folder() + stem + "??.prn", {}, ec);
    if (copies.empty()) {
        show_alert("Brak świadectwa pracy dla pracownika;"_cp + who);
        return;
    }
    std::vector<std::string> items;
    for (const auto& f : copies) {
        const rt::Date d = rt::Date::from_ymd(f.modified.year, f.modified.month, f.modified.day);
        items.push_back(f.name.substr(stem.size(), 2) + "     " + rt::fmt::dtoc(d, rt::settings()));
    }
    const int pick =
        alert_list(c, "Wydruk świadectwa pracy pracownika;"_cp + who + ";;" + "NR ŚW        DATA"_cp, items);
    // Positions count from 1, hence the minus one where the name is taken.
    if (pick < 1) return;

    Value issued(today());
    AlertArgs a;
    a.message = "Podaj datę wystawienia duplikatu"_cp;
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(issued), "DATADUPL", {}, {}, {}, {}, {}, {}, {}, 0, 0));
    a.fields.push_back(BUTTONOK({}, "", 2, 0));
    a.fields.push_back(BUTTONCANCEL({}, "", 2, 8));
    // Goes on only for the first button, OK, with Esc not the last key and a date still in the
    // field.
    if (MYALERT(c, a) != 1 || c.last_key() == rt::key::Esc || !issued.is_date()) return;

    const std::string copy = archive_folder() + copies[static_cast<std::size_t>(pick - 1)].name;
    // Binary mode keeps the printer control codes byte for byte; text mode could translate line
    // ends or stop at a control character.
    std::ifstream in(rt::fs::native_path(copy), std::ios::binary);
    // The extra parentheses around the first iterator make this a variable; without them it would
    // declare a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        show_alert("Brak dostępu do zbioru "_cp + copy);
        return;
    }
    // A scratch file of this station alone, gone on every way out.
    rt::fs::TempFile scratch = rt::fs::make_temp_file("", "swrob", ".txt", ec);
    if (ec || !rt::fs::write_all(scratch.fd().get(), duplicate_note(text, PRNDRVRLIST(), issued.date()))) {
        show_alert("Nie można utworzyć tymczasowego;zbioru wydrukowego"_cp);
        return;
    }
    // Closed before PRNPAGES opens the file by its path. The file is deleted when scratch goes out
    // of scope, so PRNPAGES has to be done with it when it returns.
    scratch.fd().close();
    PRNPAGES(scratch.path());
}

}  // namespace hr
