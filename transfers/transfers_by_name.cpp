// The bank standards, the transfer writers and their helpers, callable by name.
#include "common/alert_hook.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "transfers/bank_editor.hpp"
#include "transfers/bank_standards.hpp"
#include "transfers/currency.hpp"
#include "transfers/qor_export.hpp"
#include "transfers/settlement.hpp"
#include "transfers/transfer_export.hpp"
#include "transfers/transfer_file.hpp"
#include "transfers/transfer_text.hpp"
#include "transfers/writers.hpp"

namespace hr {

namespace {

using rt::Value;
using rt::args::Args;

Value optional_logical(std::optional<bool> b) { return b ? Value(*b) : Value(); }

std::optional<double> optional_number(Args a, std::size_t i) {
    const Value& v = rt::args::arg(a, i);
    return v.is_number() ? std::optional<double>(v.number()) : std::nullopt;
}

rt::Date date_or_today(Args a, std::size_t i) {
    const Value& v = rt::args::arg(a, i);
    return v.is_date() && !v.date().empty() ? v.date() : rt::Date::today();
}

Value optional_text(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

// A writer called by name: (transfers, @count[, mode, extra]), as the first standard it serves.
rt::Function writer_by_name(const char* name, TransferWriter writer) {
    return [name, writer](Args a) {
        WriterCall call;
        for (const BankStandard& s : bank_standards()) {
            if (s.writer == writer) {
                call.standard = s.name;
                call.variant = s.variant;
                break;
            }
        }
        if (call.standard.empty()) call.standard = name;
        call.mode = rt::args::arg(a, 2);
        call.extra = rt::args::arg(a, 3);
        int count = 0;
        const bool ok = writer(rt::args::arg(a, 0), count, call);
        if (a.size() > 1) a[1] = Value::integer(count);
        return Value(ok);
    };
}

// The standard's writer with its variant, as a block of (transfers, @count[, mode, extra]).
Value writer_block(const BankStandard& s) {
    return Value(rt::make_native_block([&s](std::span<Value> a) {
        int count = 0;
        const bool ok = s.writer(rt::args::arg(a, 0), count,
                                 WriterCall{s.name, s.variant, rt::args::arg(a, 2), rt::args::arg(a, 3)});
        if (a.size() > 1) a[1] = Value::integer(count);
        return Value(ok);
    }));
}

Value text_array(const std::vector<std::string>& items) {
    rt::Array out;
    for (const std::string& s : items) out.emplace_back(s);
    return Value::array(std::move(out));
}

}  // namespace

void register_transfer_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    r.add("ABANKINIT", [](Args) {
        ABANKINIT();
        return Value();
    });
    r.add("ABANKSCAN", [](Args a) { return optional_text(ABANKSCAN(text_or(a, 0))); });
    r.add("ABANKBLSCAN", [](Args a) {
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
    r.add("READFILENAME", [](Args a) {
        std::string file = text_or(a, 0);
        const bool ok = transfer_ui().ask_export_file(file);
        if (ok && !a.empty()) a[0] = Value(file);
        return Value(ok);
    });
    r.add("OTWZBEL", [](Args a) {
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
    r.add("PREPPRZ", [](Args a) {
        PREPPRZ(arg(a, 0));
        return arg(a, 0);
    });
    r.add("CONV", [](Args a) { return Value::integer(CONV(arg(a, 0), arg(a, 1), arg(a, 2))); });
    for (const char* name : {"PRZTOFILE", "PRZEKSPORT"})
        r.add(name, [](Args a) { return Value::integer(PRZTOFILE(arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.add("FRMMSGMPP", [](Args a) {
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
        double rate = 1;
        const bool ok = KURSPOBIERZ(rate, text_or(a, 1), date_or_today(a, 2), rate_kind(arg(a, 3)));
        if (!a.empty()) a[0] = Value::number(rate, 8);
        return Value(ok);
    });
    r.add("ADDKURS", [](Args a) { return Value(ADDKURS(text_or(a, 0), date_or_today(a, 1))); });
    r.add("FRMKURS",
          [](Args a) { return Value::number(FRMKURS(text_or(a, 0), date_or_today(a, 1), rate_kind(arg(a, 2))), 8); });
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
        std::string currency;
        double rate = 0;
        const bool ok = WALUTAKASY(text_or(a, 0), date_or_today(a, 1), currency, rate);
        if (a.size() > 2) a[2] = Value(currency);
        if (a.size() > 3) a[3] = Value::number(rate, 8);
        return Value(ok);
    });
    for (const char* name : {"SETRKKURS", "SETKURSWYPL"}) {
        r.add(name, [name](Args) {
            const double rate = SETRKKURS();
            // SETKURSWYPL stores it in the current report.
            if (std::string_view(name) == "SETKURSWYPL") {
                rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
                wa.put("KURS_WYPL", Value::number(rate, 8));
            }
            return Value::number(rate, 8);
        });
    }
    r.add("WALDOMYSLNA", [](Args) { return Value(WALDOMYSLNA()); });
    r.add("WALWYDRUKU", [](Args a) {
        return Value(WALWYDRUKU(arg(a, 0).is_text() ? std::optional<std::string>(arg(a, 0).text()) : std::nullopt));
    });
    r.add("WARTDOKUMENTU", [](Args a) {
        bool ok = false;
        const double v = WARTDOKUMENTU(num_or(a, 0, 0), num_or(a, 1, 1), date_or_today(a, 2), ok);
        if (a.size() > 3) a[3] = Value(ok);
        return Value::number(v, 2);
    });
    r.add("WALUTYLISTA", [](Args a) {
        const CurrencyList l = WALUTYLISTA(text_or(a, 0), logical_or(a, 1, false));
        return Value::array(rt::Array{text_array(l.labels), text_array(l.codes), Value::integer(l.default_position)});
    });
    r.add("GETINFOTBL", [](Args a) { return GETINFOTBL(text_or(a, 0), date_or_today(a, 1), int_or(a, 2, 2)); });
    r.add("FRMNRTBL", [](Args a) { return GETINFOTBL(text_or(a, 0), date_or_today(a, 1), 2); });
    r.add("FRMDATETBL", [](Args a) { return GETINFOTBL(text_or(a, 0), date_or_today(a, 1), 1); });
    install_currency_names();

    // Settlement documents.
    r.add("DO_STRONA", [](Args a) { return optional_logical(DO_STRONA(text_or(a, 0), num_or(a, 1, 0))); });
    r.add("DO_RSTRONA", [](Args a) { return optional_logical(DO_RSTRONA(text_or(a, 0))); });
    r.add("DO_AKTSTRONA",
          [](Args a) { return optional_logical(DO_AKTSTRONA(text_or(a, 0), logical_or(a, 2, false))); });
    r.add("DZ_SIGN", [](Args a) {
        return Value::integer(DZ_SIGN(text_or(a, 0), num_or(a, 1, 0), text_or(a, 2), num_or(a, 3, 0)));
    });
    r.add("UST_RODZ", [](Args a) { return Value(UST_RODZ(text_or(a, 0), text_or(a, 1))); });
    r.add("NEXTDOKID", [](Args a) {
        if (rt::dbf::Workspace::instance().area_of("IDOBR") == 0) {
            show_alert(rt::utf8_to_cp852("Nie udało się wygenerować identyfikatora."));
            return Value();
        }
        return Value(next_document_id(text_or(a, 0)));
    });
    r.add("DO_NEW", [](Args a) { return Value(DO_NEW(logical_or(a, 0, false))); });
    r.add("ADDIDOBR", [](Args a) { return Value(ADDIDOBR(text_or(a, 0))); });
    r.add("OK_ZAPL", [](Args a) {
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
        const Value& v = arg(a, 0);
        std::vector<Value> values;
        if (v.is_array()) values = v.array_items();
        return Value::integer(CKONTMI(values));
    });
}

}  // namespace hr
