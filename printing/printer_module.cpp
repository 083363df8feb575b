/*
 * Keeps one process-wide record of the printer setup and answers from it which control codes,
 * densities and page sizes apply. Configuration items and codes are numbered from 1 and reached
 * through bounds-checked accessors. Switching between the token table and the file table changes
 * what those code numbers yield, which is how the same print routine can feed a printer or a print
 * file. The current printer object is held here and also handed to the output routing, so the two
 * can differ after a swap.
 */
#include "printing/printer_module.hpp"

#include <cmath>

#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::Value;

PrinterModule::PrinterModule() : config_(default_config()), codes_(token_table()), labels_(token_labels()) {}

// Position is meaning: index i holds item i + 1, so an entry put in the middle would shift the
// items read through the prn constants. The defaults of 80 characters at 10 per inch make
// page_inches() 8.0.
std::vector<Value> PrinterModule::default_config() {
    return {Value(""),
            Value(""),
            Value::integer(66),
            Value::integer(80),
            Value(true),
            Value(true),
            Value(true),
            Value(),
            Value(),
            Value(),
            Value(""),
            Value(true),
            Value("Courier New CE"),
            Value::integer(238),
            Value::integer(14),
            Value::integer(10),
            Value(false),
            Value::integer(9),
            Value(false),
            Value::integer(300),
            Value("Courier New"),
            Value::integer(0),
            Value::integer(0),
            Value::integer(0),
            Value::integer(0),
            Value::integer(0),
            Value("Courier New CE"),
            Value("Courier New CE"),
            Value("")};
}

// Only missing items are added: a record of 22 keeps its own values and receives items 23 to 29. A
// longer record is returned unchanged.
std::vector<Value> PrinterModule::extend_config(std::vector<Value> record) {
    std::vector<Value> d = default_config();
    for (std::size_t i = record.size(); i < d.size(); ++i) record.push_back(d[i]);
    return record;
}

// Index i is code i + 1. The four empty entries put new line and new page at codes 5 and 6, as the
// prn constants expect, and the densities at 7 to 10, where PRNWIDTH looks for them.
std::vector<Value> PrinterModule::token_table() {
    const char* tokens[] = {"",         "",         "",         "",         "~~NL    ", "~~NP    ",
                            "~~W10   ", "~~W12   ", "~~W17   ", "~~W20   ", "~~BON   ", "~~BOFF  ",
                            "~~DWON  ", "~~DWOFF ", "~~ULON  ", "~~ULOFF ", "~~ION   ", "~~IOFF  ",
                            "~~SPSON ", "~~SPSOFF", "~~SBSON ", "~~SBSOFF", "~~CR    ", "~~SNSRF ",
                            "~~ORATOR", "~~DRAFT ", "~~SF",     "~~CF",     "~~DSF   ", "~~DCF   "};
    std::vector<Value> t;
    for (const char* s : tokens) t.emplace_back(s);
    return t;
}

// The first label belongs to code 5, so label i describes code i + 5 and the order must follow
// token_table().
std::vector<std::string> PrinterModule::token_labels() {
    using rt::operator""_cp;
    return {"Zmiana wiersza"_cp,
            "Zmiana strony"_cp,
            "Gęstość 10 CPI"_cp,
            "Gęstość 12 CPI"_cp,
            "Gęstość 17 CPI"_cp,
            "Gęstość 20 CPI"_cp,
            "Pogrubienie - początek"_cp,
            "Pogrubienie - koniec"_cp,
            "Poszerzenie - początek"_cp,
            "Poszerzenie - koniec"_cp,
            "Podkreślenie - początek"_cp,
            "Podkreślenie - koniec"_cp,
            "Kursywa - początek"_cp,
            "Kursywa - koniec"_cp,
            "Indeks górny - początek"_cp,
            "Indeks górny - koniec"_cp,
            "Indeks dolny - początek"_cp,
            "Indeks dolny - koniec"_cp,
            "Czcionka Courier"_cp,
            "Czcionka Sanserif"_cp,
            "Czcionka Orator"_cp,
            "Jakość Draft"_cp,
            "Wielkość czcionki"_cp,
            "Kolor czcionki"_cp,
            "Domyślna wielkość czcionki"_cp,
            "Domyślny kolor czcionki"_cp};
}

// Apart from the two breaks the entries are empty, so bold, density and similar codes leave no
// trace in a print file. The table ends at 26; code() gives "" for 27 to 30 as well.
std::vector<Value> PrinterModule::file_table() {
    std::vector<Value> t(26, Value(""));
    t[prn::kNewLine - 1] = Value("\r\n");
    t[prn::kNewPage - 1] = Value("\f\r");
    return t;
}

// Returns a reference, so the NIL for a number out of range is a static object.
const Value& PrinterModule::item(int n) const {
    static const Value nil;
    return n >= 1 && n <= static_cast<int>(config_.size()) ? config_[static_cast<std::size_t>(n - 1)] : nil;
}

// Numbers below 1 are ignored. A number past the end makes the record grow, with NIL in the items
// between.
void PrinterModule::set_item(int n, Value v) {
    if (n < 1) return;
    if (n > static_cast<int>(config_.size())) config_.resize(static_cast<std::size_t>(n));
    config_[static_cast<std::size_t>(n - 1)] = std::move(v);
}

namespace {
// An item that is NIL or of another type gives the default; a fraction is cut off.
int number_item(const PrinterModule& m, int n, int def) {
    const Value& v = m.item(n);
    return v.is_number() ? static_cast<int>(v.number()) : def;
}
}  // namespace

int PrinterModule::lines_per_page() const { return number_item(*this, prn::kLines, 66); }
int PrinterModule::page_width() const { return number_item(*this, prn::kWidth, 80); }
int PrinterModule::kind() const { return number_item(*this, prn::kKind, 0); }
bool PrinterModule::auto_feed() const {
    const Value& v = item(prn::kAutoFeed);
    return v.is_logical() && v.logical();
}

std::string PrinterModule::code(int n) const {
    if (n < 1 || n > static_cast<int>(codes_.size())) return "";
    // Code 1 and the two breaks pass regardless of item 7; the rest need it to be logical true, so
    // NIL or a number there switches them off.
    if (n != 1 && n != prn::kNewLine && n != prn::kNewPage) {
        const Value& on = item(prn::kCodesOn);
        if (!on.is_logical() || !on.logical()) return "";
    }
    const Value& v = codes_[static_cast<std::size_t>(n - 1)];
    return v.is_text() ? v.text() : "";
}

// The labels stay as they are; only use_token_codes() sets them again.
void PrinterModule::use_file_codes() {
    codes_ = file_table();
    file_codes_ = true;
}

// Builds the table anew, so entries changed through PRNPARGET are lost.
void PrinterModule::use_token_codes() {
    codes_ = token_table();
    labels_ = token_labels();
    file_codes_ = false;
}

void PrinterModule::set_printer(std::shared_ptr<PrinterObject> p) {
    printer_ = std::move(p);
    output_routing().set_local_printer(printer_);
}

// After the swap the parameter holds the previous object, which is what goes back to the caller.
std::shared_ptr<PrinterObject> PrinterModule::swap_printer(std::shared_ptr<PrinterObject> p) {
    std::swap(printer_, p);
    return p;
}

double PrinterModule::page_inches() const {
    const Value& width = item(prn::kWidth);
    const Value& cpi = item(prn::kCpi);
    if (!width.is_number() || !cpi.is_number() || cpi.number() <= 0) return 0;
    // Truncated, not rounded: 80 characters at 12 per inch are 6.66 inches and give 6.6.
    const double inches = std::trunc(width.number() / cpi.number() * 10) / 10;
    return inches > 0 ? inches : 0;
}

PrinterModule& printer_module() {
    static PrinterModule m;
    return m;
}

void reset_printer_module() { printer_module() = PrinterModule{}; }

Value PRNCONFGET(int n, std::optional<Value> value) {
    PrinterModule& m = printer_module();
    // Copied before the item is set, since set_item may replace or move the stored value.
    Value old = n >= 1 && n <= static_cast<int>(m.config().size()) ? m.item(n) : Value("");
    if (value) m.set_item(n, std::move(*value));
    return old;
}

Value PRNPARGET(const Value& n, std::optional<Value> value) {
    PrinterModule& m = printer_module();
    if (!n.is_number()) return Value("");
    const int i = static_cast<int>(n.number());
    // The old text is read through code() and so follows the item-7 rule, while the write below
    // goes to the table directly.
    Value old(m.code(i));
    if (value && i >= 1 && i <= static_cast<int>(m.codes().size()))
        m.codes()[static_cast<std::size_t>(i - 1)] = std::move(*value);
    return old;
}

void WINCHNG2FILE() { printer_module().use_file_codes(); }
void WINCHNG2PRN() { printer_module().use_token_codes(); }

std::shared_ptr<PrinterObject> GETDEFPRINTER() { return printer_module().printer(); }
std::string GETDEFPRINTERNAME() { return printer_module().printer_name(); }

std::shared_ptr<PrinterObject> SETOBJPRINTER(std::shared_ptr<PrinterObject> object) {
    return printer_module().swap_printer(std::move(object));
}

double GETLENPAGEINCH() { return printer_module().page_inches(); }
Value PRNLENGTHPRN() { return printer_module().item(prn::kLines); }
Value PRNWIDTHPRN() { return printer_module().item(prn::kWidth); }

// For width 80 and 8 inches, n = 132 needs 16.5 per inch and gives "~~W17   ". With n = 300 the
// cap of 240 applies and gives "~~W30   ". Rounding up matters, as a lower density would not fit
// the line.
std::string density_for_width(int n, int width, double inches) {
    if (n <= width || inches <= 0) return "";
    const int capped = std::min(n, 3 * width);
    return rt::fmt::padr("~~W" + std::to_string(static_cast<int>(std::ceil(capped / inches))), 8);
}

void STARTPRINTDOC(std::string_view name) {
    // The local shared pointer keeps the object alive during the call. Without a current object
    // nothing happens.
    if (auto p = printer_module().printer()) p->start_doc(name);
}

void ENDPRINTDOC() {
    if (auto p = printer_module().printer()) p->end_doc();
}

// Goes from the most specific output to the general one: the current printer object while the
// device is the printer, then a spreadsheet, then a PDF object, and last the configuration itself.
std::string PRNWIDTH(int n) {
    PrinterModule& m = printer_module();
    const OutputRouting& r = output_routing();
    const bool printer_device = rt::output_device().is_printer();
    if (printer_device && m.printer()) return m.printer()->char_prn_width(n);
    if (r.spreadsheet_in_use()) return "";
    if (auto* pdf = dynamic_cast<PrinterObject*>(r.pdf_output().get())) return pdf->char_prn_width(n);
    const int width = m.page_width();
    // This kind computes a density from the page width in inches instead of picking from the code
    // table, and only when a printer object is current.
    if (m.kind() == prn::kKindStd) return m.printer() ? density_for_width(n, width, m.page_inches()) : "";
    auto pick = [&](int code) { return m.code(code); };
    // Tries the densest code first. At width 80 code 10 serves lines over 136 characters, code 9
    // over 96 and code 8 over 80; shorter lines get code 7. An empty code is passed over, so
    // without code 10 a line of 150 falls to code 9. With the file table all four are empty and
    // the result is "".
    if (!pick(10).empty() && n > static_cast<int>(width * 1.7)) return pick(10);
    if (!pick(9).empty() && n > static_cast<int>(width * 1.2)) return pick(9);
    if (!pick(8).empty() && n > width) return pick(8);
    return pick(7);
}

// Follows the limits PRNWIDTH works with: three times the width for the computed density,
// otherwise the factor of the densest code available. Width 80 with code 10 present gives 160.
int PRNWIDMAX() {
    PrinterModule& m = printer_module();
    const Value& item = m.item(prn::kWidth);
    const double width = item.is_number() ? item.number() : 80;
    if (m.kind() == prn::kKindStd) return static_cast<int>(3 * width);
    double factor = 1.0;
    if (!m.code(10).empty()) {
        factor = 2.0;
    } else if (!m.code(9).empty()) {
        factor = 1.7;
    } else if (!m.code(8).empty()) {
        factor = 1.2;
    }
    return static_cast<int>(width * factor);
}

void new_report_page() {
    // Asks the routing's printer, which swap_printer() does not change.
    if (auto p = output_routing().local_printer()) {
        p->new_page();
        return;
    }
    // The break goes out as ordinary output here, so the position is set by hand afterwards.
    WINDEVOUT(Value(printer_module().code(prn::kNewPage)));
    WINSETPRC(1, 0);
}

namespace {

// Registered during static initialisation. printer_module() builds its object on first use, so the
// reset does not depend on the order in which globals are set up.
const rt::StateReset printer_module_reset("printing: printer module", reset_printer_module);

}  // namespace

}  // namespace hr
