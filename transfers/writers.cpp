/*
 * Exports a list of transfers as text files in the import layouts of various bank programs. Apart
 * from QOREKSPORT, which hands over to another module, each writer gives run a Format and a
 * builder; run asks for the file, has the builder fill a Content in memory, and only then opens
 * the file and writes the chunks. The field helpers throw FieldTooWide for a value that does not
 * fit, so building before opening keeps a refused run from touching the disk. The transfer number
 * shared through Content names the culprit, and the caller's count is set only after the commit.
 */
#include "transfers/writers.hpp"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/cpxchange.hpp"
#include "common/money.hpp"
#include "common/values.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/identity.hpp"
#include "transfers/qor_export.hpp"
#include "transfers/transfer_file.hpp"
#include "transfers/transfer_text.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using Records = std::vector<TransferRecord>;

// A value that does not fit its fixed field: the run is refused before anything is written.
struct FieldTooWide {
    // Counted from 1, as the user sees the list. It is 0 when the failure arose outside the
    // records, for instance in a closing total.
    int transfer;
    // The Polish name shown in the message, not a technical identifier.
    std::string field;
};

// The file's content, built whole before the file is opened. Each chunk counts the transfers it completes.
class Content {
public:
    // Holds the name of the standard being written next to its content.
    explicit Content(std::string standard) : standard_(std::move(standard)) {}
    // A code page of 0 leaves the bytes as they are; any other converts the text from code page
    // 852. Pass 0 for text that has already been converted, as PMINI_IBAN does. The line end is
    // added here, so callers must not add their own.
    void line(std::string text, int code_page = 0, int completes = 0) {
        chunks_.push_back({code_page == 0 ? std::move(text) : CPXCHANGE(text, kCp852, code_page), completes});
        chunks_.back().bytes += "\r\n";
    }
    // Neither converts nor ends the line. It serves pieces that bring their own line ends or mixed
    // code pages, such as the PHEUTHES header, and the lone closing byte of PRZELNOVUM.
    void raw(std::string bytes, int completes = 0) { chunks_.push_back({std::move(bytes), completes}); }
    // The transfer now being built (1-based), for the refusal's message.
    int transfer = 0;
    const std::string& standard() const { return standard_; }

    // completes is 0 for headers, totals and the inner lines of a record, and 1 for the line that
    // finishes a transfer. Where a record takes many lines, as in PMTMSCITI, only its last one may
    // carry the 1, or the count would be too high.
    struct Chunk {
        std::string bytes;
        int completes;
    };
    const std::vector<Chunk>& chunks() const { return chunks_; }

private:
    std::string standard_;
    // In file order; run writes them one after another exactly as they were added.
    std::vector<Chunk> chunks_;
};

// Marked as never returning, so a caller such as gr may use the tested value straight after the
// call without another branch.
[[noreturn]] void too_wide(const Content& c, std::string field) { throw FieldTooWide{c.transfer, std::move(field)}; }

// Quotes inside the text are left alone and would end the field early, so free text has to go
// through no_quotes or USZY2 first.
std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }
using rt::fmt::trimmed;
std::string up(std::string_view s) { return rt::upper(s); }
std::string left(std::string_view s, int n) { return rt::fmt::left(s, n); }
std::string padr(std::string_view s, int n) { return rt::fmt::padr(s, n); }
// Gives exactly n characters, losing whatever is longer. Meant for names, addresses and titles;
// for accounts and codes use fixed, which refuses instead of cutting.
std::string cut_pad(std::string_view s, int n) { return rt::fmt::padr(rt::fmt::left(s, n), n); }
std::string no_quotes(std::string_view s) { return rt::fmt::strtran(s, "\"", ""); }
// Expects 0 to 99; 7 becomes "07".
std::string two(int v) { return rt::fmt::padl(std::to_string(v), 2, '0'); }
std::string four(int v) { return rt::fmt::padl(std::to_string(v), 4, '0'); }

// A date with its parts in the given order: "ymd", "dmy", "mdy" ...; yy takes two digits of the year.
std::string date_text(rt::Date d, std::string_view order, std::string_view sep, bool two_digit_year = false) {
    // The separator goes in front of each part but the first, which is recognised by the text
    // still being empty. For 7 March 2024, "dmy" with "/" gives 07/03/2024, and with a two-digit
    // year 07/03/24.
    const rt::Ymd y = d.ymd();
    std::string out;
    for (char part : order) {
        if (!out.empty()) out += sep;
        if (part == 'y') out += two_digit_year ? two(y.year % 100) : four(y.year);
        if (part == 'm') out += two(y.month);
        if (part == 'd') out += two(y.day);
    }
    return out;
}
std::string yyyymmdd(rt::Date d) { return date_text(d, "ymd", ""); }

// The amount through a numeric picture; a value the picture cannot hold refuses the run.
std::string pict(const Content& c, double amount, std::string_view picture, std::string_view field) {
    // The amount is rounded to two decimals before the picture is applied. transform fills the
    // field with asterisks when the number has no room, so an asterisk is the sign of overflow:
    // "9999999999.99" holds ten digits before the point, and 12345678901.00 refuses the run.
    const std::string s = rt::fmt::transform(rt::fmt::Num{XROUND(amount, 2), {0, 2}}, picture, rt::settings());
    if (s.find('*') != std::string::npos) too_wide(c, std::string(field));
    return s;
}
// For layouts with separators. pict itself returns the full width of the picture with leading
// blanks, which the fixed-width layouts need to keep their columns.
std::string pict_trim(const Content& c, double amount, std::string_view picture, std::string_view field) {
    return trimmed(pict(c, amount, picture, field));
}
// Replaces every point in the text, so it belongs on a formatted amount and not on free text.
std::string comma_decimal(std::string s) { return rt::fmt::strtran(s, ".", ","); }

// Whole grosze avoid adding up fractions that binary numbers cannot hold exactly: 1.15 becomes
// 115, and totals are then sums of integers. An amount that grosze cannot represent refuses the
// run under the given field name.
std::int64_t gr(const Content& c, double amount, std::string_view field = "kwota") {
    const std::optional<std::int64_t> g = grosze(amount);
    if (!g) too_wide(c, std::string(field));
    return *g;
}
// Zero-padded on the left to the width; a longer text refuses the run.
std::string zeros(const Content& c, std::string_view text, int width, std::string_view field) {
    // The length is tested before the padding so that no digit can be lost unnoticed. With width
    // 8, "1020" gives "00001020", an empty text gives eight zeros, and nine digits refuse the run.
    if (static_cast<int>(text.size()) > width) too_wide(c, std::string(field));
    return rt::fmt::padl(text, width, '0');
}
// Expects v of zero or more, since the zeros are put in front of whatever to_string returns.
std::string zeros(const Content& c, std::int64_t v, int width, std::string_view field) {
    return zeros(c, std::to_string(v), width, field);
}
// Padded with blanks to the width; a longer text refuses the run (accounts and codes are never cut).
std::string fixed(const Content& c, std::string_view text, int width, std::string_view field) {
    // The size in bytes equals the number of characters here because the texts are in a
    // single-byte code page.
    if (static_cast<int>(text.size()) > width) too_wide(c, std::string(field));
    return padr(text, width);
}

// The first record's payer account names the bank whose default folder is offered.
std::string export_folder(const Records& list) {
    // The first six characters are taken from the account as it is stored, blanks included. An
    // empty list, or a bank without a folder, gives an empty text, and the dialog then gets no
    // default folder.
    if (list.empty()) return {};
    return trimmed(ABANKPATHSCAN(left(list.front().text(kPayerAccount), 6)).value_or(""));
}

// What differs between the layouts before any content exists: the file extension, whether the user
// may add to an existing file, the suggested name, and whether the extension is asked for.
struct Format {
    std::string extension;
    // Off unless a layout turns it on. The layouts with a closing total leave it off, since a
    // second batch would end up behind the first one's totals.
    bool append = false;
    std::string default_name;
    bool ask_extension = true;
};

using Builder = std::function<void(Content&, const Records&, const OutputChoice&)>;

// The common run: the file dialog, the content, the file written whole or put back.
bool run(const rt::Value& transfers, int& count, const WriterCall& call, const Format& f, const Builder& build) {
    // Cleared before anything can fail, so each of the early returns below leaves the caller with
    // 0.
    count = 0;
    const Records list = transfer_records(transfers);
    OutputRequest request;
    request.extension = f.extension;
    request.folder = export_folder(list);
    request.default_name = f.default_name;
    request.ask_extension = f.ask_extension;
    request.allow_append = f.append;
    // The dialog comes before the building because the builder receives the choice: PRZELBGZZ
    // writes the file name into its header.
    const std::optional<OutputChoice> choice = choose_output(request);
    // Without a choice the run ends quietly; no message is shown, and the result is the same false
    // as after an error.
    if (!choice) return false;
    Content content(call.standard);
    // Only FieldTooWide is turned into a message; any other exception passes on to the caller. The
    // file has not been opened yet, so nothing has to be undone.
    try {
        build(content, list, *choice);
    } catch (const FieldTooWide& e) {
        transfer_ui().tell("Przelew "_cp + std::to_string(e.transfer) + ": pole " + e.field +
                           " nie mieści się w formacie "_cp + call.standard);
        return false;
    }
    // Reached only with complete content, so an existing file is not touched by a run that was
    // refused for a field.
    TransferFile file;
    if (!file.open(*choice)) {
        transfer_ui().tell("Nie można utworzyć zbioru "_cp + choice->file);
        return false;
    }
    int written = 0;
    for (const Content::Chunk& ch : content.chunks()) {
        // A failed write gives back the previous state of the file and ends with count still at 0,
        // even if some transfers had already been written.
        if (!file.write(ch.bytes)) {
            file.roll_back();
            return false;
        }
        written += ch.completes;
    }
    // The commit can fail as well, which is why the count is handed over only after it. An empty
    // list gets this far too: a file is made and the result is true with a count of 0.
    if (!file.commit()) return false;
    count = written;
    return true;
}

// Each record in turn, numbered for the messages.
template <class Fn>
void each(Content& c, const Records& list, Fn fn) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Set before fn runs, so a field helper that throws from inside it reports the right
        // record.
        c.transfer = static_cast<int>(i + 1);
        fn(list[i], c.transfer);
    }
    // Back to 0, so that an overflow in a total added afterwards is not blamed on the last
    // transfer. A builder that goes on to check data of the first record sets the number to 1
    // itself.
    c.transfer = 0;
}

// The split-payment title "/VAT/.../IDC/.../INV/.../TXT/" + text; the VAT with a decimal comma or point.
std::string split_title(const Content& c, const TransferRecord& r, bool comma, std::string_view text) {
    // The labels are fixed and only the VAT goes through a picture. With VAT 23, tax number
    // 1234567890, invoice FV/1, text "towar" and a comma the result is
    // /VAT/23,00/IDC/1234567890/INV/FV/1/TXT/towar. The caller cleans and cuts the text.
    std::string vat = pict_trim(c, r.number(kVat), "9999999999.99", "VAT");
    if (comma) vat = comma_decimal(vat);
    return "/VAT/" + vat + "/IDC/" + trimmed(r.text(kNip)) + "/INV/" + trimmed(r.text(kInvoice)) + "/TXT/" +
           std::string(text);
}

// The title lines 1..n at the width, trimmed, joined.
std::string title_lines(std::string_view text, int width, int n, std::string_view sep) {
    // Always writes n - 1 separators, whatever the length of the text, so the receiving side finds
    // a constant number of sub-lines: "abc" with n = 4 and "|" gives "abc|||". Words beyond line n
    // are lost.
    std::string out;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) out += sep;
        out += text_line_trimmed(text, width, i);
    }
    return out;
}

// ---------------------------------------------------------------- the Multicash family

// A name-and-address block: name lines 1 and 2 each followed by "|", then street part, "|", town part. An empty
// address keeps the name lines with empty street and town parts.
std::string name_block(std::string_view name, std::string_view address, int width, bool upper_address) {
    // Quotes are removed because the block is later put between quotes. The name is always in
    // capitals, the address only when asked for.
    std::string n = up(no_quotes(name));
    const AddressParts a = split_address(address);
    // split_address returns a single word as the town; here it moves to the street place and the
    // town stays empty. "Lipowa 5 00-950 Warszawa" gives "Lipowa 5|00-950 Warszawa" after the two
    // name lines, while "Warszawa" gives "Warszawa|".
    std::string street = a.words == 1 ? a.town : a.street;
    std::string town = a.words == 1 ? std::string() : a.town;
    if (upper_address) {
        street = up(street);
        town = up(town);
    }
    return text_line_trimmed(n, width, 1) + "|" + text_line_trimmed(n, width, 2) + "|" + no_quotes(street) + "|" +
           no_quotes(town);
}

// Writes one comma-separated line per transfer. The variant changes only the account spelling
// here; the code page was already chosen by PRZELMTC.
void multicash(Content& c, const Records& list, const WriterCall& call, int code_page) {
    // Only the pl variant puts the country letters before both accounts; in the others the prefix
    // is empty.
    const std::string pl = call.variant == WriterVariant::pl ? "PL" : "";
    each(c, list, [&](const TransferRecord& r, int) {
        const bool split = split_payment(list, r);
        std::string payer = account_digits(r.text(kPayerAccount));
        // Positions are counted from 1, so this drops the first two characters, the check digits.
        // Only the payer's account is shortened; the payee's keeps them.
        if (call.variant == WriterVariant::beta) payer = rt::fmt::substr(payer, 3);
        std::string title;
        if (split) {
            // The split title is one piece without "|", and the free text is cut to 33 characters
            // after cleaning so that it cannot crowd out the labelled parts.
            title = split_title(c, r, true, left(up(trimmed(no_quotes(r.text(kTitle)))), 33));
        } else {
            // Four lines of up to 35 characters broken at words, always with three bars. The
            // capitals are applied after the wrapping, which does not change the lengths in a
            // single-byte code page.
            title = up(title_lines(no_quotes(r.text(kTitle)), 35, 4, "|"));
        }
        // The amount goes out in whole grosze without a point, so 1234.50 is written as 123450.
        // The sort code comes from the account with blanks removed, so spacing in the stored
        // number does not matter.
        std::string s = "110," + yyyymmdd(r.date(kDate)) + "," + std::to_string(gr(c, r.number(kAmount))) + "," +
                        DZIELKONTO(r.text(kPayerAccount)).sort_code + ",0,";
        s += "\"" + pl + payer + "\",\"" + pl + left(account_digits(r.text(kPayeeAccount)), 34) + "\",";
        s += q(name_block(r.text(kPayerName), r.text(kPayerAddress), 35, false)) + ",";
        // The two blocks differ on purpose in width and case: payer names wrap at 35 with the
        // address left as typed, payee names at 30 with the address in capitals.
        s += q(name_block(r.text(kPayeeName), r.text(kPayeeAddress), 30, true)) + ",";
        s += "0," + DZIELKONTO(r.text(kPayeeAccount)).sort_code + ",";
        // The split_payment test made at the top of the lambda also decides the closing code, so
        // title layout and code always agree within a line.
        s += q(title) + ",\"\",\"\"," + q(split ? "53" : "51");
        c.line(s, code_page, 1);
    });
}

}  // namespace

bool PRZELMTC(const rt::Value& transfers, int& count, const WriterCall& call) {
    // Three outcomes: Windows-1250, plain ASCII letters, or 0, which leaves the text in code page
    // 852 for all other variants.
    const int code_page = call.variant == WriterVariant::cp1250      ? kCpWin1250
                          : call.variant == WriterVariant::no_polish ? kCpAscii
                                                                     : 0;
    // Only the bre variant changes the extension. Adding to an existing file is allowed because
    // the layout has neither header nor total; each line stands alone.
    const Format f{call.variant == WriterVariant::bre ? "BRE" : "PLI", true, "", true};
    return run(transfers, count, call, f,
               [&](Content& c, const Records& list, const OutputChoice&) { multicash(c, list, call, code_page); });
}

namespace {

// Unlike name_block, it cuts each part at 35 characters instead of wrapping the name at words, and
// leaves the case alone. It has three places with two bars between them; a one-word address again
// goes to the street place.
std::string bre_block(std::string_view name, std::string_view address) {
    const AddressParts a = split_address(address);
    const std::string street = a.words == 1 ? a.town : a.street;
    const std::string town = a.words == 1 ? std::string() : a.town;
    return left(no_quotes(name), 35) + "|" + left(no_quotes(street), 35) + "|" + left(no_quotes(town), 35);
}

}  // namespace

bool PRZELBREMC(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"BRE", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   each(c, list, [&](const TransferRecord& r, int) {
                       const bool split = split_payment(list, r);
                       // Colons and quotes are removed from the title before split_title adds its
                       // labels and slashes.
                       const std::string text = rt::fmt::strtran(no_quotes(r.text(kTitle)), ":", "");
                       // In a split payment the labels and the text are wrapped together into four
                       // lines of 35, so long labels leave less room for the text. In multicash
                       // the text is cut to 33 instead and nothing is wrapped.
                       const std::string title = title_lines(split ? split_title(c, r, true, text) : text, 35, 4, "|");
                       // The split flag is used three times for one line: for the title, for the
                       // record type at its start and for the code at its end. The three belong
                       // together.
                       std::string s = std::string(split ? "210," : "110,") + yyyymmdd(r.date(kDate)) + "," +
                                       std::to_string(gr(c, r.number(kAmount))) + "," +
                                       DZIELKONTO(r.text(kPayerAccount)).sort_code + ",0,";
                       s += "\"" + account_digits(r.text(kPayerAccount)) + "\",\"" +
                            left(account_digits(r.text(kPayeeAccount)), 34) + "\",";
                       s += q(bre_block(r.text(kPayerName), r.text(kPayerAddress))) + ",";
                       // The payee block gets one more bar, an empty fourth place, which the payer
                       // block does not have.
                       s += q(bre_block(r.text(kPayeeName), r.text(kPayeeAddress)) + "|") + ",";
                       s += "0," + DZIELKONTO(r.text(kPayeeAccount)).sort_code + ",";
                       s += q(title) + ",\"\",\"\"," + q(split ? "53" : "51");
                       c.line(s, 0, 1);
                   });
               });
}

bool PRZELZORBA(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(
        transfers, count, call, {"001", false, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            // Nothing is added for an empty list, as front() needs at least one record. run still
            // creates the file, without content.
            if (list.empty()) return;
            // The four pieces of an account cut at "-", already padded to their widths of 8, 8, 7
            // and 13.
            struct Parts {
                std::string a, b, c, d;
            };
            auto parts = [&](std::string_view account, std::string_view what) {
                const std::string acc = account_digits(account);
                // A missing part comes out as zeros and a part that is too long refuses the run.
                // "111-22" becomes 00000111, 00000022, seven zeros and thirteen zeros.
                return Parts{zeros(c, dash_part(acc, 1), 8, what), zeros(c, dash_part(acc, 2), 8, what),
                             zeros(c, dash_part(acc, 3), 7, what), zeros(c, dash_part(acc, 4), 13, what)};
            };
            // The longest part has 13 digits, which a double still holds exactly, so going through
            // val loses nothing.
            auto num = [](const std::string& digits) { return static_cast<std::int64_t>(rt::fmt::val(digits).value); };
            // The payer account is read outside each, so the number is set by hand; an account
            // that does not fit is then reported as belonging to transfer 1.
            c.transfer = 1;
            const Parts p = parts(list.front().text(kPayerAccount), "rachunek zleceniodawcy");
            // The header's total covers the first 120 transfers, added in whole grosze.
            std::int64_t total = 0;
            for (std::size_t i = 0; i < list.size() && i < 120; ++i) {
                c.transfer = static_cast<int>(i + 1);
                // Adds up the grosze; the call after it is made only for its check, so that an
                // amount of more than 13 digits is reported with its own transfer number and not
                // as a bad total.
                total += gr(c, list[i].number(kAmount));
                (void)zeros(c, gr(c, list[i].number(kAmount)), 13, "kwota");
            }
            c.transfer = 0;
            // The common 45 characters at the start of the header and of every transfer line.
            const std::string head = p.a + p.b + "000000" + p.c + p.d + "000";
            // The header has the same 523 characters as a transfer line. The 210 blanks stand
            // where name, address and title go, the 52 zeros cover the payee account, and the 140
            // blanks the payee name and address. When a width changes, both lines must change.
            c.line(head + std::string(210, ' ') + std::string(52, '0') + std::string(140, ' ') + std::string(23, '0') +
                   zeros(c, total, 13, "suma") + std::string(25, '0') +
                   zeros(c, total + num(p.a) + num(p.b) + num(p.c), 15, "suma"));
            // Payer name and address are taken from the first record for all lines, in step with
            // the account in head. Title, amount, date and payee come from each record.
            const TransferRecord& first = list.front();
            each(c, list, [&](const TransferRecord& r, int) {
                const Parts e = parts(r.text(kPayeeAccount), "rachunek odbiorcy");
                const std::int64_t g = gr(c, r.number(kAmount));
                // Fixed columns: three texts of 70, the payee account as 52 digits, two more texts
                // of 70, the amount at 13 and the date. The last 15 digits are the amount in
                // grosze plus the four payer account parts read as numbers, so they depend on the
                // padded parts staying numeric.
                c.line(head + cut_pad(trimmed(first.text(kPayerName)), 70) +
                           cut_pad(trimmed(first.text(kPayerAddress)), 70) + cut_pad(trimmed(r.text(kTitle)), 70) +
                           e.a + e.b + "000000" + e.c + e.d + "0000000000" + cut_pad(trimmed(r.text(kPayeeName)), 70) +
                           cut_pad(trimmed(r.text(kPayeeAddress)), 70) + std::string(23, '0') +
                           zeros(c, g, 13, "kwota") + std::string(9, '0') + yyyymmdd(r.date(kDate)) + "00000000" +
                           zeros(c, g + num(p.b) + num(p.a) + num(p.c) + num(p.d), 15, "suma kontrolna"),
                       0, 1);
            });
        });
}

bool PRZELBGZ(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"txt", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   if (list.empty()) return;
                   const std::string payer = account_digits(list.front().text(kPayerAccount));
                   // The payer's part is checked before the loop starts, so a refusal there names
                   // transfer 1.
                   c.transfer = 1;
                   const std::string s = zeros(c, dash_part(payer, 1), 8, "rachunek zleceniodawcy");
                   const std::size_t dash = payer.find('-');
                   // Everything after the first "-", further dashes included; an account without
                   // one gives an empty text. It is used only in the closing line.
                   const std::string rest = dash == std::string::npos ? std::string() : payer.substr(dash + 1);
                   std::int64_t total = 0;
                   each(c, list, [&](const TransferRecord& r, int) {
                       const std::string acc = r.text(kPayeeAccount);
                       // Takes the account as two halves of 30 characters and trims each, so a
                       // number stored as two padded lines becomes one without a gap in the
                       // middle.
                       const std::string payee = trimmed(left(acc, 30)) + trimmed(rt::fmt::substr(acc, 31, 30));
                       const std::vector<std::string> parts = dash_parts(payee);
                       std::string p3;
                       // More than two parts means there are at least two dashes, so both searches
                       // below succeed. The text after the second dash is kept whole: "a-b-c-d"
                       // gives "c-d".
                       if (parts.size() > 2) {
                           const std::size_t second = payee.find('-', payee.find('-') + 1);
                           p3 = payee.substr(second + 1);
                       }
                       const std::int64_t g = gr(c, r.number(kAmount));
                       total += g;
                       c.line(s + "," + zeros(c, dash_part(payee, 2), 8, "rachunek odbiorcy") + "," + q(p3) + "," +
                                  q("1") + ",111," + q(date_text(r.date(kDate), "ymd", "/")) + "," + std::to_string(g),
                              0, 1);
                   });
                   // The closing line carries the number of transfers, the rest of the payer
                   // account, the date of the last transfer and the total with a minus sign, so
                   // the amounts of the whole file add up to zero: lines of 1000 and 2000 are
                   // followed by -3000.
                   c.line(s + "," + std::to_string(list.size()) + "," + q(rest) + "," + q("1") + ",111," +
                          q(date_text(list.back().date(kDate), "ymd", "/")) + ",-" + std::to_string(total));
               });
}

bool PRZELNOVUM(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(
        transfers, count, call, {"imp", false, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            if (list.empty()) return;
            // The first payer account cut at "-": parts 1 to 4 (the fourth ends at "-", or at "/" when no "-"
            // follows) and the rest.
            const std::string acc = list.front().text(kPayerAccount);
            // Starts with four empty parts, so an account with fewer dashes leaves the later ones
            // empty and they are written as blanks.
            std::vector<std::string> part(4);
            std::size_t pos = 0;
            for (int i = 0; i < 4 && pos <= acc.size(); ++i) {
                std::size_t end = acc.find('-', pos);
                // Only the fourth part may end at "/", and only when no further "-" exists.
                // "11112222-3333-44-555/66" therefore gives the parts 11112222, 3333, 44 and 555
                // with 66 as the rest, just as with "-66" at the end.
                if (i == 3 && end == std::string::npos) end = acc.find('/', pos);
                part[static_cast<std::size_t>(i)] =
                    acc.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
                // One past the end marks that the account is used up: it stops the loop and also
                // makes the rest below empty.
                pos = end == std::string::npos ? acc.size() + 1 : end + 1;
            }
            const std::string rest = pos <= acc.size() ? acc.substr(pos) : std::string();
            each(c, list, [&](const TransferRecord& r, int) {
                // Right-aligned in 19 characters with two decimals. str gives asterisks when the
                // number has no room, so the test that follows looks for both a longer text and an
                // asterisk.
                const std::string amount = rt::fmt::str(XROUND(r.number(kAmount), 2), 19, 2);
                if (amount.size() > 19 || amount.find('*') != std::string::npos) too_wide(c, "kwota");
                // Here the accounts are those of the record itself, in 34 characters each, while
                // the account parts further on come from the first record.
                std::string s = amount + fixed(c, r.text(kPayerAccount), 34, "rachunek zleceniodawcy") +
                                fixed(c, r.text(kPayeeAccount), 34, "rachunek odbiorcy");
                // Each of the four texts takes two lines of 35, padded with blanks even when
                // empty, which keeps the later columns in place.
                for (int item : {kPayerName, kPayerAddress, kPayeeName, kPayeeAddress})
                    s += text_line(r.text(item), 35, 1) + text_line(r.text(item), 35, 2);
                for (int i = 1; i <= 4; ++i) s += text_line(r.text(kTitle), 35, i);
                // The parts are written in the order third, fourth, second, rest, and not as they
                // stand in the account; the first is not repeated here. With these widths every
                // line has 691 characters before the line end, so a changed width moves everything
                // after it.
                s += fixed(c, part[2], 6, "rachunek zleceniodawcy") + fixed(c, part[3], 15, "rachunek zleceniodawcy") +
                     fixed(c, part[1], 6, "rachunek zleceniodawcy") + fixed(c, rest, 5, "rachunek zleceniodawcy") +
                     std::string(13, ' ') + fixed(c, dash_part(r.text(kPayeeAccount), 1), 8, "rachunek odbiorcy") +
                     std::string(8, ' ') + "PLN" + std::string(67, ' ') + cut_pad(r.text(kPayeeBank), 30) +
                     std::string(18, ' ') + "FF9 0";
                c.line(s, 0, 1);
            });
            // The closing byte 0x1A is the DOS end-of-file mark. It goes in raw so that no line
            // end follows it.
            c.raw(std::string(1, '\x1a'));
        });
}

namespace {

// Pieces of `width` characters, at most `n`.
std::vector<std::string> pieces(std::string_view text, int width, int n) {
    // Cuts by position and not at words, and drops what does not fit in n pieces: 80 characters
    // with width 34 and n = 3 give 34, 34 and 12. An empty text gives no pieces at all.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size() && static_cast<int>(out.size()) < n; i += static_cast<std::size_t>(width))
        out.emplace_back(text.substr(i, static_cast<std::size_t>(width)));
    return out;
}

// Puts the separator only between existing pieces, so unlike title_lines the number of separators
// varies with the length of the text.
std::string joined(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(sep) : std::string()) + parts[i];
    return out;
}

// Gives "" past the end, so callers can ask for a second or third piece without knowing how many
// there are.
std::string piece(const std::vector<std::string>& parts, std::size_t i) { return i < parts.size() ? parts[i] : ""; }

// Złote with a decimal comma ("0,50", "1234,50").
std::string zlote_comma(const Content& c, double amount) {
    // The point in the picture fixes two decimals and only then becomes a comma, so 1234.5 gives
    // "1234,50".
    return comma_decimal(pict_trim(c, amount, "99999999999999.99", "kwota"));
}

}  // namespace

bool PVIDEOTEL(const rt::Value& transfers, int& count, const WriterCall& call) {
    // Two variants, no_polish and ipko, get plain ASCII letters and no quotes; all others get
    // Windows-1250 with the quotes doubled. One flag drives both the cleaning and the code page.
    const bool plain_letters = call.variant == WriterVariant::no_polish || call.variant == WriterVariant::ipko;
    const int code_page = plain_letters ? kCpAscii : kCpWin1250;
    return run(
        transfers, count, call, {"imp", true, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            each(c, list, [&](const TransferRecord& r, int) {
                std::string name = r.text(kPayeeName);
                // A short name is filled up to 34 characters so that, as long as the cleaning
                // below does not change its length, the address starts in the second piece of 34.
                // A longer name simply runs on into it.
                if (name.size() < 34) name = padr(name, 34);
                std::string payee = name + " " + r.text(kPayeeAddress);
                std::string payer = r.text(kPayerName);
                std::string title = r.text(kTitle);
                if (plain_letters) {
                    // The payee also loses its dashes, those of the postal code included; payer
                    // and title lose only the quotes.
                    payee = rt::fmt::strtran(no_quotes(payee), "-", "");
                    payer = no_quotes(payer);
                    title = no_quotes(title);
                } else {
                    // The quotes are doubled before the text is cut into pieces, so each added
                    // quote counts towards the width.
                    payee = USZY2(payee);
                    payer = USZY2(payer);
                    title = USZY2(title);
                }
                // The labels are added after the cleaning, with a decimal point in the VAT. They
                // count towards the four pieces of 35 below, so the end of a long text falls away
                // and never the labels in front.
                if (split_payment(list, r)) title = split_title(c, r, false, title);
                const std::vector<std::string> payee_lines = pieces(payee, 34, 3);
                std::string s = "\"" + left(r.text(kPayeeBank), 35) + "\" \"" + joined(payee_lines, "???") + "\" ";
                // The account is written as stored, blanks included, and only cut to 35
                // characters. The code after it depends on the variant, and the amount is in złote
                // with a decimal point.
                s += "\"" + left(r.text(kPayeeAccount), 35) + "\" " +
                     (call.variant == WriterVariant::millenet ? "1 " : "75 ") +
                     trimmed(rt::fmt::str(XROUND(r.number(kAmount), 2), 20, 2));
                s += " \"" + left(r.text(kPayerBank), 35) + "\" \"" + joined(pieces(payer, 34, 3), "???") + "\" ";
                s += "\"" + left(r.text(kPayerAccount), 35) + "\" \"" + joined(pieces(title, 35, 4), "???") + "\"";
                s += " \"PLN\"";
                // The first payee piece is repeated at the end of the line as a short name; piece
                // returns "" when there is no text.
                const std::string first = left(piece(payee_lines, 0), 35);
                if (call.variant == WriterVariant::ipko) {
                    s += " " + q(first) + " " + " " + q(first) + " " + " " + q("") + " ";
                    s += split_payment(list, r) ? q(" VAT53") : q("WinKELP") + " ";
                } else {
                    const std::string rest =
                        piece(payee_lines, 1) + (piece(payee_lines, 2).empty() ? "" : "???" + piece(payee_lines, 2));
                    s += " " + q(first) + " " + q(rest) + " " + q("N") + " " + q("TQ-KELP") + " ";
                }
                c.line(s, code_page, 1);
            });
        });
}

bool PHEUTHES(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"imp", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   if (list.empty()) return;
                   const TransferRecord& f = list.front();
                   std::int64_t total = 0;
                   // A first pass over the list, because the header is written before the
                   // transfers and already needs their total. It also refuses an amount that
                   // cannot be converted, under its own number.
                   each(c, list, [&](const TransferRecord& r, int) { total += gr(c, r.number(kAmount)); });
                   // The header's last letter is stored in Windows-1250 whatever the rest is.
                   std::string head = "GRYFBANK PAKIET ZLECE\xD1\r\n";
                   head += "NB=" + f.text(kPayerBank) + "\r\n";
                   head += "NRB=" + f.text(kPayerAccount) + "\r\n";
                   head += "NF=" + f.text(kPayerName) + "\r\n";
                   head += "AF=" + f.text(kPayerAddress) + "\r\n";
                   head += "NKF=" + f.text(kPayerAccount) + "\r\n";
                   // The number of transfers is right-aligned in ten characters, unlike the plain
                   // number in PHEUTHPOB.
                   head += "LT=" + rt::fmt::padl(std::to_string(list.size()), 10) + "\r\n";
                   // The sum was made in whole grosze and is divided only for display: 12345
                   // becomes 123.45. The two line ends leave an empty line between header and
                   // transfers.
                   head += "ST=" + pict(c, static_cast<double>(total) / 100, "9999999999999.99", "suma") + "\r\n\r\n";
                   // Raw, because the text already has its line ends and its first line contains a
                   // byte in another code page that a conversion would change.
                   c.raw(head);
                   each(c, list, [&](const TransferRecord& r, int n) {
                       const std::string addr = r.text(kPayeeAddress);
                       // The fields are separated by semicolons, and empty ones are written out so
                       // the position of each later field stays the same. Name and two address
                       // lines share one quoted field with bars between them; the date has no
                       // separators, as 07032024.
                       std::string s = std::to_string(n) + ";" +
                                       q(left(r.text(kPayeeName), 40) + "|" + text_line_trimmed(addr, 32, 1) + "|" +
                                         text_line_trimmed(addr, 32, 2)) +
                                       ";" + r.text(kPayerAccount) + ";" + r.text(kPayeeAccount) + ";" +
                                       pict_trim(c, r.number(kAmount), "99999999999999.99", "kwota") + ";;" +
                                       q(title_lines(r.text(kTitle), 35, 4, "|")) + ";" + ";" + "ZLP" + ";" + ";" +
                                       q(left(r.text(kPayeeBank), 40)) + ";" +
                                       zeros(c, dash_part(r.text(kPayerAccount), 1), 8, "rachunek zleceniodawcy") +
                                       ";" + q("") + ";" + date_text(r.date(kDate), "dmy", "");
                       c.line(s, 0, 1);
                   });
               });
}

bool PHEUTHPOB(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(
        transfers, count, call, {"txt", false, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            if (list.empty()) return;
            const TransferRecord& f = list.front();
            std::int64_t total = 0;
            // The total is needed for the header, so the list is walked once for the sum and again
            // for the lines.
            each(c, list, [&](const TransferRecord& r, int) { total += gr(c, r.number(kAmount)); });
            // The pass above left the number at 0; it is set again because the payer's sort code
            // is checked next and belongs to the first record.
            c.transfer = 1;
            // The header takes its payer data, date and title from the first record alone, so a
            // list is expected to share them.
            c.line("GRYFBANK PAKIET TRANSAKCJI");
            c.line("NB=" + f.text(kPayerBank));
            c.line("NRB=" + zeros(c, dash_part(f.text(kPayerAccount), 1), 8, "rachunek zleceniodawcy"));
            c.line("NF=" + f.text(kPayerName));
            c.line("AF=" + f.text(kPayerAddress));
            c.line("NKF=" + f.text(kPayerAccount));
            c.line("TP=POBORY");
            c.line("DATA=" + date_text(f.date(kDate), "dmy", "/"));
            c.line("LT=" + std::to_string(list.size()));
            c.line("ST=" + zlote_comma(c, static_cast<double>(total) / 100));
            c.line("TEKST=" + up(f.text(kTitle)));
            each(c, list, [&](const TransferRecord& r, int n) {
                // The first word of the name moves behind the others: "AAA BBB CCC" is written as
                // "BBB CCC;AAA". A name of one word leaves the first of the two fields empty.
                const std::string name = trimmed(r.text(kPayeeName));
                const std::size_t blank = name.find(' ');
                const std::string first = name.substr(0, blank);
                const std::string rest = blank == std::string::npos ? std::string() : trimmed(name.substr(blank + 1));
                c.line(std::to_string(n) + ";" + rest + ";" + first + "; ;" + r.text(kPayeeAccount) + ";" +
                           zlote_comma(c, r.number(kAmount)) + ";" + "POBORY;",
                       0, 1);
            });
        });
}

bool PMTMSCITI(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"imp", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   each(c, list, [&](const TransferRecord& r, int) {
                       // A record is a sequence of short lines in which a number announces the
                       // value or values below it. It always takes 24 lines, since empty address
                       // and title lines are written as well; leaving them out would move the
                       // following numbers out of place.
                       for (const char* l : {"0", "11", "1", "REF-1", "2"}) c.line(l);
                       // Only the last ten characters of the payer account go out, while the payee
                       // account further down is written whole.
                       c.line(rt::fmt::right(account_digits(r.text(kPayerAccount)), 10));
                       c.line("3");
                       c.line(DZIELKONTO(r.text(kPayeeAccount)).sort_code);
                       c.line("4");
                       c.line(account_digits(r.text(kPayeeAccount)));
                       c.line("6");
                       // Name and address are joined first and wrapped together into three lines,
                       // so a short name leaves more room for the address.
                       const std::string who = up(trimmed(r.text(kPayeeName)) + " " + trimmed(r.text(kPayeeAddress)));
                       // Only the free-text lines are converted to ASCII; the others hold digits,
                       // signs and fixed codes.
                       for (int i = 1; i <= 3; ++i) c.line(text_line_trimmed(who, 35, i), kCpAscii);
                       c.line("7");
                       c.line(pict_trim(c, r.number(kAmount), "9999999999.99", "kwota"));
                       c.line("8");
                       c.line(date_text(r.date(kDate), "dmy", "/", true));
                       c.line("9");
                       // Colons become blanks instead of vanishing, so the words on both sides
                       // stay apart.
                       const std::string title = rt::fmt::strtran(up(r.text(kTitle)), ":", " ");
                       for (int i = 1; i <= 4; ++i) c.line(text_line_trimmed(title, 35, i), kCpAscii);
                       // The closing line of the record is the one that counts the transfer.
                       c.line("-1", 0, 1);
                   });
               });
}

namespace {

// Texts between "|", numbers plainly, separated by commas.
std::string minibank_line(const std::vector<rt::Value>& values, std::size_t from) {
    // The caller writes the first two values, the constant 1 and the number, by itself, so it
    // passes from = 2. The type of each value decides its form: the text "ab", the whole number 3
    // and the amount 12.5 give |ab|,3,12.50.
    std::string s;
    for (std::size_t i = from; i < values.size(); ++i) {
        if (i > from) s += ",";
        const rt::Value& v = values[i];
        if (v.is_text()) {
            // The declared number of decimals decides here and not the value, so an amount of 5
            // stored with two decimals is still written as 5.00.
            s += "|" + v.text() + "|";
        } else if (v.num().fmt.decimals == 0) {
            s += std::to_string(static_cast<long long>(v.number()));
        } else {
            s += trimmed(rt::fmt::transform(rt::fmt::Num{XROUND(v.number(), 2), {0, 2}}, "99999999999999999.99",
                                            rt::settings()));
        }
    }
    return s;
}

// Returns five parts whatever the account looks like. From the fifth on they are put together
// again with their dashes, so "a-b-c-d-e-f" ends in "e-f" and nothing is lost.
std::vector<std::string> five_dash_parts(std::string_view account) {
    std::vector<std::string> p = dash_parts(account);
    std::vector<std::string> out(5);
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i < 4) {
            out[i] = p[i];
        } else {
            out[4] += (i > 4 ? "-" : "") + p[i];
        }
    }
    return out;
}

std::string win1250(std::string_view s) { return CPXCHANGE(s, kCp852, kCpWin1250); }

}  // namespace

bool PMINIBANK(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(
        transfers, count, call, {"unl", false, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            if (list.empty()) return;
            // The payer account is split once, from the first record, and used for all lines.
            const std::vector<std::string> payer = five_dash_parts(account_digits(list.front().text(kPayerAccount)));
            each(c, list, [&](const TransferRecord& r, int n) {
                const std::vector<std::string> payee = five_dash_parts(account_digits(r.text(kPayeeAccount)));
                // The list starts with the line's first two fields, although they are printed
                // separately, so that the checksum is formed over them too.
                std::vector<rt::Value> v{rt::Value::integer(1), rt::Value::integer(n)};
                // The first part is cut at 10 characters and the other four at 12, for payer and
                // payee alike.
                for (std::size_t i = 0; i < 5; ++i) v.emplace_back(left(payer[i], i == 0 ? 10 : 12));
                for (std::size_t i = 0; i < 5; ++i) v.emplace_back(left(payee[i], i == 0 ? 10 : 12));
                v.emplace_back(left(r.text(kTitle), 140));
                // grosze serves only as a range test here; the amount itself is stored in złote
                // with two decimals, the form in which minibank_line prints it.
                if (!grosze(r.number(kAmount))) too_wide(c, "kwota");
                v.emplace_back(rt::Value::number(XROUND(r.number(kAmount), 2), 2));
                v.emplace_back("PLN");
                v.emplace_back(left(r.text(kPayeeName) + " " + r.text(kPayeeAddress), 140));
                // Taken when the list is complete and in the order of the fields. A value added to
                // v after this point would be printed but missing from the sum.
                const std::int64_t sum = CKONTMI(v);
                c.line("1," + std::to_string(n) + "," + minibank_line(v, 2) + "," + std::to_string(sum), 0, 1);
            });
        });
}

bool PMINI_IBAN(const rt::Value& transfers, int& count, const WriterCall& call) {
    const bool uni = call.variant == WriterVariant::uni;
    return run(transfers, count, call, {uni ? "uni" : "unl", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   if (list.empty()) return;
                   const std::string payer_account = list.front().text(kPayerAccount);
                   // Payer data comes from the first record, as in PMINIBANK, but is cut at fixed
                   // NRB positions instead of at dashes.
                   const NrbParts payer = DZIELKONTO(payer_account);
                   each(c, list, [&](const TransferRecord& r, int n) {
                       const NrbParts payee = DZIELKONTO(r.text(kPayeeAccount));
                       if (!grosze(r.number(kAmount))) too_wide(c, "kwota");
                       const rt::Value amount = rt::Value::number(XROUND(r.number(kAmount), 2), 2);
                       std::vector<rt::Value> v{rt::Value::integer(1), rt::Value::integer(n)};
                       // Cuts to 140 characters and converts to Windows-1250 while the value is
                       // being made, so the checksum is formed over the bytes that go into the
                       // file. That is why the finished line is added without a code page.
                       auto text = [](std::string_view s) { return rt::Value(win1250(left(s, 140))); };
                       if (uni) {
                           // Bars are removed from the free text because minibank_line uses them
                           // to enclose texts; one inside would end the field early.
                           auto plain = [&](std::string_view s) { return text(rt::fmt::strtran(s, "|", "")); };
                           v.emplace_back(payer.sort_code);
                           v.emplace_back("PL" + account_digits(payer_account));
                           v.emplace_back(payee.sort_code);
                           v.emplace_back("PL" + account_digits(r.text(kPayeeAccount)));
                           v.push_back(plain(r.text(kPayeeName)));
                           v.push_back(plain(r.text(kTitle)));
                           v.push_back(amount);
                           v.emplace_back("PLN");
                           v.push_back(plain(r.text(kPayeeName) + " " + r.text(kPayeeAddress)));
                           v.emplace_back("");
                           v.emplace_back("");
                           v.emplace_back("");
                           // The title is searched for the fixed wages phrase, converted by _cp to
                           // the program's code page so that its Polish letters match the record.
                           // Found gives 1, otherwise 2.
                           const bool wages = r.text(kTitle).find("płace za m-c "_cp) != std::string::npos;
                           v.push_back(rt::Value::integer(wages ? 1 : 2));
                           v.emplace_back(date_text(r.date(kDate), "ymd", "/"));
                           (void)CKONTMI(v);
                           // The checksum is not part of this layout: the line ends with an empty field.
                           c.line("1," + std::to_string(n) + "," + minibank_line(v, 2) + ",", 0, 1);
                           return;
                       }
                       // Both accounts go in the same way, five fields each: sort code, "PL" with
                       // the check digits, the two number parts and the rest. The payer must come
                       // first, since the fields have no labels.
                       for (const NrbParts* p : {&payer, &payee}) {
                           v.emplace_back(p->sort_code);
                           v.emplace_back("PL" + p->check);
                           v.emplace_back(p->middle);
                           v.emplace_back(p->last);
                           v.emplace_back(p->rest);
                       }
                       v.push_back(text(r.text(kTitle)));
                       v.push_back(amount);
                       v.emplace_back("PLN");
                       v.push_back(text(r.text(kPayeeName) + " " + r.text(kPayeeAddress)));
                       const std::int64_t sum = CKONTMI(v);
                       c.line("1," + std::to_string(n) + "," + minibank_line(v, 2) + "," + std::to_string(sum), 0, 1);
                   });
               });
}

bool PNETBANK(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"txt", true, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   each(c, list, [&](const TransferRecord& r, int) {
                       const std::string title = r.text(kTitle);
                       std::string s = ",," + q(account_digits(r.text(kPayerAccount))) + "," +
                                       q(account_digits(r.text(kPayeeAccount))) + "," +
                                       pict_trim(c, r.number(kAmount), "99999999999.99", "kwota") + ",111," +
                                       yyyymmdd(r.date(kDate)) + ",1,1,";
                       // No customer table is open in this module, so the customer code of payments stays empty.
                       std::string k;
                       // The wording of the title picks two codes. A payment phrase or a blank
                       // title is tested first and wins over the wages phrase. Each of the three
                       // branches adds exactly two fields, so the later ones keep their places.
                       if (title.find("zapłaty za"_cp) != std::string::npos || trimmed(title).empty()) {
                           s += "593,43,";
                       } else if (title.find("płace za m-c "_cp) != std::string::npos) {
                           const std::string name = trimmed(r.text(kPayeeName));
                           // For wages the first word of the payee name is kept and used twice
                           // further on, once plain and once in quotes; a name without a blank is
                           // taken whole.
                           k = name.substr(0, name.find(' '));
                           s += "559,60,";
                       } else {
                           s += ",,";
                       }
                       const std::string t = TYTNETB(title);
                       for (int i = 1; i <= 4; ++i) {
                           const std::string l = text_line_trimmed(t, 30, i);
                           // Four title fields always result. An empty line becomes an empty field
                           // without quotes.
                           s += l.empty() ? "," : q(l) + ",";
                       }
                       s += ",,,,,,,";
                       const AddressParts a = split_address(r.text(kPayeeAddress));
                       // Collects the words of the address. The blank added at the end closes the
                       // last word, which would otherwise never be stored, and runs of blanks make
                       // no empty words.
                       const std::vector<std::string> w = [&] {
                           std::vector<std::string> out;
                           std::string word;
                           for (char ch : std::string(trimmed(r.text(kPayeeAddress))) + " ") {
                               if (ch == ' ') {
                                   if (!word.empty()) out.push_back(word);
                                   word.clear();
                               } else {
                                   word += ch;
                               }
                           }
                           return out;
                       }();
                       // Takes the last two words, next to last first: "Lipowa 5 00-950 Warszawa"
                       // gives 00-950 and Warszawa. With fewer than two words both fields stay
                       // empty.
                       if (w.size() >= 2) {
                           s += q(TYTNETB(w[w.size() - 2])) + "," + q(TYTNETB(w.back())) + ",";
                       } else {
                           s += ",,";
                       }
                       s += ",,,,,,,,,,,," + k + ",,,," + DZIELKONTO(r.text(kPayeeAccount)).sort_code +
                            ",,,,111,,0,1,0," + q(k) + "," + q(left(TYTNETA(r.text(kPayeeName), "'"), 35)) + ",,";
                       // With two words or more the town part comes first and the street second. A
                       // single word goes into the second place, so either branch adds two fields.
                       if (w.size() >= 2) {
                           s += q(TYTNETB(a.town)) + "," + q(TYTNETB(a.street)) + ",";
                       } else {
                           s += "," + q(TYTNETB(w.empty() ? std::string() : w.front())) + ",";
                       }
                       s += ",,,1";
                       c.line(s, kCpWin1250, 1);
                   });
               });
}

bool PGONIEC(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"txt", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   each(c, list, [&](const TransferRecord& r, int) {
                       // Each line is fixed-width with 1060 characters before the line end,
                       // including the 198 blanks after the title and the 325 at the end. A change
                       // to one width has to be made up elsewhere or the later columns move.
                       std::string s(21, ' ');
                       for (int i = 1; i <= 2; ++i) s += text_line(r.text(kPayeeName), 35, i);
                       for (int i = 1; i <= 2; ++i) s += text_line(r.text(kPayeeAddress), 35, i);
                       for (int i = 1; i <= 4; ++i) s += text_line(r.text(kPayeeBank), 35, i);
                       s += fixed(c, r.text(kPayeeAccount), 34, "rachunek odbiorcy");
                       // Uses pict and not pict_trim, since the leading blanks are what keeps the
                       // amount 15 characters wide. The date follows as year, month and day in two
                       // digits each.
                       s += pict(c, r.number(kAmount), "999999999999.99", "kwota") + "PLN" +
                            date_text(r.date(kDate), "ymd", ".", true);
                       // Trimmed and then padded again, so that each title line starts at the left
                       // edge of its column even if the wrapped text began with a blank.
                       for (int i = 1; i <= 4; ++i) s += padr(text_line_trimmed(r.text(kTitle), 35, i), 35);
                       s += std::string(198, ' ') + fixed(c, r.text(kPayerAccount), 34, "rachunek zleceniodawcy") +
                            "PZ" + std::string(325, ' ');
                       c.line(s, kCpWin1250, 1);
                   });
               });
}

namespace {

// DefCOM2000 and SoloCorporate: the date month first, the year in four digits unless they are off.
void pipe_lines(Content& c, const Records& list, bool solo) {
    c.line("Zlecenia|IBM_LATIN2");
    each(c, list, [&](const TransferRecord& r, int) {
        // Follows the program's century setting: with it on, 7 March 2024 is 03/07/2024, otherwise
        // 03/07/24. The same list can thus give different files under different settings.
        std::string s = date_text(r.date(kDate), "mdy", "/", !rt::settings().century) + "|" +
                        pict_trim(c, r.number(kAmount), "999999999999.99", "kwota") + "|" + r.text(kPayerAccount) +
                        "|" + r.text(kPayeeAccount);
        for (int i = 1; i <= 2; ++i) {
            // The two formats share the text but not the padding: SoloCorporate gets trimmed
            // lines, DefCOM2000 lines filled to 35. A trimmed line that is empty becomes one
            // blank, so no field is left without a character.
            const std::string l = solo ? text_line_trimmed(r.text(kTitle), 35, i) : text_line(r.text(kTitle), 35, i);
            s += "|" + (l.empty() ? std::string(" ") : l);
        }
        if (solo) s += "|KRA|PLN|E| | ";
        c.line(s, 0, 1);
    });
}

}  // namespace

bool DEFCOM2(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"txt", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) { pipe_lines(c, list, false); });
}

bool SOLOCORP(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"txt", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) { pipe_lines(c, list, true); });
}

bool PPKOBPLI(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(
        transfers, count, call, {"txt", false, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            if (list.empty()) return;
            // Set by hand for the check of the payer's sort code, which starts every line
            // including the last.
            c.transfer = 1;
            const std::string s =
                zeros(c, dash_part(account_digits(list.front().text(kPayerAccount)), 1), 8, "rachunek zleceniodawcy");
            std::int64_t total = 0;
            each(c, list, [&](const TransferRecord& r, int) {
                const std::string acc = r.text(kPayeeAccount);
                // Joins the two 30-character halves of the stored account and removes the
                // remaining blanks before it is cut at the dashes.
                const std::string payee =
                    account_digits(trimmed(left(acc, 30)) + trimmed(rt::fmt::substr(acc, 31, 30)));
                const std::int64_t g = gr(c, r.number(kAmount));
                total += g;
                // The account parts two to four at widths 12, 5 and 12, then the amount at 19,
                // make a line of 56 digits without separators. A missing part is filled with
                // zeros.
                c.line(s + zeros(c, dash_part(payee, 2), 12, "rachunek odbiorcy") +
                           zeros(c, dash_part(payee, 3), 5, "rachunek odbiorcy") +
                           zeros(c, dash_part(payee, 4), 12, "rachunek odbiorcy") + zeros(c, g, 19, "kwota"),
                       0, 1);
            });
            // The total line has the same 56 places: 17 zeros cover the second and third account
            // parts, the number of transfers stands in place of the fourth, and the total in place
            // of the amount.
            c.line(s + std::string(17, '0') + zeros(c, static_cast<std::int64_t>(list.size()), 12, "liczba") +
                   zeros(c, total, 19, "suma"));
        });
}

bool TERMIT(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"TXT", false, "ZLECIMP", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   if (list.empty()) return;
                   // The payer account and its sort code come from the first record for every
                   // line.
                   const TransferRecord& f = list.front();
                   each(c, list, [&](const TransferRecord& r, int) {
                       const std::int64_t g = gr(c, r.number(kAmount));
                       // The columns add up to 336 characters. Codes and accounts go through fixed
                       // and refuse the run when too long, while names, addresses and the title
                       // may lose their ends.
                       std::string s =
                           fixed(c, DZIELKONTO(f.text(kPayerAccount)).sort_code, 8, "rachunek zleceniodawcy") +
                           fixed(c, account_digits(f.text(kPayerAccount)), 34, "rachunek zleceniodawcy") +
                           fixed(c, DZIELKONTO(r.text(kPayeeAccount)).sort_code, 8, "rachunek odbiorcy") +
                           fixed(c, account_digits(r.text(kPayeeAccount)), 34, "rachunek odbiorcy") +
                           cut_pad(r.text(kPayeeName), 54) + cut_pad(r.text(kPayeeAddress), 54) +
                           text_line(r.text(kTitle), 54, 1) + text_line(r.text(kTitle), 54, 2) + "000" +
                           zeros(c, g / 100, 13, "kwota") + "," + rt::fmt::padl(std::to_string(g % 100), 2, '0') + "E" +
                           std::string(16, ' ');
                       c.line(s, kCpWin1250, 1);
                   });
               });
}

bool INTEGRUM(const rt::Value& transfers, int& count, const WriterCall& call) {
    const bool plain = call.variant == WriterVariant::no_polish;
    return run(
        transfers, count, call, {"CSV", false, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            each(c, list, [&](const TransferRecord& r, int) {
                // The "&" is removed before the cut to 35, so removed signs free room for others.
                // The same name is used in two fields of the line.
                const std::string name = left(rt::fmt::strtran(r.text(kPayeeName), "&", ""), 35);
                const std::string addr = rt::fmt::strtran(r.text(kPayeeAddress), "-", "");
                std::string s = name + ";" + left(r.text(kPayeeAccount), 35) + ";" + name + ";";
                // Three address fields are written whether or not there is text for them, which
                // keeps the title in its place.
                for (int i = 1; i <= 3; ++i) s += text_line_trimmed(addr, 35, i) + ";";
                s += left(r.text(kTitle), 140) + ";" + pict_trim(c, r.number(kAmount), "99999999999999.99", "kwota");
                // Quotes are taken out of the finished line, so in this variant they disappear
                // from the account and title as well. The other variants keep them and the
                // original code page.
                if (plain) s = no_quotes(s);
                c.line(s, plain ? kCpAscii : 0, 1);
            });
        });
}

bool KREDYTBANK(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"CSV", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   each(c, list, [&](const TransferRecord& r, int) {
                       // Semicolons are removed from title and name because they separate the
                       // fields; one left in the title would push the amount into the next column.
                       c.line(rt::fmt::strtran(r.text(kTitle), ";", "") + ";" +
                                  pict_trim(c, r.number(kAmount), "99999999999999.99", "kwota") + ";PLN;" +
                                  rt::fmt::strtran(r.text(kPayeeName), ";", "") + ";" + r.text(kPayeeAccount),
                              kCpWin1250, 1);
                   });
               });
}

namespace {

// The address cut at its next-to-last blank: the part before it and the part from it on.
std::pair<std::string, std::string> street_and_town(std::string_view address) {
    const std::string a = trimmed(address);
    const std::size_t last = a.rfind(' ');
    // The test for 0 keeps last - 1 from wrapping round to the largest index. Fewer than two
    // blanks mean there is nothing to cut.
    const std::size_t cut = last == std::string::npos || last == 0 ? std::string::npos : a.rfind(' ', last - 1);
    if (cut == std::string::npos) return {"", a};
    // The second part starts with the blank at which it was cut: "Lipowa 5 00-950 Warszawa" gives
    // "Lipowa 5" and " 00-950 Warszawa". An address too short to cut goes whole into the town
    // part, with an empty street.
    return {a.substr(0, cut), a.substr(cut)};
}

// One pass over the original characters, so the "&" of an inserted entity is not escaped again.
// The special characters are ASCII, so it does not matter that the code page is converted later,
// in Content::line.
std::string xml_text(std::string_view s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += ch;
        }
    }
    return out;
}

}  // namespace

bool PKOBPPLACE(const rt::Value& transfers, int& count, const WriterCall& call) {
    // The time is read once, so the suggested file name and the date in the header agree even if
    // the dialog stays open past midnight.
    const std::tm now = transfer_now();
    // tm_mon counts from 0, hence the added 1: on 7 March the name is A0307INT.
    const std::string name = "A" + two(now.tm_mon + 1) + two(now.tm_mday) + "INT";
    return run(
        transfers, count, call, {"001", false, name, true}, [&](Content& c, const Records& list, const OutputChoice&) {
            if (list.empty()) return;
            const TransferRecord& f = list.front();
            const std::string version = module_identity().ver;
            std::int64_t total = 0;
            // The payer line stands before the transfers and carries their total, so the sum has
            // to be ready first.
            each(c, list, [&](const TransferRecord& r, int) { total += gr(c, r.number(kAmount)); });
            c.line(":ITZB:" + version + ":" + DZIELKONTO(f.text(kPayerAccount)).sort_code + ":" +
                   four(now.tm_year + 1900) + two(now.tm_mon + 1) + two(now.tm_mday) + ":" + two(now.tm_hour) +
                   two(now.tm_min) + ":Zatrudnienie:" + version + ":");
            const auto [payer_street, payer_town] = street_and_town(f.text(kPayerAddress));
            // The payer's own line, with the total in whole grosze and the title of the first
            // record. It ends in ":" while the transfer lines end in "-", and it counts no
            // transfer.
            c.line("ID" + account_digits(f.text(kPayerAccount)) + ":SO593" + ":KO" + std::to_string(total) + ":NA" +
                   f.text(kPayerName) + ":UL" + payer_street + ":PT" + payer_town + ":TO" + f.text(kTitle) + ":");
            each(c, list, [&](const TransferRecord& r, int) {
                const auto [street, town] = street_and_town(r.text(kPayeeAddress));
                c.line("ID" + account_digits(r.text(kPayeeAccount)) + ":SO60" + ":KO" +
                           std::to_string(gr(c, r.number(kAmount))) + ":NA" + r.text(kPayeeName) + ":UL" + street +
                           ":PT" + town + ":TO" + r.text(kTitle) + "-",
                       0, 1);
            });
            // The payer line counts among the lines and its total once more among the amounts.
            c.line(":" + std::to_string(list.size() + 1) + ":" + std::to_string(2 * total) + ":");
        });
}

bool DEUTSCHEB(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"xml", true, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   // The declaration names ISO 8859-2, so the lines below that hold free text or
                   // accounts must be converted to it; in code page 852 the Polish letters would
                   // be read wrongly.
                   c.line("<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>", kCpIso8859_2);
                   c.line("<PRZELEWY>");
                   each(c, list, [&](const TransferRecord& r, int) {
                       c.line("<PRZELEW>");
                       c.line("<REFERENCJE></REFERENCJE>");
                       c.line("<RACH_OBC>" + xml_text(r.text(kPayerAccount)) + "</RACH_OBC>", kCpIso8859_2);
                       // Left as it is when eight characters long; a shorter code is filled with
                       // blanks and a longer one refuses the run.
                       c.line("<BANK>" + fixed(c, DZIELKONTO(r.text(kPayeeAccount)).sort_code, 8, "bank odbiorcy") +
                              "</BANK>");
                       c.line("<RACHUNEK>" + xml_text(r.text(kPayeeAccount)) + "</RACHUNEK>", kCpIso8859_2);
                       c.line("<DATA>" + date_text(r.date(kDate), "ymd", "-") + "</DATA>");
                       c.line("<NAZWA>" + xml_text(r.text(kPayeeName)) + "</NAZWA>", kCpIso8859_2);
                       c.line("<KWOTA>" + pict_trim(c, r.number(kAmount), "9999999999999.99", "kwota") + "</KWOTA>");
                       c.line("<TRESC>" + xml_text(r.text(kTitle)) + "</TRESC>", kCpIso8859_2);
                       // Counted on the closing tag, so a transfer spread over many lines counts
                       // once.
                       c.line("</PRZELEW>", 0, 1);
                   });
                   c.line("</PRZELEWY>");
               });
}

bool PRZELWBK(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(
        transfers, count, call, {"TXT", true, "", true}, [&](Content& c, const Records& list, const OutputChoice&) {
            c.line("4120414|1", kCpMazovia);
            each(c, list, [&](const TransferRecord& r, int) {
                // Texts are cut to their limits of 80, 60 and 140 characters without padding,
                // since bars separate the fields. The amount has a decimal comma and the date
                // reads 07-03-2024.
                c.line("1|" + account_digits(r.text(kPayerAccount)) + "|" + account_digits(r.text(kPayeeAccount)) +
                           "|" + left(r.text(kPayeeName), 80) + "|" + left(r.text(kPayeeAddress), 60) + "|" +
                           comma_decimal(pict_trim(c, r.number(kAmount), "9999999999.99", "kwota")) + "|1|" +
                           left(r.text(kTitle), 140) + "|" + date_text(r.date(kDate), "dmy", "-") + "|",
                       kCpWin1250, 1);
            });
        });
}

bool PRZELBGZZ(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(
        transfers, count, call, {"PLA", true, "", true}, [&](Content& c, const Records& list, const OutputChoice& out) {
            if (list.empty()) return;
            const TransferRecord& f = list.front();
            // Short form for a line in ASCII letters that completes no transfer; only the closing
            // "-}" of each message is added directly.
            auto z = [&](const std::string& s) { c.line(s, kCpAscii); };
            auto money = [&](double v) { return comma_decimal(pict_trim(c, v, "99999999999999.99", "kwota")); };
            std::int64_t total = 0;
            // The header shows the total before the messages. It adds the foreign amounts in
            // hundredths and names them separately in a refusal; currencies are not told apart in
            // the sum.
            each(c, list,
                 [&](const TransferRecord& r, int) { total += gr(c, r.number(kForeignAmount), "kwota w walucie"); });
            z(":01:");
            z(":02:" + money(static_cast<double>(total) / 100));
            z(":03:" + std::to_string(list.size()));
            z(":04:" + rt::fmt::substr(account_digits(f.text(kPayerAccount)), 3, 8));
            z(":05:" + left(f.text(kPayerName), 35));
            // The name continues on a second line from its 36th character. An empty continuation
            // is left out, so no blank line appears in the header; the address below is treated
            // alike.
            if (!rt::fmt::substr(f.text(kPayerName), 36, 35).empty()) z(rt::fmt::substr(f.text(kPayerName), 36, 35));
            z(left(f.text(kPayerAddress), 35));
            if (!rt::fmt::substr(f.text(kPayerAddress), 36, 35).empty())
                z(rt::fmt::substr(f.text(kPayerAddress), 36, 35));
            // The one use of the chosen output in a builder; it is the reason why run asks for the
            // file before it builds.
            z(":07:" + out.file);
            const std::tm now = transfer_now();
            // Six digits, year first: 7 March 2024 is 240307. One value serves all messages of the
            // file, and the record's own date is not used.
            const std::string today = two(now.tm_year % 100) + two(now.tm_mon + 1) + two(now.tm_mday);
            each(c, list, [&](const TransferRecord& r, int n) {
                // From the second message on a "$" is put directly before the opening brace, so it
                // parts the messages without a line of its own. The running number has six digits
                // and refuses the run beyond 999999.
                z(std::string(n > 1 ? "$" : "") + "{F01" + DZIELKONTO(r.text(kPayerAccount)).sort_code + "XXXX" +
                  "0001" + zeros(c, n, 6, "numer") + "}{2:I100" + left(r.text(kPayeeBank), 13) + "N1}{4:");
                z(":20:");
                // Day, currency and amount are written without separators between them, the amount
                // with a decimal comma.
                z(":32A:" + today + r.text(kCurrency) + money(r.number(kForeignAmount)));
                z(":50:" + left(r.text(kPayerName), 35));
                // The same continuation rule as in the header, this time with each record's own
                // payer: the second line appears only for a text longer than 35 characters.
                if (r.text(kPayerName).size() > 35) z(rt::fmt::substr(r.text(kPayerName), 36, 35));
                z(left(r.text(kPayerAddress), 35));
                if (r.text(kPayerAddress).size() > 35) z(rt::fmt::substr(r.text(kPayerAddress), 36, 35));
                z(":52D:" + r.text(kPayerAccount));
                z(r.text(kPayerAccount));
                z(r.text(kCurrency));
                z(" " + r.text(kKept) + " " + r.text(kKept));
                z(":57A:" + account_digits(r.text(kPayeeBank)));
                z(":57D:" + account_digits(r.text(kPayeeBank)));
                z(":59:/" + r.text(kPayeeAccount));
                z(":70:/" + r.text(kTitle));
                z(":71A:OUR");
                z(":72: 00 00 00 00");
                c.line("-}", kCpAscii, 1);
            });
        });
}

bool PRZELHC(const rt::Value& transfers, int& count, const WriterCall& call) {
    return run(transfers, count, call, {"PLI", false, "", true},
               [&](Content& c, const Records& list, const OutputChoice&) {
                   each(c, list, [&](const TransferRecord& r, int) {
                       // A double quote inside a quoted field would end it early and shift every later field.
                       const std::string payer = r.text(kPayerAccount);
                       // Name and address are joined and then wrapped into two lines of 35, so the
                       // address follows the name directly and whatever passes the second line is
                       // lost.
                       const std::string payee_text = no_quotes(r.text(kPayeeName) + " " + r.text(kPayeeAddress));
                       const std::string text = no_quotes(r.text(kTitle));
                       std::string title = text_line_trimmed(text, 35, 1) + "|" + text_line_trimmed(text, 35, 2);
                       // The first two title lines are always present with a bar between them; the
                       // third comes with its own bar only if there is text for it, so the number
                       // of bars varies.
                       if (!text_line_trimmed(text, 35, 3).empty()) title += "|" + text_line_trimmed(text, 35, 3);
                       // The payer account is written as its first eight characters, a dash, and
                       // the rest without points: "12345678901.234" becomes "12345678-901234". The
                       // amount is in whole grosze.
                       c.line("110," + yyyymmdd(r.date(kDate)) + "," + std::to_string(gr(c, r.number(kAmount))) + "," +
                                  left(payer, 8) + ",0," +
                                  q(left(payer, 8) + "-" + rt::fmt::strtran(rt::fmt::substr(payer, 9), ".", "")) + "," +
                                  q(r.text(kPayeeAccount)) + "," +
                                  q(left(no_quotes(r.text(kPayerName) + " " + r.text(kPayerAddress)), 35)) + "," +
                                  q(text_line_trimmed(payee_text, 35, 1) + "|" + text_line_trimmed(payee_text, 35, 2)) +
                                  "," + "0," + left(dash_part(r.text(kPayeeAccount), 1), 8) + "," + q(title) +
                                  ",\"\",\"\"," + q("51"),
                              0, 1);
                   });
               });
}

bool QOREKSPORT(const rt::Value& transfers, int& count, const WriterCall& call) {
    // The qualified name with three arguments selects the overload declared in qor_export.hpp, so
    // this is not a call to itself. Of the writer call only the mode is passed on; the dialog and
    // the build-then-write order of run do not apply here.
    return hr::QOREKSPORT(transfers, count, call.mode);
}

}  // namespace hr
