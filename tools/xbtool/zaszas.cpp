// xbtool zaszas: the benefits-received report of the tables in the current folder, built into KD_ZAS.dbf as the
// report does after its dialog (no destination menu, nothing erased).
#include <cstdio>
#include <memory>
#include <string>

#include "commands.hpp"
#include "common/alert_hook.hpp"
#include "declarations/benefits/benefits_report.hpp"
#include "printing/printer_module.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "system/system_by_name.hpp"

namespace xbtool {

namespace {

int zaszas_usage() {
    std::fputs(
        "usage: xbtool zaszas [--scope PR|ZW|Aktywni|Nieaktywni|Wszyscy] [--dept CODE] [--numbers FROM,TO]\n"
        "                     [--page-length L] FROM TO\n"
        "  FROM, TO: months as YYYY/MM; the tables are those of the current folder; KD_ZAS.dbf is left there\n",
        stderr);
    return 2;
}

// At most four digits are let through, so std::stoi cannot overflow: "0066" gives 66, while "-5",
// "6a" and "12345" are refused. Zero passes here, and the caller turns it away with its own check
// for less than 1.
bool page_length_of(const std::string& s, int& out) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return true;
}

}  // namespace

int cmd_zaszas(const Args& args) {
    hr::BenefitsRequest q;
    // Zero marks that no --page-length was given. An explicit value is at least 1, so the two
    // cases stay apart further down.
    q.lines_per_page = 0;
    std::size_t i = 0;
    // Options come first and each takes a value: the inner ++i steps onto the value and the loop's
    // ++i past it. The loop stops at the first argument without "--", leaving i at FROM.
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return zaszas_usage();
        const std::string& v = args[++i];
        if (a == "--scope") {
            if (v != "PR" && v != "ZW" && v != "Aktywni" && v != "Nieaktywni" && v != "Wszyscy") return zaszas_usage();
            q.scope = v;
        } else if (a == "--dept") {
            q.department = rt::upper(rt::utf8_to_cp852(v));
        } else if (a == "--numbers") {
            const std::size_t comma = v.find(',');
            if (comma == std::string::npos) return zaszas_usage();
            // Either side may be blank, which leaves that end as an empty string. "12, 345"
            // becomes "    12" and "   345", right-aligned to six characters; a side longer than
            // six after trimming is refused, and so is a text without a comma.
            const std::string from(rt::fmt::alltrim(v.substr(0, comma))), to(rt::fmt::alltrim(v.substr(comma + 1)));
            if (from.size() > 6 || to.size() > 6) return zaszas_usage();
            q.from_number = from.empty() ? std::string() : rt::fmt::padl(from, 6);
            q.to_number = to.empty() ? std::string() : rt::fmt::padl(to, 6);
        } else if (a == "--page-length") {
            if (!page_length_of(v, q.lines_per_page) || q.lines_per_page < 1) return zaszas_usage();
        } else {
            return zaszas_usage();
        }
    }
    if (args.size() - i != 2) return zaszas_usage();
    q.from = args[i];
    q.to = args[i + 1];
    // Both months must be seven characters with the slash at index 4, as in "2024/05".
    for (const std::string& m : {q.from, q.to})
        if (m.size() != 7 || m[4] != '/') return zaszas_usage();

    rt::settings() = rt::fmt::Settings::system_defaults();
    hr::register_system_functions();
    rt::PrivateScope scope;
    // A semicolon separates the lines of an alert. Here it becomes a blank, so each message takes
    // one output line, and the text is converted from code page 852 for the terminal.
    hr::set_alert_hook([](std::string_view m) {
        std::string text(m);
        for (char& c : text)
            if (c == ';') c = ' ';
        std::printf("%s\n", rt::cp852_to_utf8(text).c_str());
    });
    // A given length is stored as setting 3 before that setting is read back, so both cases
    // continue with the configured value. When the setting is not a positive number, 66 lines are
    // used.
    if (q.lines_per_page > 0) hr::PRNCONFGET(3, rt::Value::integer(q.lines_per_page));
    const rt::Value lines = hr::PRNCONFGET(3);
    q.lines_per_page = lines.is_number() && lines.number() > 0 ? static_cast<int>(lines.number()) : 66;
    try {
        // Declared outside the build call, which receives it by reference, so whatever table use
        // the build puts here outlives the call. It is released after the benefits table is
        // closed; on an exception, leaving the try block releases it.
        std::unique_ptr<hr::TableUse> payroll;
        const hr::BenefitsOutcome outcome = hr::build_benefits_report(q, payroll);
        hr::close_benefits_table(false);
        payroll.reset();
        std::fflush(stdout);
        return outcome == hr::BenefitsOutcome::Built ? 0 : 1;
    } catch (const rt::Error& e) {
        std::printf("E\t%s\n", rt::cp852_to_utf8(e.what()).c_str());
        std::fflush(stdout);
        return 1;
    }
}

}  // namespace xbtool
