/*
 * Splits a transfer list into runs, cleans their texts, hands each run to the writer assigned to
 * its bank and adds up the counts for a closing message. The order matters: a run is cleaned
 * before it is converted, so the writer sees only trimmed text. The other functions are
 * independent string helpers for amounts, account numbers and payment messages, and they keep no
 * state between calls.
 */
#include "transfers/transfer_export.hpp"

#include <cctype>

#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "transfers/bank_standards.hpp"
#include "transfers/transfer_file.hpp"
#include "transfers/transfer_text.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// Trimming comes first, then a blank is dropped when the output already ends in one: "  A   B "
// becomes "A B". Inside the text only the space character is collapsed; a tab is copied as it is.
std::string single_blanks(std::string_view s) {
    std::string out;
    for (char ch : rt::fmt::alltrim(s)) {
        if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
        out += ch;
    }
    return out;
}

}  // namespace

void PREPPRZ(const rt::Value& transfers) {
    if (!transfers.is_array()) return;
    for (rt::Value& record : transfers.array_items()) {
        if (!record.is_array()) continue;
        // Items that are not text keep their value and type.
        for (rt::Value& item : record.array_items())
            if (item.is_text()) item = rt::Value(single_blanks(item.text()));
    }
}

int CONV(const rt::Value& transfers, const rt::Value& mode, const rt::Value& extra) {
    // This 0 is the result when the writer leaves the count untouched.
    int count = 0;
    (void)run_assigned_writer(transfers, count, mode, extra);
    return count;
}

int PRZTOFILE(const rt::Value& transfers, const rt::Value& mode, const rt::Value& extra) {
    int total = 0;
    if (transfers.is_array()) {
        const rt::Array& all = transfers.array_items();
        const bool by_payer = mode.is_number() && mode.number() == 1;
        std::size_t from = 0;
        while (from < all.size()) {
            // Without grouping the run ends at the end of the list, so the loop body runs once.
            std::size_t to = all.size();
            if (by_payer) {
                // Only neighbours are compared: payers A, A, B, A give three runs, [0,2), [2,3)
                // and [3,4). A caller who wants one run for each payer must pass the list ordered
                // by payer.
                const TransferRecord first(all[from]);
                to = from + 1;
                while (to < all.size() && TransferRecord(all[to]).text(kPayerBank) == first.text(kPayerBank) &&
                       TransferRecord(all[to]).text(kPayerAccount) == first.text(kPayerAccount))
                    ++to;
            }
            // The run shares its records with the caller's list, so the preparation reaches them too.
            rt::Value run = rt::Value::array(rt::Array(all.begin() + static_cast<std::ptrdiff_t>(from),
                                                       all.begin() + static_cast<std::ptrdiff_t>(to)));
            PREPPRZ(run);
            total += CONV(run, mode, extra);
            from = to;
        }
    }
    // Shown for an empty list or a value that is not an array too, with a total of 0.
    transfer_ui().tell("Zakończono eksport przelewów.;Poprawnie przepisano "_cp + rt::fmt::str(total, 5) +
                       " przelewów."_cp);
    return total;
}

std::string TRANSFDEC(double amount, std::string_view picture, bool swap) {
    std::string s = rt::fmt::transform(rt::fmt::Num{amount, {0, 2}}, picture, rt::settings());
    if (!swap) return s;
    for (char& ch : s) {
        // Both signs are exchanged in one pass, "1,234.56" to "1.234,56"; replacing one sign and
        // then the other would merge them.
        if (ch == ',') {
            ch = '.';
        } else if (ch == '.') {
            ch = ',';
        }
    }
    return s;
}

std::pair<std::string, std::string> SEEKACCOUNT(std::string_view text) {
    auto part = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) || ch == '-'; };
    // Dashes count as account characters, so without this test "a-b" would give "-" as an account.
    if (text.find_first_of("0123456789") == std::string_view::npos) return {"", ""};
    std::size_t best = 0, best_len = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!part(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && part(text[j])) ++j;
        // The strict comparison keeps the first of equally long runs.
        if (j - i > best_len) {
            best = i;
            best_len = j - i;
        }
        i = j;
    }
    // "nr 12-34 abc" has its run at 3 with length 5, giving "12-34" and "nr   abc": the joining
    // blank is added to the ones already there.
    return {std::string(text.substr(best, best_len)),
            std::string(text.substr(0, best)) + " " + std::string(text.substr(best + best_len))};
}

std::string split_payment_message(const rt::Value& vat, std::string_view nip, std::string_view invoice,
                                  std::string_view title) {
    if (!vat.is_number()) return {};
    const std::string v(
        rt::fmt::alltrim(rt::fmt::transform(rt::fmt::Num{vat.number(), {0, 2}}, "9999999999.99", rt::settings())));
    // Trimming before cutting keeps leading blanks from using up the 14 or 35 characters. The
    // title is added whole.
    return "/VAT/" + v + "/IDC/" + rt::fmt::left(rt::fmt::alltrim(nip), 14) + "/INV/" +
           rt::fmt::left(rt::fmt::alltrim(invoice), 35) + "/TXT/" + std::string(title);
}

std::string tax_payment_message(std::string_view id, std::string_view period, std::string_view form,
                                std::string_view title) {
    // The fields are cut as they come, without trimming, so blanks count towards the limits.
    return "/TI/" + rt::fmt::left(id, 14) + "/OKR/" + rt::fmt::left(period, 7) + "/SFP/" + rt::fmt::left(form, 6) +
           "/TXT/" + std::string(title);
}

std::string LONG2SHORT(std::string_view text, int width, int n) {
    std::string out;
    // Lines are numbered from 1; with n at 0 or below the result is empty.
    for (int i = 1; i <= n; ++i) out += text_line(text, width, i);
    return out;
}

}  // namespace hr
