// xbtool zus: an insurance form of employees of the tables in the current folder, written as a KEDU file as if its
// dialog were accepted as it opens.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "commands.hpp"
#include "declarations/zus_runs.hpp"
#include "file_output.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "system/system_by_name.hpp"

namespace xbtool {

namespace {

// Returns 2 so that a caller can write "return usage();". Exit code 1 is kept for failures after
// the arguments were accepted.
int usage() {
    std::fputs(
        "usage: xbtool zus [--identifier] [--replace] [--members N[,N]...] FORM PATH NUMBER...\n"
        "  FORM: ZUA (one document per NUMBER), ZZA, ZWUA or ZCNA (one NUMBER); the file is PATH.xml; the tables\n"
        "  are those of the current folder; --members: family rows by position (default all, ZCNA only)\n",
        stderr);
    return 2;
}

// "2,1,3" -> {2, 1, 3}; empty when anything is not a positive number.
std::vector<int> positions(const std::string& text) {
    std::vector<int> out;
    std::size_t from = 0;
    // The comparison includes text.size() so that an empty text or a trailing comma still produces
    // an empty part. std::stoi throws on that part, and "2,1," is refused as a whole instead of
    // being read as "2,1".
    while (from <= text.size()) {
        const std::size_t to = std::min(text.find(',', from), text.size());
        const std::string part = text.substr(from, to - from);
        try {
            std::size_t used = 0;
            const int n = std::stoi(part, &used);
            // std::stoi stops at the first character it cannot use, so the consumed length is
            // compared with the part: "2x" uses one character of two and is refused.
            if (used != part.size() || n < 1) return {};
            out.push_back(n);
        } catch (const std::exception&) {
            // Covers both a part without a number and one too large for int.
            return {};
        }
        // For "2,1" from goes 0, 2, 4; 4 is past the size of 3, which ends the loop.
        from = to + 1;
    }
    return out;
}

// The employee's record: the number right-aligned to 6 as the register keeps it; 0 when there is none.
std::uint32_t employee_record(rt::dbf::WorkArea& p, const std::string& number) {
    // The key must have the stored width to compare equal: "123" becomes "   123".
    const std::string key = rt::fmt::padl(rt::fmt::alltrim(number), 6);
    const int order = p.order();
    // With order 0 the scan follows the physical records and needs no index on the number. The
    // caller's order is put back afterwards, but the record pointer is not, so callers must
    // position the area themselves.
    p.set_order(0);
    std::uint32_t found = 0;
    // The first undeleted match wins. Its number is taken before the loop's skip moves on, and the
    // found test then ends the scan.
    for (p.go_top(); !p.eof() && found == 0; p.skip())
        if (!p.deleted() && p.get("NREWID").text() == key) found = p.recno();
    p.set_order(order);
    return found;
}

}  // namespace

int cmd_zus(const Args& args) {
    bool identifier = false, replace = false;
    std::vector<int> members;
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& a = args[i];
        if (a == "--identifier") {
            identifier = true;
        } else if (a == "--replace") {
            replace = true;
        } else if (a == "--members" && i + 1 < args.size()) {
            members = positions(args[++i]);
            if (members.empty()) return usage();
        } else {
            return usage();
        }
    }
    // At least FORM, PATH and one NUMBER must remain: args[i] is the form, args[i + 1] the path,
    // and the numbers start at i + 2.
    if (args.size() - i < 3) return usage();
    const std::string form_code = rt::upper(args[i]);
    if (hr::kedu_form(form_code) == nullptr) {
        std::fprintf(stderr, "xbtool zus: unknown form %s (ZUA, ZZA, ZWUA or ZCNA)\n", args[i].c_str());
        return 2;
    }
    const std::vector<std::string> numbers(args.begin() + static_cast<std::ptrdiff_t>(i) + 2, args.end());
    if (form_code != "ZUA" && numbers.size() != 1) {
        std::fprintf(stderr, "xbtool zus: %s is written for one employee\n", form_code.c_str());
        return 2;
    }
    if (!members.empty() && form_code != "ZCNA") return usage();

    rt::settings() = rt::fmt::Settings::system_defaults();
    hr::register_system_functions();
    rt::PrivateScope scope;
    // The tables of the current folder (no data set chosen: the class folders are empty).
    for (int id : {150, 157, 52, 156, 164})
        if (!hr::KELPOPEN(id)) {
            std::fprintf(stderr, "xbtool zus: table %d cannot be opened in the current folder\n", id);
            return 1;
        }
    rt::dbf::WorkArea& p = rt::dbf::needed_area("PRACOW");
    // Every number is resolved before anything is written, so one unknown employee ends the
    // command without a file. The records keep the order of the command line.
    std::vector<std::uint32_t> records;
    for (const auto& n : numbers) {
        const std::uint32_t rec = employee_record(p, n);
        if (rec == 0) {
            std::printf("Brak pracownika o numerze ewidencyjnym %s\n", std::string(rt::fmt::alltrim(n)).c_str());
            return 1;
        }
        records.push_back(rec);
    }
    std::vector<std::uint32_t> family;
    if (form_code == "ZCNA") {
        // The lookup left the record pointer elsewhere, so the employee's row has to be selected
        // again before NREWID is read.
        p.go_to(records.front());
        const std::vector<std::uint32_t> rows = hr::family_rows(p.get("NREWID").text());
        if (members.empty())
            family = rows;
        else
            for (int m : members) {
                // positions() has already refused anything below 1, so just the upper bound is
                // left to check.
                if (m > static_cast<int>(rows.size())) {
                    std::printf("Pracownik nie ma członka rodziny nr %d\n", m);
                    return 1;
                }
                // Positions count from 1 and the order given is kept: with rows {40, 41, 57},
                // "--members 3,1" yields {57, 40}.
                family.push_back(rows[static_cast<std::size_t>(m - 1)]);
            }
        // Reached with an empty list when no --members was given and the employee has no family
        // rows; with --members, the position check above has already ended the command.
        if (family.empty()) {
            std::printf("Pracownik nie ma członków rodziny w ewidencji\n");
            return 1;
        }
    }

    OutputPath where;
    try {
        where = output_path(args[i + 1]);
    } catch (const rt::EncodingError& e) {
        std::fprintf(stderr, "xbtool zus: %s\n", e.what());
        return 2;
    }
    // The user interface object stands in for the dialogs of the form; it carries the --replace
    // choice and the output path.
    PrintUi ui(replace, where);
    try {
        const bool ok = hr::write_zus_without_pages(form_code, where.path, records, identifier, family, ui);
        std::fflush(stdout);
        return ok ? 0 : 1;
    } catch (const rt::Error& e) {
        std::printf("E\t%s\n", rt::cp852_to_utf8(e.what()).c_str());
        std::fflush(stdout);
        return 1;
    }
}

}  // namespace xbtool
