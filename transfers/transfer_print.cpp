/*
 * Turns lists of transfer records into printed transfer orders, drawn as text lines or filled into
 * a form template. PRZZAPIS sorts a copy of the list and hands it to PRZWHERE, which sets the
 * print hooks, opens the destination menu and leaves the printing to PRZDRUK. There plan_of
 * settles what is printed: the records themselves, or in mode 1 one summary order per run of
 * neighbouring records that share payer and payee bank. Because runs are made of neighbours, a
 * mode-1 list should arrive sorted. The attachment lists of the runs are printed after the orders.
 */
#include "transfers/transfer_print.hpp"

#include <algorithm>
#include <memory>

#include "common/amount_in_words.hpp"
#include "common/money.hpp"
#include "employees/list_print.hpp"
#include "employees/register_support.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/print_files/print_call.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "transfers/bank_standards.hpp"
#include "transfers/qor_export.hpp"
#include "transfers/transfer_export.hpp"
#include "transfers/transfer_record.hpp"
#include "transfers/transfer_text.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trimmed;
std::string rule(int n) { return rt::fmt::replicate("─"_cp, n); }

// The amount is rounded to two places before the picture is applied, and the blanks the picture
// leaves in front are trimmed because the amount follows a label on its line.
std::string money(double amount) {
    return trimmed(
        rt::fmt::transform(rt::fmt::Num{XROUND(amount, 2), {0, 2}}, "@E 999,999,999,999.99", rt::settings()));
}

// The text in lines of the widths given, one after another, words kept whole where they fit.
std::vector<std::string> wrapped(std::string_view text, const std::vector<int>& widths) {
    // One line comes out for each width, a blank one once the text is used up, so a caller may
    // index the result by the widths it gave. Text beyond the last width is dropped.
    std::vector<std::string> lines;
    std::string rest = trimmed(text);
    for (int w : widths) {
        const std::string line = text_line_trimmed(rest, w, 1);
        lines.push_back(rt::fmt::padr(line, w));
        // What the first line took, taken off the front.
        std::size_t used = 0, matched = 0;
        // Walks through the rest until each character of the line has been met in order, so blanks
        // missing from the line are passed over too. With the rest "AB  CD EF" and the line "AB
        // CD", six characters are used and "EF" is left for the next width.
        while (used < rest.size() && matched < line.size()) {
            if (rest[used] == line[matched]) {
                ++matched;
            }
            ++used;
        }
        rest = trimmed(rest.substr(used));
    }
    return lines;
}

// Both cells are cut and padded to 30, which gives 2 + 30 + 2 + 30 + 1 = 65 columns, the
// kOrderWidth that order_lines counts with. A row of another width would break the frame and shift
// the copies beside it.
std::string side(std::string_view left, std::string_view right) {
    return "│ "_cp + rt::fmt::padr(rt::fmt::left(left, 30), 30) + "│ "_cp +
           rt::fmt::padr(rt::fmt::left(right, 30), 30) + "│"_cp;
}
std::string wide(std::string_view text) { return "│ "_cp + rt::fmt::padr(rt::fmt::left(text, 62), 62) + "│"_cp; }
std::string line30(std::string_view joined, int i) {
    return rt::fmt::substr(joined, i * kTransferLine + 1, kTransferLine);
}

// The texts are compared as stored, padding included, so two records that differ only in trailing
// blanks fall into different runs.
bool same_run(const TransferRecord& a, const TransferRecord& b) {
    return a.text(kPayerBank) == b.text(kPayerBank) && a.text(kPayerAccount) == b.text(kPayerAccount) &&
           a.text(kPayeeBank) == b.text(kPayeeBank);
}

// A mode that is not a number, such as an omitted one, means ordinary printing of each record.
bool mode_one(const rt::Value& mode) { return mode.is_number() && mode.number() == 1; }

// The folder of the transfer-order templates and the templates there.
std::string template_folder() {
    bool found = false;
    return PATHSLASH(SETDRVRPATH("ZR_FZA", found));
}

}  // namespace

// The number of lines depends on the options alone, not on the record: 29, with 2 more for
// addresses and 3 more for the amount in words. order_lines needs this to set copies side by side.
std::vector<std::string> order_copy(const rt::Value& record, char letter, const TransferPrintOptions& o) {
    const TransferRecord r(record);
    std::vector<std::string> out;
    out.push_back("┌"_cp + rule(63) + "┐"_cp);
    out.push_back("│ "_cp + rt::fmt::padr("P O L E C E N I E    P R Z E L E W U", 58) + "(" + std::string(1, letter) +
                  ")" + " │"_cp);
    out.push_back("├"_cp + rule(31) + "┬"_cp + rule(31) + "┤"_cp);
    out.push_back(side("W ciężar rachunku"_cp, "Na dobro rachunku"));
    for (int i = 0; i < 4; ++i) out.push_back(side(line30(r.text(kPayerName), i), line30(r.text(kPayeeName), i)));
    if (o.addresses) {
        for (int i = 0; i < 2; ++i)
            out.push_back(side(line30(r.text(kPayerAddress), i), line30(r.text(kPayeeAddress), i)));
    }
    out.push_back("├"_cp + rule(31) + "┼"_cp + rule(31) + "┤"_cp);
    out.push_back(side("Bank:", "Bank:"));
    for (int i = 0; i < 2; ++i) out.push_back(side(line30(r.text(kPayerBank), i), line30(r.text(kPayeeBank), i)));
    out.push_back(side("Rachunek:", "Rachunek:"));
    for (int i = 0; i < 2; ++i) out.push_back(side(line30(r.text(kPayerAccount), i), line30(r.text(kPayeeAccount), i)));
    out.push_back("├"_cp + rule(31) + "┴"_cp + rule(31) + "┤"_cp);
    out.push_back(wide("Kwota: " + money(r.number(kAmount))));
    if (o.in_words) {
        const std::string words = SLOWNIE(r.number(kAmount));
        out.push_back(wide("Słownie złotych: "_cp));
        for (int i = 1; i <= 2; ++i) out.push_back(wide(text_line(words, 61, i)));
    }
    out.push_back(wide("Data: " + rt::fmt::dtoc(r.date(kDate), rt::settings())));
    out.push_back("├"_cp + rule(63) + "┤"_cp);
    // The first two title lines run across the whole form; the other six are narrower because a
    // blank cell of 19 columns stands to their right. The eight widths guarantee the eight entries
    // indexed below.
    const std::vector<std::string> title = wrapped(r.text(kTitle), {61, 61, 41, 41, 41, 41, 41, 41});
    for (int i = 0; i < 2; ++i) out.push_back(wide(title[static_cast<std::size_t>(i)]));
    out.push_back("├"_cp + rule(43) + "┬"_cp + rule(19) + "┤"_cp);
    for (std::size_t i = 2; i < 8; ++i)
        out.push_back("│ "_cp + rt::fmt::padr(title[i], 42) + "│"_cp + std::string(19, ' ') + "│"_cp);
    out.push_back("└"_cp + rule(43) + "┴"_cp + rule(19) + "┘"_cp);
    return out;
}

std::vector<std::string> order_lines(const rt::Value& record, int width, const TransferPrintOptions& o) {
    // A printer of 132 columns gets 2 copies across, one of 260 gets 4, and one of 80 gets 1. Each
    // of these divides the four copies evenly, so the inner loop never reaches past the last copy.
    const int across = width >= 4 * kOrderWidth ? 4 : width >= 2 * kOrderWidth ? 2 : 1;
    std::vector<std::vector<std::string>> copies;
    for (char letter : {'A', 'B', 'C', 'D'}) copies.push_back(order_copy(record, letter, o));
    std::vector<std::string> out;
    for (std::size_t first = 0; first < copies.size(); first += static_cast<std::size_t>(across)) {
        if (first > 0) out.emplace_back();
        // The first copy's line count serves the whole row, which holds because the copies are
        // built with the same options.
        for (std::size_t line = 0; line < copies[first].size(); ++line) {
            std::string l;
            for (std::size_t k = first; k < first + static_cast<std::size_t>(across); ++k) l += copies[k][line];
            out.push_back(l);
        }
    }
    return out;
}

// Only neighbours are joined: banks in the order A, B, A give three runs, not two. A value that is
// not an array gives no runs.
std::vector<rt::Value> collective_runs(const rt::Value& transfers) {
    std::vector<rt::Value> runs;
    if (!transfers.is_array()) return runs;
    const rt::Array& all = transfers.array_items();
    std::size_t from = 0;
    while (from < all.size()) {
        std::size_t to = from + 1;
        while (to < all.size() && same_run(TransferRecord(all[from]), TransferRecord(all[to]))) ++to;
        // The run is a new array of the items from `from` up to but not including `to`. It holds
        // at least one item, so the outer loop moves on each time.
        runs.push_back(rt::Value::array(
            rt::Array(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to))));
        from = to;
    }
    return runs;
}

namespace {

// The last column's width of 17 is repeated in the "Razem:" line of attachment_lines; change both
// together or the total leaves its column.
const std::vector<ListPrintColumn> kAttachmentColumns = {
    {"Lp", "", -4}, {"Nazwisko i imię"_cp, "", 35}, {"Nr rachunku", "", 20}, {"Tytuł"_cp, "", 35}, {"Kwota", "", -17}};

// Unlike money(), this has no thousands separators and keeps the leading blanks, so each amount
// fills the 13 places of the picture.
std::string attachment_amount(double v) {
    return rt::fmt::transform(rt::fmt::Num{XROUND(v, 2), {0, 2}}, "9999999999.99", rt::settings());
}

}  // namespace

std::vector<std::string> attachment_lines(const rt::Value& run) {
    const std::vector<TransferRecord> list = transfer_records(run);
    std::vector<std::string> out;
    out.push_back("Załącznik do przelewu"_cp);
    out.push_back(list.empty() ? std::string() : trimmed(list.front().text(kPayeeBank)));
    out.push_back(
        list_print_line(kAttachmentColumns, {"Lp", "Nazwisko i imię"_cp, "Nr rachunku", "Tytuł"_cp, "Kwota"}));
    // The total is summed in whole grosze, so binary fractions of many amounts cannot add up to a
    // wrong last digit; it is divided by 100 only for printing.
    std::int64_t total = 0;
    int n = 0;
    for (const TransferRecord& r : list) {
        // An amount that grosze cannot turn into a number counts as 0 here, though its line is
        // still listed.
        total += grosze(r.number(kAmount)).value_or(0);
        out.push_back(list_print_line(kAttachmentColumns,
                                      {std::to_string(++n), trimmed(r.text(kPayeeName)), trimmed(r.text(kPayeeAccount)),
                                       trimmed(r.text(kTitle)), attachment_amount(r.number(kAmount))}));
    }
    const int width = list_print_width(kAttachmentColumns);
    out.push_back(rt::fmt::padr("Razem:", width - 17) +
                  rt::fmt::padl(attachment_amount(static_cast<double>(total) / 100), 17));
    return out;
}

std::pair<std::string, std::string> cut_at_53(std::string_view text) {
    if (text.size() <= 53) return {std::string(text), std::string()};
    std::size_t cut = std::string_view::npos;
    // The search goes backwards from index 53, the 54th character, so a blank there still lets the
    // first piece have its full 53 characters. In a text of 60 whose last blank is at index 50,
    // the pieces get 50 and 10 characters.
    for (std::size_t i = std::min<std::size_t>(54, text.size()); i-- > 0;) {
        if (text[i] == ' ') {
            cut = i;
            break;
        }
    }
    // A blank at the very start would leave the first piece empty, so it is treated like no blank
    // at all.
    if (cut == std::string_view::npos || cut == 0) cut = 53;
    // The second piece starts with the blank the text was cut at, and whatever lies beyond its 53
    // characters is dropped.
    return {std::string(text.substr(0, cut)), std::string(rt::fmt::left(text.substr(cut), 53))};
}

std::vector<TemplateVariable> template_variables(const rt::Value& record) {
    const TransferRecord r(record);
    // Names and addresses are stored as padded lines joined together, so the padding between them
    // is shrunk to one blank before the text is cut to the form's width.
    auto collapsed = [](std::string s) {
        std::string out;
        for (char ch : trimmed(s)) {
            if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
            out += ch;
        }
        return out;
    };
    const std::string payer = collapsed(r.text(kPayerName) + " " + r.text(kPayerAddress));
    const std::string payee = collapsed(r.text(kPayeeName) + " " + r.text(kPayeeAddress));
    auto [payer1, payer2] = cut_at_53(payer);
    auto [payee1, payee2] = cut_at_53(payee);
    const std::string title = r.text(kTitle);
    // The title is cut by position, not at blanks: characters 1 to 53, then 54 to 106.
    std::string title1 = rt::fmt::left(title, 53), title2 = rt::fmt::substr(title, 54, 53);
    // For a split payment with a VAT amount and a NIP, the pieces of the bank message take the
    // place of the payer's second line and both title lines. TYTULEMFULL and NAZWAZFULL keep the
    // full texts.
    if (r.flag(kSplit) && r.item(kVat).is_number() && !trimmed(r.text(kNip)).empty()) {
        const std::vector<std::string> mpp = FRMMPP(r.item(kVat), r.text(kNip), r.text(kInvoice), trimmed(title));
        // The number of pieces depends on the message's length, so a missing one reads as empty.
        auto at = [&mpp](std::size_t i) { return i < mpp.size() ? mpp[i] : std::string(); };
        payer2 = at(0);
        title1 = at(1);
        title2 = at(2);
    }
    return {{"NAZWAZFULL", rt::Value(payer)}, {"NAZWAZ", rt::Value(payer1)},    {"NAZWAZCD", rt::Value(payer2)},
            {"NAZWAOFULL", rt::Value(payee)}, {"NAZWAO", rt::Value(payee1)},    {"NAZWAOCD", rt::Value(payee2)},
            {"RACHZ", r.item(kPayerAccount)}, {"RACHO", r.item(kPayeeAccount)}, {"RACHOFULL", r.item(kPayeeAccount)},
            {"RACHOCD", rt::Value("")},       {"KWOTA", r.item(kAmount)},       {"TYTULEMFULL", rt::Value(title)},
            {"TYTULEM", rt::Value(title1)},   {"TYTULEMCD", rt::Value(title2)}, {"DATAPRZ", r.item(kDate)},
            {"KWITEK", rt::Value("")}};
}

namespace {

// The records printed as orders: with mode 1 each run's summary record, else every record; with mode 1 the runs too.
struct PrintPlan {
    std::vector<rt::Value> orders;
    std::vector<rt::Value> runs;
};

// In mode 1 `orders` and `runs` match one to one in the same order; otherwise `runs` stays empty
// and no attachment is printed. A list that is not an array gives an empty plan.
PrintPlan plan_of(const rt::Value& transfers, const rt::Value& mode) {
    PrintPlan p;
    if (mode_one(mode)) {
        p.runs = collective_runs(transfers);
        for (const rt::Value& run : p.runs) p.orders.push_back(collective_order(run));
    } else if (transfers.is_array()) {
        p.orders = transfers.array_items();
    }
    return p;
}

// The attachment lists through the report object, no page header.
void print_attachments(const std::vector<rt::Value>& runs) {
    // Each run gets a report of its own, so the lists are separate printouts.
    for (const rt::Value& run : runs) {
        const std::vector<std::string> lines = attachment_lines(run);
        rt::Array items;
        for (const std::string& l : lines) items.emplace_back(l);
        auto report = NPRINTNEW([](NPrint& o, const rt::Value& item) {
            if (item.is_text()) o.ADDLINE(item);
        });
        report->NAME("Przelew");
        report->ISHEAD(0);
        report->AREXECUTE(rt::Value::array(std::move(items)));
    }
}

int print_built_in(const PrintPlan& p, const TransferPrintOptions& o) {
    rt::Array items;
    // The width is read once, so the orders of one print share the same layout.
    const int width = PRNWIDMAX();
    for (const rt::Value& record : p.orders) {
        for (const std::string& l : order_lines(record, width, o)) items.emplace_back(l);
        items.emplace_back("");
    }
    auto report = NPRINTNEW([](NPrint& r, const rt::Value& item) {
        if (item.is_text()) r.ADDLINE(item);
    });
    report->NAME("Przelew");
    report->ISHEAD(0);
    report->AREXECUTE(rt::Value::array(std::move(items)));
    print_attachments(p.runs);
    // Attachment lists are not counted: three runs return 3.
    return static_cast<int>(p.orders.size());
}

int print_template(const PrintPlan& p, const std::string& path) {
    for (const rt::Value& record : p.orders) {
        // The scope ends with each record, so a template sees the variables of the current record
        // while W_FORM runs and none are left behind for the next one.
        rt::PrivateScope scope;
        for (const TemplateVariable& v : template_variables(record)) scope.declare(v.name, v.value);
        W_FORM(rt::Value(path));
    }
    print_attachments(p.runs);
    return static_cast<int>(p.orders.size());
}

}  // namespace

int PRZDRUKINT(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o) {
    return print_built_in(plan_of(transfers, mode), o);
}

int PRZDRUK(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o) {
    const PrintPlan p = plan_of(transfers, mode);
    // Tested before the template question, so nobody is asked to choose a form for an empty list.
    if (p.orders.empty()) return 0;
    const std::string folder = template_folder();
    std::error_code ec;
    // Without templates the built-in form, without asking.
    if (!rt::fs::list_dir(folder + "{prz*.dbf", {}, ec).empty()) {
        const std::string name = trimmed(READFORM(folder, "{prz*.dbf"));
        // Leaving the choice without a name does not cancel the print; it goes on with the
        // built-in form.
        if (!name.empty()) return print_template(p, folder + name);
    }
    return print_built_in(p, o);
}

bool PRZWHERE(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o,
              const rt::Value& extra) {
    // Builds two nested blocks: the inner one prints, the outer one passes it to CALLPRINT with
    // the preview flag. Both hold copies of the arguments, so they do not depend on this call's
    // parameters.
    auto hook = [transfers, mode, o](bool preview) {
        rt::Value routine(rt::make_native_block(
            [transfers, mode, o](std::span<rt::Value>) { return rt::Value::integer(PRZDRUK(transfers, mode, o)); }));
        return rt::Value(rt::make_native_block([routine, preview](std::span<rt::Value>) {
            return rt::Value::number(CALLPRINT(routine, preview, rt::Value()), 0);
        }));
    };
    // This object must live until WYDRUK returns, because the menu finds the print and preview
    // blocks through these variables.
    regsupport::VariablesSetForNow hooks;
    hooks.put("CZYM_DRUK", hook(false));
    hooks.put("CZYM_PRZEG", hook(true));
    WydrukArgs a;
    if (ISCONVER(transfers)) {
        a.export_block = rt::Value(rt::make_native_block([transfers, mode, extra](std::span<rt::Value>) {
            return rt::Value::integer(PRZTOFILE(transfers, mode, extra));
        }));
    }
    return WYDRUK(a);
}

bool print_attachment_list(const rt::Value& transfers) {
    if (!rt::has_console()) return false;
    auto hook = [transfers](bool preview) {
        rt::Value routine(rt::make_native_block([transfers](std::span<rt::Value>) {
            // The whole list is passed as a single run, so one attachment list is printed even if
            // payee banks differ; its heading takes the bank of the first record.
            print_attachments({transfers});
            return rt::Value::integer(1);
        }));
        return rt::Value(rt::make_native_block([routine, preview](std::span<rt::Value>) {
            return rt::Value::number(CALLPRINT(routine, preview, rt::Value()), 0);
        }));
    };
    regsupport::VariablesSetForNow hooks;
    hooks.put("CZYM_DRUK", hook(false));
    hooks.put("CZYM_PRZEG", hook(true));
    return WYDRUK();
}

bool PRZZAPIS(const rt::Value& transfers, const rt::Value& mode, const TransferPrintOptions& o, const rt::Value& order,
              const rt::Value& extra) {
    // Sorting works on a copy, so the caller's list keeps its order.
    rt::Array copy = transfers.is_array() ? transfers.array_items() : rt::Array{};
    if (copy.size() > 1) {
        if (order.is_block()) {
            // The block must answer true only when the first record belongs strictly before the
            // second, as std::stable_sort requires; true for equal records breaks that rule. An
            // answer that is not logical counts as false.
            std::stable_sort(copy.begin(), copy.end(), [&order](const rt::Value& a, const rt::Value& b) {
                const rt::Value r = rt::eval_block(order, {a, b});
                return r.is_logical() && r.logical();
            });
        } else {
            // These are the three fields same_run compares, so records of one run end up next to
            // each other. A caller's own block has to group by them as well if mode 1 is to give
            // one order per run.
            auto key = [](const rt::Value& v) {
                const TransferRecord r(v);
                return r.text(kPayerBank) + r.text(kPayerAccount) + r.text(kPayeeBank);
            };
            std::stable_sort(copy.begin(), copy.end(),
                             [&key](const rt::Value& a, const rt::Value& b) { return key(a) < key(b); });
        }
    }
    PRZWHERE(rt::Value::array(std::move(copy)), mode, o, extra);
    return true;
}

}  // namespace hr
