/*
 * Lays out fixed-width print lines and passes finished jobs to one replaceable print function.
 * That function sits in a single static object shared by the set, run and reset calls, and an
 * empty one means nothing is installed. The two layout helpers keep no state and both skip columns
 * of width 0.
 */
#include "employees/list_print.hpp"

#include <cstdlib>
#include <utility>

#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "startup/program/program.hpp"

namespace hr {

namespace {

ListPrint& installed() {
    static ListPrint p;
    return p;
}

}  // namespace

int list_print_width(const std::vector<ListPrintColumn>& columns) {
    int w = 0, shown = 0;
    for (const auto& c : columns) {
        if (c.width == 0) continue;
        w += std::abs(c.width);
        ++shown;
    }
    // Widths -4, 13 and 0 give 4 + 13 plus one blank, 18.
    return shown == 0 ? 0 : w + shown - 1;
}

std::string list_print_line(const std::vector<ListPrintColumn>& columns, const std::vector<std::string>& cells) {
    std::string out;
    bool first = true;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int w = columns[i].width;
        if (w == 0) continue;
        const std::string cell = i < cells.size() ? cells[i] : std::string();
        if (!first) out += ' ';
        first = false;
        out += w < 0 ? rt::fmt::padl(cell, -w) : rt::fmt::padr(cell, w);
    }
    return out;
}

ListPrint set_list_print(ListPrint print) {
    // After the swap the parameter holds the former function, so a caller can put it back later.
    std::swap(installed(), print);
    return print;
}

int run_list_print(const ListPrintJob& job) {
    if (!installed()) {
        say_unavailable();
        return 0;
    }
    return installed()(job);
}

void reset_list_print() { installed() = {}; }

namespace {

const rt::StateReset list_print_reset("employees: list print", reset_list_print);

}  // namespace

}  // namespace hr
