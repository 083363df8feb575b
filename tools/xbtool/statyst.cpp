// xbtool statyst: an employment statistic of the tables in the current folder, from the dialog's answers given on
// the command line; kd_st<N>.dbf stays in the folder, or is printed into a file as the destination "Zbiór" does.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common/alert_hook.hpp"
#include "common/error_texts.hpp"
#include "declarations/dispatch/print_dispatch.hpp"
#include "declarations/statistics/statistics.hpp"
#include "file_output.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/program/program.hpp"
#include "system/system_by_name.hpp"

namespace xbtool {

namespace {

int statyst_usage() {
    std::fputs(
        "usage: xbtool statyst N [--from YYYY-MM-DD --to YYYY-MM-DD | --day YYYY-MM-DD] [--every day|week|month]\n"
        "       [--order 1-4] [--skip LIST] [--no-disabled-apprentices] [--no-disabled] [--apprentices]\n"
        "       [--print FILE]\n"
        "  N: 1 average employment, 2 employment at points, 3 hired, 4 dismissed, 5 employment on a day;\n"
        "  LIST: childcare,maternity,paternity,parental,unpaid,apprentices\n",
        stderr);
    return 2;
}

// Takes a date of exactly ten characters. The last %c catches anything left over: "2024-1-15x" has
// the right length but gives four fields instead of three and is refused. A day for which from_ymd
// returns an empty date is refused too.
std::optional<rt::Date> parse_date(const std::string& s) {
    int y = 0, m = 0, d = 0;
    char extra = 0;
    if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3) return std::nullopt;
    const rt::Date date = rt::Date::from_ymd(y, m, d);
    if (date.empty()) return std::nullopt;
    return date;
}

// Sets one option for each name in the list and returns false at the first unknown one; the
// options set before it stay set, so the caller must give up on false. An empty item, as in an
// empty list or after a trailing comma, counts as unknown.
bool apply_skip(hr::stats::Options& o, const std::string& list) {
    std::size_t from = 0;
    while (from <= list.size()) {
        // Without a further comma the item runs to the end of the list. In "childcare,unpaid" (16
        // characters) the items end at 9 and 16; from then becomes 17 and the loop ends.
        const std::size_t to = std::min(list.find(',', from), list.size());
        const std::string item = list.substr(from, to - from);
        if (item == "childcare")
            o.skip_childcare = true;
        else if (item == "maternity")
            o.skip_maternity = true;
        else if (item == "paternity")
            o.skip_paternity = true;
        else if (item == "parental")
            o.skip_parental = true;
        else if (item == "unpaid")
            o.skip_unpaid = true;
        else if (item == "apprentices")
            o.skip_apprentices = true;
        else
            return false;
        from = to + 1;
    }
    return true;
}

// The table printed as the destination "Zbiór" prints it, into the named file.
bool print_into(const std::string& file) {
    // The variables declared here last until the function returns, on the early return as well.
    // They have to be in place before WYDRUK0 runs.
    rt::PrivateScope vars;
    for (const char* n : {"NZ", "ZBS"}) vars.declare(n, rt::Value("STAT"));
    // The two blocks differ only in the preview flag given to GOPRINT. It is captured by value,
    // because the block outlives the round of the loop that made it.
    for (bool preview : {false, true})
        vars.declare(preview ? "CZYM_PRZEG" : "CZYM_DRUK",
                     rt::Value(rt::make_native_block([preview](std::span<rt::Value>) {
                         hr::GOPRINT("STATYS", preview);
                         return rt::Value();
                     })));
    std::error_code ec;
    // The outcome is not looked at: a file that does not exist yet is no reason to stop.
    rt::fs::erase_file(file, ec);
    if (!hr::USTAW_SETPRN(rt::Value(file))) return false;
    hr::PRNCONFGET(hr::prn::kDevice, rt::Value(file));
    rt::dbf::Workspace::instance().select(hr::stats::kStatArea);
    hr::WYDRUK0(rt::Value("STAT"));
    hr::USTAW_SETPRN(rt::Value(""));
    return true;
}

}  // namespace

// Checks the whole command line before the runtime is set up, so that a usage error leaves the
// tables untouched. After that the order is compute, the print if one was asked for, and finish.
// The result is 2 for arguments that cannot be used, 1 for a run or print that failed, and 0
// otherwise.
int cmd_statyst(const Args& args) {
    if (args.empty()) return statyst_usage();
    hr::stats::Options o;
    if (args[0].size() != 1 || args[0][0] < '1' || args[0][0] > '5') return statyst_usage();
    o.kind = args[0][0] - '0';
    std::optional<rt::Date> from, to, day;
    std::string print_file;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last matches no branch that takes one and ends in
        // the usage.
        const bool has_value = i + 1 < args.size();
        if ((a == "--from" || a == "--to" || a == "--day") && has_value) {
            const std::optional<rt::Date> d = parse_date(args[++i]);
            if (!d) return statyst_usage();
            (a == "--from" ? from : a == "--to" ? to : day) = d;
        } else if (a == "--every" && has_value) {
            const std::string& e = args[++i];
            if (e == "day")
                o.every = hr::stats::Every::Day;
            else if (e == "week")
                o.every = hr::stats::Every::Week;
            else if (e == "month")
                o.every = hr::stats::Every::Month;
            else
                return statyst_usage();
        } else if (a == "--order" && has_value) {
            const std::string& n = args[++i];
            if (n.size() != 1 || n[0] < '1' || n[0] > '4') return statyst_usage();
            o.order = n[0] - '0';
        } else if (a == "--skip" && has_value) {
            if (!apply_skip(o, args[++i])) return statyst_usage();
        } else if (a == "--no-disabled-apprentices") {
            o.always_disabled_apprentices = false;
        } else if (a == "--no-disabled") {
            o.always_disabled = false;
        } else if (a == "--apprentices") {
            o.apprentices = true;
        } else if (a == "--print" && has_value) {
            print_file = args[++i];
        } else {
            return statyst_usage();
        }
    }
    // Kind 5 is about a single day and takes at most --day; the other kinds need both --from and
    // --to and refuse --day.
    if (o.kind == 5) {
        if (from || to) return statyst_usage();
    } else {
        if (day || !from || !to) return statyst_usage();
        o.from = *from;
        o.to = *to;
    }
    // The boxes that are not available keep their default.
    if (!o.skip_apprentices) o.always_disabled_apprentices = true;
    // So --no-disabled counts only together with a skipped leave: "statyst 5 --no-disabled" runs
    // with always_disabled true, just as without the option.
    if (!hr::stats::any_leave_skipped(o)) o.always_disabled = true;

    rt::settings() = rt::fmt::Settings::system_defaults();
    hr::register_system_functions();
    // Alerts raised during the run are printed in place of a box. A ";" in the message stands for
    // a line break; replacing it after the conversion is sound, since no byte of a longer UTF-8
    // character equals ";".
    hr::set_alert_hook([](std::string_view m) {
        std::string text = rt::cp852_to_utf8(std::string(m));
        for (char& c : text)
            if (c == ';') c = '\n';
        std::printf("%s\n", text.c_str());
    });
    if (o.kind == 5) {
        const int year = rt::Date::today().ymd().year;
        // Without --day the statistic is for the last day of the previous year: a run in 2024
        // takes 2023-12-31. Both ends of the period are that one day.
        o.from = o.to = day ? *day : rt::Date::from_ymd(year - 1, 12, 31);
    }
    rt::PrivateScope scope;
    try {
        hr::stats::StatisticRun run(o);
        const hr::stats::Outcome outcome = run.compute();
        // Any outcome but Done ends the command with 1, before a print is started and without a
        // call of finish.
        if (outcome != hr::stats::Outcome::Done) {
            std::fflush(stdout);
            return 1;
        }
        // The target is turned into a system path only after the tables were computed, so a name
        // that code page 852 cannot hold is reported at this late point, still with 2 as a fault
        // of the command line.
        if (!print_file.empty()) {
            OutputPath where;
            try {
                where = output_path(print_file);
            } catch (const rt::EncodingError& e) {
                std::fprintf(stderr, "xbtool statyst: %s\n", e.what());
                return 2;
            }
            PrintTarget target(where.path);
            // The print goes to the target's name, which may be a temporary file here. If printing
            // fails, the copy to the target is not tried.
            if (!print_into(target.name()) || !target.finish(where)) {
                std::fflush(stdout);
                return 1;
            }
            // The flag tells the run whether its table was printed; true is passed once the print
            // stands in its target, so a failed print does not get this far.
            run.finish(true);
        } else {
            run.finish(false);
        }
    } catch (const rt::Error& e) {
        // a full disk is named as the program's boxes name it
        const std::string text = hr::is_disk_full(e.info()) ? hr::error_box_text(e.info()) : std::string(e.what());
        // Errors of the run go to stdout, marked by "E" and a tab, in the same stream as the
        // alerts; those caught here do not reach main.
        std::printf("E\t%s\n", rt::cp852_to_utf8(text).c_str());
        std::fflush(stdout);
        return 1;
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace xbtool
