/*
 * Sends text, position changes and page ejects to a printer object, a spreadsheet driver or the
 * runtime's output device. Each output routine picks its target afresh from the shared routing
 * state and the device's is_printer flag, so a change to either redirects the very next call. The
 * wrappers registered at the end offer the same routines by name, check the arguments and turn an
 * absent position into NIL.
 */
#include "screen/output/output_routing.hpp"

#include "runtime/xbase/args.hpp"

#include <vector>

#include "runtime/console/device.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/error.hpp"

namespace hr {

PrinterOutput* OutputRouting::printer_in_use() const {
    return local_ && rt::output_device().is_printer() ? local_.get() : nullptr;
}

// Only text output asks this one. Pictures, positions and ejects ask printer_in_use and so pass
// the PDF driver by.
PrinterOutput* OutputRouting::printer_for_text() const {
    if (PrinterOutput* p = printer_in_use()) return p;
    return pdf_.get();
}

SpreadsheetOutput* OutputRouting::spreadsheet_in_use() const {
    return sheet_ && !sheet_->hidden() && rt::output_device().is_printer() ? sheet_.get() : nullptr;
}

OutputRouting& output_routing() {
    static OutputRouting routing;
    return routing;
}

// Assigning a fresh object drops the routing's share of both printers and the driver; they live on
// if someone else still holds them.
void reset_output_routing() { output_routing() = OutputRouting{}; }

void WINDEVOUT(const rt::Value& value, std::string_view colour) {
    const OutputRouting& r = output_routing();
    if (PrinterOutput* p = r.printer_for_text()) {
        p->out(rt::devout_text(value));
    } else if (SpreadsheetOutput* s = r.spreadsheet_in_use()) {
        s->cell_out(value);
    } else {
        rt::output_device().devout(value, colour);
    }
}

// While PDF output runs without a printer in use, a value with a picture goes to the spreadsheet
// or the device, unlike plain text.
void WINDEVOUTPICT(const rt::Value& value, std::string_view picture, std::string_view colour) {
    const OutputRouting& r = output_routing();
    if (PrinterOutput* p = r.printer_in_use()) {
        p->out_pict(value, picture);
    } else if (SpreadsheetOutput* s = r.spreadsheet_in_use()) {
        s->cell_out(value);  // cells keep the value; the driver formats them itself
    } else {
        rt::output_device().devout_pict(value, picture, colour);
    }
}

void WINDEVPOS(int row, int col) {
    const OutputRouting& r = output_routing();
    if (PrinterOutput* p = r.printer_in_use()) {
        // With the printer at row 10, column 40, a move to row 9 starts a page, a move to row 12,
        // column 5 starts a line, and a move to row 12, column 50 does neither.
        if (row < p->row()) {
            p->new_page();
        } else if (col < p->col()) {
            p->new_line();
        }
        p->set_pos(row, col);
    } else if (r.spreadsheet_in_use()) {
        // Cells have no position.
    } else {
        rt::output_device().devpos(row, col);
    }
}

void WINSETPRC(int row, int col) {
    const OutputRouting& r = output_routing();
    if (PrinterOutput* p = r.printer_in_use()) {
        p->set_pos(row, col);
    } else if (!r.spreadsheet_in_use()) {
        rt::output_device().setprc(row, col);
    }
}

std::optional<int> WINPROW() {
    const OutputRouting& r = output_routing();
    if (PrinterOutput* p = r.printer_in_use()) return p->row();
    if (r.spreadsheet_in_use()) return std::nullopt;
    return rt::output_device().prow();
}

std::optional<int> WINPCOL() {
    const OutputRouting& r = output_routing();
    if (PrinterOutput* p = r.printer_in_use()) return p->col();
    if (r.spreadsheet_in_use()) return std::nullopt;
    return rt::output_device().pcol();
}

void WINEJECT() {
    const OutputRouting& r = output_routing();
    if (PrinterOutput* p = r.printer_in_use()) {
        p->new_page();
    } else if (!r.spreadsheet_in_use()) {
        rt::output_device().eject();
    }
}

// There is no spreadsheet branch here: without a printer or PDF driver the form text reaches the
// device even while a spreadsheet takes the other output.
void FORMDEVOUT(const rt::Value& value, std::string_view colour) {
    if (PrinterOutput* p = output_routing().printer_for_text()) {
        p->form_out(rt::devout_text(value));
    } else {
        rt::output_device().devout(value, colour);
    }
}

void SETLOCALPRINTER(std::shared_ptr<PrinterOutput> printer) { output_routing().set_local_printer(std::move(printer)); }

std::shared_ptr<PrinterOutput> GETLOCALPRINTER() { return output_routing().local_printer(); }

namespace {

using rt::Value;
using namespace rt::args;

int coord(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_number()) bad_args(fn, a);
    double d = v.number();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // limits keep the cast to int defined; fractions are cut, 4.9 giving 4.
    if (!(d > -1e9 && d < 1e9)) bad_args(fn, a);
    return static_cast<int>(d);
}

// An argument that is not text counts as no colour instead of raising an argument error.
std::string_view colour_of(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? std::string_view(v.text()) : std::string_view();
}

Value position(std::optional<int> p) { return p ? Value::integer(*p) : Value(); }

}  // namespace

void register_output_functions(rt::FunctionRegistry& r) {
    r.add("WINDEVOUT", [](Args a) {
        WINDEVOUT(arg(a, 0), colour_of(a, 1));
        return Value();
    });
    r.add("WINDEVOUTPICT", [](Args a) {
        const Value& pic = arg(a, 1);
        if (!pic.is_text() && !pic.is_nil()) bad_args("WINDEVOUTPICT", a);
        WINDEVOUTPICT(arg(a, 0), pic.is_text() ? std::string_view(pic.text()) : std::string_view(), colour_of(a, 2));
        return Value();
    });
    r.add("WINDEVPOS", [](Args a) {
        WINDEVPOS(coord(a, 0, "WINDEVPOS"), coord(a, 1, "WINDEVPOS"));
        return Value();
    });
    r.add("WINSETPRC", [](Args a) {
        WINSETPRC(coord(a, 0, "WINSETPRC"), coord(a, 1, "WINSETPRC"));
        return Value();
    });
    r.add("WINPROW", [](Args) { return position(WINPROW()); });
    r.add("WINPCOL", [](Args) { return position(WINPCOL()); });
    r.add("WINEJECT", [](Args) {
        WINEJECT();
        return Value();
    });
    r.add("FORMDEVOUT", [](Args a) {
        FORMDEVOUT(arg(a, 0), colour_of(a, 1));
        return Value();
    });
    r.add("SETLOCALPRINTER", [](Args a) {
        const Value& v = arg(a, 0);
        if (v.is_nil()) {
            SETLOCALPRINTER(nullptr);
            return Value();
        }
        std::shared_ptr<PrinterOutput> p;
        // The cast gives nullptr for an object of another class, so the check below refuses it
        // together with values that are not objects. NIL was handled above and clears the printer.
        if (v.is_object()) p = std::dynamic_pointer_cast<PrinterOutput>(v.object());
        if (!p) bad_args("SETLOCALPRINTER", a);
        SETLOCALPRINTER(std::move(p));
        return Value();
    });
    r.add("GETLOCALPRINTER", [](Args) {
        std::shared_ptr<PrinterOutput> p = GETLOCALPRINTER();
        return p ? Value(rt::ObjectRef(std::move(p))) : Value();
    });
}

namespace {

const rt::StateReset output_routing_reset("screen: output routing", reset_output_routing);

}  // namespace

}  // namespace hr
