/*
 * Reads expected values for the table tests out of expected.md, by scanning its lines for fixed
 * headings, markers and code fences. Each public function loads the file afresh, moves one line
 * index forward to the part it wants and parses from there, so no state is shared between calls.
 * Text that is compared with table contents is converted from UTF-8 to code page 852 on the way. A
 * heading that is not found gives an empty result, not an error.
 */
#include "fixture_util.hpp"

#include "runtime/text/codepage.hpp"

#include <fstream>
#include <sstream>

namespace dbftest {

namespace {
// A file that cannot be opened gives no lines, so the callers then return empty lists.
std::vector<std::string> lines_of_expected() {
    std::ifstream in(testsupport::fixtures_dir() / "expected.md");
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}
}  // namespace

std::vector<ListedRecord> listed_records(const std::string& table) {
    auto lines = lines_of_expected();
    std::vector<ListedRecord> out;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "## " + table) ++i;
    while (i < lines.size() && lines[i] != "### Records") ++i;
    while (i < lines.size() && lines[i] != "```") ++i;
    // The first ++i steps off the opening fence. If a search above ran to the end of the file, it
    // moves past the end and the loop never starts.
    for (++i; i < lines.size() && lines[i] != "```"; ++i) {
        const std::string& l = lines[i];
        ListedRecord r;
        // Fixed columns: the number is in 0-4, the deletion mark in 6 and the fields start at 8.
        // stoul skips the padding, so "   12 * Nowak | Jan" gives record 12, deleted, with two
        // fields.
        r.recno = static_cast<unsigned>(std::stoul(l.substr(0, 5)));
        r.deleted = l[6] == '*';
        std::string rest = rt::utf8_to_cp852(l.substr(8));
        std::size_t p = 0;
        for (;;) {
            auto q = rest.find(" | ", p);
            // The piece after the last separator is stored before the loop ends, so n separators
            // give n + 1 fields, empty ones included.
            r.fields.push_back(rest.substr(p, q == std::string::npos ? std::string::npos : q - p));
            if (q == std::string::npos) break;
            p = q + 3;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<unsigned> listed_order(const std::string& heading, const std::string& marker) {
    auto lines = lines_of_expected();
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != heading) ++i;
    while (i < lines.size() && lines[i].find(marker) == std::string::npos) ++i;
    while (i < lines.size() && lines[i] != "```") ++i;
    std::vector<unsigned> out;
    for (++i; i < lines.size() && lines[i] != "```"; ++i) {
        std::stringstream ss(lines[i]);
        std::string tok;
        while (std::getline(ss, tok, ',')) {
            // A blank token, as in "3, ,17", is skipped because stoul would throw on it.
            if (tok.find_first_of("0123456789") != std::string::npos)
                out.push_back(static_cast<unsigned>(std::stoul(tok)));
        }
    }
    return out;
}

namespace {

std::vector<unsigned> numbers_in(const std::string& l) {
    std::vector<unsigned> out;
    std::stringstream ss(l);
    std::string tok;
    while (std::getline(ss, tok, ','))
        if (tok.find_first_of("0123456789") != std::string::npos) out.push_back(static_cast<unsigned>(std::stoul(tok)));
    return out;
}

// Splits a table row at " |", starting after the leading bar: "| 1 | 7 |" gives "1" and "7". Text
// after the last bar is dropped.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::size_t p = 1;
    for (;;) {
        auto q = row.find(" |", p);
        if (q == std::string::npos) break;
        std::string c = row.substr(p, q - p);
        while (!c.empty() && c.front() == ' ') c.erase(c.begin());
        out.push_back(c);
        p = q + 2;
    }
    return out;
}

std::string unquote_key(const std::string& cell) {
    if (cell == "(blank)") return "";
    // Hex digits are the raw key bytes and get no code page conversion: "hex:4142" gives "AB".
    if (cell.rfind("hex:", 0) == 0) {
        std::string out;
        for (std::size_t i = 4; i + 1 < cell.size(); i += 2)
            out += static_cast<char>(std::stoi(cell.substr(i, 2), nullptr, 16));
        return out;
    }
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        return rt::utf8_to_cp852(cell.substr(1, cell.size() - 2));
    return rt::utf8_to_cp852(cell);
}

// The number is read whether or not the seek hit: "EOF, recno 41" gives eof true, recno 41 and
// found false.
SeekResult seek_result(const std::string& c) {
    SeekResult r;
    r.eof = c.rfind("EOF", 0) == 0;
    auto p = c.find("recno ");
    r.recno = static_cast<unsigned>(std::stoul(c.substr(p + 6)));
    r.found = c.find("FOUND .T.") != std::string::npos;
    return r;
}

}  // namespace

IndexFacts index_facts(const std::string& ntx_name) {
    auto lines = lines_of_expected();
    IndexFacts f;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "#### " + ntx_name) ++i;
    std::size_t end = i + 1;
    // Three tests are needed, since "#### " does not begin with "### ".
    while (end < lines.size() && lines[end].rfind("## ", 0) != 0 && lines[end].rfind("### ", 0) != 0 &&
           lines[end].rfind("#### ", 0) != 0)
        ++end;
    for (std::size_t k = i + 1; k < end; ++k) {
        const std::string& l = lines[k];
        if (l.rfind("Order with SET DELETED OFF", 0) == 0) {
            std::size_t j = k + 1;
            while (j < end && lines[j].empty()) ++j;
            if (lines[j] == "```") {
                for (++j; j < end && lines[j] != "```"; ++j)
                    for (unsigned n : numbers_in(lines[j])) f.order_all.push_back(n);
            } else {
                // Skips the table's header and separator rows. Only this form fills keys, in step
                // with order_all.
                for (j += 2; j < end && lines[j].rfind("| ", 0) == 0; ++j) {
                    auto c = cells(lines[j]);
                    f.order_all.push_back(static_cast<unsigned>(std::stoul(c[1])));
                    f.keys.push_back(unquote_key(c[3]));
                }
            }
            k = j;
        } else if (l.rfind("With SET DELETED ON", 0) == 0) {
            std::size_t j = k + 1;
            while (j < end && lines[j] != "```") ++j;
            for (++j; j < end && lines[j] != "```"; ++j)
                for (unsigned n : numbers_in(lines[j])) f.order_live.push_back(n);
            k = j;
        } else if (l.rfind("SET DELETED ON gives the same order", 0) == 0) {
            // Relies on the SET DELETED OFF list standing earlier in the section.
            f.order_live = f.order_all;
        } else if (l.rfind("| key expression |", 0) == 0) {
            std::size_t j = k + 2;
            for (; j < end && lines[j].rfind("| ", 0) == 0; ++j) {
                auto c = cells(lines[j]);
                SeekCase sc;
                sc.expr = rt::utf8_to_cp852(c[0].substr(1, c[0].size() - 2));
                // Cells 2 to 5 become results 0 to 3; cell 1 is not read.
                for (int r = 0; r < 4; ++r) sc.result[r] = seek_result(c[static_cast<std::size_t>(2 + r)]);
                f.seeks.push_back(std::move(sc));
            }
            k = j;
        } else if (l.rfind("The index is empty", 0) == 0) {
            f.order_live = f.order_all;
        }
    }
    return f;
}

}  // namespace dbftest
