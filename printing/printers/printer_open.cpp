#include "printing/printers/printer_open.hpp"

#include "printing/pdf/pdf_driver.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printers/dot_printer.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/console.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

RawPrinterMaker& raw_maker() {
    static RawPrinterMaker m;
    return m;
}

std::string text_item(int n, std::string_view deflt) {
    const Value& v = printer_module().item(n);
    return v.is_text() ? v.text() : std::string(deflt);
}

double number_item(int n, double deflt) {
    const Value& v = printer_module().item(n);
    return v.is_number() ? v.number() : deflt;
}

bool logical_item(int n) {
    const Value& v = printer_module().item(n);
    return v.is_logical() && v.logical();
}

void cannot_open(const std::string& name) {
    alert(rt::console(), "Błąd podczas próby przygotowania do wydruku drukarki:;"_cp + name);
}

// Kind 0: the page printer, set up from the configuration, which then gets back what the device gave.
bool open_std(const std::string& name) {
    PrinterModule& m = printer_module();
    std::shared_ptr<Win_StdPrn> prn;
    if (m.one_document()) prn = std::dynamic_pointer_cast<Win_StdPrn>(m.kept_printer());
    const bool fresh = !prn;
    if (fresh) prn = std::make_shared<Win_StdPrn>(name);
    prn->set_one_document(m.one_document());
    prn->form_type(static_cast<int>(number_item(prn::kPaper, 9)));
    prn->landscape(logical_item(prn::kLandscape));
    prn->print_quality(static_cast<int>(number_item(prn::kQuality, 300)));
    // A kept object is open already; a new one is opened even in one-document mode.
    if (fresh && !prn->create()) {
        cannot_open(name);
        return false;
    }
    prn->set_font(FontRequest{text_item(prn::kFont, "Courier New CE"), number_item(prn::kPoints, 14),
                              number_item(prn::kCpi, 10), static_cast<int>(number_item(prn::kCharSet, 238))});
    prn->set_line_height(prn->font_char_height());
    prn->set_left_margin_mm(number_item(prn::kLeftMargin, 0));
    prn->set_right_margin_mm(number_item(prn::kRightMargin, 0));
    prn->set_top_margin_mm(number_item(prn::kTopMargin, 0));
    prn->set_bottom_margin_mm(number_item(prn::kBottomMargin, 0));

    m.set_item(prn::kName, Value(name));
    m.set_item(prn::kFont, Value(prn->font_name()));
    m.set_item(prn::kPoints, Value::number(prn->point_size(), 0));
    m.set_item(prn::kCpi, Value::number(prn->recalc_width(), 0));
    m.set_item(prn::kPaper, Value::integer(prn->form_type()));
    m.set_item(prn::kLandscape, Value(prn->landscape()));
    m.set_item(prn::kQuality, Value::integer(prn->print_quality()));
    m.set_item(prn::kWidth, Value::integer(prn->max_col()));
    m.set_item(prn::kLines, Value::integer(prn->max_row()));
    m.set_item(prn::kLeftMargin, Value::integer(prn->set_left_margin_mm()));
    m.set_item(prn::kRightMargin, Value::integer(prn->set_right_margin_mm()));
    m.set_item(prn::kTopMargin, Value::integer(prn->set_top_margin_mm()));
    m.set_item(prn::kBottomMargin, Value::integer(prn->set_bottom_margin_mm()));
    if (m.one_document()) m.kept_printer() = prn;
    m.swap_printer(prn);
    return true;
}

// Kind 1: the raw printer with the driver of item 2 and the character set of item 14 (the virtual printer's file
// type follows it, so both come before the device is opened).
bool open_raw(const std::string& name) {
    PrinterModule& m = printer_module();
    m.set_one_document(false);
    std::shared_ptr<PrinterObject> prn = raw_maker() ? raw_maker()(name) : std::make_shared<Win_DOTPrn>(name);
    if (!prn) {
        cannot_open(name);
        return false;
    }
    PRNGETDOTDRIVER(text_item(prn::kDriver, ""));
    if (auto* dot = dynamic_cast<Win_DOTPrn*>(prn.get())) dot->set_driver(m.codes());
    prn->char_set(static_cast<int>(number_item(prn::kCharSet, 238)));
    if (!prn->create()) {
        if (!prn->cancelled()) cannot_open(name);
        return false;
    }
    m.swap_printer(prn);
    return true;
}

// Kind 2: the PDF driver, which makes itself the current object.
bool open_pdf(std::string_view report) { return STARTTOPDF(report); }

}  // namespace

void set_raw_printer_maker(RawPrinterMaker maker) { raw_maker() = std::move(maker); }

bool open_printer(std::string_view report) {
    PrinterModule& m = printer_module();
    PrinterServices& services = printer_services();
    if (m.printer_name().empty()) services.PRNSCHOICE();
    if (m.printer_name().empty()) {
        alert(rt::console(), "Brak drukarki."_cp);
        return false;
    }
    const int kind = m.kind();
    if (std::shared_ptr<PrinterObject> old = m.printer()) {
        if (!(m.one_document() && kind == prn::kKindStd)) old->destroy();
        m.set_printer(nullptr);
    }
    const std::string name = m.printer_name();
    // The page printer and the PDF driver carry out tokens: the codes of a print file or of a raw printer's driver
    // (CR LF, escape sequences) left current by an earlier destination would reach them as text.
    if (kind != prn::kKindRaw) WINCHNG2PRN();
    bool ok = false;
    if (kind == prn::kKindPdf) {
        ok = open_pdf(report);
    } else if (kind == prn::kKindRaw) {
        ok = open_raw(name);
    } else {
        ok = open_std(name);
    }
    if (ok) output_routing().set_local_printer(m.printer());
    return ok;
}

void close_printer() {
    PrinterModule& m = printer_module();
    if (std::shared_ptr<PrinterObject> p = m.printer()) {
        const bool kept = m.one_document() && m.kind() == prn::kKindStd && p == m.kept_printer();
        if (!kept) p->destroy();
    }
    m.set_printer(nullptr);
}

namespace {

const rt::StateReset raw_printer_reset("printing: raw printer maker", [] { set_raw_printer_maker({}); });

}  // namespace

}  // namespace hr
