/*
 * Lets the user pick, configure and test printers through console dialogs. The list dialog runs in
 * a loop: each showing ends with an action code, the action is carried out, and the form is built
 * again from shared state until the user saves or gives up. That state is the printer list, the
 * position being edited (from 1, 0 for none) and the printer module's live configuration, a
 * working copy of one entry. update_current puts the copy back into the list, so it must run
 * before switch_to loads another entry if its changes are to survive. The settings dialog edits a
 * further copy of the items and writes it to the live configuration only when accepted, which has
 * to happen before a test page reads it.
 */
#include "printing/printers/printer_dialogs.hpp"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "common/alert_hook.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/pdf/pdf_driver.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/printer_open.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_checks.hpp"
#include "startup/program/program.hpp"
#include "startup/settings/params.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::fmt::trimmed;

// Items are numbered from 1, so item 3 sits at index 2. Number 0 wraps to a huge unsigned index
// and fails the size test just as a number past the end does. A missing item and one that is not
// text both read as an empty string.
std::string text_at(const PrinterConfig& c, int n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    return i < c.size() && c[i].is_text() ? c[i].text() : std::string();
}

// The default stands in only for a missing or non-numeric item. A stored 0 comes back as 0, so a
// margin of zero is not replaced. Fractions are cut off.
int int_at(const PrinterConfig& c, int n, int deflt = 0) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    return i < c.size() && c[i].is_number() ? static_cast<int>(c[i].number()) : deflt;
}

// A missing item or one of another type reads as false, so a short configuration counts as neither
// default nor landscape.
bool logical_at(const PrinterConfig& c, int n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    return i < c.size() && c[i].is_logical() && c[i].logical();
}

// Grows a short configuration until item n exists, leaving empty values in any gap. n must be at
// least 1, because n - 1 is used as the index without a check.
void set_at(PrinterConfig& c, int n, Value v) {
    if (c.size() < static_cast<std::size_t>(n)) c.resize(static_cast<std::size_t>(n));
    c[static_cast<std::size_t>(n - 1)] = std::move(v);
}

// digits(7, 3) gives "007". A number that is already wide enough is kept whole, so digits(1234, 3)
// gives "1234" instead of losing a digit.
std::string digits(int n, int width) {
    std::string s = std::to_string(n);
    return s.size() < static_cast<std::size_t>(width) ? std::string(static_cast<std::size_t>(width) - s.size(), '0') + s
                                                      : s;
}

std::string right(int n, int width) { return rt::fmt::padl(std::to_string(n), static_cast<std::size_t>(width)); }

// Pairs what the user sees with what is stored. A pad of 0 keeps the labels as they are; any other
// pad widens them with spaces so that the entries line up.
DropList list_of(const std::vector<std::pair<std::string, Value>>& items, std::size_t pad = 0) {
    DropList l = DDARNEW();
    for (const auto& [label, value] : items) DDARADD(l, pad ? rt::fmt::padr(label, pad) : label, value);
    return l;
}

// A line of text among the controls, passed over by the cursor.
BGetRef display(std::function<std::string()> text, int row, int col = 0) {
    // The text comes from a function, so a caller can work it out from values still being edited,
    // as the page size line of the standard printer's dialog does.
    ButtonSpec s;
    s.display = std::move(text);
    s.row = row;
    s.col = col;
    s.kind = ButtonKind::Display;
    s.when = [](BGet&, bool) { return false; };
    return BUTTONNEW(std::move(s));
}

// A button that ends the form with `id` in `action`.
BGetRef action_button(std::string caption, int id, int& action, int row, int col, bool enabled = true) {
    // `action` is captured by reference, so the variable must outlive the form. Callers give it a
    // neutral value first and read it once the form has closed.
    ButtonSpec s;
    s.caption = std::move(caption);
    s.row = row;
    s.col = col;
    // The enabled state is fixed when the button is built. A button that must follow a value
    // changing while the form is open needs a check of its own, as the font file buttons of
    // pdf_printer_dialog have.
    s.when = [enabled](BGet&, bool) { return enabled; };
    s.action = [id, &action](BGet& g) {
        action = id;
        g.exit_state = rt::ExitState::Write;
        return Value();
    };
    return BUTTONNEW(std::move(s));
}

// A drop-down whose change ends the form with `id` in `action`.
BGetRef switching_dropdown(DropList list, Value& var, int row, int col, std::string help, std::string prompt, int id,
                           int& action) {
    // The display and the edit handler are separate closures, so they share one list through the
    // pointer instead of each carrying a copy.
    auto shared = std::make_shared<DropList>(std::move(list));
    const rt::GetSetBlock block = rt::GetSetBlock::of(var);
    ButtonSpec s;
    s.kind = ButtonKind::DropDown;
    s.row = row;
    s.col = col;
    s.help_name = std::move(help);
    s.display = [shared, block] { return DDARDISPLAY(*shared, block); };
    s.action = [shared, block, id, &action](BGet& g) {
        // The value before and after editing decides whether the form ends. Opening the list and
        // choosing the same entry again leaves the form open and `action` untouched.
        const Value before = block.get();
        DDAREDIT(g, *shared, block);
        if (!(block.get() == before)) {
            action = id;
            g.exit_state = rt::ExitState::Write;
        }
        return Value();
    };
    s.value = var;
    BGetRef g = BUTTONNEW(std::move(s));
    g->ext.prompt = std::move(prompt);
    return g;
}

// One button of a group bound to the same `var`. Each button draws its mark by comparing `var`
// with its own value, so choosing one clears the others without their knowing of each other. A
// `var` that is not a number leaves the whole group unmarked.
BGetRef radio(const std::string& label, Value& var, int value, int row, int& action, int id) {
    ButtonSpec s;
    s.display = [&var, value] {
        return var.is_number() && static_cast<int>(var.number()) == value ? "(■)"_cp : std::string("( )");
    };
    s.kind = ButtonKind::Radio;
    s.row = row;
    s.action = [&var, value, &action, id](BGet& g) {
        // Choosing the button that is already marked must not end the form, or the caller would
        // carry out a change of kind that did not take place.
        if (var.is_number() && static_cast<int>(var.number()) == value) return Value(true);
        var = Value::integer(value);
        action = id;
        g.exit_state = rt::ExitState::Write;
        return Value(true);
    };
    BGetRef g = BUTTONNEW(std::move(s));
    g->ext.prompt = label;
    return g;
}

// Puts the arguments in a handier order for ALERTGET. The field works on `var` itself, not on a
// copy, so `var` must live until the form has been shown.
BGetRef number_field(Value& var, const std::string& name, const std::string& picture, const std::string& prompt,
                     int row, int col, FieldCheck valid = {}, std::string help = {}, std::string description = {}) {
    return ALERTGET(rt::GetSetBlock::of(var), name, picture, {}, std::move(valid), prompt, std::move(description),
                    std::move(help), {}, row, col);
}

// A drop-down over a list the dialog fills again while it is open (the fonts of another character set).
BGetRef refillable_dropdown(std::shared_ptr<DropList> list, rt::GetSetBlock var, int row, int col) {
    // The caller keeps the same pointer. Assigning a new list through it reaches both closures the
    // next time they run, with no need to rebuild the control.
    ButtonSpec s;
    s.kind = ButtonKind::DropDown;
    s.row = row;
    s.col = col;
    s.display = [list, var] { return DDARDISPLAY(*list, var); };
    s.action = [list, var](BGet& g) {
        DDAREDIT(g, *list, var);
        return Value();
    };
    s.value = var.get();
    return BUTTONNEW(std::move(s));
}

// A field's check that runs `changed` only when the field leaves with another value than it had the last time.
FieldCheck when_changed(const Value& start, std::function<bool(const Value&)> changed) {
    // `last` moves on only after `changed` has accepted the value, so a refused value is checked
    // again at the next attempt to leave. Starting from paper 9, choosing 8 and being refused
    // leaves `last` at 9: leaving again with 8 asks again, while going back to 9 passes without a
    // question.
    return [last = start, changed = std::move(changed)](BGet& g, bool) mutable {
        const Value v = g.var_get();
        if (v == last) return true;
        if (!changed(v)) return false;
        last = v;
        return true;
    };
}

// The buffer starts zeroed and the call is told of one byte less, so the text is terminated even
// when a long name is cut. A failed call gives an empty name.
std::string computer_name() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

}  // namespace

// ---- value lists

DropList paper_form_list() {
    // The order is significant: a name's place in the table gives its Windows paper number. LETTER
    // is 1 and A4, the ninth, is 9, the paper used elsewhere here as the default. A name inserted
    // in the middle would shift the numbers of those after it and change the meaning of stored
    // configurations.
    static const char* const names[] = {"LETTER",
                                        "LETTERSMALL",
                                        "TABLOID",
                                        "LEDGER",
                                        "LEGAL",
                                        "STATEMENT",
                                        "EXECUTIVE",
                                        "A3",
                                        "A4",
                                        "A4SMALL",
                                        "A5",
                                        "B4",
                                        "B5",
                                        "FOLIO",
                                        "QUARTO",
                                        "10X14",
                                        "11X17",
                                        "NOTE",
                                        "ENV_9",
                                        "ENV_10",
                                        "ENV_11",
                                        "ENV_12",
                                        "ENV_14",
                                        "CSHEET",
                                        "DSHEET",
                                        "ESHEET",
                                        "ENV_DL",
                                        "ENV_C5",
                                        "ENV_C3",
                                        "ENV_C4",
                                        "ENV_C6",
                                        "ENV_C65",
                                        "ENV_B4",
                                        "ENV_B5",
                                        "ENV_B6",
                                        "ENV_ITALY",
                                        "ENV_MONARCH",
                                        "ENV_PERSONAL",
                                        "FANFOLD_US",
                                        "FANFOLD_STD_GER",
                                        "FANFOLD_LGL_GER",
                                        "ISO_B4",
                                        "JAPANESE_POSTCARD",
                                        "9X11",
                                        "10X11",
                                        "15X11",
                                        "ENV_INVITE",
                                        "LETTER_EXTRA",
                                        "LEGAL_EXTRA",
                                        "TABLOID_EXTRA",
                                        "A4_EXTRA",
                                        "LETTER_TRANS",
                                        "A4_TRANS",
                                        "LETTER_EXT_TRANS",
                                        "A_PLUS",
                                        "B_PLUS",
                                        "LETTER_PLUS",
                                        "A4_PLUS",
                                        "A5_TRANS",
                                        "B5_TRANS",
                                        "A3_EXTRA",
                                        "A5_EXTRA",
                                        "B5_EXTRA",
                                        "A2",
                                        "A3_TRANS",
                                        "A3_EXTRA_TRANS"};
    std::vector<std::pair<std::string, Value>> items;
    int number = 1;
    for (const char* n : names) {
        // Windows reserves paper numbers 48 and 49, so the count jumps from ENV_INVITE at 47 to
        // LETTER_EXTRA at 50.
        if (number == 48) number = 50;
        items.emplace_back(n, Value::integer(number++));
    }
    // 17 is the length of the longest name, JAPANESE_POSTCARD.
    return list_of(items, 17);
}

// The values are logicals because the landscape item is read with logical_at: false is portrait,
// true is landscape.
DropList orientation_list() { return list_of({{"Pionowo", Value(false)}, {"Poziomo", Value(true)}}); }

// The stored value is the resolution in dots per inch itself, handed to print_quality() and later
// used to turn pixels into millimetres.
DropList quality_list() {
    return list_of({{"Szybki (300)", Value::integer(300)},
                    {"Normalny (600)", Value::integer(600)},
                    {"Lepszy (720)", Value::integer(720)},
                    {"Najlepszy (1200)", Value::integer(1200)}});
}

namespace {

const std::vector<std::pair<std::string, int>>& windows_charsets() {
    // Character set numbers as Windows defines them. 129 appears under two spellings, and
    // charset_name answers with the first, HANGEUL_CHARSET.
    static const std::vector<std::pair<std::string, int>> sets = {
        {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
        {"MAC_CHARSET", 77},          {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
        {"HANGUL_CHARSET", 129},      {"JOHAB_CHARSET", 130},    {"GB2312_CHARSET", 134},
        {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},    {"TURKISH_CHARSET", 162},
        {"VIETNAMESE_CHARSET", 163},  {"HEBREW_CHARSET", 177},   {"ARABIC_CHARSET", 178},
        {"BALTIC_CHARSET", 186},      {"RUSSIAN_CHARSET", 204},  {"THAI_CHARSET", 222},
        {"EASTEUROPE_CHARSET", 238},  {"OEM_CHARSET", 255}};
    return sets;
}

const std::vector<std::pair<std::string, int>>& dot_charsets() {
    // Numbers for raw printers. 238, 255 and 2 also occur in the Windows table, so a number alone
    // does not tell which table it came from. The trailing spaces belong to the labels, and
    // charset_name trims them.
    static const std::vector<std::pair<std::string, int>> sets = {{"EASTEUROPE_CHARSET ", 238},
                                                                  {"CP 852       ", 255},
                                                                  {"MAZOVIA      ", 256},
                                                                  {"BACKSPACE    ", 257},
                                                                  {"HTML", 2}};
    return sets;
}

}  // namespace

DropList windows_charset_list() {
    std::vector<std::pair<std::string, Value>> items;
    for (const auto& [n, v] : windows_charsets()) items.emplace_back(n, Value::integer(v));
    // 19 is the length of the longest name, CHINESEBIG5_CHARSET.
    return list_of(items, 19);
}

DropList dot_charset_list() {
    std::vector<std::pair<std::string, Value>> items;
    for (const auto& [n, v] : dot_charsets()) items.emplace_back(n, Value::integer(v));
    return list_of(items);
}

DropList pdf_font_list() {
    std::vector<std::pair<std::string, Value>> items;
    // The font's name is both label and value, since the configuration stores fonts by name.
    for (const std::string& f : pdf_builtin_fonts()) items.emplace_back(f, Value(f));
    return list_of(items);
}

// The raw printers' table is searched first, so 255 reads as "CP 852" and 2 as "HTML". 238 is
// passed over there and found in the Windows table as EASTEUROPE_CHARSET. A number in neither
// table gives a row of asterisks.
std::string charset_name(int set) {
    for (const auto& [n, v] : dot_charsets())
        if (v == set && v != 238) return trimmed(n);
    for (const auto& [n, v] : windows_charsets())
        if (v == set) return n;
    return "*****************";
}

// ---- fonts

std::vector<std::string> WINFONTSLIST(std::string_view printer, int /*char_set*/) {
    std::vector<std::string> out;
    FcPattern* p = FcPatternCreate();
    // Only fixed-width fonts are asked for, because the pages are laid out in rows and columns of
    // equal cells.
    FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(nullptr, p, os);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            // Both pointers lead into the pattern and are not freed here. They stay valid until
            // FcFontSetDestroy, which is why the family name is converted into a string of its
            // own.
            FcChar8* family = nullptr;
            FcCharSet* chars = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) continue;
            // The Polish letters must be there.
            if (!FcCharSetHasChar(chars, 0x105) || !FcCharSetHasChar(chars, 0x142) || !FcCharSetHasChar(chars, 0x17c))
                continue;
            const std::string name = rt::utf8_to_cp852(reinterpret_cast<const char*>(family), '?', nullptr);
            // Fontconfig may list a family more than once, for instance when its styles cover
            // different characters. The search for duplicates comes first because OKFONT builds a
            // printer object for each name it tries.
            if (std::find(out.begin(), out.end(), name) == out.end() && OKFONT(printer, name)) out.push_back(name);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    std::sort(out.begin(), out.end());
    // The result has at least one entry, so the drop-down built from it is not empty: with no
    // usable font the user is told and a blank name is returned.
    if (out.empty()) {
        show_alert("Wystąpił problem podczas odczytu dostępnych czcionek."_cp);
        out.emplace_back();
    }
    return out;
}

std::vector<std::string> WINOEMFONTSLIST(std::string_view printer) { return WINFONTSLIST(printer, 255); }

bool OKFONT(std::string_view printer, std::string_view font) {
    // The font is tried by setting it and reading the name back. A different name in return means
    // the printer object did not take the font as asked, so it is left out of the list.
    Win_StdPrn p{std::string(printer)};
    FontRequest f;
    f.name = std::string(font);
    p.set_font(f);
    return p.font_name() == font;
}

// ---- page size and margins

std::pair<int, int> WINREFRESHFONT(const PrinterConfig& config) {
    // Measures the page in character cells, as rows and then columns, by setting up a printer
    // object as the configuration says without printing. Paper, orientation and quality are set
    // before create(), the font and the margins after it. {0, 0} means the printer could not be
    // opened.
    Win_StdPrn p{text_at(config, prn::kDevice)};
    p.form_type(int_at(config, prn::kPaper, 9));
    p.landscape(logical_at(config, prn::kLandscape));
    p.print_quality(int_at(config, prn::kQuality, 600));
    if (!p.create()) return {0, 0};
    p.set_font(FontRequest{text_at(config, prn::kFont), static_cast<double>(int_at(config, prn::kPoints, 14)),
                           static_cast<double>(int_at(config, prn::kCpi, 10)), int_at(config, prn::kCharSet, 238)});
    // The line height comes from the character height, so it can be set only after the font.
    p.set_line_height(p.font_char_height());
    p.set_left_margin_mm(int_at(config, prn::kLeftMargin));
    p.set_right_margin_mm(int_at(config, prn::kRightMargin));
    p.set_top_margin_mm(int_at(config, prn::kTopMargin));
    p.set_bottom_margin_mm(int_at(config, prn::kBottomMargin));
    // max_row() and max_col() are the last positions counted from 0, so a page whose last row is
    // 65 has 66 rows.
    return {p.max_row() + 1, p.max_col() + 1};
}

bool CHKMARGINS(PrinterConfig& config, std::string_view sides, bool ask, const PrinterConfig& before) {
    // Checks the margins of the given sides, letters out of "LRTB", against the printable area.
    // False means only that the user chose to go back; margins that fit, a printer that cannot be
    // opened, `ask` being false and a missing console all give true with the configuration
    // unchanged. `before` must hold the four margin items, as it is indexed directly.
    Win_StdPrn p{text_at(config, prn::kDevice)};
    p.form_type(int_at(config, prn::kPaper, 9));
    p.landscape(logical_at(config, prn::kLandscape));
    p.print_quality(int_at(config, prn::kQuality, 600));
    if (!p.create()) return true;
    // The printable area in millimetres from the page's edges.
    const double px_mm = 25.4 / p.print_quality();
    // Rounded up to whole millimetres, since margins are stored as integers and rounding down
    // would leave part of the margin unprintable. At 600 dots per inch 100 pixels are 4.23 mm, so
    // the minimum is 5. Taking off 1e-9 keeps a product that is whole but for floating-point error
    // from gaining a millimetre.
    const double min_left = std::ceil(p.min_left_margin() * px_mm - 1e-9);
    const double min_top = std::ceil(p.min_top_margin() * px_mm - 1e-9);
    // The right and bottom limits are positions measured from the left and top edges, so they are
    // subtracted from the page size to give distances from their own edges.
    const double min_right = std::ceil((p.page_width() - p.max_right_margin()) * px_mm - 1e-9);
    const double min_bottom = std::ceil((p.page_height() - p.max_bottom_margin()) * px_mm - 1e-9);
    const struct {
        char side;
        int item;
        double minimum;
        const char* name;
    } checks[] = {{'L', prn::kLeftMargin, min_left, "lewy"},
                  {'R', prn::kRightMargin, min_right, "prawy"},
                  {'T', prn::kTopMargin, min_top, "górny"},
                  {'B', prn::kBottomMargin, min_bottom, "dolny"}};
    std::vector<std::string> outside;
    for (const auto& c : checks)
        if (sides.find(c.side) != std::string_view::npos && int_at(config, c.item) < c.minimum)
            outside.push_back(rt::utf8_to_cp852(c.name));
    if (outside.empty() || !ask || !rt::has_console()) return true;
    std::string list;
    for (const std::string& s : outside) list += (list.empty() ? "" : ", ") + s;
    // The wording has a singular and a plural form, chosen by how many margins fall outside.
    const std::string message =
        (outside.size() == 1 ? "Margines "_cp + list + " może"_cp : "Marginesy "_cp + list + " mogą"_cp) +
        " leżeć poza obszarem drukowania."_cp;
    const int answer = alert(rt::console(), message, {"Powrót"_cp, "Domyślny"_cp, "Zatwierdź"_cp}, 3);
    if (answer == 1) {
        // Going back restores all four margins, not just the sides checked, and the false result
        // keeps the user in the field.
        for (const auto& c : checks) set_at(config, c.item, before[static_cast<std::size_t>(c.item - 1)]);
        return false;
    }
    // The default answer sets all four margins to their minimum, including those that were larger
    // or were not checked. Any other answer keeps the values as typed.
    if (answer == 2)
        for (const auto& c : checks) set_at(config, c.item, Value::integer(static_cast<long long>(c.minimum)));
    return true;
}

int assistant_margin_mm(int cells, double cell_pixels, double dpi) {
    // Turns a number of character cells into millimetres, rounded up. Two cells of 50 pixels at
    // 300 dots per inch are 100 / 300 * 25.4 = 8.47 mm, so 9. No cells, a negative count or an
    // unknown resolution give 0.
    if (cells <= 0 || dpi <= 0) return 0;
    return static_cast<int>(std::ceil(cells * cell_pixels / dpi * 25.4 - 1e-9));
}

// ---- the list dialog's actions

bool TSTDEVOUT() {
    // True when the live configuration names either a device that ISPRNDEVICE finds or a PDF
    // printer.
    const std::string name = text_at(printer_module().config(), prn::kName);
    return ISPRNDEVICE(name) > 0 || ISPRNPDF(name);
}

namespace {

// Returns a reference, so assigning to the call moves the shared position.
int& edit_position() { return printer_list_state().edit_position; }

}  // namespace

// WINUPDATEPRN: the current configuration goes back to its place in the list.
void update_current() {
    // A position outside the list, such as 0 when nothing is being edited, makes this do nothing,
    // so it can be called without a check beforehand.
    PrinterListState& s = printer_list_state();
    const int pos = edit_position();
    if (pos >= 1 && pos <= static_cast<int>(s.list.size()))
        s.list[static_cast<std::size_t>(pos - 1)] = printer_module().config();
}

// WINPRNCHNG: the entry at `pos` becomes the one edited.
void switch_to(int pos) {
    // Replaces the live configuration without saving it first; callers that want to keep its
    // changes call update_current before this. A position outside the list changes nothing.
    PrinterListState& s = printer_list_state();
    if (pos < 1 || pos > static_cast<int>(s.list.size())) return;
    edit_position() = pos;
    // The list entry is copied and extended, so later edits touch only the live configuration
    // until update_current runs.
    printer_module().config() = PrinterModule::extend_config(s.list[static_cast<std::size_t>(pos - 1)]);
}

// WINCLEARDEF: only the current configuration keeps the default flag.
void clear_other_defaults() {
    // The edited entry is skipped, since its flag is held by the live configuration and reaches
    // the list with update_current. The edit position must therefore already be the one of the new
    // default.
    PrinterListState& s = printer_list_state();
    for (std::size_t i = 0; i < s.list.size(); ++i)
        if (static_cast<int>(i + 1) != edit_position()) set_at(s.list[i], 12, Value(false));
}

// WINCHNGSTD: the kind of the current configuration; the page printer's character set, or the raw one.
void change_kind(int kind) {
    // The character set is reset only on crossing between the standard kind and the others, whose
    // sets differ. Standard to raw gives 255 and raw to standard gives 238, while raw to PDF keeps
    // the set chosen before. A change to PDF also has the configuration's fonts fitted.
    PrinterConfig& c = printer_module().config();
    const int old = int_at(c, prn::kKind);
    set_at(c, prn::kKind, Value::integer(kind));
    if (kind == prn::kKindStd && old != prn::kKindStd) set_at(c, prn::kCharSet, Value::integer(238));
    if (kind != prn::kKindStd && old == prn::kKindStd) set_at(c, prn::kCharSet, Value::integer(255));
    if (kind == prn::kKindPdf) fit_pdf_fonts(c);
}

// WINNEWPRNS: the devices not yet in the list.
std::vector<std::string> new_devices() {
    std::vector<std::string> out;
    need_system_devices();
    for (const std::string& d : printer_list_state().devices) {
        // PDF devices are left out except the emulator, which stays on offer even when a PDF
        // printer is already in the list, so that several can be added.
        if (ISVIRTUAL(d) || (ISPRNPDF(d) && d != pdf_emulator_name())) continue;
        // Any other device is offered only while WINPRNSSCAN does not find it in the list.
        if (!ISPRNPDF(d) && WINPRNSSCAN(d) > 0) continue;
        out.push_back(d);
    }
    return out;
}

namespace {

void reload_list() {
    // Throws away the list in memory and builds it again from the stored parameter, which is how
    // cancelling undoes edits. Rows that are not arrays are skipped, and a parameter that is not
    // an array leaves the list empty.
    PrinterListState& s = printer_list_state();
    s.list.clear();
    const Value v = GETPARVAL("PRINTERS");
    if (v.is_array())
        for (const Value& r : v.array_items())
            if (r.is_array()) s.list.push_back(PrinterModule::extend_config(r.array_items()));
}

}  // namespace

// Only the second answer, to continue, goes on. The first button is the one that gives up.
void WINPRNFROMWIN() {
    if (alert(rt::console(), "Uwaga, wykonanie operacji może spowodować utratę dotychczas zdefiniowanych drukarek."_cp,
              {"Rezygnacja", "Kontynuacja"}) != 2)
        return;
    WINPRNSREAD();
    // The list is refilled from the parameter after WINPRNSREAD, and the first entry becomes the
    // one edited. With an empty list switch_to does nothing.
    reload_list();
    switch_to(1);
}

void WINADDPRN() {
    // Adds a device at the position being edited and moves the entry that stood there to the end.
    // With A, B, C and position 2, adding N gives A, N, C, B, and N becomes the one edited.
    // Leaving the dialog or a failed WINPRNINITCONFIG changes nothing.
    const std::vector<std::string> devices = new_devices();
    if (devices.empty()) {
        show_alert("Brak drukarek do dodania."_cp);
        return;
    }
    DropList l = DDARNEW(1);
    for (const std::string& d : devices) DDARADD(l, d, Value(d));
    Value chosen(devices.front());
    AlertArgs a;
    a.message = "Nowa drukarka";
    BGetRef d = dropdown_button(l, rt::GetSetBlock::of(chosen), 0, 0);
    d->ext.prompt = "                         Drukarka: ";
    a.fields = {d};
    if (MYALERT(rt::console(), a) != 1 || !chosen.is_text()) return;
    PrinterConfig c = PrinterModule::default_config();
    if (!WINPRNINITCONFIG(chosen.text(), c)) return;
    PrinterListState& s = printer_list_state();
    // Must come before the entry is moved: it is taken from the list, and edits still held only in
    // the live configuration would be lost when switch_to loads the new printer.
    update_current();
    // An empty list has position 0, which is raised to 1. That is one past the end, so the new
    // entry is appended.
    const int pos = std::clamp(edit_position(), 1, static_cast<int>(s.list.size()) + 1);
    if (pos <= static_cast<int>(s.list.size())) {
        PrinterConfig previous = s.list[static_cast<std::size_t>(pos - 1)];
        s.list[static_cast<std::size_t>(pos - 1)] = c;
        s.list.push_back(std::move(previous));
    } else {
        s.list.push_back(c);
    }
    // A PDF printer is added to the devices under the name its new configuration carries.
    if (ISPRNPDF(chosen.text())) s.devices.push_back(text_at(c, prn::kName));
    switch_to(pos);
}

void WINDELPRN() {
    // Removes the edited entry from the list in memory; the stored configuration changes only when
    // the list is saved. The live configuration is not written back first, as it belongs to the
    // entry being removed.
    PrinterListState& s = printer_list_state();
    const int pos = edit_position();
    if (pos < 1 || pos > static_cast<int>(s.list.size())) return;
    // The flag is looked up in both copies, because the live configuration may have been marked as
    // default since it was last written to the list.
    if (logical_at(s.list[static_cast<std::size_t>(pos - 1)], 12) || logical_at(printer_module().config(), 12)) {
        show_alert("Usunięto drukarkę domyślną systemu TQ-KELP."_cp);
        printer_module().set_printer_name("");
    }
    s.list.erase(s.list.begin() + (pos - 1));
    if (s.list.empty()) {
        // With nothing left to edit, the position goes to 0 and the live configuration to the
        // defaults, so that no trace of the deleted printer stays behind.
        show_alert("W systemie brak zdefiniowanych drukarek."_cp);
        edit_position() = 0;
        printer_module().config() = PrinterModule::default_config();
        return;
    }
    // The entry before the deleted one is edited next. Deleting the first stays at position 1, now
    // held by the former second entry.
    switch_to(std::max(1, pos - 1));
}

// ---- the list dialog

namespace {

// One showing of the list dialog: 1 saved, 2 dropped, 0 after an action that leaves it, -1 to show it again.
int printer_list_form(int mode) {
    rt::Console& c = rt::console();
    PrinterListState& s = printer_list_state();
    const int pos = edit_position();
    // A reference to the live configuration, so changes made below and by the actions called are
    // seen here at once.
    PrinterConfig& cfg = printer_module().config();

    // These values are bound to the fields by reference and carry the user's choices out of the
    // form, so they must stay alive until MYALERT returns.
    Value chosen = Value::integer(pos);
    Value is_default(logical_at(cfg, 12));
    Value kind = Value::integer(int_at(cfg, prn::kKind));
    DropList names = DDARNEW();
    // For the edited entry the name comes from the live configuration, as the copy in the list may
    // be older.
    for (std::size_t i = 0; i < s.list.size(); ++i)
        DDARADD(names, text_at(i + 1 == static_cast<std::size_t>(pos) ? cfg : s.list[i], prn::kName),
                Value::integer(static_cast<long long>(i + 1)));
    enum { kNone, kSwitch, kKind, kConfigure, kTestReport, kTestForm, kFromSystem, kAdd, kDelete, kSave };
    int action = kNone;
    const std::string name = text_at(cfg, prn::kName);
    // Configuring and testing are enabled only for a printer that can be reached now, by the same
    // test as in TSTDEVOUT.
    const bool testable = !s.list.empty() && (ISPRNDEVICE(name) > 0 || ISPRNPDF(name));
    AlertArgs a;
    a.message = "Parametry wydruków"_cp;
    a.fields = {
        switching_dropdown(names, chosen, 0, 0, "TEST", "                         Drukarka: ", kSwitch, action),
        display([name] { return "         Zainstalowana w systemie: " + ISPRNINWIN(name); }, 1),
        check_box_field(is_default, 2, 0, "              Domyślna w Win KELP: "_cp),
        radio("             Drukarka standardowa: ", kind, prn::kKindStd, 3, action, kKind),
        radio("                  Drukarka igłowa: "_cp, kind, prn::kKindRaw, 4, action, kKind),
        radio("           Wirtualna drukarka PDF: ", kind, prn::kKindPdf, 5, action, kKind),
    };
    int col = 0;
    // Each button starts three columns after the end of the previous caption. "Konfiguracja" has
    // 12 characters, so the next one starts at column 15.
    auto button = [&](const std::string& caption, int id, bool enabled) {
        a.fields.push_back(action_button(caption, id, action, 7, col, enabled));
        col += static_cast<int>(caption.size()) + 3;
    };
    // Mode 1 offers the full set of actions. Any other mode lets the user only choose a printer,
    // its kind and the default flag, and save.
    if (mode == 1) {
        button("Konfiguracja", kConfigure, testable);
        button("Test raportu", kTestReport, testable);
        button("Test formularza", kTestForm, testable);
        a.fields.push_back(action_button("Zastąp systemowymi"_cp, kFromSystem, action, 8, 0));
        a.fields.push_back(action_button("Dopisz", kAdd, action, 8, 22));
        a.fields.push_back(action_button("Usuń"_cp, kDelete, action, 8, 31, !s.list.empty()));
        a.fields.push_back(action_button("Zapisz", kSave, action, 8, 38));
    } else {
        a.fields.push_back(action_button("Zapisz", kSave, action, 7, 0));
    }
    const int result = MYALERT(c, a);
    if (result != 1) {
        // Esc: every change dropped.
        reload_list();
        edit_position() = 0;
        PRNSGETDEFAULT();
        return 2;
    }
    // The default flag has no action code, so it is taken over here, before any action. Switching
    // or deleting below then sees the current flag.
    if (!s.list.empty()) {
        set_at(cfg, 12, is_default);
        if (logical_at(cfg, 12)) clear_other_defaults();
    }
    switch (action) {
        case kSwitch:
            // The old entry is written back first, because switch_to overwrites the live
            // configuration with the chosen one.
            update_current();
            switch_to(static_cast<int>(chosen.number()));
            return -1;
        case kKind:
            change_kind(static_cast<int>(kind.number()));
            update_current();
            return -1;
        case kAdd: WINADDPRN(); return -1;
        case kDelete: WINDELPRN(); return -1;
        // The 9 is the row at which a raw printer's settings dialog opens, below the controls of
        // this form. The result is not needed, as a cancelled dialog restores the configuration
        // itself.
        case kConfigure: WINPRNSETPARAM(pos, name, 9); break;
        case kTestReport: WINTSTRPT(); break;
        case kTestForm: WINTSTFRM(); break;
        case kFromSystem: WINPRNFROMWIN(); break;
        default: break;
    }
    // After a configuration, a test page or a re-read of the system printers the result 0 makes
    // WINPRNSSET open the dialog again. The edit position is kept, so the same printer is still
    // shown.
    if (action != kSave && action != kNone) {
        update_current();
        return 0;
    }
    // Reached by the save button and by confirming the form without any button. Saving an empty
    // list has to be confirmed, and a refusal is handled like Esc.
    if (s.list.empty() &&
        alert(c, "Usunięto wszystkie drukarki. Zatwierdzić zmiany ?"_cp, {"Zatwierdzenie", "Rezygnacja"}) != 1) {
        reload_list();
        edit_position() = 0;
        PRNSGETDEFAULT();
        return 2;
    }
    // The order matters: update_current needs the edit position to find the entry, and the list
    // must be complete before it is saved. Only then is the position cleared.
    update_current();
    PRNSSAVECONFIG();
    edit_position() = 0;
    return 1;
}

}  // namespace

int WINPRNSET(int mode) {
    // Results are those of printer_list_form except -1, which is consumed by the loop below.
    // Without a console nothing can be asked, so that counts as giving up.
    if (!rt::has_console()) return 2;
    rt::Console& c = rt::console();
    PrinterListState& s = printer_list_state();
    // Read only while the device list is empty, so the PDF names that WINADDPRN appended are not
    // read over.
    if (s.devices.empty()) read_system_devices();
    if (s.list.empty()) {
        // An empty list can be filled from the system printers. If it is still empty afterwards
        // there is nothing to edit and the dialog is not shown.
        if (alert(c, "Brak zdefiniowanych drukarek."_cp, {"Przepisz z Windows", "Rezygnacja"}) == 1) {
            WINPRNSREAD();
            reload_list();
        }
        if (s.list.empty()) {
            show_alert("Brak zainstalowanych drukarek"_cp);
            return 2;
        }
    }
    for (;;) {
        // The configuration being edited: the one last edited, else the current printer's, else the first.
        int pos = edit_position();
        if (!s.list.empty() && (pos < 1 || pos > static_cast<int>(s.list.size()))) {
            // WINPRNSSCAN looks up the current printer by name. When it finds nothing, the first
            // entry is used.
            pos = WINPRNSSCAN(text_at(printer_module().config(), prn::kName));
            switch_to(pos > 0 ? pos : 1);
        }
        const int r = printer_list_form(mode);
        if (r >= 0) return r;
    }
}

void WINPRNSSET(int mode) {
    for (;;) {
        // Repeats the list dialog until the user gives up, the list is empty or a default printer
        // is set. Result 0 only means that an action closed the form, so it goes round without
        // checking the default.
        const int r = WINPRNSET(mode);
        if (r == 0) continue;
        if (r == 2 || printer_list_state().list.empty() || WINISPRNDEFAULT() > 0) break;
        // A FLAGPRNDFLT variable holding false silences the warning only; the dialog still opens
        // again. A missing variable or one that is not logical lets the warning show.
        const Value* flag = rt::memvars().find("FLAGPRNDFLT");
        if (!flag || !flag->is_logical() || flag->logical())
            show_alert("Nie zdefiniowano drukarki domyślnej dla systemu TQ-KELP"_cp);
    }
    // This runs after giving up as well. In that case the form has already reloaded the list from
    // the stored parameter, so the dropped edits are not what gets saved.
    edit_position() = 0;
    PRNSSAVECONFIG();
    PRNSGETDEFAULT();
}

void PRNSETCONFIG() { WINPRNSSET(1); }

// ---- the settings dialog

namespace {

// Tells what closed the settings dialog. kOk is the starting value of SettingsDialog::action and
// no button sets it, so only the two test buttons leave a trace.
enum { kOk = 0, kTest = 1, kForm = 2 };

// The settings dialog of one printer: the configuration's items (1-based) as edited, its fields and the button
// that ended it. The fields refer to the items, so the dialog lives until it is shown.
struct SettingsDialog {
    // Index 0 is unused so that item numbers serve directly as indices, which leaves room for
    // items 1 to 29. The vector must not be resized once fields exist, since they hold references
    // and pointers to its elements.
    std::vector<Value> v = std::vector<Value>(30);
    int action = kOk;
    AlertArgs a;
    FormFields f;

    Value& var(int n) { return v[static_cast<std::size_t>(n)]; }
    // The fields are copied into the dialog at this moment, so anything added to `f` later is not
    // shown. A result of 1 means accepted.
    int show() {
        a.fields.assign(f.begin(), f.end());
        return MYALERT(rt::console(), a);
    }
};

void raw_printer_fields(SettingsDialog& d, std::string_view name) {
    d.a.message = "Drukarka igłowa: "_cp + std::string(name);
    // Each driver is a pair: the label shown and the value stored in the configuration.
    const Value drivers = WINDOTDRVRSLIST();
    DropList dl = DDARNEW();
    for (const Value& e : drivers.array_items()) DDARADD(dl, e.array_items()[0].text(), e.array_items()[1]);
    // A printer naming no driver prints with the first one: the list shows that one, not an unknown value.
    if (!dl.labels.empty() && (!d.var(prn::kDriver).is_text() || rt::fmt::empty_text(d.var(prn::kDriver).text())))
        d.var(prn::kDriver) = drivers.array_items()[0].array_items()[1];
    const bool installed = ISPRNDEVICE(name) > 0 && !ISVIRTUAL(name);
    // For an installed device automatic feeding is forced on, and the check box below refuses the
    // cursor, so the user cannot turn it off.
    if (installed) d.var(prn::kAutoFeed) = Value(true);
    d.f.push_back(display([] { return std::string(67, '-'); }, 0));
    BGetRef drv = dropdown_button(dl, rt::GetSetBlock::of(d.var(prn::kDriver)), 1, 0, "_PRNDRVR");
    drv->ext.prompt = "                     Sterownik: ";
    // With no drivers the control is passed over rather than opened on an empty list.
    const bool has_drivers = !dl.labels.empty();
    drv->when_check = [has_drivers](BGet&, bool) { return has_drivers; };
    d.f.push_back(drv);
    BGetRef cs = dropdown_button(dot_charset_list(), rt::GetSetBlock::of(d.var(prn::kCharSet)), 2, 0);
    cs->ext.prompt = "                 Zestaw znaków: "_cp;
    d.f.push_back(cs);
    // The least width accepted is 31 characters. It is counted at the basic density of 10
    // characters per inch, from which the test page works out the others.
    d.f.push_back(number_field(
        d.var(prn::kWidth), "SZER", "999", "              Szerokość strony: "_cp, 3, 0,
        [](BGet& g, bool) { return g.var_get().is_number() && g.var_get().number() > 30; }, "_PRNWIDTH",
        " znaków trybu podstawowego"_cp));
    // The least length accepted is 6 lines.
    d.f.push_back(number_field(
        d.var(prn::kLines), "DLUG", "99999", "                Długość strony: "_cp, 4, 0,
        [](BGet& g, bool) { return g.var_get().is_number() && g.var_get().number() > 5; }, "_PRNLENGTH", " linii"));
    d.f.push_back(check_box_field(
        d.var(prn::kAutoFeed), 5, 0, "Automatyczne podawanie papieru: ", CheckBoxText::Before,
        [installed](BGet&, bool) { return !installed; }, "_PRNFANFOL"));
    d.f.push_back(check_box_field(d.var(prn::kEject), 6, 0, "  Wysunięcie strony po wydruku: "_cp, CheckBoxText::Before,
                                  {}, "_PRNEJECT"));
    d.f.push_back(action_button("Test raportu", kTest, d.action, 8, 0));
    d.f.push_back(action_button("Test formularza", kForm, d.action, 8, 16));
    d.f.push_back(BUTTONOK({}, {}, 8, 35));
}

// Shown here, since its font choice and folder live only while it is shown: false when left without OK.
bool pdf_printer_dialog(SettingsDialog& d, std::string_view name, const PrinterConfig& cfg) {
    d.a.message = "Emulator drukarki PDF: " + std::string(name);
    Value from_file = Value(text_at(cfg, prn::kFont).find(".ttf") != std::string::npos ||
                            text_at(cfg, prn::kFont).find(".TTF") != std::string::npos);
    // Padded so that there is room to type a longer path. The field shows 40 characters and
    // scrolls within the 64.
    Value folder(rt::fmt::padr(text_at(cfg, 29), 64));
    ButtonSpec builtin;
    builtin.display = [&from_file] {
        return std::string(from_file.logical() ? "( )" : "(■)"_cp) + " Czcionki wbudowane";
    };
    builtin.kind = ButtonKind::Radio;
    builtin.action = [&from_file](BGet&) {
        from_file = Value(false);
        return Value(true);
    };
    // Copied for the kind and the row; the display, the column and the action are then replaced.
    // Both buttons work on the same logical, so exactly one of them is marked.
    ButtonSpec ttf = builtin;
    ttf.display = [&from_file] {
        return std::string(from_file.logical() ? "(■)"_cp : "( )") + " Czcionki z pliku ttf";
    };
    ttf.col = 30;
    ttf.action = [&from_file](BGet&) {
        from_file = Value(true);
        return Value(true);
    };
    d.f.push_back(BUTTONNEW(builtin));
    d.f.push_back(BUTTONNEW(ttf));
    d.f.push_back(display([] { return std::string(80, '-'); }, 1));
    d.f.push_back(display([] { return std::string("Czcionki wbudowane"); }, 2));
    // Items 27 and 28 hold the bold and the italic font. The file buttons further down write to
    // the same three items, and `from_file` decides which of the two groups the cursor can enter.
    const std::pair<int, const char*> builtins[] = {
        {prn::kFont, "Podstawowa: "}, {27, "Pogrubiona: "}, {28, " Pochylona: "}};
    int r = 3;
    for (const auto& [item, label] : builtins) {
        BGetRef font = dropdown_button(pdf_font_list(), rt::GetSetBlock::of(d.var(item)), r++, 0);
        font->ext.prompt = label;
        font->when_check = [&from_file](BGet&, bool) { return !from_file.logical(); };
        d.f.push_back(font);
    }
    d.f.push_back(display([] { return std::string(80, '-'); }, 6));
    d.f.push_back(display([] { return std::string("Czcionki z pliku"); }, 7));
    const std::pair<int, const char*> files[] = {{prn::kFont, "Podstawowa"}, {27, "Pogrubiona"}, {28, " Pochylona"}};
    r = 8;
    for (const auto& [item, label] : files) {
        ButtonSpec b;
        b.caption = label;
        b.row = r++;
        b.when = [&from_file](BGet&, bool) { return from_file.logical(); };
        // The pointer stays good while the dialog is open, because the item vector is not resized.
        // It is taken here since `item` itself changes with the loop.
        Value* target = &d.var(item);
        b.action = [target](BGet& g) {
            std::string file = target->is_text() ? target->text() : "";
            // When READTTF gives no file, the item and the text beside the button keep their old
            // values.
            if (READTTF(file)) {
                *target = Value(file);
                g.ext.description = " " + file;
            }
            return Value();
        };
        BGetRef g = BUTTONNEW(std::move(b));
        g->ext.description = " " + (target->is_text() ? target->text() : std::string());
        d.f.push_back(g);
    }
    d.f.push_back(number_field(d.var(prn::kPoints), "WIELK", "99", "Wielkość czcionki (w punktach): "_cp, 11, 0));
    BGetRef o = dropdown_button(orientation_list(), rt::GetSetBlock::of(d.var(prn::kLandscape)), 12, 0);
    o->ext.prompt = "                    Orientacja: ";
    d.f.push_back(o);
    // A folder of Linux is kept in the system's form; one the system cannot reach is refused, never kept unused.
    auto reachable = [](BGet& g, bool) {
        const Value v = field_value(g);
        const std::string typed = trimmed(v.is_text() ? v.text() : std::string());
        if (pdf_folder(typed)) return true;
        rt::refuse_value("Folder "_cp + typed + " leży poza dyskami systemu ("_cp +
                         rt::utf8_to_cp852(rt::fs::drive_map().root.string(), '?', nullptr) + ")");
        return false;
    };
    d.f.push_back(ALERTGET(rt::GetSetBlock::of(folder), "FOLDER", "@S40", {}, reachable,
                           "    Domyślny folder plików PDF: "_cp, "", "", {}, 13, 0));
    d.f.push_back(display([] { return std::string("Marginesy (w punktach)"); }, 14));
    const std::pair<int, const char*> margins[] = {{prn::kLeftMargin, " Lewy: "},
                                                   {prn::kRightMargin, "Prawy: "},
                                                   {prn::kTopMargin, "Górny: "},
                                                   {prn::kBottomMargin, "Dolny: "}};
    int mc = 0;
    // The four fields sit on one line at columns 0, 14, 28 and 42. Their values are in points
    // here, whereas the standard printer's dialog uses millimetres.
    for (const auto& [item, label] : margins) {
        d.f.push_back(number_field(d.var(item), "MARG", "9999", rt::utf8_to_cp852(label), 15, mc));
        mc += 14;
    }
    d.f.push_back(action_button("Test raportu", kTest, d.action, 17, 0));
    d.f.push_back(action_button("Test formularza", kForm, d.action, 17, 16));
    d.f.push_back(BUTTONOK({}, {}, 17, 35));
    if (d.show() != 1) return false;
    // The folder was edited in a padded copy, so it goes back to its item only after the dialog is
    // accepted. The form given by pdf_folder is stored, or the trimmed text if it gives none.
    d.var(29) = Value(pdf_folder(folder.text()).value_or(trimmed(folder.text())));
    return true;
}

void standard_printer_fields(SettingsDialog& d, std::string_view name, const PrinterConfig& cfg,
                             const PrinterConfig& before) {
    d.a.message = "Drukarka standardowa: " + std::string(name);
    auto font_list = [](const std::vector<std::string>& fonts) {
        DropList l = DDARNEW();
        for (const std::string& font : fonts) DDARADD(l, font, Value(font));
        return l;
    };
    const std::string device(name);
    // Held by shared pointer so that the character set's check can replace the contents while the
    // drop-down is in use.
    auto fonts = std::make_shared<DropList>(font_list(WINFONTSLIST(device, int_at(cfg, prn::kCharSet, 238))));
    auto oem_fonts = std::make_shared<DropList>(font_list(WINOEMFONTSLIST(device)));
    // The margins of the sides given checked against the printable area of the configuration as edited, with
    // `item` taking the field's value; the margin question may change all four.
    auto margins_fit = [&d, &before](const std::string& sides, int item, const Value& value) {
        // The checks run on a copy built from the live configuration and the edited items, so a
        // refused change has not touched the live one. It is indexed directly and relies on
        // WINPRNSETPARAM having extended the configuration first.
        PrinterConfig probe = printer_module().config();
        for (int n = 1; n <= prn::kConfigItems; ++n) probe[static_cast<std::size_t>(n - 1)] = d.var(n);
        probe[static_cast<std::size_t>(item - 1)] = value;
        // `before` is the configuration the settings dialog started with. Going back therefore
        // returns to those margins, not to the ones typed just before.
        const bool ok = CHKMARGINS(probe, sides, true, before);
        // Copied back whatever the answer was, because both going back and taking the defaults
        // rewrite the margins in the copy.
        for (int n : {prn::kLeftMargin, prn::kRightMargin, prn::kTopMargin, prn::kBottomMargin})
            d.var(n) = probe[static_cast<std::size_t>(n - 1)];
        return ok;
    };
    d.f.push_back(display([] { return std::string(70, '-'); }, 0));
    // Another character set gives other fonts.
    BGetRef cs = dropdown_button(
        windows_charset_list(), rt::GetSetBlock::of(d.var(prn::kCharSet)), 1, 0, {},
        when_changed(d.var(prn::kCharSet), [device, fonts, font_list, &d](const Value& v) {
            *fonts = font_list(WINFONTSLIST(device, v.is_number() ? static_cast<int>(v.number()) : 238));
            // The other fields are redrawn because this one's change reaches beyond itself. `d.f`
            // is read when the check runs, so it includes the fields added after this one.
            for (const BGetRef& x : d.f) x->show(rt::console());
            return true;
        }));
    cs->ext.prompt = "                    Zestaw znaków: "_cp;
    d.f.push_back(cs);
    BGetRef fo = refillable_dropdown(fonts, rt::GetSetBlock::of(d.var(prn::kFont)), 2, 0);
    fo->ext.prompt = "                         Czcionka: ";
    d.f.push_back(fo);
    BGetRef ff = refillable_dropdown(oem_fonts, rt::GetSetBlock::of(d.var(prn::kFormFont)), 3, 0);
    ff->ext.prompt = "  Czcionka dla wydruku formularzy: ";
    d.f.push_back(ff);
    d.f.push_back(number_field(d.var(prn::kPoints), "WIELK", "99", "   Wielkość czcionki (w punktach): "_cp, 4, 0));
    d.f.push_back(number_field(d.var(prn::kCpi), "SZER", "99", "Szerokość czcionki (znaki na cal): "_cp, 5, 0));
    // Another paper or orientation moves the printable area: every margin is checked again.
    BGetRef pa = dropdown_button(paper_form_list(), rt::GetSetBlock::of(d.var(prn::kPaper)), 6, 0, {},
                                 when_changed(d.var(prn::kPaper), [margins_fit](const Value& v) {
                                     return margins_fit("LRTB", prn::kPaper, v);
                                 }));
    pa->ext.prompt = "                   Rodzaj papieru: ";
    d.f.push_back(pa);
    BGetRef o = dropdown_button(orientation_list(), rt::GetSetBlock::of(d.var(prn::kLandscape)), 7, 0, {},
                                when_changed(d.var(prn::kLandscape), [margins_fit](const Value& v) {
                                    return margins_fit("LRTB", prn::kLandscape, v);
                                }));
    o->ext.prompt = "                       Orientacja: ";
    d.f.push_back(o);
    BGetRef q = dropdown_button(quality_list(), rt::GetSetBlock::of(d.var(prn::kQuality)), 8, 0);
    q->ext.prompt = "                   Jakość wydruku: "_cp;
    d.f.push_back(q);
    d.f.push_back(check_box_field(d.var(prn::kEject), 9, 0, "     Wysunięcie strony po wydruku: "_cp));
    d.f.push_back(display([] { return std::string("Marginesy (w mm)"); }, 10));
    const std::pair<int, const char*> margins[] = {{prn::kLeftMargin, " Lewy: "},
                                                   {prn::kRightMargin, "Prawy: "},
                                                   {prn::kTopMargin, "Górny: "},
                                                   {prn::kBottomMargin, "Dolny: "}};
    // Must stay in the same order as `margins`: the letter at index i tells margins_fit which side
    // the field at index i stands for.
    const char sides[] = "LRTB";
    int mc = 0;
    for (int i = 0; i < 4; ++i) {
        const int item = margins[i].first;
        const char side = sides[i];
        // Checked each time the field is left, without when_changed, and only for its own side. A
        // false result keeps the cursor in the field.
        d.f.push_back(number_field(
            d.var(item), "MARG", "9999", rt::utf8_to_cp852(margins[i].second), 11, mc,
            [margins_fit, side, item](BGet& g, bool) { return margins_fit(std::string(1, side), item, g.var_get()); }));
        mc += 14;
    }
    d.f.push_back(display(
        [&d] {
            // Works the page size out from the values as edited, opening a printer object each
            // time the line is drawn. If the printer cannot be opened, both numbers show as 0.
            PrinterConfig probe = printer_module().config();
            for (int n = 1; n <= prn::kConfigItems; ++n) probe[static_cast<std::size_t>(n - 1)] = d.var(n);
            const auto [rows, cols] = WINREFRESHFONT(probe);
            return " wyliczona wys. str. w znakach:"_cp + right(rows, 3) + "   wyliczona szer. str. w znakach:"_cp +
                   right(cols, 3);
        },
        12));
    d.f.push_back(action_button("Test raportu", kTest, d.action, 14, 0));
    d.f.push_back(action_button("Test formularza", kForm, d.action, 14, 16));
    d.f.push_back(BUTTONOK({}, {}, 14, 35));
}

// The test page the dialog's button asked for.
void test_print(int kind, int action) {
    // A standard printer goes through WINASSISTRPT, which prints the same page by way of WINTSTRPT
    // and then suggests margins. The other kinds get just the page. kOk prints nothing.
    if (action == kTest) {
        if (kind == prn::kKindStd) {
            WINASSISTRPT();
        } else {
            WINTSTRPT();
        }
    } else if (action == kForm) {
        WINTSTFRM();
    }
}

}  // namespace

// Edits the live configuration and returns whether the changes were kept; without a console it
// returns true at once. `name` must not point into the live configuration, whose contents are
// moved out and replaced here.
bool WINPRNSETPARAM(int /*position*/, std::string_view name, int row) {
    if (!rt::has_console()) return true;
    PrinterConfig& cfg = printer_module().config();
    // Extended before anything else, as the loops below index items 1 to kConfigItems without
    // checking the size.
    cfg = PrinterModule::extend_config(std::move(cfg));
    // Serves both to undo a cancelled dialog and as the margins to go back to in CHKMARGINS, so it
    // must outlive the dialog.
    const PrinterConfig before = cfg;
    const int kind = int_at(cfg, prn::kKind);
    SettingsDialog d;
    for (int i = 1; i <= prn::kConfigItems; ++i) d.var(i) = cfg[static_cast<std::size_t>(i - 1)];
    bool accepted = false;
    if (kind == prn::kKindRaw) {
        // The short dialog of a raw printer goes below the list's row; the others are too tall for that.
        d.a.row = row;
        raw_printer_fields(d, name);
        accepted = d.show() == 1;
    } else if (kind == prn::kKindPdf) {
        // Shown from inside the function, unlike the other two, because its fields refer to values
        // local to it.
        accepted = pdf_printer_dialog(d, name, cfg);
    } else {
        standard_printer_fields(d, name, cfg, before);
        accepted = d.show() == 1;
    }
    if (!accepted) {
        cfg = before;
        return false;
    }
    // Must come before test_print, which prints from the live configuration. The test buttons thus
    // accept the edits as well, and there is no way back to the old values from the test page.
    for (int i = 1; i <= prn::kConfigItems; ++i) cfg[static_cast<std::size_t>(i - 1)] = d.var(i);
    test_print(kind, d.action);
    return true;
}

// ---- test pages

std::vector<std::string> WINTSTPRNWIDTH(int width) {
    // Builds a two-line column ruler: the tens digit at each tenth column above the units. Width
    // 12 gives a 1 over column 10 and "123456789012" below. The tens wrap, so column 100 shows 0.
    // A width of 0 or less gives two empty lines.
    std::string tens, units;
    for (int col = 1; col <= width; ++col) {
        tens += col % 10 == 0 ? static_cast<char>('0' + (col / 10) % 10) : ' ';
        units += static_cast<char>('0' + col % 10);
    }
    return {tens, units};
}

namespace {

// The lines of the test page of a configuration, from line 1. `columns_at` gives the columns the page holds at a
// density. On an object printer each line starts at the configuration's density (the page printer puts it back
// after every line), so a ruler carries its density on each of its lines.
std::vector<std::string> test_page_lines(const PrinterConfig& c, int page_rows, int page_cols,
                                         const std::function<int(int)>& columns_at) {
    const int kind = int_at(c, prn::kKind);
    const bool raw = kind == prn::kKindRaw;
    std::vector<std::string> lines;
    int number = 0;
    // Lines are numbered as they are added, giving "001) ..." onwards. WINTSTRPT recognises a
    // numbered line by the bracket in the fourth place, so this shape must not change without it.
    auto add = [&](const std::string& text) { lines.push_back(digits(++number, 3) + ") " + text); };
    add("Początek testu"_cp);
    add("Data i godzina: " + rt::fmt::dtoc(rt::Date::today(), rt::settings()) + " " +
        rt::fmt::time_text(std::floor(rt::fmt::seconds_now())));
    add("Drukarka: " + text_at(c, prn::kName) + ", użytkownik: "_cp + USER_IDENT() +
        ", stanowisko: " + computer_name());
    add("Zestaw znaków: "_cp + (kind == prn::kKindPdf ? std::string(20, '*') : charset_name(int_at(c, prn::kCharSet))));
    if (raw) {
        add("Sterownik: " + printer_module().code(1));
        // Driver codes 7 to 10 switch a raw printer to 10, 12, 17 and 20 characters per inch, so
        // each line is printed in the density it names.
        for (const auto& [code, cpi] : {std::pair{7, 10}, {8, 12}, {9, 17}, {10, 20}})
            add(printer_module().code(code) + "wydruk w trybie " + std::to_string(cpi) + " CPI");
        // A raw printer stays in the density it was last given, so the last sample line ends by
        // switching back to 10 characters per inch.
        lines.back() += printer_module().code(7);
    } else {
        add("     Czcionka: " + text_at(c, prn::kFont) +
            "         Margines lewy: " + right(int_at(c, prn::kLeftMargin), 4));
        add("     Wielkość: "_cp + right(int_at(c, prn::kPoints), 3) +
            "          Margines prawy: " + right(int_at(c, prn::kRightMargin), 4));
        add("    Szerokość: "_cp + right(int_at(c, prn::kCpi), 3) + "          Margines górny: "_cp +
            right(int_at(c, prn::kTopMargin), 4));
        add("                             Margines dolny: " + right(int_at(c, prn::kBottomMargin), 4));
        // On the other printers the density and the bold and italic parts are marks inside the
        // text. Each line carries its own density mark, as the page printer falls back to the base
        // density after a line.
        for (const char* density : {"~~W10   ", "~~W12   ", "~~W17   ", "~~W20   "})
            add(std::string(density) +
                "symulacja wydruku w ~~BON    pogrubionym ~~ION   oraz pochylonym~~IOFF   trybie 10 CPI~~BOFF  ");
        add("");
    }
    add("Wyliczona maksymalna szerokość strony: "_cp + right(page_cols, 3));
    add(" Wyliczona maksymalna wysokość strony: "_cp + right(page_rows, 3));
    add(" Poniżej widoczna jest szerokość strony dla zdefiniowanych parametrów"_cp);
    // The rulers start at the first column, so they carry no number.
    auto ruler = [&lines, raw](const std::string& density, int width) {
        // The ruler is three lines: tens, units and a solid bar of the same width. On a raw
        // printer the density is sent once and holds for all three; otherwise it is repeated on
        // each.
        const std::vector<std::string> r = WINTSTPRNWIDTH(width);
        const std::string again = raw ? std::string() : density;
        lines.push_back(density + r[0]);
        lines.push_back(again + r[1]);
        // At least one sign is drawn, which also keeps a zero or negative width from becoming a
        // huge unsigned count.
        lines.push_back(again + std::string(static_cast<std::size_t>(std::max(width, 1)), '='));
    };
    ruler("", page_cols);
    for (const auto& [code, cpi] : {std::pair{7, 10}, {8, 12}, {9, 17}, {10, 20}}) {
        add(" Szerokość strony dla trybu "_cp + std::to_string(cpi) + " CPI");
        ruler(raw ? printer_module().code(code) : "~~W" + rt::fmt::padr(std::to_string(cpi), 5), columns_at(cpi));
    }
    if (raw) lines.back() += printer_module().code(7);
    add(" Polskie czcionki, tabulacja i wyrównanie"_cp);
    add(std::string(40, '='));
    // The bars and decimal commas of these two rows should line up on paper. If they do not, the
    // font does not give equal cells or the letters are not printed as single characters.
    add("|ąćęłńóśżź   |ĄĆĘŁŃÓŚŻŹ   |01234567890 |"_cp);
    add("| 123.123,123|     123,123|       0,123|");
    add(std::string(40, '='));
    return lines;
}

}  // namespace

void WINTSTRPT() {
    PrinterModule& m = printer_module();
    // A copy, so the page describes the configuration as it was at the start, whatever switching
    // the printer does to the live one.
    const PrinterConfig c = m.config();
    const std::string name_before = m.printer_name();
    // The printer under test becomes the current one for the time of the print. Both the failed
    // start and the normal end put the old name back.
    m.set_printer_name(text_at(c, prn::kName));
    WINCHNG2PRN();
    if (!printer_services().WININITPRN("Strona testowa")) {
        m.set_printer_name(name_before);
        return;
    }
    std::shared_ptr<PrinterObject> p = m.printer();
    const int kind = int_at(c, prn::kKind);
    const bool paged = kind != prn::kKindRaw;
    // Loaded before the lines are built, because they contain the driver's control codes.
    if (!paged) PRNGETDOTDRIVER(text_at(c, prn::kDriver));
    // The page at the configuration's density (a PDF font has a density of its own until told), which every line
    // starts from.
    if (p && paged) p->set_font(font_density(int_at(c, prn::kCpi, 10)));
    // 0 marks a raw printer or the lack of a printer object. at_base then does nothing and
    // columns_at works by arithmetic instead of measuring.
    const double base = p && paged ? p->density() : 0;
    // Without a printer object the size comes from the configuration, or is 66 lines by 80 columns
    // if that has none.
    const int rows = p ? p->max_row() + 1 : int_at(c, prn::kLines, 66);
    const int cols = p ? p->max_col() + 1 : int_at(c, prn::kWidth, 80);
    STARTPRINTDOC("Strona testowa");
    auto at_base = [&] {
        if (base > 0) p->set_font(font_density(base));
    };
    // The columns the page holds at a density; a raw printer's densities widen its basic width.
    auto columns_at = [&](int cpi) {
        // A basic width of 80 at 10 characters per inch becomes 96 at 12, 136 at 17 and 160 at 20.
        if (base <= 0) return int_at(c, prn::kWidth, cols) * cpi / 10;
        // The density is changed only to measure the page and is put back at once, so that the
        // next line does not start in it.
        p->set_font(font_density(cpi));
        const int n = p->max_col() + 1;
        at_base();
        return n;
    };
    // A page printer prints the page from its top edge, so the mark of the top margin shows where that is.
    auto* std_prn = dynamic_cast<Win_StdPrn*>(p.get());
    const int top_mm = std_prn ? std_prn->set_top_margin_mm() : 0;
    if (std_prn && top_mm > 0) std_prn->set_top_margin_mm(0);
    // Measured after the top margin is set to 0, so it can be larger than `rows`. The test page
    // reports `rows`, the size with the margin, while the filling below uses the whole height.
    const int page_rows = std_prn ? std_prn->max_row() + 1 : rows;
    const std::vector<std::string> lines = test_page_lines(c, rows, cols, columns_at);
    int row = 0;
    auto put = [&](const std::string& text) {
        // The position is set for each line, so marks and densities in the text before it have no
        // effect on where the next line starts.
        if (p) p->set_prc(row, 0);
        ++row;
        PRNDEVOUT(Value(text));
        at_base();
    };
    // The last row is kept for the closing line. On a short page the test lines are cut off here
    // rather than run on to a second page.
    const int last = page_rows - 1;
    int n = 1;  // the next line number
    for (const std::string& l : lines) {
        if (row >= last) break;
        put(l);
        // Counts only the numbered lines. The rulers have no bracket in the fourth place, so the
        // numbering continues correctly after them.
        if (l.size() > 3 && l[3] == ')') ++n;
    }
    // The part without margins takes three rows, a caption and two ruler lines, and is left out
    // when they would not fit above the closing line. With `last` at 65 it still starts at row 61
    // but not at row 62.
    if (paged && row < last - 3) {
        put(digits(n++, 3) + ") Poniżej znajduje się fragment wydrukowany bez marginesów (prawy=lewy=0)."_cp);
        const int left_mm = std_prn ? std_prn->set_left_margin_mm() : 0;
        const int right_mm = std_prn ? std_prn->set_right_margin_mm() : 0;
        if (std_prn) {
            std_prn->set_left_margin_mm(0);
            std_prn->set_right_margin_mm(0);
        }
        // The width is measured after both margins are zeroed, so the ruler runs across the whole
        // page.
        for (const std::string& r : WINTSTPRNWIDTH(p ? p->max_col() + 1 : cols)) put(r);
        if (std_prn) {
            std_prn->set_left_margin_mm(left_mm);
            std_prn->set_right_margin_mm(right_mm);
        }
    }
    const bool bottom_mark = paged && int_at(c, prn::kBottomMargin) > 0;
    while (row < last - (bottom_mark ? 1 : 0)) put(digits(n++, 3) + ") ");
    // Normally the filling stops one row short and the bottom margin's mark gets that row. If the
    // test lines had already reached the last row, the mark is joined to the closing line instead.
    const bool mark_own_row = bottom_mark && row < last;
    if (mark_own_row) put(">>>Ustawiony dolny margines");
    if (p) p->set_prc(std::max(row, last), 0);
    PRNDEVOUT(Value(bottom_mark && !mark_own_row ? "Koniec testu >>> Ustawiony dolny margines" : "Koniec testu"));
    if (std_prn && top_mm > 0) {
        // Done last, because restoring the top margin shifts where the rows lie. The mark is then
        // written near the top of the page, at column 40 to stay clear of the starts of the lines.
        std_prn->set_top_margin_mm(top_mm);
        std_prn->set_prc(1, 40);
        PRNDEVOUT(Value(">>>Ustawiony górny margines"_cp));
    }
    ENDPRINTDOC();
    // The print job is ended before the old printer name returns, so it is finished on the printer
    // it was started on.
    printer_services().WINENDPRN();
    m.set_printer_name(name_before);
}

// The test form of the printer dialogs' "Test formularza": a few lines with fields and control codes (bold, underline)
// as the form printer reads them: the lines "{frmtest.DBF" and the fields in "{frmtest.MEM".
bool write_test_form(const std::string& folder) {
    // A table that is already there is left as it is, so a changed test form is not overwritten.
    // False is returned only when a row cannot be added.
    const std::string table = folder + "{frmtest.DBF";
    if (rt::fs::file_exists(table)) return true;
    struct Line {
        const char* text;
        // Each entry takes 7 characters and they follow one another without separators. In the
        // first line the code at column 001 turns bold on and the one at 016 ends it, just after
        // the 15 characters of the text. The length of 14 is given explicitly to match two
        // entries.
        std::string codes;  // column (3 digits) and the code (4 characters) after column
    };
    const Line lines[] = {
        {"TEST FORMULARZA", std::string("001\x0B   016\x0C   ", 14)},
        {"==================================================", ""},
        {"Data wydruku:", ""},
        {"Polskie litery: ąćęłńóśżź ĄĆĘŁŃÓŚŻŹ", ""},
        {"Podkreślenie: tekst podkreślony", std::string("015\x0F   032\x10   ", 14)},
        {"Koniec formularza", ""},
    };
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const std::string file = rt::fs::native_path(table).string();
    rt::dbf::Workspace::create(file, {{"LINIA", 'C', 60, 0}, {"NRLINII", 'N', 3, 0}, {"ZNAKI", 'C', 42, 0}});
    // Opened in a free work area so that tables already in use are not disturbed. The area is
    // closed again on both ways out.
    const int area = ws.first_free();
    ws.use(area, file, "FRMTEST", {});
    rt::dbf::WorkArea& wa = ws.area(area);
    int n = 0;
    for (const Line& l : lines) {
        if (!wa.append_blank()) {
            ws.close(area);
            return false;
        }
        // The literals are UTF-8 while the table holds code page 852, where each Polish letter is
        // one byte. Columns in the codes therefore match positions in the stored text.
        wa.put("LINIA", Value(rt::utf8_to_cp852(l.text)));
        wa.put("NRLINII", Value::integer(++n));
        wa.put("ZNAKI", Value(l.codes));
    }
    wa.commit();
    ws.close(area);
    // One field: the date of the print on line 3, column 15.
    rt::write_mem_file(rt::fs::native_path(folder + "{frmtest.MEM"), {{"F_ZMMAX", Value("1")},
                                                                      {"F_ZM", Value("DATE()\x01")},
                                                                      {"F_PI", Value("\x01")},
                                                                      {"F_WI", Value("003")},
                                                                      {"F_KO", Value("015")},
                                                                      {"F_DR", Value("   ")}});
    return true;
}

void WINTSTFRM() {
    WINCHNG2PRN();
    // W_FORM is given the name without the brace and the extension, while the file itself is
    // looked for as "{frmtest.DBF".
    const std::string form = install_dir() + "frmtest";
    if (!rt::fs::file_exists(install_dir() + "{frmtest.DBF")) {
        show_alert("Brak testowego formularza \\TQ\\INSTAL\\{frmtest.DBF");
        return;
    }
    // On the configuration the dialog shows, as the test page, whichever printer was current before.
    PrinterModule& m = printer_module();
    const std::string name_before = m.printer_name();
    m.set_printer_name(text_at(m.config(), prn::kName));
    // W_FORM may throw, and the current printer must be put back in that case too before the
    // exception goes on.
    try {
        // The printer kept (the third argument): the form printer would otherwise make the default one current.
        W_FORM(Value(form), Value(), Value(true), Value("Test formularza"));
    } catch (...) {
        m.set_printer_name(name_before);
        throw;
    }
    m.set_printer_name(name_before);
}

bool WINASSISTRPT() {
    // Prints the test page, asks which columns and rows came out and turns the lost ones into
    // margins in millimetres. The live configuration changes only after the second dialog is
    // confirmed. False means the printer could not be opened, in which case no page is printed, or
    // that a dialog was left.
    PrinterModule& m = printer_module();
    PrinterConfig& c = m.config();
    // A printer object of its own, used for measuring only; WINTSTRPT prints through the current
    // printer. It is set up as in WINREFRESHFONT but without the configured margins.
    Win_StdPrn p{text_at(c, prn::kDevice)};
    p.form_type(int_at(c, prn::kPaper, 9));
    p.landscape(logical_at(c, prn::kLandscape));
    p.print_quality(int_at(c, prn::kQuality, 600));
    if (!p.create()) return false;
    p.set_font(FontRequest{text_at(c, prn::kFont), static_cast<double>(int_at(c, prn::kPoints, 14)),
                           static_cast<double>(int_at(c, prn::kCpi, 10)), int_at(c, prn::kCharSet, 238)});
    p.set_line_height(p.font_char_height());
    WINTSTRPT();
    const int cols = p.max_col() + 1, rows = p.max_row() + 1;
    // The answers start as the full page, so accepting them unchanged says that nothing was lost
    // on the left or at the top.
    Value left = Value::integer(1), rightc = Value::integer(cols), top = Value::integer(1),
          bottom = Value::integer(rows);
    AlertArgs a;
    a.message =
        "Proszę spojrzeć na wydruk strony testowej i podać numery kolumn,;oraz wierszy, które są wyraźnie "
        "wydrukowane na stronie."_cp;
    a.fields = {number_field(left, "LK", "999", " Lewa kolumna: ", 0, 0),
                number_field(rightc, "PK", "999", "Prawa kolumna: ", 1, 0),
                number_field(top, "GW", "999", " Górny wiersz: "_cp, 2, 0),
                number_field(bottom, "DW", "999", " Dolny wiersz: ", 3, 0)};
    if (MYALERT(rt::console(), a) != 1) return false;
    const double dpi = p.print_quality();
    // The number of whole cells that fit across the physical page. The right and bottom margins
    // are counted back from this and not from the last column offered in the dialog.
    const int fit_cols = static_cast<int>((p.page_width() + 1) / p.char_width());
    const int fit_rows = static_cast<int>((p.page_height() + 1) / p.line_height());
    // If column 3 is the first one readable, two cells are lost; at 50 pixels a cell and 300 dots
    // per inch that is 8.47 mm, so 9 is suggested. An answer of 1 gives 0.
    Value ml = Value::integer(assistant_margin_mm(static_cast<int>(left.number()) - 1, p.char_width(), dpi));
    // If 80 cells fit and column 78 is the last one readable, the margin covers two cells. An
    // answer beyond the last cell gives a negative count, which becomes 0.
    Value mr = Value::integer(assistant_margin_mm(fit_cols - static_cast<int>(rightc.number()), p.char_width(), dpi));
    Value mt = Value::integer(assistant_margin_mm(static_cast<int>(top.number()) - 1, p.line_height(), dpi));
    Value mb = Value::integer(assistant_margin_mm(fit_rows - static_cast<int>(bottom.number()), p.line_height(), dpi));
    AlertArgs b;
    b.message = "Sugerowane wartości marginesów,;Po zatwierdzeniu proszę zignorować ewentualne ostrzeżenia."_cp;
    b.fields = {number_field(ml, "ML", "9999", " Lewy margines: ", 0, 0),
                number_field(mr, "MR", "9999", "Prawy margines: ", 1, 0),
                number_field(mt, "MT", "9999", "Górny margines: "_cp, 2, 0),
                number_field(mb, "MB", "9999", "Dolny margines: ", 3, 0),
                BUTTONNEW(ButtonSpec{.caption = "Zatwierdź"_cp,
                                     .display = {},
                                     .action =
                                         [](BGet& g) {
                                             g.exit_state = rt::ExitState::Write;
                                             return Value();
                                         },
                                     .help_name = {},
                                     .row = 5,
                                     .col = 0,
                                     .kind = ButtonKind::Ok,
                                     .when = {},
                                     .valid = {},
                                     .value = {},
                                     .color = {},
                                     .picture = {},
                                     .var = {}}),
                BUTTONCANCEL({}, {}, 5, 14)};
    if (MYALERT(rt::console(), b) != 1) return false;
    // Kept so that the check below can go back to the margins in force before the suggestion.
    const PrinterConfig before = c;
    set_at(c, prn::kLeftMargin, ml);
    set_at(c, prn::kRightMargin, mr);
    set_at(c, prn::kTopMargin, mt);
    set_at(c, prn::kBottomMargin, mb);
    // The user may still go back or take the printer's minimum here, and CHKMARGINS applies that
    // to the live configuration itself. Its result is therefore not needed.
    CHKMARGINS(c, "LRTB", true, before);
    return true;
}

}  // namespace hr
