// xbtool wykonaj: a user-defined report of the current folder (NAME.wyd over the tables there, no data set chosen)
// run as the screen runs it with the run-time condition left empty, optionally sorted by a catalogue entry and
// printed into a file.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "commands.hpp"
#include "common/alert_hook.hpp"
#include "declarations/user_reports/run.hpp"
#include "file_output.hpp"
#include "printing/print_file.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/settings/params.hpp"
#include "system/system_by_name.hpp"

namespace xbtool {

namespace {

int wykonaj_usage() {
    std::fputs(
        "usage: xbtool wykonaj [--sort CODE] [--print FILE] NAME\n"
        "  runs NAME.wyd of the current folder over the tables there; --sort: the catalogue entry (KOLEJN) to sort\n"
        "  by (default the employee number); --print: the report into FILE, then the working files erased when the\n"
        "  HR parameters say so (without it the working table stays)\n",
        stderr);
    return 2;
}

}  // namespace

int cmd_wykonaj(const Args& args) {
    hr::user_reports::RunOptions o;
    o.interactive = false;
    std::string name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sort" && i + 1 < args.size()) {
            o.sort_code = args[++i];
            const std::string code(rt::fmt::alltrim(*o.sort_code));
            if (code.empty() || code.size() > 3) return wykonaj_usage();
        } else if (a == "--print" && i + 1 < args.size()) {
            o.print_file = args[++i];
        } else if (a.rfind("--", 0) == 0 || !name.empty()) {
            return wykonaj_usage();
        } else {
            name = a;
        }
    }
    if (name.empty()) return wykonaj_usage();
    OutputPath where;
    try {
        name = rt::utf8_to_cp852(name);
        if (o.print_file) {
            where = output_path(*o.print_file);
            o.print_file = where.path;
        }
    } catch (const rt::EncodingError& e) {
        std::fprintf(stderr, "xbtool wykonaj: %s\n", e.what());
        return 2;
    }
    if (const auto dot = name.rfind('.'); dot != std::string::npos && rt::upper(name.substr(dot)) == ".WYD")
        name = name.substr(0, dot);

    rt::settings() = rt::fmt::Settings::system_defaults();
    hr::register_system_functions();
    // The field descriptions live in the installation's folder, not beside the data: taken from there, as the
    // program takes them, when the current folder has none of its own.
    if (const std::string installed = hr::install_dir();
        !rt::fs::file_exists("OPISY.DBF") && rt::fs::file_exists(installed + "OPISY.DBF"))
        hr::set_catalog_context(
            {[installed](const std::string& data_class) { return data_class == "00_ZA3" ? installed : std::string(); },
             {}});
    hr::set_alert_hook([&where](std::string_view m) {
        std::string text(m);
        for (char& ch : text)
            if (ch == ';') ch = '\n';
        std::printf("%s\n", where.shown(text).c_str());
    });
    rt::PrivateScope scope;
    std::optional<PrintTarget> target;
    if (o.print_file) {
        const hr::DeviceCheck check = hr::print_file_check(*o.print_file);
        if (!check.ok()) {
            std::printf("%s\n", where.shown(check.reason).c_str());
            return 1;
        }
        target.emplace(check.name);
        o.print_file = target->name();
    } else {
        o.keep_working_table = true;
    }
    std::vector<std::string> failures;
    o.formula_failures = &failures;
    try {
        const bool done = hr::user_reports::WYKONAJ(name, o) == hr::user_reports::RunResult::Done &&
                          (!target || target->finish(where));
        std::fflush(stdout);
        // The report is printed, but a column it shows was not computed: the caller must know.
        for (const std::string& f : failures)
            std::fprintf(stderr, "xbtool wykonaj: formuła: %s\n", rt::cp852_to_utf8(f).c_str());
        return done && failures.empty() ? 0 : 1;
    } catch (const rt::Error& e) {
        std::printf("E\t%s\n", rt::cp852_to_utf8(e.what()).c_str());
        std::fflush(stdout);
        return 1;
    }
}

}  // namespace xbtool
