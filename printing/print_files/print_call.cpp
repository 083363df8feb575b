/*
 * Runs a list of print blocks and adds up their numeric results, either straight to the current
 * output or redirected into a temporary file for viewing. The redirected run changes shared state
 * in the output device and the printer module, so a snapshot is taken first and put back by a
 * destructor. The order matters: create the file, save the state, redirect, run, close the file,
 * view it, restore, delete.
 */
#include "printing/print_files/print_call.hpp"

#include <vector>

#include "printing/printer_module.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/viewer/viewer.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// True only when UCIECZKA exists and is logical true; any other type counts as not interrupted.
bool interrupted() {
    const Value* u = rt::memvars().find("UCIECZKA");
    return u && u->is_logical() && u->logical();
}

// The printer output as the wrapper found it: device, print file, code table, position and configuration item 1.
struct PrinterOutputState {
    rt::DeviceKind device = rt::DeviceKind::Screen;
    std::string file;
    bool file_codes = false;
    int prow = 0, pcol = 0;
    Value item1;

    static PrinterOutputState save() {
        const rt::OutputDevice& d = rt::output_device();
        return {d.device(), d.printer_file(), printer_module().file_codes(),
                d.prow(),   d.pcol(),         PRNCONFGET(prn::kDevice)};
    }
    void restore() const {
        rt::OutputDevice& d = rt::output_device();
        d.set_device(device);
        // A print file that is still the current one is left alone; an empty saved name means
        // there was none, so the present one is closed.
        if (d.printer_file() != file) {
            if (file.empty()) {
                d.close_printer_file();
            } else {
                d.set_printer_file(file, true);
            }
        }
        // Set after the file switch, so the saved row and column are what stands at the end.
        d.setprc(prow, pcol);
        if (file_codes) {
            printer_module().use_file_codes();
        } else {
            printer_module().use_token_codes();
        }
        PRNCONFGET(prn::kDevice, item1);
    }
};

}  // namespace

double CALLPRINT(const Value& routines, bool preview, const Value& argument) {
    RT_PROC("CALLPRINT");
    std::vector<Value> list;
    if (routines.is_array()) {
        list = routines.array_items();
    } else {
        list.push_back(routines);
    }
    // Each call declares its own UCIECZKA, starting at false, so an earlier run's interruption
    // does not stop this one.
    rt::PrivateScope vars;
    vars.declare("UCIECZKA", Value(false));
    auto run = [&] {
        double sum = 0;
        for (const Value& routine : list) {
            // Tested before each routine, so the result of the one that set the flag is still
            // added. Results 2, NIL and 3 give 5.
            if (interrupted()) break;
            const Value r = rt::eval_block(routine, {argument});
            if (r.is_number()) sum += r.number();
        }
        return sum;
    };
    if (!preview) return run();

    std::error_code ec;
    rt::fs::TempFile temp = rt::fs::make_temp_file("", "$ps", ".prn", ec);
    if (ec) {
        if (rt::has_console()) alert(rt::console(), "Nie można utworzyć tymczasowego;zbioru wydrukowego"_cp);
        return -1;
    }
    // The device gets the file by its path, so this descriptor is no longer needed.
    temp.fd().close();
    // Declared after the file: on every way out the output comes back first, then the file goes.
    struct Back {
        PrinterOutputState state = PrinterOutputState::save();
        ~Back() {
            try {
                state.restore();
            } catch (...) {}
        }
    } back;
    // The snapshot in back is already taken here. The file table makes line and page breaks go out
    // as plain control characters instead of printer tokens.
    PRNCONFGET(prn::kDevice, Value(temp.path()));
    WINCHNG2FILE();
    rt::output_device().set_printer_file(temp.path(), true);
    const double sum = run();
    // Closed before viewing, so the viewer opens a finished file. A sum of 0 shows nothing.
    rt::output_device().close_printer_file();
    if (sum > 0) VIEWFILE(temp.path());
    return sum;
}

}  // namespace hr
