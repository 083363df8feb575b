// Printing transfer orders: the built-in form of four lettered copies drawn in box characters, or a transfer-order
// form template of the data class "ZR_FZA"; a collective order of a run of transfers with its attachment list; the
// destination menu that offers the bank file export besides.
#pragma once

#include <string>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

// What a print shows besides the record.
struct TransferPrintOptions {
    bool addresses = false;  // the two address lines of each side
    bool in_words = false;   // "Słownie złotych: " and the amount in words
};

// The width of one copy of the built-in form.
inline constexpr int kOrderWidth = 65;

// The lines of one copy of the built-in form, lettered `letter` ("A" to "D").
std::vector<std::string> order_copy(const rt::Value& record, char letter, const TransferPrintOptions& o);
// The four copies laid out for a printer of `width` columns: one row of 4 from 260, two rows of 2 from 130, else
// four rows of 1; the rows of copies one empty line apart.
std::vector<std::string> order_lines(const rt::Value& record, int width, const TransferPrintOptions& o);

// The runs a mode-1 print makes: consecutive transfers of the same payer bank, payer account and payee bank.
std::vector<rt::Value> collective_runs(const rt::Value& transfers);
// The attachment list of a collective order: its title lines, the column heading and a line per transfer closed by
// "Razem:" and the total.
std::vector<std::string> attachment_lines(const rt::Value& run);

// The destination menu with the print hooks set to print the attachment list of the collective order of the list
// (after its export to the forms generator); false without a console or when no destination ran.
bool print_attachment_list(const rt::Value& transfers);

// The template variables of a record: NAZWAZFULL, NAZWAZ, NAZWAZCD ... in the order the template declares them.
struct TemplateVariable {
    std::string name;
    rt::Value value;
};
std::vector<TemplateVariable> template_variables(const rt::Value& record);
// The text cut at the last blank at or before position 54 when longer than 53 (the first 53 characters when there
// is none); the rest is the next 53 characters from there.
std::pair<std::string, std::string> cut_at_53(std::string_view text);

// PRZDRUK: the transfer orders of the list printed (a template chosen first when there are any); the number of
// orders printed.
int PRZDRUK(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o = {});
// PRZDRUKINT: the same on the built-in form, without asking for a template.
int PRZDRUKINT(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o = {});
// PRZWHERE: the destination menu with the print hooks set to print the orders (the preview through the print-call
// wrapper); the bank file export offered when a payer's bank has a standard. True when a destination ran.
bool PRZWHERE(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o = {},
              const rt::Value& extra = {});
// PRZZAPIS: a copy of the list sorted by the two-record comparison (a block; by payer bank, payer account and payee
// bank without one), then PRZWHERE; true.
bool PRZZAPIS(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o = {},
              const rt::Value& order = {}, const rt::Value& extra = {});

}  // namespace hr
