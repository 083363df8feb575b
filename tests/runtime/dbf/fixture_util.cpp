#include "fixture_util.hpp"

#include "runtime/text/codepage.hpp"

#include <fstream>
#include <sstream>

namespace dbftest {

namespace {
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
    for (++i; i < lines.size() && lines[i] != "```"; ++i) {
        const std::string& l = lines[i];
        ListedRecord r;
        r.recno = static_cast<unsigned>(std::stoul(l.substr(0, 5)));
        r.deleted = l[6] == '*';
        std::string rest = rt::utf8_to_cp852(l.substr(8));
        std::size_t p = 0;
        for (;;) {
            auto q = rest.find(" | ", p);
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
            if (tok.find_first_of("0123456789") != std::string::npos) out.push_back(static_cast<unsigned>(std::stoul(tok)));
        }
    }
    return out;
}

}  // namespace dbftest
