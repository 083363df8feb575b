// The disability history's register (table POPI, register code POPI): the date-range rule of the certificate
// form, the register, the description memo and the print (the degree labels and look-ups: disability_rows.hpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "employees/disability_rows.hpp"
#include "employees/list_print.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

// One certificate as the register edits it.
struct Certificate {
    rt::Date from, to;  // an empty end: open-ended
    int degree = 3;
    std::string number = std::string(14, ' ');
    std::string notes = std::string(40, ' ');

    void slots(auto&& slot) {
        slot(15, from);
        slot(16, to);
        slot(17, degree);
        slot(18, number, 14);
        slot(19, notes, 40);
    }
};

// KONDINV: the date-range rule of the form; rule 1 the start date, 2 the end date (`start` the form's start).
// In mode 'A' the current POPI record is the one being updated and is not compared with itself. A refusal says
// why; the POPI record comes back in every case.
bool KONDINV(int rule, rt::Date date, rt::Date start, char mode, bool final_pass);

// Today's degree into PRACOW->INWALIDA under a lock of the employee record ("Nie udało się zaktualizować pola
// St.Npspr;w Kartotece pracowników" when it cannot be had). True when written.
bool store_today_degree();

// EWIPOPI: the register of the current employee's certificates (the per-employee frame), with Shift+F7 the
// description of the certificate under the cursor. True.
bool EWIPOPI();

// The register's callbacks (code POPI). The key bar: "Grupa" hidden, the key help of "POPI" (every other key
// stays, also while hiring). The form is read in the list row.
const RowCallbacks<Certificate>& disability_callbacks();
std::shared_ptr<RegisterCallbacks> disability_register();

// OPISINW: the description memo of the current certificate on the notes screen, stored under a record lock. True
// when a text was stored.
bool OPISINW(rt::Console& c);

// APOPILINE: the print line of the current certificate (number `counter`), with its memo wrapped under it to
// width - 11, indented by 11 blanks.
ListPrintLine APOPILINE(int counter, int width);
// The print of the current employee's certificates (newest first).
ListPrintJob popi_print_job();
// PRINTPOPI: the lines printed (the list print's count); the certificate and the work area come back.
int PRINTPOPI(bool preview);

void register_disability_functions(rt::FunctionRegistry& r);

}  // namespace hr
