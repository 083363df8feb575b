// The browsers and pickers: the look-up list of an input field over a code table (MYDBDEFAULT and the list
// behind it, MYDBLIST), the read-only pick list (EWIDTAB with its incremental search SZUKLIT), the table browser
// (KELPBROWSE), the array browser (KELPABROWSE), the multi-select table browser (MYLISTCHOOSE) and the file
// chooser (SZPERACZ). All are modal: they restore what they covered and leave the table's order as they found it.
//
//   hr::TableBrowser b;                                // KELPBROWSE over the current work area
//   b.columns = {{.heading = "Kod", .expr = "KOD"}, {.heading = "Nazwa", .expr = "NAZWA"}};
//   b.titles.title = "Wybierz pozycję"_cp;
//   b.search.column = 2;                               // typing seeks in the controlling order
//   b.search.scope = rt::Value("11");                 // only keys beginning with "11"
//   std::uint32_t rec = hr::KELPBROWSE(rt::console(), b);   // 0: Esc or nothing in scope
//
// Typed characters: every one the keyboard gives in code page 852, 32 to 255 except 127 (from 33 in the
// multi-select, where Space marks). A browser wider than the screen is cut to it with ">>"; the fixed-font
// arguments are accepted and ignored (a terminal has no narrower font).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {
class Browse;
}

namespace hr {

class BGet;

// ---------------------------------------------------------------- shared shapes

// One column of a browser. Table browsers evaluate `expr` (or `block`) in the current work area; the array
// browser shows the row's item `subscript` unless `is_expr` (then `expr` is evaluated, `block` first when set).
struct BrowserColumn {
    std::string heading;
    std::string expr{};                  // expression text
    std::string picture{};               // empty: "@X"
    bool frozen = false;                 // leading frozen columns stay at the left while panning
    int width = 0;                       // 0: from the heading and the values
    std::function<rt::Value()> block{};  // C++ callers: the cell's value instead of `expr`
    int subscript = 0;                   // array browser: the row's item (1-based)
    bool is_expr = false;                // array browser: `expr`/`block` instead of the subscript
};

// A title alone, or {title, header lines, footer lines}.
struct BrowserTitles {
    std::string title;
    std::vector<std::string> header, footer;
};

// {search prefix, start key (or .T.: start at the bottom), search column, scope prefix (text or block)}.
struct BrowserSearch {
    std::string prefix;                  // put in front of the typed text when seeking
    std::optional<rt::Value> start_key;  // sought first (not found: the top)
    bool start_bottom = false;
    int column = 0;   // 1-based column typing belongs to; 0: no typing
    rt::Value scope;  // NIL or "": the whole order; a text, or a block giving the prefix
};

// A position of a browser; -1 for a side that is to be computed.
struct BrowserBox {
    int top = -1, left = -1, bottom = -1, right = -1;
    bool given() const { return top >= 0 && left >= 0 && bottom >= 0 && right >= 0; }
};

enum class Align { Centre = 0, Right = 1, Left = 2 };

// KELPBROWSE and MYLISTCHOOSE over the current work area in its controlling order.
struct TableBrowser {
    BrowserBox box;
    std::vector<BrowserColumn> columns;
    BrowserSearch search;
    BrowserTitles titles;
    Align align = Align::Centre;
    std::function<bool()> condition;  // records for which it is false are passed over
    rt::Value condition_block;        // the same as an xBase block (by-name callers)
};

// KELPBROWSE: the chosen record's number, 0 for Esc or an empty scope ("Brak rekordów spełniających warunki.").
std::uint32_t KELPBROWSE(rt::Console& c, const TableBrowser& b);
// MYLISTCHOOSE: the record numbers chosen (Space, "+", "-"), in the order chosen; empty for Esc. A column ">"
// comes first; the search column moves one to the right; the footer defaults to the keys' lines. At most 4096.
std::vector<std::uint32_t> MYLISTCHOOSE(rt::Console& c, const TableBrowser& b, bool single = false);
inline constexpr std::size_t kMaxChosen = 4096;
// MYLISTBOX: KELPBROWSE as the look-up of a field: the field's trimmed text is the start key (after the search
// prefix); the chosen record's `value` goes into the field. True when a record was chosen.
bool MYLISTBOX(rt::Console& c, BGet& field, TableBrowser b, const std::function<rt::Value()>& value);
// SETCHECK: marks the multi-select starts with (record numbers).
void SETCHECK(const std::vector<std::uint32_t>& records);

// KELPABROWSE over an array of rows (arrays); `data` is the caller's array and is updated in place.
struct ArrayBrowser {
    BrowserBox box;
    std::vector<BrowserColumn> columns;
    BrowserTitles titles;
    Align align = Align::Centre;
    std::string start_text;  // sought in the search column first
    int search_column = 0;   // 1-based; 0: no typing
    int start_pos = 1;       // the first current row (1-based)
    int start_row = 0;       // its place on the page (1-based; 0: as the list keeps it full)
    // Keys of the caller: the block gets the position, the end flag and the continue flag (by reference).
    struct UserKey {
        int key = 0;
        std::function<void(int& pos, bool& end, bool& go_on)> action;
    };
    std::vector<UserKey> user_keys;
};
// The chosen row (1-based), 0 for Esc, -1 for Ctrl+Enter. `final_row` receives the row the browse ended on.
int KELPABROWSE(rt::Console& c, rt::Value& data, const ArrayBrowser& b, int* final_row = nullptr);

// ---------------------------------------------------------------- look-up lists

// MYDBLIST and the look-ups on it, over the current work area (or `area`).
struct DbList {
    int area = 0;                          // 0: the current work area
    std::function<std::string()> display;  // the row's text
    rt::Value display_block;               // the same as an xBase block (by-name callers)
    std::string header;
    int order = 0;     // 0: keep the controlling order
    rt::Value prefix;  // text or block: the scope's key prefix
    std::string title;
    std::function<void()> sum;  // with `footer`: called on every record of the scope
    std::function<std::string()> footer;
    int search_length = 0;  // > 0: incremental search of that many characters
    int search_column = 0;
    std::function<std::string()> search_prefix;  // a fixed text shown before the typed text
    bool always = false;                         // show the list also for a single record
    rt::Value tab_block;                         // run by Tab (and Alt+F1); giving .F. closes the list as Esc
    // Key bytes after the prefix the list opens on: the first record at or after them, the scope's last when none
    // is. Empty: the current record when it is in scope, else the first.
    std::string start_key;
    // MYDBDEFAULT: when set, the field's text does not narrow the list; the list opens on typed_key(text) (the
    // key as the table holds it, a number right-aligned for instance). Not called for an empty field.
    std::function<std::string(std::string_view typed)> typed_key;
};

// 1 chosen (the table on it), 2 the single record taken without a list, 3 nothing under the prefix, 0 Esc (the
// record put back). The order is put back in every case.
int MYDBLIST(rt::Console& c, const DbList& l);
// MYDBDEFAULT: the look-up of a field: prefix + the field's trimmed text (with `typed_key`: the prefix alone, opened
// on the typed key); on 1 or 2 `value` goes into the field; on 3 a tone (100 Hz, one tick). True when a record was
// taken.
bool MYDBDEFAULT(rt::Console& c, BGet& field, const std::function<rt::Value()>& value, DbList l);
// MYDBCHOOSE: the chosen record's number, 0 when none.
std::uint32_t MYDBCHOOSE(rt::Console& c, const DbList& l);
// MYDBSEARCH: the list under prefix + the field's text; a choice ends the form (the table on the record);
// nothing: "Brak danych dla podanego zakresu " + prompt + " " + text. Always true.
bool MYDBSEARCH(rt::Console& c, BGet& field, DbList l);

// ---------------------------------------------------------------- the pick list

struct PickList {
    int top = 0, left = 0, bottom = 0, right = 0;
    rt::Value scope;          // text or block
    std::string filter;       // a logical expression ("" none)
    std::string code;         // the row callback is "Ds_" + code
    std::string key_handler;  // function name; default "Szuklit" with search, none without
    bool frame = true;
    std::string header;
    bool keys_line = false;
    bool search = false;
    int search_length = 0;
    int search_column = 0;
    int lines_per_record = 1;
    std::string help_name;
    rt::Value tab_block;
    bool dialog = false;
    // C++ callers: the row drawer instead of the function "Ds_" + code (row, highlighted).
    std::function<void(int row, bool highlight)> row;
    // A fixed text before the typed text of the search (MYDBLIST's search prefix block).
    std::function<std::string()> search_prefix;
};
// EWIDTAB: 1 Enter (the table on the chosen record), 0 Esc or nothing in scope ("Brak pozycji.").
int EWIDTAB(rt::Console& c, const PickList& p);
// SZUKLIT: the key handler of the pick list's search, for the current key (LASTKEY): 1 choose, 0 cancel, 2 go on.
int SZUKLIT();

// ---------------------------------------------------------------- files

// SZPERACZ: walks folders from `folder` (resume: the one chosen last); the chosen path, "" for Esc.
std::string SZPERACZ(rt::Console& c, std::string_view mask, std::string folder = {}, bool resume = false);

// ---------------------------------------------------------------- the browsers' windows and helpers

// BROWSEPROLOG/BROWSEEPILOG: the browsers' modal child window, on a stack of its own.
void BROWSEPROLOG(rt::Console& c, int top, int left, int bottom, int right);
void BROWSEEPILOG(rt::Console& c);
int browse_window_depth();

// BROWSESTART: the browse three rows up.
void BROWSESTART(rt::Browse& b);

// MYBLOCKTOP/MYBLOCKBOTTOM: the first or last record of a key prefix in the current work area; false when none
// (then at end of file).
bool MYBLOCKTOP(const rt::Value& prefix);
bool MYBLOCKBOTTOM(const rt::Value& prefix);
// CONDSKIP: skips n records counting only those for which the condition holds; stops at either end on the last
// such record. The signed number skipped.
long CONDSKIP(long n, const std::function<bool()>& condition);

// Module state back to a fresh process's (window stack, search texts, marks, the folder remembered).
void reset_browsers();

// ---------------------------------------------------------------- by name

// The typed shapes from the xBase arrays of the callers by name.
std::vector<BrowserColumn> browser_columns(const rt::Value& columns, bool array_browser = false);
BrowserTitles browser_titles(const rt::Value& titles);
BrowserSearch browser_search(const rt::Value& search);
BrowserBox browser_box(std::span<const rt::Value> args);

}  // namespace hr
