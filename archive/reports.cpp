/*
 * Builds the two printed reports of the archive program, one for making an archive and one for
 * restoring it. Both take the run state and the catalogue as they stand after the run, change
 * neither, and return a Report whose title, subtitle and header come from head and whose body is a
 * list of text lines. The results are read from the file records: status tells how the backup of a
 * file went, slot how its restore went. Tables are laid out by passing rows of cells through one
 * column layout, so the heading, the rule below it and the file lines share their widths.
 */
#include <algorithm>

#include "archive/archive.hpp"
#include "archive/archive_internal.hpp"
#include "catalog/setclasses.hpp"
#include "printing/lists/outline.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"

namespace hr::arc {

using rt::operator""_cp;
using rt::Value;
namespace fmt = rt::fmt;

namespace {

constexpr int kTextWidth = 80;  // the temporary report's text field

using rt::fmt::trimmed;
std::string date_text(rt::Date d) { return fmt::dtoc(d, "yyyy.mm.dd"); }

// The cells are moved into an array value and YOUTLINE joins them into one line with a blank
// between columns. A result that is not text becomes an empty line, so a caller can append it
// unchecked.
std::string row(const OutlineLayout& layout, std::vector<std::string> cells) {
    rt::Array values;
    for (std::string& c : cells) values.push_back(Value(std::move(c)));
    const Value v = YOUTLINE(layout, Value::array(std::move(values)), " ", CellForm::Line);
    return v.is_text() ? v.text() : std::string();
}

// The sign of a width carries the column's second setting: -10 becomes {10, 1} and 12 becomes {12,
// 0}. The reports use the negative form for their numeric columns.
OutlineLayout layout_of(std::initializer_list<int> widths) {
    OutlineLayout l;
    for (int w : widths) l.push_back({w < 0 ? -w : w, w < 0 ? 1 : 0});
    return l;
}

// Empty for a class code that KELPSETFILES does not know; callers then leave out the ", typu:"
// part of the heading.
std::string class_description(const std::string& code) {
    const std::optional<SetClass> k = KELPSETFILES(code);
    return k ? k->description : std::string();
}

// Assigns title, subtitle and header but only appends to the lines, so it has to run before a
// report adds lines of its own.
void head(Report& r, const char* kind, const RunState& s, const Catalogue& c) {
    r.title = rt::utf8_to_cp852(kind) + s.name;
    r.subtitle = trimmed(s.description);
    r.header = "Archiwum: "_cp + s.name + ", " + s.description;
    r.lines.push_back("Z dnia: " + date_text(c.date));
    r.lines.push_back("Z modułu: "_cp + trimmed(SYSNAME(c.module)));
    r.lines.push_back("Użytkownik: "_cp + std::string(fmt::ltrim(c.user)));
}

}  // namespace

Report ARCREPORT(const RunState& s, const Catalogue& c) {
    Report r;
    head(r, "Raport tworzenia archiwum: ", s, c);
    r.lines.push_back("Ilość części: "_cp + std::to_string(c.parts));
    r.lines.push_back(std::string(kTextWidth, '='));
    for (const TreeDepartment& d : c.tree) {
        r.lines.push_back("Oddział: "_cp + d.name);
        for (std::size_t si = 0; si < d.sets.size(); ++si) {
            const TreeSet& set = d.sets[si];
            // Counts the sets still to come under this department: with three sets the values are
            // 2, 1 and 0. TREEPREFIX gets the count to draw the branch, so the last set is the one
            // with 0.
            const int sets_left = static_cast<int>(d.sets.size() - si - 1);
            r.lines.push_back(TREEPREFIX(sets_left) + "Zestaw danych: " + set.name);
            // Collected before anything is printed, because each line's prefix needs the number of
            // groups that follow it. The index kept beside the pointer is the group's place in the
            // catalogue, which gives the same number here as in the file section below.
            std::vector<std::pair<std::size_t, const GroupRecord*>> shown;
            for (const TreeClass& k : set.classes) {
                if (!KELPSETFILES(k.code)) continue;
                for (std::size_t gi = 0; gi < c.groups.size(); ++gi)
                    if (c.groups[gi].class_code == k.code) shown.push_back({gi, &c.groups[gi]});
            }
            for (std::size_t i = 0; i < shown.size(); ++i)
                r.lines.push_back(TREEPREFIX(sets_left, static_cast<int>(shown.size() - i - 1)) +
                                  std::to_string(shown[i].first + 1) +
                                  ". Grupa danych: " + trimmed(shown[i].second->name) +
                                  ", typu: " + class_description(shown[i].second->class_code));
        }
    }
    r.lines.push_back(std::string(kTextWidth, '='));
    const OutlineLayout layout = layout_of({12, 8, 5, -10, -10, -10, -10});
    // Headings of the groups with at least one failed file, repeated at the end of the report so
    // that an error in a long list is not missed.
    std::vector<std::string> noted;
    for (std::size_t gi = 0; gi < c.groups.size(); ++gi) {
        const GroupRecord& g = c.groups[gi];
        // A group in which no file has a status has nothing archived, so it gets no table, though
        // the tree above can still name it.
        if (std::none_of(g.files.begin(), g.files.end(), [](const FileRecord& f) { return f.status.has_value(); }))
            continue;
        const std::string desc = class_description(g.class_code);
        const std::string heading = std::to_string(gi + 1) + ". Grupa danych: " + trimmed(g.name) +
                                    (desc.empty() ? std::string() : ", typu: " + desc);
        r.lines.push_back(heading);
        r.lines.push_back("Katalog grupy: " + trimmed(g.folder));
        r.lines.push_back(row(layout, {"Zbiór"_cp, "Data", "Czas", "Rozmiar", "Zachowane", "Dysk", "Offset"}));
        r.lines.push_back(std::string(static_cast<std::size_t>(outline_width(layout)), '-'));
        bool bad = false;
        for (const FileRecord& f : g.files) {
            if (!f.status) continue;
            // The time is cut to hours and minutes to fit its column of 5: "14:05:09" is printed
            // as "14:05".
            r.lines.push_back(
                row(layout, {f.name, date_text(f.date), f.time.substr(0, 5), std::to_string(f.size),
                             std::to_string(f.stored), std::to_string(f.first_part), std::to_string(f.offset)}));
            // Any status but 0 counts as an error, so a file still at -1, chosen but not written,
            // is marked too.
            if (*f.status != 0) {
                r.lines.push_back(" UWAGA! - Błąd archiwacji: "_cp + error_text(*f.status));
                bad = true;
            }
        }
        if (bad) noted.push_back(heading);
        r.lines.push_back("");
    }
    if (!noted.empty()) {
        r.lines.push_back(std::string(kTextWidth, '='));
        r.lines.push_back("UWAGA - błędy w czasie archiwacji!"_cp);
        for (const std::string& h : noted) r.lines.push_back(h);
    }
    r.lines.push_back("");
    return r;
}

Report RESTREPORT(const RunState& s, const Catalogue& c) {
    Report r;
    head(r, "Raport odtwarzania archiwum: ", s, c);
    r.lines.push_back("Nazwa zbiorów: "_cp + s.name);
    r.lines.push_back("Ilość części: "_cp + std::to_string(c.parts));
    r.lines.push_back(std::string(kTextWidth, '='));
    const OutlineLayout layout = layout_of({12, 8, 5, -10, -10, -10});
    for (const GroupRecord& g : c.groups) {
        // A line needs both a status from the backup and a slot from the restore. Files that were
        // in the archive but not chosen are left out, and a group made up of such files disappears
        // with its heading.
        auto shown = [](const FileRecord& f) { return f.status.has_value() && f.slot.has_value(); };
        if (std::none_of(g.files.begin(), g.files.end(), shown)) continue;
        const std::string desc = class_description(g.class_code);
        r.lines.push_back("Grupa: " + trimmed(g.name) + (desc.empty() ? std::string() : ", typu: " + desc));
        r.lines.push_back("Katalog grupy: " + trimmed(g.folder));
        r.lines.push_back(row(layout, {"Zbiór"_cp, "Data", "Czas", "Rozmiar", "Zachowane", "Odtworzone"}));
        r.lines.push_back(std::string(static_cast<std::size_t>(outline_width(layout)), '-'));
        for (const FileRecord& f : g.files) {
            if (!shown(f)) continue;
            std::string line = row(layout, {f.name, date_text(f.date), f.time.substr(0, 5), std::to_string(f.size),
                                            std::to_string(f.stored), std::to_string(f.slot->written)});
            // -1: rebuilt whole but not installed, because another file of the run was not.
            if (f.slot->error > 0) line += " Błąd odtwarzania: "_cp + error_text(f.slot->error);
            if (f.slot->error < 0) line += " Nie odtworzono"_cp;
            r.lines.push_back(line);
        }
        r.lines.push_back("");
    }
    r.lines.push_back("");
    return r;
}

}  // namespace hr::arc
