// Settlement documents and cash reports: adding documents with their entry in a cash report or bank statement, the
// running balances of the reports, payments between documents and the small look-ups of the settlement tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// RK1FIND: the report of cash code `code` that starts on the reference date (the date, or the first of its month
// with `by_month`) found or made, the value entered on its debit or credit side and carried into the opening
// balances of every later report of the code. False (nothing changed) when a report could not be locked or one of
// them is closed.
bool RK1FIND(std::string_view code, rt::Date date, std::string& report, bool debit, double value,
             bool by_month = false);

// WYRAMODIFY: the current report's totals (the current work area is the reports table on the report) changed for a
// document whose value went from `old_value` at `old_rate` to `new_value` at `new_rate`, and the later reports'
// opening balances moved. The reason of a refusal in `message`.
bool WYRAMODIFY(bool bank, const rt::Value& debit, rt::Date date, double old_value, double new_value, double old_rate,
                double new_rate, std::string& message, bool force = false);

// SETKURSWYPL: the average rate of the current report stored in it.
void SETKURSWYPL();
// MAXMINDOKDATE: {earliest, latest} document date of the current report; `latest` gets the latest document's
// record (0 without documents).
std::pair<rt::Date, rt::Date> MAXMINDOKDATE(std::uint32_t& latest);
// LICZOBROTY: {debit, credit, debit in PLN, credit in PLN} of the documents of the current report; with `store`
// they are written into the report. `last` gets the latest document date.
struct Turnover {
    double debit = 0, credit = 0, debit_pln = 0, credit_pln = 0;
};
Turnover LICZOBROTY(bool store, rt::Date& last);

// The fields of a new invoice-like document.
struct InvoiceDocument {
    std::string report, number, customer, second_customer, kind;
    rt::Date date, due;
    double value = 0;
    std::string currency;
    double rate = 1;
    std::string issuer_number;
    rt::Date issuer_date;
    std::string text, operation, account, account4, advance_id, contract, order_number;
    bool interest = false;
    std::string nip;
    double vat = 0, split_vat = 0;
};
bool DOFADD(const InvoiceDocument& d);

// The fields of a new cash or bank document.
struct CashDocument {
    std::string number, customer, kind;
    rt::Date date;
    std::string cash_code, text, name;
    double value = 0;
    std::string currency;
    double rate = 1;
    int position = 0;  // 0: after the report's last
    bool bank = false;
    std::string report;  // the report to enter it in; empty: found or made by RK1FIND
    std::string operation, account, account4;
    rt::Date payment_date;
    double vat = 0;
};
bool DOKADD(const CashDocument& d);

// The fields of a new interest note.
struct NoteDocument {
    std::string report, number, kind, customer;
    rt::Date date, due;
    std::string text, name;
    double value = 0;
    std::string currency;
    double rate = 1;
    std::string issuer_number;
    rt::Date issuer_date;
};
bool DONADD(const NoteDocument& d);

// DONMODI: the interest note of the payment row (its DOKIDNOTY) takes the new value and today's date while nothing
// of it is settled.
bool DONMODI(std::uint32_t payment, double value);

// DZ_ZAPL: records a payment of amount 1 of document 1 and amount 2 of document 2 (records of the documents table)
// on the current payment row. Text modes: 1 only into an empty text, 2 always, 3 asked when the texts differ.
struct PaymentBooking {
    std::optional<std::string> operation, account, account4;
    std::string text;
    int text_mode = 1;
    std::optional<std::string> cargo;
};
bool DZ_ZAPL(std::uint32_t document1, std::uint32_t document2, double amount1, double amount2, double rate_difference,
             const PaymentBooking& b);

// OK_DO_RAP: false for a cash or bank document (the current document) whose report is booked or closed.
bool OK_DO_RAP();
// ALLOWKOBR: a bit set; bit 3 (value 4) on for a cash or bank document not yet issued and not closed.
int ALLOWKOBR(std::optional<std::string> id = {});
// IDDOKUM: the label of the current document.
std::string IDDOKUM(bool long_form = false);
// UST_FILTR: the accounting-entry key of the current cash or bank document; nullopt for any other document.
std::optional<std::string> UST_FILTR();
// KAS_STPOZ: deletes the accounting entries of the current cash or bank document. Any other document has no key
// of its own ("M" alone would match every such entry): nothing is deleted and the result is false. The entries'
// table (DEKRETY.DBF) belongs to the accounting module, whose layout this catalogue does not hold: for a cash or
// bank document the deletion says "Ta funkcja nie jest jeszcze dostępna" and gives false, deleting nothing.
bool KAS_STPOZ();

// USERTAB: the users' numbers and login ids; USERID: the login id of a user number, "?"s when unknown.
std::vector<std::pair<std::string, std::string>> USERTAB();
std::string USERID(std::string_view number);
// RKB_USER_LEVEL: the logged user's level in the cash module (3).
int RKB_USER_LEVEL();

// DELIDOBR: the id taken out of the id table.
bool DELIDOBR(std::string_view id);
// REBUILDID: 1 when the archive definition exists; else the id table rebuilt from the documents' ids and, with
// `check`, compared with them: 2 on a mismatch, else 0 (-1 when the tables cannot be had).
int REBUILDID(bool check = false);
// OBSPRCHECKID: whether every document's id is in the id table and the id table holds no other.
bool OBSPRCHECKID();

// PRZELICZ: the payment row's value converted from its rate to the other document's rate.
double PRZELICZ();
// UPGR440: the second values of the payment rows that have none, filled (the payment table opened exclusively).
bool UPGR440();

}  // namespace hr
