// The runtime's output device: SET DEVICE (screen or printer), the print target of SET PRINTER TO, and the
// positioned output DEVPOS/DEVOUT/DEVOUTPICT with PROW/PCOL/SETPRC/EJECT.
//
// On the screen, DEVPOS and DEVOUT go to the installed console (window-relative, with a colour string). On the
// printer the text goes as bytes, unchanged (code page 852 stays code page 852), to the print file, and the
// runtime keeps the print position:
//   - DEVPOS to a row below PROW() emits CR LF per row, then blanks up to the column;
//   - to a row above PROW() ejects first (FF CR, position 0,0), then CR LF down to the row;
//   - to the same row and a column left of PCOL() returns the carriage (CR) and blanks up to the column, so the
//     row the report counted on stays the row on paper;
//   - DEVOUT writes the text and moves PCOL() by its length;
//   - SETPRC only sets the position; EJECT writes FF CR and sets the position to 0,0.
// The print file named "NUL" (any case, any extension, any folder) swallows the output, as on Windows. Printer
// output with no print file set raises the printer error (25), which the error handler answers by retrying or
// redirecting to a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/fs/files.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {

enum class DeviceKind { Screen, Printer };

class OutputDevice {
public:
    OutputDevice() = default;
    ~OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // --- SET DEVICE
    DeviceKind device() const { return device_; }
    bool is_printer() const { return device_ == DeviceKind::Printer; }
    void set_device(DeviceKind d) { device_ = d; }
    // SET DEVICE TO <name>: "PRINTER" (any case, blanks ignored) is the printer, anything else the screen.
    // Returns the previous name.
    std::string set_device(std::string_view name);
    // "SCREEN" or "PRINTER".
    std::string device_name() const;

    // --- SET PRINTER TO
    // Sends printer output to a file (a Windows path); additive appends to an existing file, otherwise the file
    // is created or emptied. The previous print file is closed first. Throws rt::Error (EG_CREATE, with the DOS
    // code and the file name) when the file cannot be opened; printer output then has no file.
    // With carry_over (printer output going on in another file after a failed write), what the print file in use
    // got of this print moves to the new file, which then holds the whole print, and the old one is abandoned
    // (abandon_printer_file); when the new file cannot be opened or take it, the old one stays in use, and when the
    // name is that of the file in use, the print goes on in it.
    void set_printer_file(std::string_view win_path, bool additive = false, bool carry_over = false);
    // SET PRINTER TO with no name: closes the print file. Throws rt::Error (EG_CLOSE) when closing reports a delayed
    // write failure.
    void close_printer_file();
    // The printer port: the device file printer output goes to while no print file is set ("" for none: output
    // without a print file is then the printer-not-ready error). Opened at the first write.
    void set_port_file(std::string path);
    const std::string& port_file() const { return port_name_; }

    // The print file as given ("" when none).
    const std::string& printer_file() const { return file_name_; }
    bool has_printer_file() const { return !file_name_.empty(); }
    // Gives up a print file that could not be written whole (a full disk): what this print put in it goes (a file
    // made for it is removed, one appended to is cut back to its length before) and printer output has no file.
    // Done by the device itself when a write fails and nobody retries it.
    void abandon_printer_file();

    // --- output to the current device
    void devpos(int row, int col);
    // DEVOUT: the value's text (see devout_text) with a colour string on the screen; the colour is ignored on paper.
    void devout(const Value& value, std::string_view color = {});
    void devout_text(std::string_view cp852, std::string_view color = {});
    // DEVOUTPICT: DEVOUT of TRANSFORM(value, picture).
    void devout_pict(const Value& value, std::string_view picture, std::string_view color = {});

    // --- print position
    int prow() const { return prow_; }
    int pcol() const { return pcol_; }
    // SETPRC: the position, with no output. Negative values count as 0.
    void setprc(int row, int col);
    // EJECT: a form feed on the printer, position 0,0.
    void eject();

private:
    void print_pos(int row, int col);
    void print(std::string_view bytes, const char* operation);

    DeviceKind device_ = DeviceKind::Screen;
    std::string file_name_;
    fs::Fd fd_;
    std::int64_t kept_ = -1;  // an appended file's length before this print; -1: the file was made for it
    bool sink_ = false;       // the print file is NUL
    std::string port_name_;
    fs::Fd port_fd_;
    int prow_ = 0;
    int pcol_ = 0;
};

// The device file of the port LPT1: the environment's DOVUR_LPT1, else /dev/lp0.
std::string lpt1_device_file();

// The process-wide output device (the runtime has one, like its SET values).
OutputDevice& output_device();

// The text DEVOUT shows for a value: text as is, a number as STR() shows it, a date in the SET DATE format, a
// logical as T or F, NIL as "NIL"; arrays, hashes, blocks and objects show nothing.
std::string devout_text(const Value& value);
// TRANSFORM(value, picture) of a text, number, date or logical; anything else is the argument error TRANSFORM
// raises (BASE/1122).
std::string devout_pict_text(const Value& value, std::string_view picture);

}  // namespace rt
