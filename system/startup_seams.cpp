/*
 * Fills two tables of callables, MenuActions and ProgramServices, with the subsystems' functions
 * and hands each table over whole to its setter. The start-up then reaches archive, printing,
 * mail, registers and code tables through these entries. Nothing is opened, printed or asked while
 * the tables are filled: the lambda bodies run when an entry is called. install_startup_seams() is
 * the one entry point and runs both fillers between the session facts and the employee documents.
 */
#include "system/startup_seams.hpp"

#include "archive/archive.hpp"
#include "archive/archive_ui.hpp"
#include "declarations/certificate/certificate_store.hpp"
#include "declarations/statistics/statistics.hpp"
#include "declarations/user_reports/screens.hpp"
#include "employees/absences/absence_register.hpp"
#include "employees/absences/leave_register.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/card_register/register.hpp"
#include "employees/dictionaries/code_registers.hpp"
#include "employees/dictionaries/code_upgrades.hpp"
#include "employees/dictionaries/country_register.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "employees/dictionaries/tax_offices.hpp"
#include "employees/disability/disability.hpp"
#include "employees/family/family.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "employees/history/history_registers.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "employees/maintenance.hpp"
#include "employees/parameters/parameters.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "employees/utilities.hpp"
#include "employees/year/new_year.hpp"
#include "integration/mail/mail.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/printer_dialogs.hpp"
#include "printing/printers/printer_list.hpp"
#include "printing/spreadsheet/spreadsheet_output.hpp"
#include "runtime/console/console.hpp"
#include "staffing/dismissal.hpp"
#include "staffing/hiring.hpp"
#include "startup/main/session_facts.hpp"
#include "startup/menus/menu_actions.hpp"
#include "startup/program_services.hpp"
#include "system/employee_documents.hpp"
#include "transfers/bank_standards.hpp"
#include "worktime/calendar_ewikalen.hpp"

namespace hr {

namespace {

// Functions whose parameters already fit are assigned directly; a lambda is used where an argument
// is fixed or the console is passed. rt::console() stands inside the lambda bodies, so each call
// fetches the console current at that moment, and filling the table needs none.
void install_menu_actions() {
    MenuActions a;
    a.hire = [] { PRZYJP(rt::console()); };
    a.dismiss = [] { ZWOLNP(rt::console()); };
    a.group_pay = [] { ANGAZ_GR(); };
    a.new_year = [] { NROK(rt::console()); };
    a.statistics = [](int kind) { stats::STATYST(kind); };
    a.define_user_report = [] { user_reports::WYD_DEF("D"); };
    a.user_reports = [](const std::string& mode) { user_reports::WYD_WKA(mode); };

    a.printer_setup = [] { PRNSETCONFIG(); };
    a.mail_settings = [] { KELPPARSMAIL(rt::console()); };
    a.spreadsheet_settings = [] { KELPPARSEXC(); };
    a.verify_seniority = [] { WESTGLOB(rt::console()); };
    a.verify_leave = [] { WEURLGLOB(rt::console()); };
    a.certificate_parameters = [] { USTPAR_ZASW(rt::console()); };
    a.user_register_definitions = [] { EWIDEFES(); };
    a.user_register_codes = [] { WYBIERZKED(); };
    a.archive = [] {
        // The interface object lives for this one call, so the archive code must not keep a
        // reference to it after MODULEARCHIVE returns. The restore below follows the same rule.
        arc::ConsoleArchiveUi ui;
        arc::MODULEARCHIVE(ui);
    };
    a.restore = [] {
        arc::ConsoleArchiveUi ui;
        arc::MODULERESTORE(ui);
    };
    a.rebuild_tables = [](const std::vector<int>& tables, const std::string& mode) {
        OBSINDIREO(rt::console(), tables, mode);
    };

    // From here on the lambdas return what the wrapped function yields, while those above return
    // nothing. Without the return the caller would lose the result.
    a.card_file = [](const std::string& view) { return EWIPRACOW(view); };
    a.family = EWIRODZ;
    a.job_history = EWIPOPS;
    a.leave = [] { return EWIURLOP(rt::console()); };
    a.absences = [] { return EWIABSENC(rt::console()); };
    a.previous_jobs = EWIPOPZ;
    a.disability = EWIPOPI;
    a.loan_fund = EWIKZP;
    a.user_registers = WYBIERZEDEF;
    a.employee_parameters = EWIKAPAR;
    a.calendar = [] { return EWIKALEN(rt::console()); };
    a.codes = [](const std::string& type) { return EWIKODY(rt::console(), type); };
    a.zus_codes = [](const std::string& type) { return EWIZUS(rt::console(), type); };
    a.countries = EWIKRAJE;
    a.form_catalogue = [](const std::string& group) { return EWIFORMUL(group); };
    a.tax_offices = EWIUSKARB;

    a.code_choices = INICTABKODY;
    a.code_name = [](int type, const std::string& code, int width) { return CZYTAJKOD(type, code, width); };
    // The local table is moved away here, so an entry has to be set before this line to be
    // installed.
    set_menu_actions(std::move(a));
}

void install_program_services() {
    ProgramServices s;
    s.read_mail_settings = READMAILPARAMS;
    s.read_printers = CZYT_PAR_DRUK;
    s.default_printer = GETDEFPRINTERNAME;
    s.reload_printer_config = PRNGETCONFIG;
    s.bank_setup = ABANKINIT;
    s.reload_certificate_store = [] { KADRYZAS(1, true); };
    s.upgrade_codes = UPGR830;
    // A name counts as a printer when either lookup gives a number above zero. The second runs
    // only if the first finds nothing: 2 from WINPRNSSCAN settles it at once, 0 and then 1 is
    // still true, 0 and 0 is false.
    s.is_printer = [](const std::string& name) { return WINPRNSSCAN(name) > 0 || ISPRNDEVICE(name) > 0; };
    s.output_to_printer = WINCHNG2PRN;
    s.output_to_file = WINCHNG2FILE;
    s.select_printer_config = [](const std::string& name) { PRNCONFGET(1, rt::Value(name)); };
    // The same function stands behind the menu's printer_setup, so a change to it shows on both
    // routes.
    s.printer_setup = PRNSETCONFIG;
    s.printer_code = PRNOUTCODE;
    // The field and the show callback are passed on by reference, without a copy made here, so
    // both must outlive the call.
    s.check_tax_office = [](BGet& field, const std::function<void(bool)>& show) {
        return SPRKODUS(rt::console(), field, show);
    };
    s.send_mail = [] { KELPSENDMAIL(rt::console()); };
    // printer_services() is asked for at each call, not once at installation.
    s.view_print_files = [] { printer_services().PRNVIEWPRN("*.prn"); };
    s.write_csv = write_csv_rows;
    set_program_services(std::move(s));
}

}  // namespace

// The guard against a second run is in register_system_functions(), not here: each call builds and
// sets both tables anew.
void install_startup_seams() {
    install_session_facts();
    install_menu_actions();
    install_program_services();
    install_employee_documents();
}

}  // namespace hr
