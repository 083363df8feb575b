// xbtool swiadpr: what a work certificate of an employee of the tables in the current folder holds before its
// pages, printed as variables; nothing is printed on a printer and no archive copy is made.
#include <cstdio>
#include <string>

#include "catalog/opener.hpp"
#include "commands.hpp"
#include "declarations/certificate/certificate.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "system/system_by_name.hpp"

namespace xbtool {

namespace {

int swiadpr_usage() {
    std::fputs("usage: xbtool swiadpr [--from YYYY-MM-DD] [--to YYYY-MM-DD] NUMBER\n", stderr);
    return 2;
}

// "2020-06-15" as a date; empty when it is not a valid day.
rt::Date certificate_day(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return {};
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return {};
    return rt::Date::from_ymd(std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2)));
}

}  // namespace

int cmd_swiadpr(const Args& args) {
    rt::Date from, to;
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        if (i + 1 >= args.size()) return swiadpr_usage();
        rt::Date& d = args[i] == "--from" ? from : to;
        if (args[i] != "--from" && args[i] != "--to") return swiadpr_usage();
        d = certificate_day(args[++i]);
        if (d.empty()) return swiadpr_usage();
    }
    if (args.size() - i != 1) return swiadpr_usage();

    rt::settings() = rt::fmt::Settings::system_defaults();
    // Dates as the program shows them.
    rt::settings().century = true;
    rt::settings().date_format = "yyyy.mm.dd";
    hr::register_system_functions();
    rt::PrivateScope scope;
    // The tables of the current folder (no data set chosen: the class folders are empty).
    for (int id : {150, 157})
        if (!hr::KELPOPEN(id)) {
            std::fprintf(stderr, "xbtool swiadpr: table %d cannot be opened in the current folder\n", id);
            return 1;
        }
    rt::dbf::WorkArea& p = rt::dbf::needed_area("PRACOW");
    const std::string key = rt::fmt::padl(rt::fmt::alltrim(args[i]), 6);
    p.set_order(0);
    bool found = false;
    for (p.go_top(); !p.eof(); p.skip())
        if (!p.deleted() && p.get("NREWID").text() == key) {
            found = true;
            break;
        }
    if (!found) {
        std::printf("Brak pracownika o numerze ewidencyjnym %s\n", std::string(rt::fmt::alltrim(args[i])).c_str());
        return 1;
    }
    const hr::PreparedCertificate prepared = hr::prepare_certificate(from, to);
    if (prepared.refusal) {
        std::printf("%s\n", rt::cp852_to_utf8(*prepared.refusal).c_str());
        return 1;
    }
    const hr::WorkCertificate& c = prepared.certificate;
    for (const auto& [name, value] : c.vars)
        std::printf("%s\t%c\t%s\n", output_text(name).c_str(), value.type_letter(),
                    output_text(rt::display_text(value)).c_str());
    std::printf("#FLAGS\tC\t%c%c%c\n", c.more_unpaid ? 'T' : 'F', c.more_childcare ? 'T' : 'F',
                c.more_military ? 'T' : 'F');
    return 0;
}

}  // namespace xbtool
