// The transfer list's export to the bank files and the small helpers of the transfer records.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "runtime/xbase/value.hpp"

namespace hr {

// PREPPRZ: in every text item of every record runs of blanks become one blank and the text is trimmed. The
// records are changed in place (the export relies on it).
void PREPPRZ(const rt::Value& transfers);

// CONV: runs the writer of the standard assigned to the bank of the first transfer; the count written (0 when the
// bank has no standard).
int CONV(const rt::Value& transfers, const rt::Value& mode = {}, const rt::Value& extra = {});

// PRZTOFILE: the export. With mode 1 every run of consecutive transfers of the same payer bank and account is
// prepared and written on its own; otherwise the whole list is one run. Ends with the number written.
int PRZTOFILE(const rt::Value& transfers, const rt::Value& mode = {}, const rt::Value& extra = {});

// TRANSFDEC: the amount through the picture; with `swap` commas become points and the decimal point a comma.
std::string TRANSFDEC(double amount, std::string_view picture, bool swap);

// SEEKACCOUNT: the longest run of digits and dashes (the first of equal ones) and the rest of the text (what was
// before it, a blank, what was after it); both empty for a text without digits.
std::pair<std::string, std::string> SEEKACCOUNT(std::string_view text);

// FRMMSGMPP kind 1: "/VAT/" + the VAT (picture "9999999999.99", trimmed) + "/IDC/" + the NIP (trimmed, at most 14)
// + "/INV/" + the invoice number (trimmed, at most 35) + "/TXT/" + the title; empty when the VAT is not a number.
std::string split_payment_message(const rt::Value& vat, std::string_view nip, std::string_view invoice,
                                  std::string_view title);
// FRMMSGMPP kind 3: "/TI/" + the payer's identifier (at most 14) + "/OKR/" + the period (at most 7) + "/SFP/" + the
// form symbol (at most 6) + "/TXT/" + the title.
std::string tax_payment_message(std::string_view id, std::string_view period, std::string_view form,
                                std::string_view title);

// LONG2SHORT: the first n lines of the text at the width, each padded to the width, one after another.
std::string LONG2SHORT(std::string_view text, int width, int n);

}  // namespace hr
