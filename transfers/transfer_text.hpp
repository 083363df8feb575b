// The pieces the transfer-file writers share: the items of a transfer record, amounts in grosze, account parts,
// the text functions of the bank formats, text lines of a width and the Minibank checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Items of a transfer record (1-based, as the callers number them).
enum TransferItem : int {
    kPayerBank = 1,
    kPayerName = 2,
    kPayerAddress = 3,
    kPayerAccount = 4,
    kPayeeBank = 5,
    kPayeeName = 6,
    kPayeeAddress = 7,
    kPayeeAccount = 8,
    kAmount = 9,
    kTitle = 10,
    kDate = 11,
    kPassed = 12,
    kVat = 13,
    kInvoice = 14,
    kNip = 15,
    kSplit = 16,
    kForeignAmount = 17,
    kCurrency = 18,
    kKept = 19,
    kDocumentVat = 20,
    kTaxPayer = 21,
    kTaxPeriod = 22,
    kTaxForm = 23,
    kBankMessage = 24,
    kMessageWidth = 25,
};
inline constexpr int kTransferItems = 25;

// One record of the list, read leniently: a missing item or one of another type gives the empty value.
class TransferRecord {
public:
    explicit TransferRecord(const rt::Value& record) : record_(record) {}
    const rt::Value& item(int i) const;
    std::string text(int i) const;
    double number(int i) const;
    rt::Date date(int i) const;
    bool flag(int i) const;
    int size() const;

private:
    rt::Value record_;
};

// The records of a transfer list (a list that is not an array has none).
std::vector<TransferRecord> transfer_records(const rt::Value& list);

// The split-payment layout: the list's first record has all 25 items and this record's own flag is set.
bool split_payment(const std::vector<TransferRecord>& list, const TransferRecord& record);

// The amount in whole grosze, rounded half away from zero on the decimal value (1.15 is 115, 0.29 is 29);
// nullopt when it does not fit a 64-bit number.
std::optional<std::int64_t> grosze(double amount);

// Text functions of the formats.
std::string USZY2(std::string_view text);                                // doubles every double quote
std::string USZYKAS(std::string_view text, std::string_view with = {});  // replaces every double quote
std::string USZYPRZEC(std::string_view text);                            // comma -> quote, comma, quote
std::string KASPRZEC(std::string_view text);                             // removes commas
std::string TYTNETB(std::string_view text);
std::string TYTNETA(std::string_view text, std::string_view with = {});

// Line n (1-based) of the text broken at word boundaries into lines of `width`, padded with blanks to the width
// (blanks when the text has fewer lines). A word longer than the width is cut.
std::string text_line(std::string_view text, int width, int n);
// The same without leading and trailing blanks.
std::string text_line_trimmed(std::string_view text, int width, int n);
// How many lines the text makes at that width.
int text_line_count(std::string_view text, int width);

// The address cut into words at blanks: the street part (every word before the last two) and the town part (the
// last two words: postal code and town). A one-word address is a town part alone.
struct AddressParts {
    std::string street;
    std::string town;
    int words = 0;
};
AddressParts split_address(std::string_view address);

// NRB parts of an account (blanks removed): sort code (characters 3-10), check digits (1-2), characters 11-22,
// 23-26 and an empty fifth; the country is always "PL".
struct NrbParts {
    std::string sort_code, check, middle, last, rest;
};
NrbParts DZIELKONTO(std::string_view account);

// The account cut at "-" into consecutive parts (older account numbers).
std::vector<std::string> dash_parts(std::string_view account);
// Part n (1-based), "" when missing.
std::string dash_part(std::string_view account, int n);

// The account without blanks.
std::string account_digits(std::string_view account);

// The Minibank checksum of a list of values.
std::int64_t CKONTMI(const std::vector<rt::Value>& values);

}  // namespace hr
