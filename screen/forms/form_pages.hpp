// Forms of several full-screen pages: one page drawn and read, and the pages read in turn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

struct FormLabel {
    int row = 0, col = 0;
    std::string text;
};

// The screen cleared, `title` centred on the top row, the labels written and `draw` run (key lines, running
// totals); then the fields read with every check in the final pass. The key the page was left with (Esc, PgUp ...).
int read_form_page(rt::Console& c, const std::string& title, const std::vector<FormLabel>& labels, FormFields& fields,
                   const std::function<void()>& draw = {});

// Pages 1..n in turn, `show(page)` reading one: PgUp goes back (from the first to the last), Esc gives up, any other
// way out goes on; leaving the last page accepts. The screen and the cursor come back. True when accepted.
bool run_form_pages(rt::Console& c, int pages, const std::function<int(int page)>& show);

}  // namespace hr
