// The transfer record of 25 items as the paying modules build it from the lines of the transfer form, the
// transfer edit dialog, the title dialog and the choice of the firm's own bank account.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Every line of the form is 30 characters wide, except the title's eight of 62.
inline constexpr int kTransferLine = 30;
inline constexpr int kTitleLine = 62;

// The transfer as its form holds it. Name lines 5 and 6 are the address.
struct TransferForm {
    std::array<std::string, 2> payer_bank, payer_account, payee_bank, payee_account;
    std::array<std::string, 6> payer_name, payee_name;
    double amount = 0;
    std::array<std::string, 8> title;
    rt::Date date;
    rt::Value passed;  // item 12, passed through
    rt::Value vat;     // NIL or not a number: no split-payment message
    std::string invoice, nip;
    bool split = false;
    rt::Value foreign_amount;
    std::string currency;
    rt::Value kept;          // item 19
    rt::Value document_vat;  // item 20
    std::string tax_id, tax_period, tax_form;
    std::string message;  // a ready bank message of a split payment
    int message_width = 53;
};

// ARRTOPRZ: the 25-item record. With the split flag a ready message becomes item 24; else a form symbol gives the
// tax message; else the split-payment message, the flag staying on only when invoice, NIP and VAT are all given.
rt::Value ARRTOPRZ(const TransferForm& form);
// The form of a record (the lines cut back out of the joined items).
TransferForm transfer_form(const rt::Value& record);

// FRMMPP: the split-payment message for printing in lines of 53: an invoice number over 35 characters carries its
// rest to the front of the title, the title is cut to 33.
std::vector<std::string> FRMMPP(const rt::Value& vat, std::string_view nip, std::string_view invoice,
                                std::string_view title);

// SPRSLOWNIE: the amount in words in two lines of 50.
std::array<std::string, 2> SPRSLOWNIE(double amount);

// ALLOWKAMOD: whether the logged user may use the cash desk or bank account `code`; else the reason in `message`.
bool ALLOWKAMOD(std::string_view code, std::string& message);
// LISTARACHB: "Wybierz rachunek bankowy: " among the bank accounts the user may use; the chosen code.
std::optional<std::string> LISTARACHB(rt::Console& c);
// RACHUNEK: the chosen account's bank name and number into the two bank lines and the two account lines.
bool RACHUNEK(rt::Console& c, std::array<std::string, 2>& bank, std::array<std::string, 2>& account);
// PODPNAZWA: the customer's name lines, town and account from the customer table; false when the customer is not
// there.
bool PODPNAZWA(std::string_view customer, std::array<std::string, 6>& name, std::array<std::string, 2>& account);

// TRESCMODIFY: the dialog "Treść przelewu" over the eight title lines; true (the new lines kept) on OK.
bool TRESCMODIFY(rt::Console& c, std::array<std::string, 8>& title);

// What the transfer edit dialog offers.
enum class TransferType { document = 1, any = 2, tax = 3 };
struct TransferEdit {
    bool edit = true;            // the caller asks for the dialog (after the question)
    bool addresses = false;      // the two address lines of each side
    bool in_words = false;       // "Słownie: " under the amount
    bool split_options = false;  // the split-payment types and fields
    bool outgoing = true;        // "Przelew podatkowy" offered
};
// PPMODIFY: the dialog "MODYFIKACJA TREŚCI POLECENIA PRZELEWU" over the record, which is rebuilt from its values;
// true unless the dialog was left without OK.
bool PPMODIFY(rt::Console& c, rt::Value& record, const TransferEdit& how);
// The split-payment default: MOBPRZMPP 1 off, 2 on, otherwise on when the document's VAT (item 20) is not 0.
bool split_payment_default(const rt::Value& record);

}  // namespace hr
