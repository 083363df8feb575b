// The bank standards, the transfer writers and their helpers, callable by name.
#include "common/alert_hook.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "transfers/bank_editor.hpp"
#include "transfers/bank_standards.hpp"
#include "transfers/currency.hpp"
#include "transfers/qor_export.hpp"
#include "transfers/settlement.hpp"
#include "transfers/settlement_documents.hpp"
#include "transfers/transfer_export.hpp"
#include "transfers/transfer_file.hpp"
#include "transfers/transfer_print.hpp"
#include "transfers/transfer_record.hpp"
#include "transfers/transfer_text.hpp"
#include "transfers/writers.hpp"

namespace hr {

namespace {

using rt::Value;
using rt::args::Args;

// Three answers reach the caller: true, false, or an empty value when the optional holds nothing,
// so an undecided result is not mistaken for false.
Value optional_logical(std::optional<bool> b) { return b ? Value(*b) : Value(); }

// Only a numeric argument counts as given. A zero stays a zero, while an argument of another type
// becomes nullopt, which lets VALKURSKURS and KURS_KURS tell a rate of 0 from a rate that was left
// out.
std::optional<double> optional_number(Args a, std::size_t i) {
    const Value& v = rt::args::arg(a, i);
    return v.is_number() ? std::optional<double>(v.number()) : std::nullopt;
}

// A value that is not a date and an empty date both fall back to today. date_arg below keeps the
// empty date instead, so choose between the two by whether "no date" has a meaning to the function
// called.
rt::Date date_or_today(Args a, std::size_t i) {
    const Value& v = rt::args::arg(a, i);
    return v.is_date() && !v.date().empty() ? v.date() : rt::Date::today();
}

// Nothing found comes back as an empty value and not as "", so the caller can tell it from a text
// that was found but is empty.
Value optional_text(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

// A writer called by name: (transfers, @count[, mode, extra]), as the first standard it serves.
rt::Function writer_by_name(const char* name, TransferWriter writer) {
    // The lambda keeps the pointer to the name and not a copy, so the name has to outlive the
    // registry entry. The names passed at registration are string literals, which do.
    return [name, writer](Args a) {
        WriterCall call;
        // The table is searched at each call, and the first entry with this writer decides the
        // standard and the variant. A writer shared by several standards therefore behaves by name
        // like the earliest of them, and reordering the table changes what the named function
        // writes.
        for (const BankStandard& s : bank_standards()) {
            if (s.writer == writer) {
                call.standard = s.name;
                call.variant = s.variant;
                break;
            }
        }
        // A writer without an entry in the table still needs a name for its refusal message, so
        // its own function name stands in; the variant keeps the default of WriterCall.
        if (call.standard.empty()) call.standard = name;
        call.mode = rt::args::arg(a, 2);
        call.extra = rt::args::arg(a, 3);
        int count = 0;
        const bool ok = writer(rt::args::arg(a, 0), count, call);
        // The count goes back whatever the result. The writers that go through run in writers.cpp
        // set it to 0 first, so after a refused or cancelled export the caller reads 0 and not an
        // older number.
        if (a.size() > 1) a[1] = Value::integer(count);
        return Value(ok);
    };
}

// The standard's writer with its variant, as a block of (transfers, @count[, mode, extra]).
Value writer_block(const BankStandard& s) {
    // The block holds a reference to the table entry and not a copy, so the entry must stay where
    // it is for as long as a caller may evaluate the block. In contrast to writer_by_name, the
    // standard and variant are those of this very entry, with no search by writer.
    return Value(rt::make_native_block([&s](std::span<Value> a) {
        int count = 0;
        const bool ok = s.writer(rt::args::arg(a, 0), count,
                                 WriterCall{s.name, s.variant, rt::args::arg(a, 2), rt::args::arg(a, 3)});
        if (a.size() > 1) a[1] = Value::integer(count);
        return Value(ok);
    }));
}

// Keeps the order and the number of items, so callers can address the elements by fixed positions,
// as with the five parts of DZIELKONTO.
Value text_array(const std::vector<std::string>& items) {
    rt::Array out;
    for (const std::string& s : items) out.emplace_back(s);
    return Value::array(std::move(out));
}

// The lines of an array argument into a fixed set of lines (missing ones empty).
template <std::size_t N>
void lines_from(const Value& v, std::array<std::string, N>& out) {
    // Every one of the N slots is written, so nothing from before the call survives. Elements past
    // N are dropped and an element that is not text becomes empty: with N = 2 the array {"A", 5,
    // "C"} gives "A" and "".
    for (std::size_t i = 0; i < N; ++i)
        out[i] = v.is_array() && i < v.array_items().size() && v.array_items()[i].is_text() ? v.array_items()[i].text()
                                                                                            : std::string();
}

// The way back from lines_from. The array has N elements whatever the caller passed in, so a
// two-line field sent as a one-element array returns with two.
template <std::size_t N>
Value lines_value(const std::array<std::string, N>& lines) {
    rt::Array out;
    for (const std::string& l : lines) out.emplace_back(l);
    return Value::array(std::move(out));
}

// Puts a new array in the argument's place instead of editing the old one. When the caller passed
// too few arguments there is nowhere to write, and the lines are dropped.
template <std::size_t N>
void lines_back(Args a, std::size_t i, const std::array<std::string, N>& lines) {
    if (a.size() > i) a[i] = lines_value(lines);
}

// Each entry is an adapter: it unpacks positional arguments into typed ones, calls the C++
// function of the same name, and packs the results. The positions are the calling convention, so
// inserting an argument in the middle shifts the ones after it for existing callers.
void register_record_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    // Takes 22 arguments in fixed order, 0 to 21. The bank, name, account and title arguments are
    // arrays of lines, and the size of the matching field in TransferForm decides how many lines
    // are taken from each.
    r.add("ARRTOPRZ", [](Args a) {
        TransferForm f;
        lines_from(arg(a, 0), f.payer_bank);
        lines_from(arg(a, 1), f.payer_name);
        lines_from(arg(a, 2), f.payer_account);
        lines_from(arg(a, 3), f.payee_bank);
        lines_from(arg(a, 4), f.payee_name);
        lines_from(arg(a, 5), f.payee_account);
        f.amount = num_or(a, 6, 0);
        lines_from(arg(a, 7), f.title);
        // A missing date stays empty here; date_or_today would silently give the transfer today's
        // date.
        f.date = arg(a, 8).is_date() ? arg(a, 8).date() : rt::Date();
        // Passed on as the raw value, like the VAT, the foreign amount, kept and the document VAT
        // below, so that the type or emptiness the caller sent is still there for ARRTOPRZ to see.
        f.passed = arg(a, 9);
        f.vat = arg(a, 10);
        f.invoice = text_or(a, 11);
        f.nip = text_or(a, 12);
        f.split = logical_or(a, 13, false);
        f.foreign_amount = arg(a, 14);
        f.currency = text_or(a, 15);
        f.kept = arg(a, 16);
        f.document_vat = arg(a, 17);
        f.tax_id = text_or(a, 18);
        f.tax_period = text_or(a, 19);
        f.tax_form = text_or(a, 20);
        f.message = text_or(a, 21);
        return ARRTOPRZ(f);
    });
    r.add("FRMMPP", [](Args a) { return text_array(FRMMPP(arg(a, 0), text_or(a, 1), text_or(a, 2), text_or(a, 3))); });
    r.add("SPRSLOWNIE", [](Args a) { return lines_value(SPRSLOWNIE(num_or(a, 0, 0))); });
    r.add("ALLOWKAMOD", [](Args a) {
        // The reason starts empty and is written back after success as well as failure, so text
        // left in the caller's variable by an earlier call is replaced either way.
        std::string why;
        const bool ok = ALLOWKAMOD(text_or(a, 0), why);
        if (a.size() > 1) a[1] = Value(why);
        return Value(ok);
    });
    r.add("LISTARACHB", [](Args) {
        const std::optional<std::string> code = LISTARACHB(rt::console());
        return code ? Value(*code) : Value();
    });
    r.add("RACHUNEK", [](Args a) {
        // RACHUNEK edits local copies, and lines_back copies them out only after it returns true.
        // An edit that is not accepted leaves both of the caller's arrays as they were.
        std::array<std::string, 2> bank, account;
        lines_from(arg(a, 0), bank);
        lines_from(arg(a, 1), account);
        const bool ok = RACHUNEK(rt::console(), bank, account);
        if (ok) {
            lines_back(a, 0, bank);
            lines_back(a, 1, account);
        }
        return Value(ok);
    });
    // The account text comes first here, so name and account sit at positions 1 and 2, both for
    // reading and for writing back. They are written back only on success.
    r.add("PODPNAZWA", [](Args a) {
        std::array<std::string, 6> name;
        std::array<std::string, 2> account;
        lines_from(arg(a, 1), name);
        lines_from(arg(a, 2), account);
        const bool ok = PODPNAZWA(text_or(a, 0), name, account);
        if (ok) {
            lines_back(a, 1, name);
            lines_back(a, 2, account);
        }
        return Value(ok);
    });
    // The title is handled as eight lines; a shorter array is filled up with empty lines, and
    // after an accepted edit the caller gets all eight back.
    r.add("TRESCMODIFY", [](Args a) {
        std::array<std::string, 8> title;
        lines_from(arg(a, 0), title);
        const bool ok = TRESCMODIFY(rt::console(), title);
        if (ok) lines_back(a, 0, title);
        return Value(ok);
    });
    // PPMODIFY(@record, edit, addresses, in words, split-payment options, outgoing).
    r.add("PPMODIFY", [](Args a) {
        // The record is put back after the call whatever the result, unlike the arrays of RACHUNEK
        // and TRESCMODIFY, which change only on success. A caller that must keep the old record on
        // false has to hold its own copy.
        Value record = arg(a, 0);
        TransferEdit how;
        // With only the record given, the defaults mean editing an outgoing transfer with
        // addresses, amount in words and split options off.
        how.edit = logical_or(a, 1, true);
        how.addresses = logical_or(a, 2, false);
        how.in_words = logical_or(a, 3, false);
        how.split_options = logical_or(a, 4, false);
        how.outgoing = logical_or(a, 5, true);
        const bool ok = PPMODIFY(rt::console(), record, how);
        if (!a.empty()) a[0] = record;
        return Value(ok);
    });
    r.add("GETNRRACH", [](Args a) {
        std::vector<std::string> accounts;
        const bool ok = GETNRRACH(text_or(a, 0), accounts);
        // The list replaces argument 1 on false too; whatever GETNRRACH left in it, possibly
        // nothing, is what the caller then sees.
        if (a.size() > 1) a[1] = text_array(accounts);
        return Value(ok);
    });
    r.add("DISPNRRACH", [](Args a) { return Value(DISPNRRACH(rt::console(), text_or(a, 0))); });
    r.add("SEEKINKL", [](Args a) { return Value(SEEKINKL(text_or(a, 0))); });
}

// A value put into a GET object passed by a caller by name, and shown there.
void put_into_get(const Value& g, const Value& v) {
    // An argument that is not an object, or an object of another class, is passed over without an
    // error. RECALC and READKURS rely on it, as they may be called without a GET.
    if (!g.is_object()) return;
    if (auto* get = dynamic_cast<rt::Get*>(g.object().get())) {
        // The variable is set first and the buffer refreshed from it afterwards; in the other
        // order the field would go on showing the old value.
        get->var_put(v);
        get->update_buffer();
    }
}

// Keeps "no date" as the empty date. The document functions use it for due, payment and issuer
// dates, where today would be a false entry.
rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = rt::args::arg(a, i);
    return v.is_date() ? v.date() : rt::Date();
}

void register_print_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    // Reads two neighbouring logicals starting at the given position. The lambdas below capture it
    // by value because the registry keeps them after this function has returned.
    auto options = [](Args a, std::size_t from) {
        return TransferPrintOptions{logical_or(a, from, false), logical_or(a, from + 1, false)};
    };
    // (transfers, mode, addresses, amount in words)
    r.add("PRZDRUK", [options](Args a) { return Value::integer(PRZDRUK(arg(a, 0), arg(a, 1), options(a, 2))); });
    // The two options occupy positions 2 and 3, which is why PRZWHERE and PRZZAPIS take their
    // further arguments from position 4 on.
    r.add("PRZDRUKINT", [options](Args a) { return Value::integer(PRZDRUKINT(arg(a, 0), arg(a, 1), options(a, 2))); });
    // (transfers, mode, addresses, amount in words, extra)
    r.add("PRZWHERE", [options](Args a) { return Value(PRZWHERE(arg(a, 0), arg(a, 1), options(a, 2), arg(a, 4))); });
    // (transfers, mode, addresses, amount in words, order block, extra)
    r.add("PRZZAPIS",
          [options](Args a) { return Value(PRZZAPIS(arg(a, 0), arg(a, 1), options(a, 2), arg(a, 4), arg(a, 5))); });
}

// The order is part of the interface: debit, credit, then the same two in złote, each with two
// decimals.
Value turnover_value(const Turnover& t) {
    return Value::array(rt::Array{Value::number(t.debit, 2), Value::number(t.credit, 2), Value::number(t.debit_pln, 2),
                                  Value::number(t.credit_pln, 2)});
}

void register_document_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    // Argument 2 is output only: it receives the report when one was found, and keeps its old
    // content otherwise. Search options therefore start at position 3, the first of them on by
    // default.
    r.add("RK1FIND", [](Args a) {
        std::string report;
        const bool ok = RK1FIND(text_or(a, 0), date_or_today(a, 1), report, logical_or(a, 3, true), num_or(a, 4, 0),
                                logical_or(a, 5, false));
        if (ok && a.size() > 2) a[2] = Value(report);
        return Value(ok);
    });
    // The message comes back in argument 7, on success as well as failure, and one more option
    // follows it at 8. Arguments 5 and 6 default to 1, unlike 3 and 4, which default to 0.
    r.add("WYRAMODIFY", [](Args a) {
        std::string message;
        const bool ok = WYRAMODIFY(logical_or(a, 0, false), arg(a, 1), date_or_today(a, 2), num_or(a, 3, 0),
                                   num_or(a, 4, 0), num_or(a, 5, 1), num_or(a, 6, 1), message, logical_or(a, 8, false));
        if (a.size() > 7) a[7] = Value(message);
        return Value(ok);
    });
    // Three results leave by two routes: the earliest and last dates as a two-element return
    // array, and the number through argument 0 when the caller passed one.
    r.add("MAXMINDOKDATE", [](Args a) {
        std::uint32_t latest = 0;
        const auto [earliest, last] = MAXMINDOKDATE(latest);
        if (!a.empty()) a[0] = Value::integer(latest);
        return Value::array(rt::Array{Value(earliest), Value(last)});
    });
    // Two names for one function. The flag is read from position 1 and the date is written to
    // position 2; position 0 is not read.
    for (const char* name : {"LICZOBROTY", "OBROTY"}) {
        r.add(name, [](Args a) {
            rt::Date last;
            const Turnover t = LICZOBROTY(logical_or(a, 1, false), last);
            if (a.size() > 2) a[2] = Value(last);
            return turnover_value(t);
        });
    }
    // Takes 23 arguments, 0 to 22. Missing dates stay empty, missing amounts are 0, and a missing
    // rate is 1 and not 0.
    r.add("DOFADD", [](Args a) {
        InvoiceDocument d;
        d.report = text_or(a, 0);
        d.number = text_or(a, 1);
        d.customer = text_or(a, 2);
        d.second_customer = text_or(a, 3);
        d.kind = text_or(a, 4);
        d.date = date_arg(a, 5);
        d.due = date_arg(a, 6);
        d.value = num_or(a, 7, 0);
        d.currency = text_or(a, 8);
        d.rate = num_or(a, 9, 1);
        d.issuer_number = text_or(a, 10);
        d.issuer_date = date_arg(a, 11);
        d.text = text_or(a, 12);
        d.operation = text_or(a, 13);
        d.account = text_or(a, 14);
        d.account4 = text_or(a, 15);
        d.advance_id = text_or(a, 16);
        d.contract = text_or(a, 17);
        d.order_number = text_or(a, 18);
        d.interest = logical_or(a, 19, false);
        d.nip = text_or(a, 20);
        d.vat = num_or(a, 21, 0);
        d.split_vat = num_or(a, 22, 0);
        return Value(DOFADD(d));
    });
    // The order differs from DOFADD: the number comes first and the report only at position 12, so
    // an argument list cannot be carried over from one to the other. The rate again defaults to 1.
    r.add("DOKADD", [](Args a) {
        CashDocument d;
        d.number = text_or(a, 0);
        d.customer = text_or(a, 1);
        d.kind = text_or(a, 2);
        d.date = date_arg(a, 3);
        d.cash_code = text_or(a, 4);
        d.text = text_or(a, 5);
        d.name = text_or(a, 6);
        d.value = num_or(a, 7, 0);
        d.currency = text_or(a, 8);
        d.rate = num_or(a, 9, 1);
        d.position = int_or(a, 10, 0);
        d.bank = logical_or(a, 11, false);
        d.report = text_or(a, 12);
        d.operation = text_or(a, 13);
        d.account = text_or(a, 14);
        d.account4 = text_or(a, 15);
        d.payment_date = date_arg(a, 16);
        d.vat = num_or(a, 17, 0);
        return Value(DOKADD(d));
    });
    // Here the kind stands at position 2 and the customer at 3, while DOFADD has the customer at 2
    // and the kind at 4.
    r.add("DONADD", [](Args a) {
        NoteDocument d;
        d.report = text_or(a, 0);
        d.number = text_or(a, 1);
        d.kind = text_or(a, 2);
        d.customer = text_or(a, 3);
        d.date = date_arg(a, 4);
        d.due = date_arg(a, 5);
        d.text = text_or(a, 6);
        d.name = text_or(a, 7);
        d.value = num_or(a, 8, 0);
        d.currency = text_or(a, 9);
        d.rate = num_or(a, 10, 1);
        d.issuer_number = text_or(a, 11);
        d.issuer_date = date_arg(a, 12);
        return Value(DONADD(d));
    });
    // The first argument arrives as a floating-point number and is cast, so it must lie between 0
    // and 4294967295; any fraction is cut off, and a missing argument gives 0.
    r.add("DONMODI",
          [](Args a) { return Value(DONMODI(static_cast<std::uint32_t>(num_or(a, 0, 0)), num_or(a, 1, 0))); });
    r.add("DZ_ZAPL", [](Args a) {
        PaymentBooking b;
        const Value& accounts = arg(a, 5);
        // Elements 0, 1 and 2 of the accounts array are the operation and the two accounts. A
        // missing or non-text element becomes nullopt and not "", so DZ_ZAPL can tell "not given"
        // from "given as empty".
        auto item = [&accounts](std::size_t i) -> std::optional<std::string> {
            if (!accounts.is_array() || i >= accounts.array_items().size() || !accounts.array_items()[i].is_text())
                return std::nullopt;
            return accounts.array_items()[i].text();
        };
        b.operation = item(0);
        b.account = item(1);
        b.account4 = item(2);
        b.text = text_or(a, 6);
        b.text_mode = int_or(a, 7, 1);
        // Left at its default when the argument is not text, so an empty text and no argument at
        // all remain two different cases.
        if (arg(a, 8).is_text()) b.cargo = arg(a, 8).text();
        return Value(DZ_ZAPL(static_cast<std::uint32_t>(num_or(a, 0, 0)), static_cast<std::uint32_t>(num_or(a, 1, 0)),
                             num_or(a, 2, 0), num_or(a, 3, 0), num_or(a, 4, 0), b));
    });
    r.add("OK_DO_RAP", [](Args) { return Value(OK_DO_RAP()); });
    // Text is passed on even when empty; anything else becomes nullopt, so calling without a text
    // is a case of its own.
    r.add("ALLOWKOBR", [](Args a) {
        return Value::integer(
            ALLOWKOBR(arg(a, 0).is_text() ? std::optional<std::string>(arg(a, 0).text()) : std::nullopt));
    });
    r.add("IDDOKUM", [](Args a) { return Value(IDDOKUM(logical_or(a, 0, false))); });
    // Without a key the caller gets false here, where most other optional results in these
    // adapters come back as an empty value.
    r.add("UST_FILTR", [](Args) {
        const std::optional<std::string> key = UST_FILTR();
        return key ? Value(*key) : Value(false);
    });
    r.add("KAS_STPOZ", [](Args) { return Value(KAS_STPOZ()); });
    // The table is both returned and stored in argument 0, as rows of number and identifier.
    r.add("USERTAB", [](Args a) {
        rt::Array rows;
        for (const auto& [number, ident] : USERTAB())
            rows.push_back(Value::array(rt::Array{Value(number), Value(ident)}));
        Value table = Value::array(std::move(rows));
        if (!a.empty()) a[0] = table;
        return table;
    });
    r.add("USERID", [](Args a) { return Value(USERID(text_or(a, 0))); });
    r.add("RKB_USER_LEVEL", [](Args) { return Value::integer(RKB_USER_LEVEL()); });
    r.add("DELIDOBR", [](Args a) { return Value(DELIDOBR(text_or(a, 0))); });
    r.add("REBUILDID", [](Args a) { return Value::integer(REBUILDID(logical_or(a, 0, false))); });
    r.add("OBSPRCHECKID", [](Args) { return Value(OBSPRCHECKID()); });
    r.add("PRZELICZ", [](Args) { return Value::number(PRZELICZ(), 2); });
    r.add("UPGR440", [](Args) { return Value(UPGR440()); });
}

}  // namespace

// Entry point of the module's registration: the three groups above first, then the bank standards,
// writers, text functions, currency rates and settlement documents. The lambdas hold no open
// resources; tables, screen and settings are reached when a function is called and not here.
void register_transfer_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    register_record_functions(r);
    register_print_functions(r);
    register_document_functions(r);
    r.add("ABANKINIT", [](Args) {
        ABANKINIT();
        return Value();
    });
    r.add("ABANKSCAN", [](Args a) { return optional_text(ABANKSCAN(text_or(a, 0))); });
    r.add("ABANKBLSCAN", [](Args a) {
        // A standard that is not found gives an empty value instead of a block, so the caller has
        // to test the result before evaluating it.
        const BankStandard* s = ABANKBLSCAN(text_or(a, 0));
        return s ? writer_block(*s) : Value();
    });
    r.add("ABANKPATHSCAN", [](Args a) { return optional_text(ABANKPATHSCAN(text_or(a, 0))); });
    r.add("ABANKPUT", [](Args a) { return ABANKPUT(text_or(a, 0), arg(a, 1)); });
    r.add("ABANKREMOVE", [](Args a) { return ABANKREMOVE(text_or(a, 0)); });
    r.add("ABANKWRITE", [](Args) { return Value(ABANKWRITE()); });
    r.add("ISCONVER", [](Args a) { return Value(ISCONVER(arg(a, 0))); });
    r.add("ABANKEWID", [](Args) { return Value(ABANKEWID(rt::console())); });
    r.add("APODPCNV", [](Args) { return text_array(APODPCNV()); });

    // The pair ties the public name to the function pointer that writer_by_name looks up in the
    // standards table. A writer missing from this list is not registered here by name, though the
    // block from ABANKBLSCAN would still reach it through its standard.
    for (const auto& [name, writer] : std::initializer_list<std::pair<const char*, TransferWriter>>{
             {"PRZELMTC", PRZELMTC},     {"PRZELBREMC", PRZELBREMC}, {"PRZELZORBA", PRZELZORBA},
             {"PRZELBGZ", PRZELBGZ},     {"PRZELNOVUM", PRZELNOVUM}, {"PVIDEOTEL", PVIDEOTEL},
             {"PHEUTHES", PHEUTHES},     {"PHEUTHPOB", PHEUTHPOB},   {"PMTMSCITI", PMTMSCITI},
             {"PMINIBANK", PMINIBANK},   {"PMINI_IBAN", PMINI_IBAN}, {"PNETBANK", PNETBANK},
             {"PGONIEC", PGONIEC},       {"DEFCOM2", DEFCOM2},       {"SOLOCORP", SOLOCORP},
             {"PPKOBPLI", PPKOBPLI},     {"TERMIT", TERMIT},         {"INTEGRUM", INTEGRUM},
             {"KREDYTBANK", KREDYTBANK}, {"PKOBPPLACE", PKOBPPLACE}, {"DEUTSCHEB", DEUTSCHEB},
             {"PRZELWBK", PRZELWBK},     {"PRZELBGZZ", PRZELBGZZ},   {"PRZELHC", PRZELHC},
             {"QOREKSPORT", QOREKSPORT}})
        r.add(name, writer_by_name(name, writer));

    r.add("QORWRITETO", [](Args a) { return Value::integer(QORWRITETO(arg(a, 0), text_or(a, 1), arg(a, 2))); });
    r.add("SETFPRZ4", [](Args a) { return Value(SETFPRZ4(text_or(a, 0))); });
    r.add("READFORMPRZ", [](Args) { return Value(READFORMPRZ()); });
    r.add("GETDTAPATH", [](Args) { return Value(GETDTAPATH()); });
    r.add("CHECKFILE", [](Args a) {
        // CHECKFILE may change the name while it checks. The changed name reaches the caller only
        // on success; after a refusal the variable still holds what was asked for.
        std::string name = text_or(a, 0);
        const bool ok = CHECKFILE(name, logical_or(a, 1, false), text_or(a, 2));
        if (ok && !a.empty()) a[0] = Value(name);
        return Value(ok);
    });
    // Goes through the same user-interface object as the writers' messages, and the caller's file
    // name changes only when a name was accepted.
    r.add("READFILENAME", [](Args a) {
        std::string file = text_or(a, 0);
        const bool ok = transfer_ui().ask_export_file(file);
        if (ok && !a.empty()) a[0] = Value(file);
        return Value(ok);
    });
    r.add("OTWZBEL", [](Args a) {
        // Starts at -1, the same value ZAPLIN and ZAPLZ use for a missing handle. The handle is
        // stored only on success, while the file name goes back in either case.
        int handle = -1;
        std::string file = text_or(a, 1);
        const bool ok = OTWZBEL(handle, file, text_or(a, 2), text_or(a, 3), logical_or(a, 4, true),
                                logical_or(a, 5, false), logical_or(a, 6, true));
        if (ok && !a.empty()) a[0] = Value::integer(handle);
        if (a.size() > 1) a[1] = Value(file);
        return Value(ok);
    });
    r.add("ZAPLIN", [](Args a) { return Value(ZAPLIN(int_or(a, 0, -1), text_or(a, 1), int_or(a, 2, 0))); });
    r.add("ZAPLZ", [](Args a) { return Value(ZAPLZ(int_or(a, 0, -1), text_or(a, 1))); });
    // The five elements come in the order sort code, check digits, middle, last, rest, and the
    // last one is present even though it is empty.
    r.add("DZIELKONTO", [](Args a) {
        const NrbParts p = DZIELKONTO(text_or(a, 0));
        return text_array({p.sort_code, p.check, p.middle, p.last, p.rest});
    });
    r.add("USZY2", [](Args a) { return Value(USZY2(text_or(a, 0))); });
    r.add("USZYKAS", [](Args a) { return Value(USZYKAS(text_or(a, 0), text_or(a, 1))); });
    r.add("USZYPRZEC", [](Args a) { return Value(USZYPRZEC(text_or(a, 0))); });
    r.add("KASPRZEC", [](Args a) { return Value(KASPRZEC(text_or(a, 0))); });
    r.add("TYTNETB", [](Args a) { return Value(TYTNETB(text_or(a, 0))); });
    r.add("TYTNETA", [](Args a) { return Value(TYTNETA(text_or(a, 0), text_or(a, 1))); });
    // The list itself is the return value, so the call can stand directly as an argument of
    // another one.
    r.add("PREPPRZ", [](Args a) {
        PREPPRZ(arg(a, 0));
        return arg(a, 0);
    });
    r.add("CONV", [](Args a) { return Value::integer(CONV(arg(a, 0), arg(a, 1), arg(a, 2))); });
    // Two public names lead to the same export, so a change here is seen by callers of both.
    for (const char* name : {"PRZTOFILE", "PRZEKSPORT"})
        r.add(name, [](Args a) { return Value::integer(PRZTOFILE(arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.add("FRMMSGMPP", [](Args a) {
        // Argument 0 picks the kind of message: 3 builds the tax payment text and any other value,
        // or none, the split-payment text. Argument 1 is read as text in the first case and handed
        // on as a raw value in the second.
        if (int_or(a, 0, 1) == 3)
            return Value(tax_payment_message(text_or(a, 1), text_or(a, 2), text_or(a, 3), text_or(a, 4)));
        return Value(split_payment_message(arg(a, 1), text_or(a, 2), text_or(a, 3), text_or(a, 4)));
    });
    r.add("PRZODCZYT", [](Args) { return Value::array(); });
    r.add("TRANSFDEC",
          [](Args a) { return Value(TRANSFDEC(num_or(a, 0, 0), text_or(a, 1), logical_or(a, 2, false))); });
    r.add("SEEKACCOUNT", [](Args a) {
        const auto [account, rest] = SEEKACCOUNT(text_or(a, 0));
        return text_array({account, rest});
    });
    r.add("LONG2SHORT", [](Args a) { return Value(LONG2SHORT(text_or(a, 0), int_or(a, 1, 0), int_or(a, 2, 1))); });
    // Currency rates.
    r.add("KURSPOBIERZ", [](Args a) {
        // The rate starts at 1 and is written back even when the result is false, so the caller
        // must look at the result before using argument 0.
        double rate = 1;
        const bool ok = KURSPOBIERZ(rate, text_or(a, 1), date_or_today(a, 2), rate_kind(arg(a, 3)));
        if (!a.empty()) a[0] = Value::number(rate, 8);
        return Value(ok);
    });
    r.add("ADDKURS", [](Args a) { return Value(ADDKURS(text_or(a, 0), date_or_today(a, 1))); });
    r.add("SEEKWAL", [](Args a) { return Value(SEEKWAL(text_or(a, 0), date_or_today(a, 1))); });
    r.add("KURSTYP", [](Args a) { return Value::number(KURSTYP(rate_kind(arg(a, 0))), 8); });
    r.add("SPRAWDZJ", [](Args a) { return Value(SPRAWDZJ(num_or(a, 0, 0))); });
    r.add("CLEAR_SET", [](Args) {
        CLEAR_SET();
        return Value();
    });
    r.add("PUT_SET_FROM", [](Args) {
        PUT_SET_FROM();
        return Value();
    });
    // RECALC(get, unit, rate): the rate of one unit, put into the GET when one is given.
    r.add("RECALC", [](Args a) {
        // The unit defaults to 1 and the rate to 0. The same eight-decimal value is both returned
        // and shown in the GET, so the two cannot drift apart.
        const Value v = Value::number(RECALC(num_or(a, 1, 1), num_or(a, 2, 0)), 8);
        if (!a.empty()) put_into_get(a[0], v);
        return v;
    });
    // READKURS(get, @value, currency, date)
    r.add("READKURS", [](Args a) {
        // The edit works on a local number. Only an accepted value goes to the caller's variable
        // and to the GET; a missing date is passed as empty and not as today.
        double value = num_or(a, 1, 0);
        const bool ok =
            READKURS(rt::console(), value, text_or(a, 2), arg(a, 3).is_date() ? arg(a, 3).date() : rt::Date());
        if (ok) {
            const Value v = Value::number(value, 8);
            if (a.size() > 1) a[1] = v;
            if (!a.empty()) put_into_get(a[0], v);
        }
        return Value(ok);
    });
    r.add("DISPWALWYDRUKU", [](Args) {
        DISPWALWYDRUKU(rt::console());
        return Value();
    });
    r.add("FRMKURS",
          [](Args a) { return Value::number(FRMKURS(text_or(a, 0), date_or_today(a, 1), rate_kind(arg(a, 2))), 8); });
    // Takes the same five arguments as KURS_KURS below, but its result carries eight decimals,
    // where that of KURS_KURS carries two. The last four may be absent, which optional_number
    // reports as nullopt.
    r.add("VALKURSKURS", [](Args a) {
        return Value::number(VALKURSKURS(num_or(a, 0, 0), optional_number(a, 1), optional_number(a, 2),
                                         optional_number(a, 3), optional_number(a, 4)),
                             8);
    });
    r.add("KURS_KURS", [](Args a) {
        return Value::number(KURS_KURS(num_or(a, 0, 0), optional_number(a, 1), optional_number(a, 2),
                                       optional_number(a, 3), optional_number(a, 4)),
                             2);
    });
    r.add("WALPOLICZ", [](Args a) {
        // The result lands in argument 3 on failure too; it starts at 0, so an untouched result
        // reads as 0.00 together with false.
        double result = 0;
        const bool ok =
            WALPOLICZ(text_or(a, 0), num_or(a, 1, 0), text_or(a, 2), result, date_or_today(a, 4), rate_kind(arg(a, 5)));
        if (a.size() > 3) a[3] = Value::number(result, 2);
        return Value(ok);
    });
    r.add("WALDOKUMENTU", [](Args a) { return Value(WALDOKUMENTU(date_or_today(a, 0))); });
    r.add("NAZWAWALUTY", [](Args a) { return Value(NAZWAWALUTY(text_or(a, 0))); });
    r.add("GETEUROP", [](Args a) { return Value::number(GETEUROP(text_or(a, 0)), 8); });
    r.add("WALUTAKASY", [](Args a) {
        // Currency and rate go back regardless of the result, at positions 2 and 3. Before the
        // call they are "" and 0.
        std::string currency;
        double rate = 0;
        const bool ok = WALUTAKASY(text_or(a, 0), date_or_today(a, 1), currency, rate);
        if (a.size() > 2) a[2] = Value(currency);
        if (a.size() > 3) a[3] = Value::number(rate, 8);
        return Value(ok);
    });
    r.add("SETRKKURS", [](Args) { return Value::number(SETRKKURS(), 8); });
    r.add("SETKURSWYPL", [](Args) {
        SETKURSWYPL();
        return Value();
    });
    r.add("WALDOMYSLNA", [](Args) { return Value(WALDOMYSLNA()); });
    r.add("WALWYDRUKU", [](Args a) {
        return Value(WALWYDRUKU(arg(a, 0).is_text() ? std::optional<std::string>(arg(a, 0).text()) : std::nullopt));
    });
    r.add("WARTDOKUMENTU", [](Args a) {
        // Reversed in comparison with WALPOLICZ: the amount is the return value and the success
        // flag goes to argument 3. A caller that passes only three arguments cannot learn of a
        // failure.
        bool ok = false;
        const double v = WARTDOKUMENTU(num_or(a, 0, 0), num_or(a, 1, 1), date_or_today(a, 2), ok);
        if (a.size() > 3) a[3] = Value(ok);
        return Value::number(v, 2);
    });
    // Labels and codes are parallel arrays, so element n of one belongs to element n of the other;
    // the third element is the position offered first.
    r.add("WALUTYLISTA", [](Args a) {
        const CurrencyList l = WALUTYLISTA(text_or(a, 0), logical_or(a, 1, false));
        return Value::array(rt::Array{text_array(l.labels), text_array(l.codes), Value::integer(l.default_position)});
    });
    r.add("GETINFOTBL", [](Args a) { return GETINFOTBL(text_or(a, 0), date_or_today(a, 1), int_or(a, 2, 2)); });
    // The same lookup with its last argument fixed at 2, which is also the default of GETINFOTBL;
    // FRMDATETBL below fixes it at 1.
    r.add("FRMNRTBL", [](Args a) { return GETINFOTBL(text_or(a, 0), date_or_today(a, 1), 2); });
    r.add("FRMDATETBL", [](Args a) { return GETINFOTBL(text_or(a, 0), date_or_today(a, 1), 1); });
    install_currency_names();

    // Settlement documents.
    r.add("DO_STRONA", [](Args a) { return optional_logical(DO_STRONA(text_or(a, 0), num_or(a, 1, 0))); });
    r.add("DO_RSTRONA", [](Args a) { return optional_logical(DO_RSTRONA(text_or(a, 0))); });
    // The flag is read from position 2; position 1 is not read.
    r.add("DO_AKTSTRONA",
          [](Args a) { return optional_logical(DO_AKTSTRONA(text_or(a, 0), logical_or(a, 2, false))); });
    r.add("DZ_SIGN", [](Args a) {
        return Value::integer(DZ_SIGN(text_or(a, 0), num_or(a, 1, 0), text_or(a, 2), num_or(a, 3, 0)));
    });
    r.add("UST_RODZ", [](Args a) { return Value(UST_RODZ(text_or(a, 0), text_or(a, 1))); });
    r.add("NEXTDOKID", [](Args a) {
        // Area number 0 means that no work area has this alias. The user is told and an empty
        // value returned before next_document_id is reached, which would need the table.
        if (rt::dbf::Workspace::instance().area_of("IDOBR") == 0) {
            // The source text is UTF-8 and is converted to code page 852 for the alert, or the
            // Polish letters would come out as other characters.
            show_alert(rt::utf8_to_cp852("Nie udało się wygenerować identyfikatora."));
            return Value();
        }
        return Value(next_document_id(text_or(a, 0)));
    });
    r.add("DO_NEW", [](Args a) { return Value(DO_NEW(logical_or(a, 0, false))); });
    r.add("ADDIDOBR", [](Args a) { return Value(ADDIDOBR(text_or(a, 0))); });
    r.add("OK_ZAPL", [](Args a) {
        // Both leading numbers are cast from floating point, so the rule given at DONMODI applies:
        // from 0 to 4294967295, with the fraction cut off.
        return Value(OK_ZAPL(static_cast<std::uint32_t>(num_or(a, 0, 0)), static_cast<std::uint32_t>(num_or(a, 1, 0)),
                             num_or(a, 2, 0), num_or(a, 3, 0)));
    });
    r.add("ISARC", [](Args) { return Value(rt::fs::file_exists("\\TQ\\INSTAL\\ARCDEF.DBF")); });
    r.add("KONWERTID", [](Args a) { return Value::number(KONWERTID(text_or(a, 0)), 0); });
    r.add("EMPTYDRDLIST", [](Args) {
        EMPTYDRDLIST();
        return Value();
    });
    r.add("INITDRDLIST", [](Args a) { return Value(INITDRDLIST(text_or(a, 0))); });
    r.add("GETDRDLIST", [](Args) { return Value(GETDRDLIST()); });
    r.add("GETDRDWNLIST", [](Args) { return Value(GETDRDWNLIST()); });
    r.add("GETDRDMALIST", [](Args) { return Value(GETDRDMALIST()); });

    r.add("CKONTMI", [](Args a) {
        // An argument that is not an array is treated as an empty list instead of causing an
        // error, so the caller gets the checksum of no values.
        const Value& v = arg(a, 0);
        std::vector<Value> values;
        if (v.is_array()) values = v.array_items();
        return Value::integer(CKONTMI(values));
    });
}

}  // namespace hr
