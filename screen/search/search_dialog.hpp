// The general search dialog SZUKAJ_OG: a register's search form plus an ordering choice; what was typed becomes a
// seek on the most selective indexed field and conditions on the others (conditions.hpp), the matches go into a
// temporary index, one is chosen in a browser and the table is left on it. The range mode only collects the
// conditions for a report (the index "szukrob.ntx" stays for it).
//
// The browser is the table browser KELPBROWSE and a field's look-up the list of MYDBDEFAULT (screen/browse/).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/search/conditions.hpp"

namespace hr::search {

enum class Mode { Search, Range };

struct Ordering {
    std::string label;
    int order = 0;    // the table's index order it follows
    std::string key;  // its key expression text (the temporary index's key)
};

struct SearchArgs {
    FormFields fields;             // the search form, one field per FieldSpec
    std::vector<FieldSpec> specs;  // normalised (FieldSpec::from_array or by hand with normalise_weight)
    std::vector<Ordering> orderings;
    rt::Value columns;  // the browser's columns {heading, expression text, picture, frozen, -, width}
    bool choose = false;
    Mode mode = Mode::Search;
    std::optional<int> top, left, bottom, right;  // the browser's position; computed when absent
    int area = 0;                                 // 0: the current one
    std::string extra_for;
    rt::Value pre_block;       // run before the search (in the table's area)
    int default_ordering = 1;  // 1-based
    bool own_area = false;     // reopen the table in a work area of its own for the search
};

struct SearchOutcome {
    bool confirmed = false;
    std::uint32_t chosen = 0;  // the record chosen (search mode)
    int ordering = 1;          // the ordering the form was confirmed with (1-based)
    std::string range_text;    // range mode: the conditions for the report's header, lines of about 50
};

inline constexpr const char* kRangeIndex = "szukrob.ntx";

// SZUKAJ_OG: true when the user confirmed the form (and, in search mode, a record was chosen or the list was left).
bool SZUKAJ_OG(rt::Console& c, SearchArgs& args, SearchOutcome* outcome = nullptr);

// A result column of the browser: {heading, expression text, no picture, not frozen, -, width}.
rt::Value result_column(const std::string& heading, const std::string& expr, int width);
// A register's search over its table `area` (opened again in a work area of its own): the table is left on the
// record chosen, or where it was when none was. The outcome tells the ordering the form was confirmed with.
SearchOutcome search_register_table(rt::Console& c, SearchArgs& args, int area);

// STD_SZUKAJ / STD_ZAKRES: the dialog from the packed arguments {title, -, orderings, -}; STD_SZUKAJ leaves the
// table on the chosen record, or at the top when nothing was chosen.
bool STD_SZUKAJ(rt::Console& c, SearchArgs& args);
bool STD_ZAKRES(rt::Console& c, SearchArgs& args, std::string* range_text = nullptr);

// The range text of a filled form: each non-empty field as its prompt and value, cleaned of blanks and frame
// characters, in lines of about `width`.
std::vector<std::string> range_text(const FormFields& fields, int width = 50);

}  // namespace hr::search
