/*
 * Looks up the first argument in a table of commands, runs the function found there with the
 * arguments that follow and returns its result as the exit code. An exception that a command lets
 * through ends here as one line on stderr and the code 1. A missing or unknown command prints the
 * usage and gives 2. The lookup and the usage text read the same table, so a new command needs one
 * entry.
 */
#include "commands.hpp"

#include "common/winutil.hpp"
#include "runtime/fs/paths.hpp"

#include <cstdio>
#include <cstring>
#include <exception>

#include "runtime/xbase/error.hpp"

namespace {
struct Entry {
    const char* name;
    int (*run)(const xbtool::Args&);
    const char* usage;
};
// The usage lists the commands in this order. Each usage text begins with the command's name,
// because usage() puts only "xbtool " before it.
const Entry kCommands[] = {
    {"eval", xbtool::cmd_eval,
     "eval [--console [--keys LIST] [--screen FILE]] [--set NAME=VALUE]... [--use TABLE.DBF [--index FILE.NTX]... "
     "[--order N]] [--report EXPR]... EXPR..."},
    {"mem", xbtool::cmd_mem, "mem FILE.MEM"},
    {"dump", xbtool::cmd_dump, "dump TABLE.DBF"},
    {"verify", xbtool::cmd_verify, "verify TABLE.DBF FILE.NTX..."},
    {"reindex", xbtool::cmd_reindex, "reindex TABLE.DBF FILE.NTX..."},
    {"kedu", xbtool::cmd_kedu, "kedu [--version V] [--count N] [--replace] FORM PATH BLOCK"},
    {"zus", xbtool::cmd_zus, "zus [--identifier] [--replace] [--members N[,N]...] FORM PATH NUMBER..."},
    {"swiadpr", xbtool::cmd_swiadpr, "swiadpr [--from YYYY-MM-DD] [--to YYYY-MM-DD] NUMBER"},
    {"statyst", xbtool::cmd_statyst,
     "statyst N [--from D --to D | --day D] [--every day|week|month] [--order 1-4] [--skip LIST] "
     "[--no-disabled-apprentices] [--no-disabled] [--apprentices] [--print FILE]"},
    {"zaszas", xbtool::cmd_zaszas,
     "zaszas [--scope PR|ZW|Aktywni|Nieaktywni|Wszyscy] [--dept CODE] [--numbers FROM,TO] [--page-length L] FROM TO"},
    {"wykonaj", xbtool::cmd_wykonaj, "wykonaj [--sort CODE] [--print FILE] NAME"},
};

int usage() {
    std::fputs("usage:\n", stderr);
    for (const auto& e : kCommands) std::fprintf(stderr, "  xbtool %s\n", e.usage);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    rt::fs::set_program_name(std::string(hr::kProgramName));
    if (argc < 2) return usage();
    for (const auto& e : kCommands) {
        if (std::strcmp(argv[1], e.name) == 0) {
            try {
                // With no argument after the command's name both pointers are equal and the
                // command gets an empty list.
                return e.run(xbtool::Args(argv + 2, argv + argc));
            } catch (const rt::Error& ex) {
                const rt::ErrorInfo& i = ex.info();
                // A file that was not found is reported by its name; without a name the error's
                // own text has to do.
                if (i.os_code == 2 && !i.file_name.empty())
                    std::fprintf(stderr, "xbtool %s: %s: not found\n", e.name, i.file_name.c_str());
                else
                    std::fprintf(stderr, "xbtool %s: %s\n", e.name, ex.what());
                return 1;
            } catch (const std::exception& ex) {
                std::fprintf(stderr, "xbtool %s: %s\n", e.name, ex.what());
                return 1;
            }
        }
    }
    return usage();
}
