/*
 * Reads the driver file of the raw printers, picks one driver from it and installs its control
 * codes and labels in the printer module. Bytes go from read_printers_cfg to the parser, which
 * yields plain text fields; only find_dot_driver turns the fields of the chosen driver into codes.
 * The file is read again on every request, so edits to it take effect without a restart. A
 * separate routine converts CP852 text for use in HTML.
 */
#include "printing/printers/printers_cfg.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/alert_hook.hpp"
#include "employees/maintenance.hpp"
#include "printing/printer_module.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/settings/params.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// Splits at every comma, with no quoting, so a field cannot contain one. Empty fields are kept to
// hold the columns in place: "a, ,b" gives "a", "" and "b". The result has at least one field,
// even for an empty line.
std::vector<std::string> split_fields(std::string_view line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = line.find(',', at);
        out.emplace_back(rt::fmt::alltrim(line.substr(at, comma == std::string_view::npos ? comma : comma - at)));
        if (comma == std::string_view::npos) return out;
        at = comma + 1;
    }
}

}  // namespace

DotDriverFile parse_printers_cfg(std::string_view bytes) {
    DotDriverFile f;
    // Anything from the first Ctrl+Z on is dropped before lines are split, so bytes after it can
    // never turn into drivers.
    if (const std::size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
    int counted = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        // The last line may lack its line feed; it then runs to the end of the bytes.
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > 3072) line = line.substr(0, 3072);
        const std::string trimmed(rt::fmt::alltrim(line));
        // Blank and comment lines are skipped before counting, so they may stand anywhere, even
        // ahead of the two heading lines.
        if (trimmed.empty() || trimmed[0] == ';') continue;
        std::vector<std::string> fields = split_fields(trimmed);
        ++counted;
        if (counted == 1) {
            // A field that is no number becomes 0, which find_dot_driver later passes over because
            // label numbers start at 1.
            for (const std::string& n : fields) f.label_numbers.push_back(std::atoi(n.c_str()));
        } else if (counted == 2) {
            f.labels = std::move(fields);
        } else {
            f.drivers.push_back(std::move(fields));
        }
    }
    return f;
}

std::string printers_cfg_path() { return install_dir() + "PRINTERS.CFG"; }

std::optional<DotDriverFile> read_printers_cfg() {
    // Binary mode keeps the carriage returns and Ctrl+Z as they are; the parser deals with both
    // itself.
    std::ifstream in(rt::fs::native_path(printers_cfg_path()), std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return parse_printers_cfg(bytes);
}

std::optional<DotDriver> find_dot_driver(const DotDriverFile& file, std::string_view name) {
    for (const std::vector<std::string>& fields : file.drivers) {
        // Compares only as many characters as the name has, so the order of drivers in the file
        // decides between names with the same beginning. An empty name matches the first driver.
        if (fields.empty() || fields[0].compare(0, name.size(), name) != 0) continue;
        DotDriver d;
        // The first heading line sets the number of columns, not the driver line: a short driver
        // line is filled up with empty fields and surplus fields are ignored.
        const std::size_t columns = file.label_numbers.size();
        for (std::size_t i = 0; i < columns; ++i) {
            const std::string field = i < fields.size() ? fields[i] : std::string();
            // The first two columns are name and description and stay as text; from the third on,
            // S2C turns the item list into the code.
            d.codes.emplace_back(i < 2 ? field : S2C(field));
        }
        // Index 4 is the fifth column, the first one with a label. For example, number 3 there
        // selects labels[2]; a number outside 1 to the label count adds no label.
        for (std::size_t i = 4; i < columns; ++i) {
            const int n = file.label_numbers[i];
            if (n >= 1 && n <= static_cast<int>(file.labels.size()))
                d.labels.push_back(file.labels[static_cast<std::size_t>(n - 1)]);
        }
        return d;
    }
    return std::nullopt;
}

bool PRNGETDOTDRIVER(std::string_view name) {
    PrinterModule& m = printer_module();
    // The table is emptied before the file is read, so no failure below can leave the codes of the
    // previous driver in use.
    m.codes().assign(26, Value(""));
    m.code_labels().clear();
    const std::optional<DotDriverFile> file = read_printers_cfg();
    if (!file) {
        // If a memory variable "bezpardruk" exists, whatever its value, the warning is left out;
        // the result is false all the same.
        if (!rt::memvars().find("bezpardruk"))
            show_alert("U W A G A;;Brak lub brak dostępu do zbioru sterowników drukarek;"_cp + install_dir() +
                       "PRINTERS.CFG;Wydruki będą nieprawidłowe !"_cp);
        return false;
    }
    std::optional<DotDriver> d = find_dot_driver(*file, name);
    if (!d) {
        show_alert("Nieznany sterownik drukarki: "_cp + std::string(name));
        return false;
    }
    m.codes() = std::move(d->codes);
    m.code_labels() = std::move(d->labels);
    return true;
}

Value WINDOTDRVRSLIST() {
    Value items = Value::array(0);
    if (const std::optional<DotDriverFile> file = read_printers_cfg())
        for (const std::vector<std::string>& fields : file->drivers)
            items.array_items().push_back(
                Value::array({Value(fields.size() > 1 ? fields[1] : ""), Value(fields.empty() ? "" : fields[0])}));
    return items;
}

std::string HTMLCONVERT(std::string_view cp852) {
    static const std::pair<std::string, const char*> boxes[] = {
        {"┌"_cp, "&#9484;"}, {"─"_cp, "&#9472;"}, {"┐"_cp, "&#9488;"}, {"│"_cp, "&#9474;"},
        {"┘"_cp, "&#9496;"}, {"└"_cp, "&#9492;"}, {"╔"_cp, "&#9556;"}, {"═"_cp, "&#9552;"},
        {"╗"_cp, "&#9559;"}, {"║"_cp, "&#9553;"}, {"╝"_cp, "&#9565;"}, {"╚"_cp, "&#9562;"}};
    std::string out;
    std::string run;
    // Converts the plain text gathered so far. It must run before each reference is added,
    // otherwise text and box characters would change places; "a┌b" becomes "a", then the
    // reference, then "b".
    auto flush = [&] {
        out += rt::convert(run, rt::CodePage::Cp852, rt::CodePage::Cp1250, '?', nullptr);
        run.clear();
    };
    for (char ch : cp852) {
        if (ch == '\0') continue;
        const char* ref = nullptr;
        // One byte is enough for the comparison because CP852 is a single-byte code page.
        for (const auto& [box, r] : boxes)
            if (box[0] == ch) ref = r;
        if (ref) {
            flush();
            out += ref;
        } else {
            run += ch;
        }
    }
    // Text after the last box character is still waiting in run and would be lost without this
    // call.
    flush();
    return out;
}

}  // namespace hr
