// Settlement documents: the document kinds and their sides, the five-character document ids and their numeric
// twins, and the user-defined kind lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"

namespace hr {

// The kind lists ("FU.FO..."), the user's kinds added where they belong.
std::string debit_kinds();
std::string credit_kinds();
inline constexpr const char* kCashKinds = "KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO";
inline constexpr const char* kInvoiceKinds = "FU.FO.FA.DO.KF.KD.FW.FP.RF.RD.PF.PD";
inline constexpr const char* kNoteKinds = "NW.NO";

// True for a debit-side kind with a value >= 0 or a credit-side kind with a negative value; false for the
// opposite; nullopt for a kind in neither list.
std::optional<bool> DO_STRONA(std::string_view kind, double value);
// True for credit-side kinds (and "BW"), false for debit-side kinds (and "BM").
std::optional<bool> DO_RSTRONA(std::string_view kind);
// True for the kinds that raise the credit side ("FA.KF.KW.IW.PP.NW.FW.RD" and the user's credit kinds), false for
// those of the debit side ("FU.FO.DO.KD.KP.IP.PO.NO.FP.RF" and the user's debit kinds); with `with_bw_bm` "BW"
// and "BM" count on both lists, so they give true.
std::optional<bool> DO_AKTSTRONA(std::string_view kind, bool with_bw_bm = false);
// 1 when the sides differ and the signs agree, or the sides agree and the signs differ; else -1.
int DZ_SIGN(std::string_view kind1, double value1, std::string_view kind2, double value2);
// "N" when one is a cash or bank kind and the other an invoice kind or an interest note; else "K".
std::string UST_RODZ(std::string_view kind1, std::string_view kind2);

// The id after `id`: from the last character to the first with a carry; a code landing on 32, 34 or 39 goes one
// further, one above 127 becomes 0 and carries on. A result of tabs, line feeds and carriage returns alone (text
// that counts as empty) is moved on again.
std::string next_document_id(std::string_view id);
// The numeric twin: the characters as digits of base 128.
double KONWERTID(std::string_view id);
// The empty id: five characters of code 0.
inline std::string empty_document_id() { return std::string(5, '\0'); }

// DO_NEW: a new document row with a new unique id (committed unless `no_commit`); true on success. The id is made
// unique by locking the last row of the id table while the next id is computed.
bool DO_NEW(bool no_commit = false);
// The id a new placeholder row gets in the id table (ADDIDOBR); false when no row could be added.
bool ADDIDOBR(std::string_view id);

// OK_ZAPL: whether a payment of amount 1 to document 1 and amount 2 to document 2 (record numbers of the
// documents table DOBR) fits both: |settled + amount| <= |value| at 2 decimals. The level-0 user "ADMIN" may
// always record a payment that brings the current payment row's value or its second value back to 0. Otherwise
// the refusal is shown and false returned.
bool OK_ZAPL(std::uint32_t document1, std::uint32_t document2, double amount1, double amount2);

// GETNRRACH: the customer's bank accounts (trimmed) from the customers' account table; false (with "Błąd otwarcia
// słownika rachunków kontrahentów.") when the table cannot be opened.
bool GETNRRACH(std::string_view customer, std::vector<std::string>& accounts);
// DISPNRRACH: the choice "Rachunki " + customer among them; the chosen one trimmed, "" when none was chosen ("Brak
// rachunków dla " + customer when he has none).
std::string DISPNRRACH(rt::Console& c, std::string_view customer);
// SEEKINKL: whether the customer is in the customer table (opened when needed).
bool SEEKINKL(std::string_view customer);

// The user-defined kinds (each kind + "."): all of them, the debit-side and the credit-side ones.
void EMPTYDRDLIST();
// Fills the lists from DEROD (opened from `folder` when it is not open); false when it cannot be read.
bool INITDRDLIST(std::string_view folder = {});
const std::string& GETDRDLIST();
const std::string& GETDRDWNLIST();
const std::string& GETDRDMALIST();
// Sets the lists (what INITDRDLIST reads), for the tests of the kinds.
void set_user_kinds(std::string all, std::string debit, std::string credit);

}  // namespace hr
