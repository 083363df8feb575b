/*
 * Reads the numbered items of transfer records and cuts their texts, addresses and account numbers
 * into the pieces a bank file or printout needs. Typed reads of a record go through one
 * bounds-checked lookup, so a short record yields NIL items, not an access past its end. The text
 * line functions all rest on one word wrapper, so a line count and the lines fetched by number
 * agree for the same text and width. The rest are independent helpers for quoting, splitting and a
 * weighted checksum; no call order is needed between them.
 */
#include "transfers/transfer_text.hpp"

#include <cmath>

#include "common/money.hpp"
#include "common/values.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/sets.hpp"

namespace hr {

namespace {

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        // Trailing blanks leave i and j both at the end, and the test keeps an empty word out of
        // the list.
        if (j > i) out.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// The lines of the text at the width: words joined by one blank while they fit, a longer word cut.
std::vector<std::string> lines_of(std::string_view text, int width) {
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    const auto w = static_cast<std::size_t>(width);
    std::string cur;
    for (std::string word : words_of(text)) {
        // The loop repeats for one word until it is used up. At width 5 "ab abcdefg" first pushes
        // "ab", then cuts "abcde", and "fg" stays in cur, where the next word may still join it.
        while (!word.empty()) {
            if (cur.empty()) {
                if (word.size() <= w) {
                    cur = word;
                    word.clear();
                } else {
                    lines.push_back(word.substr(0, w));
                    word.erase(0, w);
                }
            } else if (cur.size() + 1 + word.size() <= w) {
                cur += ' ' + word;
                word.clear();
            } else {
                lines.push_back(cur);
                cur.clear();
            }
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

}  // namespace

// Items count from 1. The static NIL lets a reference be returned even for a bad index or a record
// that is not an array.
const rt::Value& TransferRecord::item(int i) const {
    static const rt::Value nil;
    if (!record_.is_array() || i < 1 || static_cast<std::size_t>(i) > record_.array_items().size()) return nil;
    return record_.array_items()[static_cast<std::size_t>(i - 1)];
}

std::string TransferRecord::text(int i) const { return text_of(item(i)); }
double TransferRecord::number(int i) const { return number_of(item(i)); }
rt::Date TransferRecord::date(int i) const { return date_of(item(i)); }
// The type is tested first, so a missing or non-logical item reads as false.
bool TransferRecord::flag(int i) const { return item(i).is_logical() && item(i).logical(); }
int TransferRecord::size() const { return record_.is_array() ? static_cast<int>(record_.array_items().size()) : 0; }

std::vector<TransferRecord> transfer_records(const rt::Value& list) {
    std::vector<TransferRecord> out;
    if (!list.is_array()) return out;
    for (const rt::Value& r : list.array_items()) out.emplace_back(r);
    return out;
}

// The size of the first record decides for the whole list: unless it has kTransferItems items, the
// flag of the given record is not looked at.
bool split_payment(const std::vector<TransferRecord>& list, const TransferRecord& record) {
    return !list.empty() && list.front().size() == kTransferItems && record.flag(kSplit);
}

std::optional<std::int64_t> grosze(double amount) { return to_hundredths(XROUND(amount, 2)); }

std::string USZY2(std::string_view text) { return rt::fmt::strtran(text, "\"", "\"\""); }
std::string USZYKAS(std::string_view text, std::string_view with) { return rt::fmt::strtran(text, "\"", with); }
std::string USZYPRZEC(std::string_view text) { return rt::fmt::strtran(text, ",", "\",\""); }
std::string KASPRZEC(std::string_view text) { return rt::fmt::strtran(text, ",", ""); }
// Quotes must be doubled before commas are replaced, or the quotes put in for the commas would be
// doubled too: a"b,c becomes a""b","c.
std::string TYTNETB(std::string_view text) { return USZYPRZEC(USZY2(text)); }
// Commas go last, so those brought in by the replacement text are dropped as well.
std::string TYTNETA(std::string_view text, std::string_view with) { return KASPRZEC(USZYKAS(text, with)); }

// Lines count from 1; a number outside the text gives a line of blanks, so fixed-width output
// keeps its layout.
std::string text_line(std::string_view text, int width, int n) {
    const std::vector<std::string> lines = lines_of(text, width);
    const std::string line = n >= 1 && static_cast<std::size_t>(n) <= lines.size() ? lines[n - 1] : std::string();
    return rt::fmt::padr(line, width);
}

std::string text_line_trimmed(std::string_view text, int width, int n) {
    return std::string(rt::fmt::alltrim(text_line(text, width, n)));
}

int text_line_count(std::string_view text, int width) { return static_cast<int>(lines_of(text, width).size()); }

AddressParts split_address(std::string_view address) {
    const std::vector<std::string> w = words_of(address);
    AddressParts p;
    p.words = static_cast<int>(w.size());
    // The last two words make the town part: "Polna 5 00-001 Warszawa" splits into "Polna 5" and
    // "00-001 Warszawa". With one or two words the street stays empty.
    const std::size_t town_from = w.size() >= 2 ? w.size() - 2 : 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        std::string& part = i < town_from ? p.street : p.town;
        if (!part.empty()) part += ' ';
        part += w[i];
    }
    return p;
}

std::string account_digits(std::string_view account) { return rt::fmt::strtran(account, " ", ""); }

// Positions count from 1 after blanks are removed: 1-2, 3-10, 11-22 and 23-26 of a 26-digit
// number, with the group from 3 stored first.
NrbParts DZIELKONTO(std::string_view account) {
    const std::string a = account_digits(account);
    return NrbParts{rt::fmt::substr(a, 3, 8), rt::fmt::substr(a, 1, 2), rt::fmt::substr(a, 11, 12),
                    rt::fmt::substr(a, 23, 4), ""};
}

std::vector<std::string> dash_parts(std::string_view account) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = account.find('-', start);
        parts.emplace_back(
            account.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        // The piece after the last dash is stored before leaving, so there is at least one part,
        // and "12-" gives "12" and an empty one.
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    return parts;
}

std::string dash_part(std::string_view account, int n) {
    const std::vector<std::string> p = dash_parts(account);
    return n >= 1 && static_cast<std::size_t>(n) <= p.size() ? p[static_cast<std::size_t>(n - 1)] : std::string();
}

std::int64_t CKONTMI(const std::vector<rt::Value>& values) {
    std::int64_t total = 0;
    std::int64_t weight = 1;
    for (const rt::Value& v : values) {
        // The weight doubles even for a value of no handled type, which adds 0 but keeps its
        // place. "A" then "B" give 65*2 + 66*4 = 394.
        weight *= 2;
        std::string text;
        if (v.is_text()) {
            text = v.text();
        } else if (v.is_date()) {
            text = rt::fmt::dtoc(v.date(), rt::settings());
        } else if (v.is_number()) {
            text = std::to_string(static_cast<long long>(XROUND(v.number(), 0)));
        } else if (v.is_logical()) {
            text = v.logical() ? "1" : "0";
        }
        std::int64_t sum = 0;
        for (unsigned char ch : text) sum += ch;
        total += sum * weight;
    }
    // Divided by ten until it has at most ten digits; the whole part of the exact quotient.
    std::int64_t divisor = 1;
    while (total / divisor > 9999999999LL || (total / divisor == 9999999999LL && total % divisor != 0)) divisor *= 10;
    // For example, 123456789012 needs divisor 100 and gives 1234567890.
    return total / divisor;
}

}  // namespace hr
