/*
 * Converts a transfer between the record array kept in lists and the TransferForm with its
 * separate lines, and lets the user edit it. PPMODIFY is the main path: transfer_form splits the
 * record, the transfer type is settled, edit_transfer runs the dialog on its own copies of the
 * values, and ARRTOPRZ builds a new record with the bank message that suits the type. The lookups
 * beside it fill a side of the dialog from the cash desk and customer tables. Joined items consist
 * of lines padded to a fixed width, and both directions of the conversion rely on that.
 */
#include "transfers/transfer_record.hpp"

#include "catalog/table_use.hpp"
#include "common/amount_in_words.hpp"
#include "common/values.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/users/user.hpp"
#include "transfers/settlement.hpp"
#include "transfers/transfer_export.hpp"
#include "transfers/transfer_text.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

constexpr int kCashDesks = 58;
constexpr int kCustomers = 33;

using rt::fmt::trimmed;
// Cuts and pads to exactly one transfer line, the width that the joined items and the edit fields
// count on.
std::string line30(std::string_view s) { return rt::fmt::padr(rt::fmt::left(s, kTransferLine), kTransferLine); }

// Joins the lines from `from` up to but not including `to`. Each is padded first, even an empty
// one, so piece30 can find a line again by its position alone.
template <std::size_t N>
std::string joined(const std::array<std::string, N>& lines, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < N; ++i) out += line30(lines[i]);
    return out;
}

// Line i (0-based) of 30 characters of a joined item.
std::string piece30(std::string_view joined_text, std::size_t i) {
    // With lines of 30, index 1 reads characters 31 to 60. An index past the end of the text gives
    // a blank line of full width.
    return rt::fmt::padr(rt::fmt::substr(joined_text, static_cast<int>(i) * kTransferLine + 1, kTransferLine),
                         kTransferLine);
}

bool given(std::string_view s) { return !rt::fmt::alltrim(s).empty(); }

// The payee's side: both sides (a prompt of 7 and a line of 30 shown in 28 columns) fit an 80-column screen.
constexpr int kRightSide = 38;
// The picture scrolls the whole 30-character value within 28 columns. With the prompt of 7, the
// payer's side takes columns 0 to 34 and the payee's columns 38 to 72.
constexpr const char* kSidePicture = "@S28";

}  // namespace

// The reverse of transfer_form, which also decides the bank message. Items of the record are
// numbered from 1, hence the "- 1" at each index.
rt::Value ARRTOPRZ(const TransferForm& f) {
    std::string title;
    // Each of the eight lines adds a blank, even an empty one, so the stored title ends in blanks;
    // the messages below are built from a trimmed copy.
    for (const std::string& l : f.title) title += trimmed(l) + " ";
    bool split = f.split;
    std::string message;
    int width = f.message_width;
    // The message comes from the first source that applies: a text already given, then the tax
    // form, then the split-payment fields. Callers that want it built anew must therefore clear
    // the earlier sources, as PPMODIFY does.
    if (split) {
        if (given(f.message)) {
            message = f.message;
        } else if (given(f.tax_form)) {
            message =
                tax_payment_message(trimmed(f.tax_id), trimmed(f.tax_period), trimmed(f.tax_form), trimmed(title));
            // A tax message has lines of 71 characters, whatever width the form carried.
            width = 71;
        } else {
            message = split_payment_message(f.vat, f.nip, f.invoice, trimmed(title));
            // The split flag survives only with an invoice, a NIP and a numeric VAT amount; if one
            // of them is missing, the record is stored as an ordinary transfer.
            split = given(f.invoice) && given(f.nip) && f.vat.is_number();
        }
    }
    rt::Array r(kTransferItems);
    r[kPayerBank - 1] = rt::Value(joined(f.payer_bank, 0, 2));
    r[kPayerName - 1] = rt::Value(joined(f.payer_name, 0, 4));
    // The form keeps six lines per side in one array: indexes 0 to 3 are the name, 4 and 5 the
    // address. The record stores them as two items.
    r[kPayerAddress - 1] = rt::Value(joined(f.payer_name, 4, 6));
    r[kPayerAccount - 1] = rt::Value(joined(f.payer_account, 0, 2));
    r[kPayeeBank - 1] = rt::Value(joined(f.payee_bank, 0, 2));
    r[kPayeeName - 1] = rt::Value(joined(f.payee_name, 0, 4));
    r[kPayeeAddress - 1] = rt::Value(joined(f.payee_name, 4, 6));
    r[kPayeeAccount - 1] = rt::Value(joined(f.payee_account, 0, 2));
    r[kAmount - 1] = rt::Value::number(f.amount, 2);
    r[kTitle - 1] = rt::Value(title);
    r[kDate - 1] = rt::Value(f.date);
    r[kPassed - 1] = f.passed;
    r[kVat - 1] = f.vat;
    r[kInvoice - 1] = rt::Value(f.invoice);
    r[kNip - 1] = rt::Value(f.nip);
    r[kSplit - 1] = rt::Value(split);
    r[kForeignAmount - 1] = f.foreign_amount;
    r[kCurrency - 1] = rt::Value(f.currency);
    r[kKept - 1] = f.kept;
    r[kDocumentVat - 1] = f.document_vat;
    r[kTaxPayer - 1] = rt::Value(f.tax_id);
    r[kTaxPeriod - 1] = rt::Value(f.tax_period);
    r[kTaxForm - 1] = rt::Value(f.tax_form);
    r[kBankMessage - 1] = rt::Value(message);
    r[kMessageWidth - 1] = rt::Value::integer(width);
    return rt::Value::array(std::move(r));
}

// Cuts the joined items back into lines of fixed width, so that ARRTOPRZ can join them again
// without shifting anything. Items that are not text lines are carried over as they are.
TransferForm transfer_form(const rt::Value& record) {
    const TransferRecord r(record);
    TransferForm f;
    for (std::size_t i = 0; i < 2; ++i) {
        f.payer_bank[i] = piece30(r.text(kPayerBank), i);
        f.payer_account[i] = piece30(r.text(kPayerAccount), i);
        f.payee_bank[i] = piece30(r.text(kPayeeBank), i);
        f.payee_account[i] = piece30(r.text(kPayeeAccount), i);
        f.payer_name[4 + i] = piece30(r.text(kPayerAddress), i);
        f.payee_name[4 + i] = piece30(r.text(kPayeeAddress), i);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        f.payer_name[i] = piece30(r.text(kPayerName), i);
        f.payee_name[i] = piece30(r.text(kPayeeName), i);
    }
    // The title has no fixed line positions in the record, so it is wrapped afresh; its lines may
    // break elsewhere than where the user typed them.
    for (std::size_t i = 0; i < 8; ++i)
        f.title[i] = rt::fmt::padr(text_line_trimmed(r.text(kTitle), kTitleLine, static_cast<int>(i) + 1), kTitleLine);
    f.amount = r.number(kAmount);
    f.date = r.date(kDate);
    f.passed = r.item(kPassed);
    f.vat = r.item(kVat);
    f.invoice = r.text(kInvoice);
    f.nip = r.text(kNip);
    f.split = r.flag(kSplit);
    f.foreign_amount = r.item(kForeignAmount);
    f.currency = r.text(kCurrency);
    f.kept = r.item(kKept);
    f.document_vat = r.item(kDocumentVat);
    f.tax_id = r.text(kTaxPayer);
    f.tax_period = r.text(kTaxPeriod);
    f.tax_form = r.text(kTaxForm);
    f.message = r.text(kBankMessage);
    // A record without a numeric width gets 53, the line length FRMMPP also cuts to.
    f.message_width = r.item(kMessageWidth).is_number() ? static_cast<int>(r.number(kMessageWidth)) : 53;
    return f;
}

// Returns the split-payment message as lines of 53. Their number follows from the message's
// length, so a caller must check it before indexing.
std::vector<std::string> FRMMPP(const rt::Value& vat, std::string_view nip, std::string_view invoice,
                                std::string_view title) {
    std::string inv = trimmed(invoice);
    std::string text(title);
    // An invoice number over 35 characters is not lost at once: the excess moves in front of the
    // title. With 40 characters, 35 stay, and the other 5 and a blank leave 27 of the 33 title
    // places for the title itself.
    if (inv.size() > 35) {
        text = inv.substr(35) + " " + text;
        inv.resize(35);
    }
    const std::string message = split_payment_message(vat, nip, inv, rt::fmt::left(text, 33));
    std::vector<std::string> lines;
    // A message of 120 characters gives three lines: 53, 53, and 14 padded to 53.
    for (std::size_t i = 0; i < message.size(); i += 53) lines.push_back(rt::fmt::padr(message.substr(i, 53), 53));
    return lines;
}

// The words are wrapped to two lines of 50; anything that would need a third is left out.
std::array<std::string, 2> SPRSLOWNIE(double amount) {
    const std::string words = SLOWNIE(amount);
    return {text_line(words, 50, 1), text_line(words, 50, 2)};
}

// The checks run in order and the first failure sets the message: the desk must exist, the user
// must have the right, and the desk must be active. So a forbidden desk that is also inactive
// reports the missing right.
bool ALLOWKAMOD(std::string_view code, std::string& message) {
    TableUse desks(kCashDesks, "KA", 1, "OHP");
    if (!desks.ok()) {
        message = "Brak kasy w kartotece";
        return false;
    }
    rt::dbf::WorkArea& wa = desks.wa();
    const std::string c = rt::fmt::padr(trimmed(code), 3);
    // The key is a kind letter followed by the code padded to 3; "B" is tried first, so it wins
    // when both kinds have the same code.
    if (!wa.seek(rt::Value("B" + c)) && !wa.seek(rt::Value("K" + c))) {
        message = "Brak kasy w kartotece";
        return false;
    }
    // The cash desks keep no list of their users in this catalogue, so only the administrator and the holders of
    // the highest right of the cash module may use them.
    const bool allowed = USER_STR() == " 0" || USER_RMOD(0, 3);
    if (!allowed) {
        message = "Brak uprawnień do kasy"_cp;
        return false;
    }
    const rt::Value active = wa.get("AKTYWNY");
    // Only an explicit logical false blocks the desk; a field of another type counts as active.
    if (active.is_logical() && !active.logical()) {
        message = "Nieaktywna kasa lub rachunek bankowy";
        return false;
    }
    // Clears a text left from an earlier call, so an empty message goes with true.
    message.clear();
    return true;
}

// Lets the user pick one of the bank accounts open to them and returns its code. The table is used
// in an inner block, so it is released before the dialog opens.
std::optional<std::string> LISTARACHB(rt::Console& c) {
    std::vector<std::string> codes;
    std::vector<AlertOption> labels;
    {
        TableUse desks(kCashDesks, "KA", 1, "OHP");
        if (!desks.ok()) return std::nullopt;
        rt::dbf::WorkArea& wa = desks.wa();
        for (wa.go_top(); !wa.eof(); wa.skip(1)) {
            const rt::Value bank = wa.get("CZYBANK");
            if (!bank.is_logical() || !bank.logical()) continue;
            const std::string code = text_of(wa.get("KASA"));
            std::string why;
            // ALLOWKAMOD opens the same table under the same alias and seeks in it, so the
            // position is noted and restored; otherwise the loop could go on from another record.
            const std::uint32_t here = wa.recno();
            const bool allowed = ALLOWKAMOD(code, why);
            wa.go_to(here);
            if (!allowed) continue;
            // Codes and labels are added together, so the number chosen in the dialog also finds
            // the code.
            codes.push_back(code);
            labels.push_back({rt::fmt::padr(text_of(wa.get("NAZWA")), 40) + " " +
                                  rt::fmt::padr(text_of(wa.get("WALUTA")), 3) + " " + text_of(wa.get("NRRACHB")),
                              {}});
        }
    }
    if (codes.empty()) {
        alert(c, "Brak kasy w kartotece");
        return std::nullopt;
    }
    AlertArgs a;
    a.message = "Wybierz rachunek bankowy: ";
    a.options = labels;
    a.start = 1;
    a.footer = rt::fmt::padr("Nazwa banku", 40) + " Wal" + " Nr rachunku bankowego";
    // Trimming would pull the labels out of line with the footer, which serves as their column
    // heading: 40 for the name, then the currency, then the account number.
    a.trim = false;
    const int chosen = MYALERT(c, a);
    // Choices count from 1; a number outside the list means that nothing was chosen.
    if (chosen < 1 || static_cast<std::size_t>(chosen) > codes.size()) return std::nullopt;
    return codes[static_cast<std::size_t>(chosen - 1)];
}

// `bank` and `account` change only when true is returned, so a cancelled choice leaves the
// caller's lines alone.
bool RACHUNEK(rt::Console& c, std::array<std::string, 2>& bank, std::array<std::string, 2>& account) {
    const std::optional<std::string> code = LISTARACHB(c);
    if (!code) return false;
    TableUse desks(kCashDesks, "KA", 1, "OHP");
    // Only the "B" key is sought here, unlike in ALLOWKAMOD, because a bank account is wanted and
    // not a cash desk.
    if (!desks.ok() || !desks.wa().seek(rt::Value("B" + rt::fmt::padr(*code, 3)))) return false;
    const std::string name = trimmed(text_of(desks.wa().get("NAZWA")));
    const std::string number = trimmed(text_of(desks.wa().get("NRRACHB")));
    for (std::size_t i = 0; i < 2; ++i) {
        // The bank's name is broken into lines as text, while the number is cut at a fixed
        // position, so joining its two lines gives it back unchanged.
        bank[i] = text_line(name, kTransferLine, static_cast<int>(i) + 1);
        account[i] = piece30(number, i);
    }
    return true;
}

// Fills the six name lines and the two account lines from the customer table. When the customer is
// not found, both arrays stay as they were.
bool PODPNAZWA(std::string_view customer, std::array<std::string, 6>& name, std::array<std::string, 2>& account) {
    TableUse customers(kCustomers, "KL", 1, "OHP");
    if (!customers.ok() || !customers.wa().seek(rt::Value(rt::fmt::padr(trimmed(customer), 15)))) return false;
    rt::dbf::WorkArea& wa = customers.wa();
    std::string full;
    // Empty parts are skipped, so the name has no double blanks where, say, NAZWA2 is not filled
    // in.
    for (const char* f : {"NAZWA1", "NAZWA2", "NAZWA3"}) {
        const std::string part = trimmed(text_of(wa.get(f)));
        if (!part.empty()) full += (full.empty() ? "" : " ") + part;
    }
    for (std::size_t i = 0; i < 4; ++i) name[i] = text_line(full, kTransferLine, static_cast<int>(i) + 1);
    // Indexes 4 and 5 are the address lines: the first gets the town and the second is blanked, so
    // no address of a former payee remains.
    name[4] = line30(trimmed(text_of(wa.get("MIASTO"))));
    name[5] = std::string(kTransferLine, ' ');
    const std::string number = SEEKACCOUNT(text_of(wa.get("KONTO"))).first;
    for (std::size_t i = 0; i < 2; ++i) account[i] = piece30(number, i);
    return true;
}

bool TRESCMODIFY(rt::Console& c, std::array<std::string, 8>& title) {
    // The dialog edits these copies, and its fields refer to them until MYALERT returns. `title`
    // is written only after OK, so leaving with Esc changes nothing.
    std::array<rt::Value, 8> vars;
    AlertArgs a;
    a.message = "Treść przelewu"_cp;
    for (std::size_t i = 0; i < 8; ++i) {
        vars[i] = rt::Value(rt::fmt::padr(rt::fmt::left(title[i], kTitleLine), kTitleLine));
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(vars[i]), "TRESC" + std::to_string(i + 1), "", {}, {}, "", "",
                                    "PPTRESC", {}, static_cast<int>(i), 0));
    }
    // The stamp's place beside lines 4 to 7, closed on the right by the dialog's frame: a wider hint would not fit
    // an 80-column screen beside the 62-character lines and the dialog would leave it out.
    for (int i = 0; i < 4; ++i) {
        ButtonSpec s;
        s.kind = ButtonKind::Display;
        s.row = 3 + i;
        s.col = kTitleLine + 1;
        const char* text = i == 1 ? "miejsce na" : i == 2 ? "  stempel " : "          ";
        s.display = [text] { return "|" + std::string(text); };
        a.fields.push_back(BUTTONNEW(std::move(s)));
    }
    a.fields.push_back(BUTTONOK({}, "", 9, 30));
    // Esc is tested besides the dialog's result, so a dialog left by that key never counts as
    // accepted.
    if (MYALERT(c, a) != 1 || c.last_key() == rt::key::Esc) return false;
    for (std::size_t i = 0; i < 8; ++i) title[i] = vars[i].text();
    return true;
}

// The user setting MOBPRZMPP decides first: 1 is no, 2 is yes. With another value, or none, the
// document's own VAT decides, and any amount other than 0, even a negative one, proposes a split
// payment.
bool split_payment_default(const rt::Value& record) {
    const rt::Value* setting = rt::memvars().find("MOBPRZMPP");
    const double s = setting != nullptr && setting->is_number() ? setting->number() : 0;
    if (s == 1) return false;
    if (s == 2) return true;
    const rt::Value& vat = TransferRecord(record).item(kDocumentVat);
    return vat.is_number() && vat.number() != 0;
}

namespace {

// Takes a function instead of a finished text, so the line can show a value that changes while the
// dialog is open, as the amount in words does.
BGetRef display_line(std::function<std::string()> text, int row, int col) {
    ButtonSpec s;
    s.display = std::move(text);
    s.kind = ButtonKind::Display;
    s.row = row;
    s.col = col;
    return BUTTONNEW(std::move(s));
}

// Wraps a plain action in the form a button expects; the action's outcome is not passed on, and
// the button gets an empty value.
BGetRef push_button(std::string caption, int row, int col, std::function<void()> action) {
    ButtonSpec s;
    s.caption = std::move(caption);
    s.row = row;
    s.col = col;
    s.action = [action = std::move(action)](BGet&) {
        action();
        return rt::Value();
    };
    return BUTTONNEW(std::move(s));
}

// The customer table's list: the chosen customer's code; nullopt on Esc.
std::optional<std::string> choose_customer(rt::Console& c) {
    TableUse customers(kCustomers, "KL", 1, "OHP");
    if (!customers.ok()) return std::nullopt;
    // The browse columns are given as bare field names, so the customer table has to be the
    // selected work area.
    customers.select();
    TableBrowser b;
    b.titles.title = "Wykaz kontrahentów"_cp;
    b.columns = {BrowserColumn{.heading = "Kod", .expr = "KLIENT"}, BrowserColumn{.heading = "Nazwa", .expr = "NAZWA1"},
                 BrowserColumn{.heading = "Miasto", .expr = "MIASTO"}};
    b.search.column = 1;
    const std::uint32_t chosen = KELPBROWSE(c, b);
    if (chosen == 0) return std::nullopt;
    // The code is read from the record number the list returned, not from wherever browsing left
    // the table.
    customers.wa().go_to(chosen);
    return text_of(customers.wa().get("KLIENT"));
}

}  // namespace

namespace {

// One side of the transfer as edited: the six name lines, the two bank lines and the two account lines.
struct EditedSide {
    std::array<rt::Value, 6> name;
    std::array<rt::Value, 2> bank, account;

    // The values are padded to a full line because an edit field is as wide as its value; an empty
    // one would leave no room to type.
    EditedSide(const std::array<std::string, 6>& n, const std::array<std::string, 2>& b,
               const std::array<std::string, 2>& a) {
        for (std::size_t i = 0; i < 6; ++i) name[i] = rt::Value(line30(n[i]));
        for (std::size_t i = 0; i < 2; ++i) {
            bank[i] = rt::Value(line30(b[i]));
            account[i] = rt::Value(line30(a[i]));
        }
    }
    void store(std::array<std::string, 6>& n, std::array<std::string, 2>& b, std::array<std::string, 2>& a) const {
        for (std::size_t i = 0; i < 6; ++i) n[i] = name[i].text();
        for (std::size_t i = 0; i < 2; ++i) {
            b[i] = bank[i].text();
            a[i] = account[i].text();
        }
    }
};

// The values the modification dialog edits, in the widths its fields have.
struct EditedTransfer {
    // The dialog's fields and buttons hold references into this object, so it has to stay in place
    // until MYALERT returns.
    EditedSide payer, payee;
    rt::Value date, amount, foreign_amount, split, invoice, vat, nip, tax_id, period, form, message;
    std::array<std::string, 8> title;

    // A foreign amount or VAT that is not a number becomes 0 with two decimals, since a numeric
    // field needs a number to edit. The invoice gets 35 places, as many as FRMMPP keeps in the
    // invoice part of its message.
    EditedTransfer(const TransferForm& f, bool split_flag)
        : payer(f.payer_name, f.payer_bank, f.payer_account),
          payee(f.payee_name, f.payee_bank, f.payee_account),
          date(f.date),
          amount(rt::Value::number(f.amount, 2)),
          foreign_amount(f.foreign_amount.is_number() ? f.foreign_amount : rt::Value::number(0, 2)),
          split(split_flag),
          invoice(rt::fmt::padr(f.invoice, 35)),
          vat(f.vat.is_number() ? f.vat : rt::Value::number(0, 2)),
          nip(rt::fmt::padr(f.nip, 14)),
          tax_id(rt::fmt::padr(f.tax_id, 14)),
          period(rt::fmt::padr(f.tax_period, 7)),
          form(rt::fmt::padr(f.tax_form, 6)),
          message(rt::fmt::padr(f.message, 71)),
          title(f.title) {}
};

// The fields of one side from `row` on in column `col`: the payer's (`firm`) with Tab on its first account line
// choosing among the firm's accounts, the payee's with Tab on its first name line choosing a customer. The row
// after them.
int side_fields(rt::Console& c, AlertArgs& a, const TransferEdit& how, EditedSide& side, int row, int col, bool firm) {
    // The lookups below capture these lines by reference, so `side` must outlive the dialog. A
    // side takes 8 rows, or 10 with addresses, whichever side it is.
    auto& name = side.name;
    auto& bank = side.bank;
    auto& acc = side.account;
    for (std::size_t i = 0; i < 4; ++i) {
        ValueFn lookup;
        if (!firm && i == 0) {
            // Tab on the first name line: the customer's name lines and account.
            lookup = [&c, &name, &acc](BGet& g, bool) {
                const std::optional<std::string> code = choose_customer(c);
                if (!code) return;
                std::array<std::string, 6> lines;
                std::array<std::string, 2> account;
                // Nothing has been changed up to this point, so an unknown customer leaves the
                // payee as typed.
                if (!PODPNAZWA(*code, lines, account)) return;
                for (std::size_t k = 0; k < 6; ++k) name[k] = rt::Value(line30(lines[k]));
                acc[0] = rt::Value(line30(account[0]));
                // An account picked for the customer replaces the second account line only;
                // without one, that line gets the second part of the number found by PODPNAZWA.
                const std::string own = DISPNRRACH(c, *code);
                acc[1] = rt::Value(line30(own.empty() ? account[1] : own));
                // The name is also put through the field being edited, so that the field itself
                // takes the new first line.
                g.var_put(name[0]);
            };
        }
        auto field = ALERTGET(rt::GetSetBlock::of(name[i]), (firm ? "PPZN" : "PPON") + std::to_string(i + 1),
                              kSidePicture, {}, {}, "Nazwa: ", "", "PPNAZWA", {}, row++, col);
        field->ext.value = lookup;
        a.fields.push_back(field);
    }
    if (how.addresses) {
        for (std::size_t i = 4; i < 6; ++i)
            a.fields.push_back(ALERTGET(rt::GetSetBlock::of(name[i]), (firm ? "PPZA" : "PPOA") + std::to_string(i - 3),
                                        kSidePicture, {}, {}, "Adres: ", "", "PPADRES", {}, row++, col));
    }
    for (std::size_t i = 0; i < 2; ++i)
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(bank[i]), (firm ? "PPZB" : "PPOB") + std::to_string(i + 1),
                                    kSidePicture, {}, {}, " Bank: ", "", "PPBANK", {}, row++, col));
    for (std::size_t i = 0; i < 2; ++i) {
        auto field = ALERTGET(rt::GetSetBlock::of(acc[i]), (firm ? "PPZK" : "PPOK") + std::to_string(i + 1),
                              kSidePicture, {}, {}, "Konto: ", "", "PPKONTO", {}, row++, col);
        // Only the first account line of the payer has this lookup; it fills both bank lines and
        // both account lines in one go.
        if (firm && i == 0) {
            // Tab: the firm's own bank accounts.
            field->ext.value = [&c, &bank, &acc](BGet& g, bool) {
                std::array<std::string, 2> b, k;
                if (!RACHUNEK(c, b, k)) return;
                for (std::size_t j = 0; j < 2; ++j) {
                    bank[j] = rt::Value(line30(b[j]));
                    acc[j] = rt::Value(line30(k[j]));
                }
                g.var_put(acc[0]);
            };
        }
        a.fields.push_back(field);
    }
    return row;
}

// The split-payment options of the transfer type from `row` on; the row after them.
int split_option_fields(AlertArgs& a, EditedTransfer& e, TransferType type, int row) {
    // A document's fields take three rows, since the VAT amount and the NIP share the last one.
    // The row returned must match the rows used, or the fields placed next would overlap these.
    if (type == TransferType::document) {
        a.fields.push_back(check_box_field(e.split, row, 0, "Podzielona płatność: "_cp));
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.invoice), "PPFAKT", "", {}, {}, "Nr faktury:", "", "PPFAKT",
                                    {}, row + 1, 0));
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.vat), "PPVAT", "@E 999,999,999.99", {}, {}, "Kwota VAT: ", "",
                                    "PPVAT", {}, row + 2, 0));
        a.fields.push_back(
            ALERTGET(rt::GetSetBlock::of(e.nip), "PPNIP", "", {}, {}, "NIP: ", "", "PPNIP", {}, row + 2, kRightSide));
        return row + 3;
    }
    if (type == TransferType::tax) {
        // Refuses a blank value in the three tax fields, from which ARRTOPRZ builds the tax
        // message.
        auto required = [](BGet& g, bool) {
            const rt::Value v = g.var_get();
            return v.is_text() && given(v.text());
        };
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.tax_id), "PPIDENT", "", {}, required, "Identyfikator:", "",
                                    "PPIDENT", {}, row, 0));
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.period), "PPOKRES", "", {}, required, "Okres: ", "",
                                    "PPOKRES", {}, row, kRightSide));
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.form), "PPSYMB", "", {}, required, "Symbol płatności:"_cp, "",
                                    "PPSYMB", {}, row + 1, 0));
        return row + 2;
    }
    // For any other transfer the user writes the bank message directly, and the @S44 picture
    // scrolls its 71 characters within 44 columns.
    a.fields.push_back(check_box_field(e.split, row, 0, "Podzielona płatność: "_cp));
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.message), "PPKOMUN", "@S44", {}, {},
                                "Treść komunikatu bankowego: "_cp, "", "PPKOMUN", {}, row + 1, 0));
    return row + 2;
}

// The modification dialog over the form's values: false when left without OK; on OK the form and `split` take
// the values edited.
bool edit_transfer(rt::Console& c, TransferForm& f, bool& split, TransferType type, bool foreign,
                   const TransferEdit& how) {
    // Works on copies throughout: `f` and `split` are written only after the dialog has been
    // accepted.
    EditedTransfer e(f, split);
    AlertArgs a;
    a.message = "MODYFIKACJA TREŚCI POLECENIA PRZELEWU"_cp;
    a.fields.push_back(display_line([] { return std::string("W ciężar rachunku"_cp); }, 0, 0));
    a.fields.push_back(display_line([] { return std::string("Na dobro rachunku"); }, 0, kRightSide));
    // The returned row is not needed, because the payee's side has the same number of rows and its
    // result is used for what follows.
    side_fields(c, a, how, e.payer, 1, 0, true);
    int row = side_fields(c, a, how, e.payee, 1, kRightSide, false);
    // The date and the amount share a row, so that with every option the buttons still fit a 25-row screen.
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.date), "PPDATA", "", {}, {}, "Data: ", "", "PPDATA", {}, row, 0));
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.amount), "PPKWOTA", "@E 999,999,999.99", {}, {},
                                "Kwota złotych: "_cp, "", "PPKWOTA", {}, row, kRightSide));
    if (foreign)
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(e.foreign_amount), "PPWALUTA", "@E 999,999,999.99", {}, {},
                                    "W walucie: ", " " + f.currency, "PPWALUTA", {}, row + 1, kRightSide));
    // With addresses, the amount in words and a document's split options, the rows go 11, 12, 14
    // and 17, so the buttons stand in row 17.
    row += foreign ? 2 : 1;
    if (how.in_words) {
        // Bound by reference, so the words are worked out from the amount as it stands each time
        // the line is drawn.
        const rt::Value& amount = e.amount;
        a.fields.push_back(
            display_line([&amount] { return "Słownie: "_cp + SPRSLOWNIE(number_of(amount))[0]; }, row, 0));
        a.fields.push_back(
            display_line([&amount] { return "         " + SPRSLOWNIE(number_of(amount))[1]; }, row + 1, 0));
        row += 2;
    }
    if (how.split_options) row = split_option_fields(a, e, type, row);
    auto& title = e.title;
    // The title dialog changes the copy in `e`, so a title accepted there is still dropped if this
    // dialog is cancelled.
    a.fields.push_back(push_button("Treść przelewu"_cp, row, 0, [&c, &title] { TRESCMODIFY(c, title); }));
    a.fields.push_back(BUTTONOK({}, "", row, 30));
    a.fields.push_back(BUTTONCANCEL({}, "", row, 40));
    if (MYALERT(c, a) != 1 || c.last_key() == rt::key::Esc) return false;
    e.payer.store(f.payer_name, f.payer_bank, f.payer_account);
    e.payee.store(f.payee_name, f.payee_bank, f.payee_account);
    f.date = date_of(e.date);
    f.amount = number_of(e.amount);
    // Without the field, `e` may hold a 0 made up for editing, which must not replace the form's
    // own value.
    if (foreign) f.foreign_amount = e.foreign_amount;
    f.title = e.title;
    if (how.split_options) {
        split = e.split.is_logical() && e.split.logical();
        // The tax type shows no check box, and ARRTOPRZ builds a message only with the flag set,
        // so it is set here.
        if (type == TransferType::tax) split = true;
        f.invoice = trimmed(e.invoice.text());
        f.vat = e.vat;
        f.nip = trimmed(e.nip.text());
        f.tax_id = trimmed(e.tax_id.text());
        f.tax_period = trimmed(e.period.text());
        f.tax_form = trimmed(e.form.text());
        f.message = trimmed(e.message.text());
    }
    return true;
}

}  // namespace

// Returns false when the user gives up at the type question or in the dialog, and the record is
// then unchanged. Otherwise the record is rebuilt, even when the user declines to edit it.
bool PPMODIFY(rt::Console& c, rt::Value& record, const TransferEdit& how) {
    TransferForm f = transfer_form(record);
    const bool default_split = split_payment_default(record);
    TransferType type = TransferType::document;
    // A record with an invoice number is taken as a document transfer without asking.
    if (how.split_options && !given(f.invoice)) {
        std::vector<std::string> types{"Za dokument", "Dowolny przelew"};
        if (how.outgoing) types.push_back("Przelew podatkowy");
        const int chosen = alert_list(c, "Wybierz typ przelewu:", types, 1);
        if (chosen == 0) return false;
        // The chosen number is cast straight to the type, so the order of the captions must follow
        // the values of TransferType.
        type = static_cast<TransferType>(chosen);
    }
    // The foreign amount is offered only without the split-payment options.
    const bool foreign = !how.split_options && f.foreign_amount.is_number() && given(f.currency);
    bool split = how.split_options ? (type == TransferType::tax ? true : default_split) : f.split;
    if (how.edit && alert(c, "Czy chcesz zmienić zawartość przelewu?"_cp, {"Tak", "Nie"}, 1) == 1 &&
        !edit_transfer(c, f, split, type, foreign, how))
        return false;
    // Rebuilt from the values: the message follows the type, the foreign amount only where it was offered.
    f.split = split;
    // ARRTOPRZ would build a tax message from a form symbol left over from an earlier edit, so it
    // is kept for tax transfers only.
    if (!how.split_options || type != TransferType::tax) f.tax_form.clear();
    // A stored message would win over the fields it was once built from, so it is kept only where
    // the user writes it directly.
    if (!how.split_options || type != TransferType::any) f.message.clear();
    // The currency goes together with the amount, so the record does not name a currency without a
    // foreign amount.
    if (!foreign) {
        f.foreign_amount = rt::Value();
        f.currency.clear();
    }
    f.message_width = type == TransferType::tax ? 71 : 53;
    rt::Value rebuilt = ARRTOPRZ(f);
    rebuilt.array_items()[kMessageWidth - 1] = rt::Value::integer(f.message_width);
    // The record is changed where it is, so the caller's list sees it.
    if (record.is_array()) {
        record.array_items() = rebuilt.array_items();
    } else {
        record = rebuilt;
    }
    return true;
}

}  // namespace hr
