// What the program's spine needs from the subsystems above the start-up: their start-up steps, the print
// destination, mail and the print-file viewer. The subsystems' owner (system/) installs them; an empty member does
// nothing (the steps), names no printer, or says "Ta funkcja nie jest jeszcze dostępna" (what a person asked for).
//
// Installing: take a copy, set the members you own, put it back:
//     auto s = hr::program_services();
//     s.read_printers = [] { ... };
//     hr::set_program_services(std::move(s));
#pragma once

#include <functional>
#include <string>

#include "runtime/xbase/value.hpp"

namespace hr {

class BGet;

struct ProgramServices {
    // ---- start-up steps (STARTER, SAMBA, USTAWPARA, the data-set choice)
    std::function<void()> read_mail_settings;
    // The user's printers read; the name of the default one ("" for none).
    std::function<void()> read_printers;
    std::function<std::string()> default_printer;
    // The user's printer configuration read again for the chosen data set.
    std::function<void()> reload_printer_config;
    std::function<void()> bank_setup;
    // The certificate's parameter store read again.
    std::function<void()> reload_certificate_store;
    // The code lists brought up to the current release.
    std::function<void()> upgrade_codes;

    // ---- the print destination (USTAW_SETPRN) and the printer dialogs of the parameters
    // Whether a name is a printer of the user's list or of the system's.
    std::function<bool(const std::string& name)> is_printer;
    // The printer module's output switched to the printer or to a print file.
    std::function<void()> output_to_printer;
    std::function<void()> output_to_file;
    // The printer configuration for the destination chosen.
    std::function<void(const std::string& name)> select_printer_config;
    std::function<void()> printer_setup;
    // A printer control code (7 normal, 8 elite, 9 condensed) into the print.
    std::function<void(int code)> printer_code;
    // The employee card's check of a tax-office symbol in a field: a known one is shown (`show(true)`), an unknown
    // one may be added to the offices; false refuses the value.
    std::function<bool(BGet& field, const std::function<void(bool show)>& show)> check_tax_office;

    // ---- hot keys and small operations
    std::function<void()> send_mail;
    std::function<void()> view_print_files;
    // The rows written to a CSV file; false when it could not be written.
    std::function<bool(const std::string& file, const rt::Value& rows)> write_csv;
};

const ProgramServices& program_services();
// Installs the services and returns the previous set.
ProgramServices set_program_services(ProgramServices services);
// None installed (a fresh process's state).
void reset_program_services();

}  // namespace hr
