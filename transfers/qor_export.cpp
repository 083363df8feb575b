/*
 * Turns transfers into an INI file of numbered form sections for an outside program to print.
 * QOREKSPORT leads: it proposes a folder and a file name, lets the user decide, and calls
 * QORWRITETO, which settles the form format and writes one section for each form. With mode 1 the
 * transfers are first folded into a single collective order, and their list is printed separately
 * after the file is written. The chosen format is shared state that lasts until the reset clears
 * it. A failed write comes back as -1, which QOREKSPORT turns into a message and false.
 */
#include "transfers/qor_export.hpp"

#include <optional>

#include "common/money.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/settings/inifile.hpp"
#include "transfers/bank_standards.hpp"
#include "transfers/transfer_file.hpp"
#include "transfers/transfer_print.hpp"
#include "transfers/transfer_text.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// Empty means that nothing was chosen yet: form_format then answers with the default, and
// QORWRITETO asks the user.
std::string& chosen_format() {
    static std::string format;
    return format;
}

void reset_form_format() { chosen_format().clear(); }

const rt::StateReset form_format_reset("transfers: form format of the forms-generator export", reset_form_format);

bool known_format(std::string_view s) {
    for (const char* f : kFormFormats)
        if (s == f) return true;
    return false;
}

// A value as the generator reads it: numbers right-aligned with ten integer positions, dates DD-MM-YYYY, texts
// as they are; never a line break (it would plant a key of its own).
std::string ini_value(const rt::Value& v) {
    std::string s;
    if (v.is_number()) {
        const int decimals = v.num().fmt.decimals;
        // The width grows by the decimal point and the decimals: 13 characters for two decimals,
        // 10 for none.
        s = rt::fmt::str(v.number(), 10 + (decimals > 0 ? decimals + 1 : 0), decimals);
    } else if (v.is_date()) {
        const rt::Ymd y = v.date().ymd();
        if (!v.date().empty()) {
            s = rt::fmt::padl(std::to_string(y.day), 2, '0') + "-" + rt::fmt::padl(std::to_string(y.month), 2, '0') +
                "-" + std::to_string(y.year);
        }
    } else if (v.is_text()) {
        s = v.text();
    }
    std::string out;
    for (char ch : s)
        if (ch != '\r' && ch != '\n') out += ch;
    return out;
}

std::string two(int v) { return rt::fmt::padl(std::to_string(v), 2, '0'); }

}  // namespace

// An unknown symbol, an empty one included, changes nothing, so such a call just reads the format
// in force.
std::string SETFPRZ4(std::string_view symbol) {
    std::string old = form_format();
    if (known_format(symbol)) chosen_format() = std::string(symbol);
    return old;
}

std::string form_format() { return chosen_format().empty() ? "BPW4_1" : chosen_format(); }

bool READFORMPRZ() {
    const std::optional<std::string> f = transfer_ui().ask_form_format(form_format());
    if (!f || !known_format(*f)) {
        transfer_ui().tell("Zrezygnowano z ustawienia formatu przelewów."_cp);
        return false;
    }
    chosen_format() = *f;
    return true;
}

// Each missing piece, from the settings to the file itself, ends in "", and QOREKSPORT then looks
// for a folder by the payer's bank. For data set 3 the section read is "PARAMS_3_Generator
// formularzy".
std::string GETDTAPATH() {
    const rt::Value folder = SETDRVRPAR(23);
    const rt::Value set = SETDRVRPAR(1);
    if (!folder.is_text() || !set.is_number()) return {};
    const std::string file = PATHSLASH(folder.text()) + "KPPARAM.INI";
    if (!rt::fs::file_exists(file)) return {};
    IniFile ini(file, 0);
    if (!ini.IsOpen()) return {};
    return std::string(rt::fmt::alltrim(ini.GetValue(
        "PARAMS_" + std::to_string(static_cast<long long>(set.number())) + "_Generator formularzy", "DirKelp")));
}

rt::Value collective_order(const rt::Value& transfers) {
    const std::vector<TransferRecord> list = transfer_records(transfers);
    if (list.empty() || !list.front().item(1).is_text()) return rt::Value();
    // The summary is built on a clone because the caller's first record must stay as it is:
    // QOREKSPORT prints the attachment list from the same transfers afterwards.
    rt::Value summary = rt::clone_value(transfers.array_items().front());
    rt::Array& r = summary.array_items();
    // A short record is lengthened first, so that the assignments below stay inside the array.
    if (r.size() < static_cast<std::size_t>(kTransferItems)) r.resize(kTransferItems);
    std::int64_t total = 0;
    // The sum is kept in whole grosze to avoid binary fractions: 0.10 and 0.20 add up as 10 + 20
    // and give 0.30. An amount that grosze cannot convert counts as 0.
    for (const TransferRecord& t : list) total += grosze(t.number(kAmount)).value_or(0);
    // The item constants count from 1 and the array from 0, hence the - 1.
    r[kAmount - 1] = rt::Value::number(static_cast<double>(total) / 100, 2);
    r[kPayeeName - 1] = rt::Value("Liczba przelewów: "_cp + rt::fmt::str(static_cast<double>(list.size()), 4));
    r[kPayeeAccount - 1] =
        rt::Value(rt::fmt::left(list.front().text(kPayeeAccount), 8) + "    Według listy w załączniku"_cp);
    r[kPayeeAddress - 1] = rt::Value("");
    r[kTitle - 1] = rt::Value("");
    return summary;
}

int QORWRITETO(const rt::Value& transfers, std::string_view file, const rt::Value& mode) {
    // The answer is not tested: if the user gives up, form_format supplies "BPW4_1", and the next
    // export asks again because nothing was stored.
    if (chosen_format().empty()) READFORMPRZ();
    rt::Value forms = transfers;
    // The summary is wrapped in an array of one, so the code below treats it like an ordinary
    // list.
    if (mode.is_number() && mode.number() == 1) forms = rt::Value::array(rt::Array{collective_order(transfers)});
    const std::vector<TransferRecord> list = transfer_records(forms);
    IniFile ini(file, 2);
    if (!ini.IsOpen()) return -1;
    // `ok` runs through all the writes: after the first failure the later ones are skipped and the
    // result is -1.
    bool ok = ini.SetValue("formularze", "count", std::to_string(list.size()));
    static const struct {
        int item;
        const char* key;
    } kMap[] = {{kPayerName, "P9"},    {kPayerAccount, "P8"}, {kPayeeName, "P1"}, {kPayeeAddress, "P99"},
                {kPayeeAccount, "P4"}, {kAmount, "P7"},       {kTitle, "P11"},    {kDate, "P23"}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TransferRecord& r = list[i];
        const std::string section = "form_" + std::to_string(i + 1);
        ok = ok && ini.SetValue(section, "qor_ident", ini_value(rt::Value(rt::fmt::alltrim(r.text(kPayeeName)))));
        ok = ok && ini.SetValue(section, "symbol", form_format());
        ok = ok && ini.SetValue(section, "edit", "1");
        ok = ok && ini.SetValue(section, "calc", "1");
        // Names the code page for the reader of the file; this function itself does not convert
        // the texts.
        ok = ok && ini.SetValue(section, "CodePage", "CP852");
        for (const auto& m : kMap) ok = ok && ini.SetValue(section, m.key, ini_value(r.item(m.item)));
    }
    // Closing counts as part of the writing, so a failure there gives -1 too.
    ok = ok && ini.Close();
    return ok ? static_cast<int>(list.size()) : -1;
}

bool QOREKSPORT(const rt::Value& transfers, int& count, const rt::Value& mode) {
    // Cleared first, so that both failing returns leave 0.
    count = 0;
    const std::vector<TransferRecord> list = transfer_records(transfers);
    std::string folder = GETDTAPATH();
    // The bank is found by the first 6 characters of the first payer account, so an empty list
    // cannot use this way.
    if (folder.empty() && !list.empty())
        folder = std::string(
            rt::fmt::alltrim(ABANKPATHSCAN(rt::fmt::left(list.front().text(kPayerAccount), 6)).value_or("")));
    const std::tm now = transfer_now();
    // The name is made of day, minute and second, without the hour: on the 5th at 14:09:30 it is
    // BP050930.DTA.
    std::string file = PATHSLASH(folder) + "BP" + two(now.tm_mday) + two(now.tm_min) + two(now.tm_sec) + ".DTA";
    if (!transfer_ui().ask_export_file(file)) {
        transfer_ui().tell("Rezygnacja z eksportu");
        return false;
    }
    const int forms = QORWRITETO(transfers, file, mode);
    if (forms < 0) {
        transfer_ui().tell("Nie można utworzyć zbioru "_cp + file);
        return false;
    }
    count = forms;
    // The collective order's attachment list goes where the user says.
    if (mode.is_number() && mode.number() == 1) print_attachment_list(transfers);
    return true;
}

}  // namespace hr
