/*
 * Keeps the list of printer configurations, fills it from the stored parameter "PRINTERS" or from
 * the print system, and picks the one the printer module works with. PRNGETCONFIG starts the
 * sequence: it resets the state, loads or builds the list, makes the default entry current and
 * asks the user when there is no default. Device names are fetched on first need through
 * need_system_devices, and list entries whose device is absent are left out of the choices.
 * Positions in the list count from 1, with 0 for none. Changes to the list stay in memory until
 * PRNSSAVECONFIG writes it.
 */
#include "printing/printers/printer_list.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "common/alert_hook.hpp"
#include "printing/paper_forms.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/printer_dialogs.hpp"
#include "printing/printers/printer_open.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/platform/print_system.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/program/program.hpp"
#include "startup/settings/params.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::fmt::trimmed;
std::string upper(std::string_view s) { return rt::upper(s); }

// Items are numbered from 1, so item 11 is index 10. A configuration that is too short or an item
// of another type gives an empty string, which lets callers read old or partly filled entries
// without checking.
std::string text_at(const PrinterConfig& c, int n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    return i < c.size() && c[i].is_text() ? c[i].text() : std::string();
}

// A missing item or one that is not logical counts as false.
bool logical_at(const PrinterConfig& c, int n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    return i < c.size() && c[i].is_logical() && c[i].logical();
}

// Grows the configuration when item `n` lies past its end; the items in between become empty
// values. `n` has to be 1 or more.
void set_at(PrinterConfig& c, int n, Value v) {
    if (c.size() < static_cast<std::size_t>(n)) c.resize(static_cast<std::size_t>(n));
    c[static_cast<std::size_t>(n - 1)] = std::move(v);
}

// The comparison is case-sensitive, and an empty prefix matches any string.
bool begins_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool has_console() { return rt::has_console(); }

// Gives the default when the public variable does not exist or holds something other than a
// logical value.
bool public_flag(std::string_view name, bool deflt) {
    const Value* v = rt::memvars().find(name);
    return v && v->is_logical() ? v->logical() : deflt;
}

// The module gets its own configuration vector, so replacing items in the current configuration
// does not alter the list entry it came from. The current printer name is separate and has to be
// set by the caller.
void make_current(const PrinterConfig& c) {
    PrinterModule& m = printer_module();
    m.config() = PrinterModule::extend_config(c);
}

}  // namespace

PrinterListState& printer_list_state() {
    static PrinterListState s;
    return s;
}

// Both setters return the previous value, so a caller can switch the flag for a while and put the
// old value back.
bool SETCHANGEPRN(bool on) { return std::exchange(printer_list_state().change_prn, on); }
bool GETCHANGEPRN() { return printer_list_state().change_prn; }
bool SETCHOICESCRN(bool on) { return std::exchange(printer_list_state().choice_scrn, on); }
bool GETCHOICESCRN() { return printer_list_state().choice_scrn; }

// Rebuilds the device list from scratch: the system's printers in their order, then the virtual
// printer and the PDF emulator. Names are converted to code page 852, the form in which the rest
// of this code compares and shows them.
void read_system_devices() {
    PrinterListState& s = printer_list_state();
    s.devices.clear();
    s.system_default.clear();
    // Cleared here, before need_system_devices goes on to add the PDF printers: that step calls
    // ISPRNDEVICE, which calls need_system_devices again and would recurse without end if the flag
    // were still set.
    s.devices_unread = false;
    for (const rt::platform::PrintDestination& d : rt::platform::print_system().destinations()) {
        const std::string name = rt::utf8_to_cp852(d.name, '?', nullptr);
        s.devices.push_back(name);
        if (d.is_default) s.system_default = name;
    }
    // The virtual printer writes files and needs no queue: it is always there.
    s.devices.push_back(virtual_printer_name());
    s.devices.push_back(pdf_emulator_name());
}

namespace {

// The list's PDF printers that are no device yet become devices, after those read.
void add_listed_pdf_printers(PrinterListState& s) {
    // The queue is emptied as it is taken, so a later call does not add the names again. The
    // lookup runs against the growing device list, so a name queued twice is added once.
    for (const std::string& name : std::exchange(s.devices_to_add, {}))
        if (ISPRNDEVICE(name) == 0) s.devices.push_back(name);
}

}  // namespace

// Puts off the query to the print system until a device name is really needed. Code that reads
// `devices` or `system_default` directly must call this first, since both are empty after
// PRNGETCONFIG has reset them.
void need_system_devices() {
    PrinterListState& s = printer_list_state();
    if (!s.devices_unread) return;
    read_system_devices();
    add_listed_pdf_printers(s);
}

// Returns the 1-based place of the device, 0 when it is not there. Case and surrounding blanks are
// ignored. The first call after a reset also reads the devices.
int ISPRNDEVICE(std::string_view name) {
    need_system_devices();
    const std::string wanted = upper(trimmed(name));
    const std::vector<std::string>& d = printer_list_state().devices;
    for (std::size_t i = 0; i < d.size(); ++i)
        if (upper(trimmed(d[i])) == wanted) return static_cast<int>(i + 1);
    return 0;
}

std::string ISPRNINWIN(std::string_view name) { return ISPRNDEVICE(name) > 0 ? "[X]" : "[ ]"; }
// Equal apart from case, or equal once ".PRN" is added to the first name: "laser" matches
// "LASER.PRN", but "LASER.PRN" does not match "laser". The order of the arguments therefore
// matters, and blanks are not trimmed.
bool CHECKNAME(std::string_view a, std::string_view b) {
    const std::string ua = upper(a), ub = upper(b);
    return ua == ub || ua + ".PRN" == ub;
}

// Lets through the four resolutions the settings dialog offers; anything else, such as 0 for an
// unknown resolution, becomes 600.
int print_quality_of(int dpi) { return dpi == 300 || dpi == 600 || dpi == 720 || dpi == 1200 ? dpi : 600; }

// Looks for the largest font that still gives 80 rows, then for the lowest pitch that still gives
// 80 columns at that font size. `measure` must return fewer rows as the points grow and fewer
// columns as the pitch falls, because the loops stop on that. When 80 cannot be reached, the
// search ends at 3 points or at pitch 20.
std::pair<int, int> fit_page(int points, int cpi, const std::function<std::pair<int, int>(int, int)>& measure) {
    auto rows = [&] { return measure(points, cpi).first; };
    auto cols = [&] { return measure(points, cpi).second; };
    if (rows() < 80) {
        while (rows() < 80 && points > 3) --points;
    } else {
        while (rows() > 80) ++points;
        // The loop stops at 80 or just below it, and one step back restores the full page. With
        // rows of 86 at 13 points and 78 at 14, it stops at 14 and returns to 13.
        if (rows() < 80) --points;
    }
    if (cols() < 80) {
        while (cols() < 80 && cpi < 20) ++cpi;
    } else {
        while (cols() > 80) --cpi;
        if (cols() < 80) ++cpi;
    }
    return {points, cpi};
}

// Opens the configured device and replaces the configuration's point size and pitch with values
// that fit 80 rows by 80 columns. The items are indexed directly, so the configuration must
// already be extended to full length. If the device does not open, both values stay as they were.
void WINPRNINITPGPRMS(PrinterConfig& config) {
    Win_StdPrn prn(text_at(config, prn::kDevice));
    prn.form_type(config[prn::kPaper - 1].is_number() ? static_cast<int>(config[prn::kPaper - 1].number()) : 9);
    prn.landscape(logical_at(config, prn::kLandscape));
    if (!prn.create()) return;
    const std::string font = text_at(config, prn::kFont);
    auto measure = [&](int points, int cpi) {
        FontRequest f;
        f.name = font;
        f.points = points;
        f.cpi = cpi;
        prn.set_font(f);
        // The row count depends on the line height, so it has to follow the font just set before
        // the page is measured. The limits are zero-based, hence the 1 added to each.
        prn.set_line_height(prn.font_char_height());
        return std::pair<int, int>{prn.max_row() + 1, prn.max_col() + 1};
    };
    const Value& p = config[prn::kPoints - 1];
    const Value& d = config[prn::kCpi - 1];
    // The search starts from the values already configured; 14 points and pitch 10 stand in when
    // an item is not a number.
    const auto [points, cpi] = fit_page(p.is_number() ? static_cast<int>(p.number()) : 14,
                                        d.is_number() ? static_cast<int>(d.number()) : 10, measure);
    set_at(config, prn::kPoints, Value::integer(points));
    set_at(config, prn::kCpi, Value::integer(cpi));
}

namespace {

// A printer of the print system: its document defaults, its font and page.
void init_system_printer(const std::string& name, PrinterConfig& config) {
    rt::platform::PrintSystem& ps = rt::platform::print_system();
    const std::string utf8 = rt::cp852_to_utf8(name);
    // Form 9, which is A4, stays in force when the system reports no default medium or one whose
    // size has no form number.
    int paper = 9;
    const std::optional<rt::platform::PrintMedia> media = ps.default_media(utf8);
    if (media) {
        const int n = paper_form_number(media->width_mm, media->length_mm);
        if (n > 0) paper = n;
    }
    const std::optional<rt::platform::DocumentDefaults> defaults = ps.document_defaults(utf8);
    const bool landscape = defaults && defaults->landscape;
    const int quality = print_quality_of(defaults ? defaults->dpi : 0);
    Win_StdPrn prn(name);
    prn.form_type(paper);
    prn.landscape(landscape);
    prn.print_quality(quality);
    if (!prn.create()) return;
    set_at(config, prn::kDevice, Value(name));
    set_at(config, prn::kName, Value(name));
    // No font of the Linux page printer is called "Courier New CE": its own default font is taken.
    set_at(config, prn::kFont, Value(prn.font_name()));
    set_at(config, prn::kCharSet, Value::integer(238));
    set_at(config, prn::kPoints, Value::integer(14));
    set_at(config, prn::kCpi, Value::integer(10));
    set_at(config, prn::kPaper, Value::integer(paper));
    set_at(config, prn::kLandscape, Value(landscape));
    // Called once device, font, paper and orientation are in the configuration, because it opens
    // the printer from those items and measures with them.
    WINPRNINITPGPRMS(config);
    const double margins[4] = {media ? media->left_mm : 0, media ? media->right_mm : 0, media ? media->top_mm : 0,
                               media ? media->bottom_mm : 0};
    // Margins go into four consecutive items in the order left, right, top, bottom. They are
    // rounded up to whole millimetres so that text stays inside the printable area: 4.2 becomes 5.
    // The tiny amount taken off first keeps 5.0000000001 at 5 instead of 6.
    for (int i = 0; i < 4; ++i)
        set_at(config, prn::kLeftMargin + i, Value::integer(static_cast<long long>(std::ceil(margins[i] - 1e-9))));
    set_at(config, prn::kQuality, Value::integer(quality));
    set_at(config, prn::kEject, Value(false));
    // The system default is known only after the devices have been read. The new entry is flagged
    // as default only if it is that printer and no printer is current yet.
    need_system_devices();
    set_at(config, 12, Value(printer_module().printer_name().empty() && name == printer_list_state().system_default));
}

}  // namespace

// Fills a configuration for one device along one of three paths: the virtual printer needs only
// its names and kind, a PDF emulator asks the user for an identifier, and anything else is queried
// from the print system. On false the configuration may be partly filled, so the callers here pass
// a fresh one and drop it.
bool WINPRNINITCONFIG(const std::string& name, PrinterConfig& config) {
    config = PrinterModule::extend_config(std::move(config));
    try {
        rt::ProtectedSection guard;
        if (ISVIRTUAL(name)) {
            set_at(config, prn::kDevice, Value(name));
            set_at(config, prn::kName, Value(name));
            set_at(config, prn::kKind, Value::integer(prn::kKindRaw));
            return true;
        }
        if (ISPRNPDF(name)) {
            Value ident(std::string(10, ' '));
            AlertArgs a;
            a.fields = {ALERTGET(rt::GetSetBlock::of(ident), "IDENT", "", {}, {}, "Identyfikator emulatora: "_cp)};
            // The identifier has to come from the user, so without a console, or when the dialog
            // is not confirmed, no PDF configuration is made.
            if (!has_console() || MYALERT(rt::console(), a) != 1) return false;
            set_at(config, prn::kDevice, Value(name));
            // The identifier tells several PDF configurations on the same emulator apart: the
            // device keeps the emulator's name, while identifier "AB" makes the configuration's
            // name end in "-AB".
            set_at(config, prn::kName, Value(name + "-" + trimmed(ident.is_text() ? ident.text() : "")));
            set_at(config, prn::kKind, Value::integer(prn::kKindPdf));
            set_at(config, prn::kPoints, Value::integer(10));
            set_at(config, 12, Value(false));
            fit_pdf_fonts(config);
            return true;
        }
        init_system_printer(name, config);
        return true;
    } catch (const rt::Error&) {
        show_alert("Błąd w trakcie odczytu danych z drukarki"_cp);
        return false;
    }
}

// Replaces the whole list with fresh configurations for the devices present and saves it; earlier
// settings are lost. The result is the number of devices tried, which exceeds the list's length
// when a PDF dialog is cancelled or a query fails.
int WINPRNSREAD() {
    PrinterListState& s = printer_list_state();
    std::string saved;
    if (has_console()) {
        rt::Console& c = rt::console();
        saved = c.save_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1);
        const std::string msg = "Trwa odczytywanie danych o zainstalowanych drukarkach..."_cp;
        // The text is in code page 852, one byte per character, so its size is its width on
        // screen: 56 characters on 80 columns start at column 12.
        c.write_at(6, std::max(0, (c.screen_cols() - static_cast<int>(msg.size())) / 2), msg);
    }
    need_system_devices();
    std::vector<std::string> devices;
    for (const std::string& d : s.devices)
        if (!ISVIRTUAL(d)) devices.push_back(d);
    s.list.clear();
    int done = 0;
    for (const std::string& d : devices) {
        if (has_console()) ODOMETERYY(rt::console(), 8, static_cast<double>(devices.size()), done, d);
        ++done;
        PrinterConfig cfg = PrinterModule::default_config();
        if (WINPRNINITCONFIG(d, cfg)) s.list.push_back(std::move(cfg));
    }
    if (has_console()) alert_timed(rt::console(), "Zapis danych o zainstalowanych drukarkach..."_cp, -1);
    PRNSSAVECONFIG();
    if (has_console()) {
        rt::Console& c = rt::console();
        alert_timed(c, "Koniec instalacji drukarkach systemowych."_cp, -1);
        c.restore_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1, saved);
    }
    return static_cast<int>(devices.size());
}

}  // namespace hr

namespace hr {

const std::vector<std::string>& pdf_builtin_fonts() {
    static const std::vector<std::string> fonts = {
        "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
        "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
        "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
        "Symbol",      "ZapfDingbats"};
    return fonts;
}

// Keeps a font that is one of the built-in PDF fonts, spelled exactly, or whose name contains
// ".TTF" in any case. Anything else, a missing item included, falls back to the Courier variant of
// that item, so "Arial" in item 27 becomes "Courier-Bold".
void fit_pdf_fonts(PrinterConfig& config) {
    config = PrinterModule::extend_config(std::move(config));
    const std::pair<int, const char*> items[] = {{13, "Courier"}, {27, "Courier-Bold"}, {28, "Courier-Oblique"}};
    for (const auto& [n, font] : items) {
        const std::string name = trimmed(text_at(config, n));
        const auto& fonts = pdf_builtin_fonts();
        const bool builtin = std::find(fonts.begin(), fonts.end(), name) != fonts.end();
        const bool ttf = upper(name).find(".TTF") != std::string::npos;
        if (!builtin && !ttf) set_at(config, n, Value(font));
    }
}

// ---- the list

namespace {

// Yields an empty list when the parameter is not an array and skips rows that are not arrays. Rows
// are extended on loading, so entries saved with fewer items can be used like new ones.
std::vector<PrinterConfig> stored_list() {
    std::vector<PrinterConfig> out;
    const Value v = GETPARVAL("PRINTERS");
    if (!v.is_array()) return out;
    for (const Value& r : v.array_items())
        if (r.is_array()) out.push_back(PrinterModule::extend_config(r.array_items()));
    return out;
}

void read_list() { printer_list_state().list = stored_list(); }

// The token table and its labels become current.
void use_token_table() { WINCHNG2PRN(); }

}  // namespace

// Writes the complete list under the current user's identifier, replacing what was stored. The
// result is true in every case and says nothing about the write.
bool PRNSSAVECONFIG() {
    Value list = Value::array(0);
    for (const PrinterConfig& c : printer_list_state().list) list.array_items().push_back(Value::array(c));
    UPDATEVALPRM("PRINTERS", USER_IDENT(), list);
    return true;
}

// Drops what was known about devices and reloads the list, building it from the print system when
// nothing is stored. With a stored list, no synchronisation and a default entry, it finishes
// without querying the printers.
void PRNGETCONFIG() {
    PrinterListState& s = printer_list_state();
    SETCHANGEPRN(true);
    SETCHOICESCRN(false);
    s.devices.clear();
    s.system_default.clear();
    s.devices_to_add.clear();
    s.devices_unread = true;
    use_token_table();
    read_list();
    if (s.list.empty()) {
        WINPRNSREAD();
        read_list();
    }
    if (s.list.empty()) {
        show_alert("Brak drukarek zainstalowanych w systemie.;Wydruki z systemu nie będą możliwe do uzyskania."_cp);
        return;
    }
    if (public_flag("FLAGPRNSNCHR", false)) PRNSSYNCHR();
    // The names of PDF configurations carry an identifier and so are not among the system's
    // devices. They are queued to be added as devices; otherwise ISPRNDEVICE would not find them
    // and PRNSLIST would leave them out.
    for (const PrinterConfig& c : s.list)
        if (ISPRNPDF(text_at(c, prn::kDevice))) s.devices_to_add.push_back(text_at(c, prn::kName));
    // read already when the list had to be built from them
    if (!s.devices_unread) add_listed_pdf_printers(s);
    // The default is made current first; the check after it acts only when there is none.
    PRNSGETDEFAULT();
    WINPRNSCHECKDEF();
}

void CZYT_PAR_DRUK() { PRNGETCONFIG(); }

// A lone entry becomes the default as a side effect, whatever its flag said, though only in
// memory. With more entries the first one flagged wins, and 0 means none is.
int WINISPRNDEFAULT() {
    std::vector<PrinterConfig>& list = printer_list_state().list;
    if (list.size() == 1) {
        list[0] = PrinterModule::extend_config(std::move(list[0]));
        set_at(list[0], 12, Value(true));
        return 1;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (logical_at(list[i], 12)) return static_cast<int>(i + 1);
    return 0;
}

// Without a default the current configuration and printer name stay untouched, and the result is
// 0.
int PRNSGETDEFAULT() {
    const int pos = WINISPRNDEFAULT();
    if (pos > 0) {
        const PrinterConfig& c = printer_list_state().list[static_cast<std::size_t>(pos - 1)];
        make_current(c);
        printer_module().set_printer_name(text_at(c, prn::kName));
    }
    return pos;
}

int PRNSCHOICE() {
    const int pos = PRNSGETDEFAULT();
    return pos > 0 ? pos : PRNSLIST(false, false, false);
}

// Accepts a position or the beginning of a device name; for a text the first entry that matches is
// taken. A position outside the list or a text without a match returns false and leaves the
// current printer alone.
bool PRNSSETPRN(const Value& printer) {
    const std::vector<PrinterConfig>& list = printer_list_state().list;
    int pos = 0;
    if (printer.is_number()) {
        pos = static_cast<int>(printer.number());
        if (pos < 1 || pos > static_cast<int>(list.size())) pos = 0;
    } else if (printer.is_text()) {
        for (std::size_t i = 0; i < list.size() && pos == 0; ++i)
            if (begins_with(text_at(list[i], prn::kDevice), printer.text())) pos = static_cast<int>(i + 1);
    }
    if (pos == 0) return false;
    const PrinterConfig& c = list[static_cast<std::size_t>(pos - 1)];
    make_current(c);
    printer_module().set_printer_name(text_at(c, prn::kName));
    return true;
}

// Returns the position that was the default before, so the caller can restore it. For a position
// outside the list nothing is switched. With entry 1 the default out of three, position 2 leaves
// the flags false, true, false and returns 1. The list is not saved here.
int PRNSSETDEFAULT(int position) {
    std::vector<PrinterConfig>& list = printer_list_state().list;
    const int previous = WINISPRNDEFAULT();
    if (position < 1 || position > static_cast<int>(list.size())) return previous;
    if (list.size() > 1)
        for (std::size_t i = 0; i < list.size(); ++i) set_at(list[i], 12, Value(static_cast<int>(i + 1) == position));
    PRNSSETPRN(Value::integer(position));
    return previous;
}

namespace {

// The settings dialog of a configuration opened after a pick; false when it was cancelled.
bool edit_after_pick(int position) { return WINPRNSETPARAM(position, printer_module().printer_name(), 4); }

}  // namespace

// Returns the list position picked, 999 for the clearing entry, or 0 when nothing was chosen or
// the edit was cancelled. The pick becomes the current printer, but the default flags are not
// moved.
int PRNSLIST(bool mark_default, bool edit, bool with_clear) {
    PrinterListState& s = printer_list_state();
    const int deflt = WINISPRNDEFAULT();
    std::vector<std::string> names;
    std::vector<int> positions;
    int start = 1;
    for (std::size_t i = 0; i < s.list.size(); ++i) {
        const std::string name = text_at(s.list[i], prn::kName);
        if (ISPRNDEVICE(name) == 0) continue;
        const bool is_default = static_cast<int>(i + 1) == deflt;
        if (is_default) start = static_cast<int>(names.size() + 1);
        names.push_back(mark_default ? (is_default ? "■ "_cp : "  ") + name : name);
        positions.push_back(static_cast<int>(i + 1));
    }
    if (with_clear) {
        names.push_back("Wyczyść ustawienia"_cp);
        positions.push_back(999);
    }
    if (names.empty() || !has_console()) return 0;
    const int choice = alert_list(rt::console(), "Proszę wybrać drukarkę."_cp, names, mark_default ? start : 1);
    if (choice < 1 || choice > static_cast<int>(positions.size())) return 0;
    const int pos = positions[static_cast<std::size_t>(choice - 1)];
    // 999 is not a list position, so it has to leave before the list is indexed.
    if (pos == 999) return 999;
    PrinterModule& m = printer_module();
    const PrinterConfig before = m.config();
    const std::string name_before = m.printer_name();
    const PrinterConfig& c = s.list[static_cast<std::size_t>(pos - 1)];
    // When editing, a current configuration on the same device is kept, so the dialog opens with
    // the settings in force, such as those loaded for a report, and not with those of the list.
    if (!edit || text_at(c, prn::kDevice) != text_at(m.config(), prn::kDevice)) make_current(c);
    m.set_printer_name(text_at(c, prn::kName));
    if (edit) {
        if (!edit_after_pick(pos)) {
            // Configuration and name are restored together, since both were already switched to
            // the pick before the dialog opened.
            m.config() = before;
            m.set_printer_name(name_before);
            return 0;
        }
        USTAW_SETPRN(Value(text_at(m.config(), prn::kDevice)), Value(true));
    }
    return pos;
}

// Only the choice of a printer gives a position; changing the properties returns 0, as does
// leaving the menu.
int WINCHOICEPRNPROPERTY() {
    if (!has_console()) return 0;
    const int choice = alert(rt::console(), "", {"Wybór drukarki"_cp, "Zmiana właściwości"_cp});
    if (choice == 1) return PRNSLIST(true, false, false);
    if (choice == 2) PRNSETCONFIG();
    return 0;
}

// Stores the edited current configuration with the report, not the list entry. The clearing entry
// removes the stored one and goes back to the default printer. The result is true even after a
// cancelled choice.
bool WINPRNSETTORAP(std::string_view report_key) {
    const int pos = PRNSLIST(true, true, true);
    if (pos == 999) {
        CLEARPRNTORAP(report_key, true);
        PRNSGETDEFAULT();
    } else if (pos > 0) {
        WRITEPRNTORAP(report_key, Value::array(printer_module().config()));
    }
    return true;
}

// Returns false, with the current printer unchanged, when the report has no usable configuration
// of its own; the caller then goes on with the printer already set.
bool WINPRNGETFROMRAP(std::string_view report_key) {
    Value stored;
    if (!READPRNTORAP(report_key, stored) || !stored.is_array() || stored.array_items().empty()) return false;
    PrinterModule& m = printer_module();
    m.config() = PrinterModule::extend_config(stored.array_items());
    // The current printer name is always the configuration's name (item 11); the output follows its device.
    m.set_printer_name(text_at(m.config(), prn::kName));
    USTAW_SETPRN(Value(text_at(m.config(), prn::kDevice)), Value(true));
    return true;
}

// An entry named with ".PRN" is also found by the name without it, but not the other way round,
// because the name sought is passed to CHECKNAME first.
int WINPRNSSCAN(std::string_view name) {
    const std::vector<PrinterConfig>& list = printer_list_state().list;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (CHECKNAME(name, text_at(list[i], prn::kName))) return static_cast<int>(i + 1);
    return 0;
}

// The entry's name has to be the beginning of the given one, so extra text after it is accepted:
// "Laser on LPT1" fits an entry "Laser". This is the reverse of PRNSSETPRN, where the given text
// is the shorter one.
bool WINCHKPRINTER(std::string_view name) {
    if (trimmed(name).empty()) return false;
    for (const PrinterConfig& c : printer_list_state().list) {
        const std::string n = text_at(c, prn::kName);
        // An empty entry name would be a prefix of anything, so it is excluded.
        if (!n.empty() && begins_with(name, n) && ISPRNDEVICE(n) > 0) return true;
    }
    return false;
}

// Returns two parallel arrays, names and positions. Positions refer to the full list even when
// entries are left out: with the second of three absent they are 1 and 3.
Value PRNSLISTCONFIG(bool installed_only) {
    Value names = Value::array(0), positions = Value::array(0);
    const std::vector<PrinterConfig>& list = printer_list_state().list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string n = text_at(list[i], prn::kName);
        if (installed_only && ISPRNDEVICE(n) == 0) continue;
        names.array_items().push_back(Value(n));
        positions.array_items().push_back(Value::integer(static_cast<long long>(i + 1)));
    }
    return Value::array({names, positions});
}

// ---- connection matching

namespace {

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string w;
    for (char ch : s) {
        const unsigned char u = static_cast<unsigned char>(ch);
        // Only ASCII blanks and punctuation separate words. Bytes from 128 up are letters such as
        // the Polish ones in code page 852 and stay inside the word.
        if (u < 128 && (std::isspace(u) || std::ispunct(u))) {
            if (!w.empty()) out.push_back(std::move(w));
            // A string that has been moved from has no specified content, so it is cleared before
            // the next word is collected.
            w.clear();
        } else {
            w += ch;
        }
    }
    if (!w.empty()) out.push_back(std::move(w));
    return out;
}

}  // namespace

// True when the two names have the same number of words and differ at most in the last: "Laser A
// (LPT1)" and "Laser A (USB1)" split into three words each, and the first two agree. Identical
// names and names of a single word give false. Case counts.
bool same_printer_other_connection(std::string_view stored, std::string_view system) {
    const std::vector<std::string> a = words(stored), b = words(system);
    if (a.size() < 2 || a.size() != b.size() || stored == system) return false;
    return std::equal(a.begin(), a.end() - 1, b.begin());
}

// Moves entries to the device that matches them on another connection. One candidate is taken
// without asking; with several the user picks, and without a console or a pick the entry stays as
// it is.
void PRNSSYNCHR() {
    PrinterListState& s = printer_list_state();
    need_system_devices();
    bool any = false;
    for (PrinterConfig& c : s.list) {
        const std::string device = text_at(c, prn::kDevice);
        std::vector<std::string> candidates;
        for (const std::string& d : s.devices)
            if (same_printer_other_connection(device, d)) candidates.push_back(d);
        if (candidates.empty()) continue;
        any = true;
        std::string chosen = candidates.front();
        if (candidates.size() > 1) {
            if (!has_console()) continue;
            const int pick = alert_list(rt::console(), "Wybierz odpowiednik "_cp + device, candidates);
            if (pick < 1) continue;
            chosen = candidates[static_cast<std::size_t>(pick - 1)];
        }
        set_at(c, prn::kDevice, Value(chosen));
        set_at(c, prn::kName, Value(chosen));
    }
    if (any) PRNSSAVECONFIG();
}

// Acts only with a console, with no default entry, and while the user has not switched the warning
// off.
void WINPRNSCHECKDEF() {
    if (!public_flag("FLAGPRNDFLT", true) || WINISPRNDEFAULT() > 0 || !has_console()) return;
    need_system_devices();
    const PrinterListState& s = printer_list_state();
    std::string message = "Nie zdefiniowano drukarki domyślnej dla systemu TQ-KELP"_cp;
    std::vector<std::string> options = {"Kontynuacja", "Kontynuacja bez ostrzeżeń"_cp, "Parametry wydruków"_cp};
    // The system's printer is offered only when the list has an entry for it, so choice 4 exists
    // only in that case.
    const bool from_system = !s.system_default.empty() && WINPRNSSCAN(s.system_default) > 0;
    if (from_system) {
        message += ";Przyjąć domyślną drukarkę z systemu Windows ?"_cp;
        options.push_back("Z Windows");
    }
    const int choice = alert(rt::console(), message, options);
    PrinterModule& m = printer_module();
    if (choice == 2) {
        // The flag is saved so that the warning stays off in later sessions.
        rt::memvars().declare_public("FLAGPRNDFLT") = Value(false);
        SAVEDODPAR();
    } else if (choice == 3) {
        WINPRNSSET(2);
    } else if (choice == 4) {
        PrinterConfig c = PrinterModule::default_config();
        // The name passed is a reference into the shared state. It stays valid during the call
        // because the devices were read above and are not read again.
        if (WINPRNINITCONFIG(s.system_default, c)) {
            m.config() = c;
            m.set_printer_name(text_at(c, prn::kName));
        }
    } else {
        // Continuing or leaving the dialog means working without a printer: the configuration
        // returns to its defaults, the name is emptied and the output is closed.
        m.config() = PrinterModule::default_config();
        m.set_printer_name("");
        close_printer();
    }
}

// ---- dormant routines

bool SETDEFPRINTER(std::string_view name) {
    if (ISPRNDEVICE(name) == 0) return false;
    if (!rt::platform::print_system().set_user_default(rt::cp852_to_utf8(trimmed(name)))) return false;
    // Starts the whole sequence over, because the system default remembered here is out of date
    // once it has been changed in the print system.
    PRNGETCONFIG();
    return true;
}

// Appends configurations for system printers that have none yet and leaves existing entries alone.
// The list is not saved, so the caller has to do that to keep them.
void WINPRNADDWIN() {
    need_system_devices();
    PrinterListState& s = printer_list_state();
    const std::vector<std::string> devices = s.devices;
    for (const std::string& d : devices) {
        if (ISPRNPDF(d) || ISVIRTUAL(d) || WINPRNSSCAN(d) > 0) continue;
        PrinterConfig c = PrinterModule::default_config();
        if (WINPRNINITCONFIG(d, c)) s.list.push_back(std::move(c));
    }
}

namespace {

// One slot for the page printer's settings between SYSTEMPRNSTORE and SYSTEMPRNRESTORE; a second
// store overwrites the first.
struct StoredPagePrinter {
    bool filled = false;
    std::string font;
    int char_set = 238;
    double points = 0, cpi = 0, height = 0;
    int paper = 9;
    bool landscape = false;
    int quality = 300;
    int margins[4] = {0, 0, 0, 0};  // left, right, top, bottom in millimetres
};

StoredPagePrinter& stored_page_printer() {
    static StoredPagePrinter s;
    return s;
}

const rt::StateReset stored_page_printer_reset("printing: stored page printer",
                                               [] { stored_page_printer() = StoredPagePrinter{}; });

}  // namespace

void SYSTEMPRNSTORE() {
    // Only a page printer has these settings. With another kind of printer, or none, the cast
    // gives null and the slot keeps its earlier content.
    auto* prn = dynamic_cast<Win_StdPrn*>(printer_module().printer().get());
    if (!prn) return;
    StoredPagePrinter& s = stored_page_printer();
    s.font = prn->font_name();
    s.char_set = prn->char_set();
    s.height = prn->font_char_height();
    s.points = prn->point_size();
    s.cpi = prn->recalc_width();
    s.paper = prn->form_type();
    s.landscape = prn->landscape();
    s.quality = prn->print_quality();
    s.margins[0] = prn->set_left_margin_mm();
    s.margins[1] = prn->set_right_margin_mm();
    s.margins[2] = prn->set_top_margin_mm();
    s.margins[3] = prn->set_bottom_margin_mm();
    s.filled = true;
}

// Puts the settings back on the page printer that is current now, which need not be the object
// they were read from. Without stored settings or a page printer it does nothing.
void SYSTEMPRNRESTORE() {
    StoredPagePrinter& s = stored_page_printer();
    auto* prn = dynamic_cast<Win_StdPrn*>(printer_module().printer().get());
    if (!s.filled || !prn) return;
    prn->form_type(s.paper);
    prn->landscape(s.landscape);
    prn->print_quality(s.quality);
    prn->set_font(FontRequest{s.font, s.points, s.cpi, s.char_set});
    prn->set_line_height(s.height);
    prn->set_left_margin_mm(s.margins[0]);
    prn->set_right_margin_mm(s.margins[1]);
    prn->set_top_margin_mm(s.margins[2]);
    prn->set_bottom_margin_mm(s.margins[3]);
    // The slot is used up, so a second restore without a new store has no effect.
    s.filled = false;
}

namespace {

const rt::StateReset printer_list_reset("printing: printer list", [] { printer_list_state() = PrinterListState{}; });

}  // namespace

}  // namespace hr
