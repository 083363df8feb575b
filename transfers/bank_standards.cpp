/*
 * Keeps one dictionary in memory that maps a bank number to a standard name and an export folder,
 * and picks the writer of a transfer file from it. ABANKINIT fills the dictionary from the file,
 * ABANKPUT and ABANKREMOVE change it in memory, and ABANKWRITE saves it. To export, the first six
 * characters of the first payer account lead to an assignment, its name to a row of the fixed
 * table, and that row to a writer function with its variant. The dictionary is kept from being
 * empty: a placeholder entry stands in when no bank is assigned.
 */
#include "transfers/bank_standards.hpp"

#include "catalog/dict.hpp"
#include "common/arraytext.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/settings/inifile.hpp"
#include "transfers/transfer_text.hpp"
#include "transfers/writers.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

rt::Value& assignments() {
    static rt::Value dict;
    return dict;
}

// Setting NIL is enough: loaded() sees that the value is not an array and starts a new dictionary
// on the next access.
void reset_assignments() { assignments() = rt::Value(); }

const rt::StateReset assignments_reset("transfers: bank assignments", reset_assignments);

// Six characters, the width the editor gives bank numbers. Lookups and removals use this exact
// key, trailing blanks included.
const std::string kPlaceholderBank = "Bez   ";

// Access point for the functions below. It does not read the file: before ABANKINIT has run, or
// after a reset, the caller gets a dictionary holding just the placeholder.
rt::Value& loaded() {
    rt::Value& d = assignments();
    if (!d.is_array()) {
        d = DICTNEW();
        DICTPUT(d, rt::Value(kPlaceholderBank), bank_placeholder());
    }
    return d;
}

rt::Value pair_value(std::string_view standard, std::string_view folder) {
    return rt::Value::array(rt::Array{rt::Value(std::string(standard)), rt::Value(std::string(folder))});
}

// The value of the bank's entry: {standard, folder}; NIL when the bank has none.
rt::Value entry_of(std::string_view bank) { return DICTSCAN(loaded(), rt::Value(std::string(bank))); }

std::string item_text(const rt::Value& v, std::size_t i) {
    return v.is_array() && v.array_items().size() > i && v.array_items()[i].is_text() ? v.array_items()[i].text()
                                                                                      : std::string();
}

}  // namespace

// The order of the rows matters, since find_standard takes the first match and the editor lists
// them as they stand. "Multicash" must stay ahead of "Multicash 1250", and "INTEGRUM" ahead of
// "INTEGRUM-bez PL", or the shorter name would find the longer one's variant. Several rows share a
// writer and differ in the variant passed to it. The names are also what the file stores, so
// renaming one cuts off the assignments saved under it.
const std::vector<BankStandard>& bank_standards() {
    using V = WriterVariant;
    static const std::vector<BankStandard> table{
        {"Zorba", "PRZELZORBA", PRZELZORBA, V::plain},
        {"Multicash", "PRZELMTC", PRZELMTC, V::plain},
        {"Multicash 1250", "PRZELMTC", PRZELMTC, V::cp1250},
        {"MultiCash+\"PL\"", "PRZELMTC", PRZELMTC, V::pl},
        {"SoloCorporate", "SOLOCORP", SOLOCORP, V::plain},
        {"NOVUM-Bank", "PRZELNOVUM", PRZELNOVUM, V::plain},
        {"BGŻ-lista"_cp, "PRZELBGZ", PRZELBGZ, V::plain},
        {"VideoTEL", "PVIDEOTEL", PVIDEOTEL, V::plain},
        {"VT-MilleNet", "PVIDEOTEL", PVIDEOTEL, V::millenet},
        {"VideoTel bez PL", "PVIDEOTEL", PVIDEOTEL, V::no_polish},
        {"VideoTel iPKO", "PVIDEOTEL", PVIDEOTEL, V::ipko},
        {"HEUTHES-BASET", "PHEUTHES", PHEUTHES, V::plain},
        {"BASET-POBORY", "PHEUTHPOB", PHEUTHPOB, V::plain},
        {"MTMS-CITIBANK", "PMTMSCITI", PMTMSCITI, V::plain},
        {"Minibank-WBK", "PMINIBANK", PMINIBANK, V::plain},
        {"Minibank-IBAN", "PMINI_IBAN", PMINI_IBAN, V::plain},
        {"Minibank-UNI", "PMINI_IBAN", PMINI_IBAN, V::uni},
        {"NetBank", "PNETBANK", PNETBANK, V::plain},
        {"GONIEC", "PGONIEC", PGONIEC, V::plain},
        {"DefCOM2000 ", "DEFCOM2", DEFCOM2, V::plain},
        {"PKOBP-lista", "PPKOBPLI", PPKOBPLI, V::plain},
        {"BETA", "PRZELMTC", PRZELMTC, V::beta},
        {"BREBANK", "PRZELMTC", PRZELMTC, V::bre},
        {"InterBRESOK", "PRZELBREMC", PRZELBREMC, V::plain},
        {"TERMIT", "TERMIT", TERMIT, V::plain},
        {"INTEGRUM", "INTEGRUM", INTEGRUM, V::plain},
        {"INTEGRUM-bez PL", "INTEGRUM", INTEGRUM, V::no_polish},
        {"KB24", "KREDYTBANK", KREDYTBANK, V::plain},
        {"MC-bez PL", "PRZELMTC", PRZELMTC, V::no_polish},
        {"PKOBP-płace"_cp, "PKOBPPLACE", PKOBPPLACE, V::plain},
        {"DeutscheBank", "DEUTSCHEB", DEUTSCHEB, V::plain},
        {"WBK place   ", "PRZELWBK", PRZELWBK, V::plain},
        {"BGŻ zagraniczny"_cp, "PRZELBGZZ", PRZELBGZZ, V::plain},
        {"Qor Druk", "QOREKSPORT", QOREKSPORT, V::plain},
    };
    return table;
}

// The table name must begin with the given text, not the reverse, so "WBK place" still finds the
// row whose name ends in blanks. The comparison is case-sensitive.
const BankStandard* find_standard(std::string_view name) {
    for (const BankStandard& s : bank_standards())
        if (s.name.starts_with(name)) return &s;
    return nullptr;
}

// No standard begins with "konwersji", so a lookup through the placeholder ends without a writer.
// In the editor its key and value read together as "Bez konwersji".
rt::Value bank_placeholder() { return pair_value("konwersji", ""); }

const rt::Value& bank_assignments() { return loaded(); }

// Builds a new dictionary and puts it in place at the end, dropping unsaved changes. If the file
// cannot be read or holds no usable entry, the result is the placeholder alone.
void ABANKINIT() {
    rt::Value value;
    const ArrayFileResult r = read_array_file(kStdBankFile, value);
    rt::Value dict = DICTNEW();
    if (r.ok && value.is_array()) {
        // An older file kept a plain standard name as each value.
        bool plain_names = false;
        if (!value.array_items().empty()) {
            const rt::Value& first = value.array_items().front();
            // The first entry decides the format for the whole file: a second item that is not an
            // array means plain names.
            plain_names = first.is_array() && first.array_items().size() >= 2 && !first.array_items()[1].is_array();
        }
        for (const rt::Value& pair : value.array_items()) {
            // Malformed entries are passed over without giving up the rest of the file.
            if (!pair.is_array() || pair.array_items().size() < 2) continue;
            const rt::Value& key = pair.array_items()[0];
            const rt::Value& v = pair.array_items()[1];
            if (plain_names) {
                // The old form has no folder: {"102010", "Zorba"} becomes "102010" -> {"Zorba",
                // ""}.
                DICTPUT(dict, key, pair_value(v.is_text() ? v.text() : std::string(), ""));
            } else if (v.is_array()) {
                // The pair is rebuilt so that each stored value has exactly two texts, with an
                // empty one where the file had something else.
                DICTPUT(dict, key, pair_value(item_text(v, 0), item_text(v, 1)));
            }
        }
    }
    if (dict.array_items().empty()) DICTPUT(dict, rt::Value(kPlaceholderBank), bank_placeholder());
    assignments() = dict;
}

std::optional<std::string> ABANKSCAN(std::string_view bank) {
    const rt::Value v = entry_of(bank);
    if (!v.is_array()) return std::nullopt;
    return item_text(v, 0);
}

// The result is nullptr in two cases: the bank has no entry, or its stored name matches no row of
// the table.
const BankStandard* ABANKBLSCAN(std::string_view bank) {
    const std::optional<std::string> name = ABANKSCAN(bank);
    return name ? find_standard(*name) : nullptr;
}

std::optional<std::string> ABANKPATHSCAN(std::string_view bank) {
    const rt::Value v = entry_of(bank);
    if (!v.is_array()) return std::nullopt;
    return item_text(v, 1);
}

rt::Value ABANKPUT(std::string_view bank, const rt::Value& value) {
    rt::Value& d = loaded();
    // The placeholder may stand only while there is no real bank, so it goes before the new entry
    // is put in.
    DICTREMOVE(d, rt::Value(kPlaceholderBank));
    return DICTPUT(d, rt::Value(std::string(bank)), value);
}

rt::Value ABANKREMOVE(std::string_view bank) {
    rt::Value& d = loaded();
    rt::Value removed = DICTREMOVE(d, rt::Value(std::string(bank)));
    // Keeps the dictionary from becoming empty. Removing the placeholder itself therefore just
    // puts it back.
    if (d.array_items().empty()) DICTPUT(d, rt::Value(kPlaceholderBank), bank_placeholder());
    return removed;
}

bool ABANKWRITE() {
    // The lock lives until the function returns and so covers the whole write. If it cannot be
    // had, nothing is written and the changes stay in memory.
    IniLock lock(kStdBankFile);
    if (lock.error() != 0) return false;
    return WRITEARRAY(kStdBankFile, loaded());
}

bool ISCONVER(const rt::Value& transfers) {
    const rt::Value& d = loaded();
    for (const TransferRecord& r : transfer_records(transfers)) {
        const std::string account = r.text(kPayerAccount);
        for (const rt::Value& pair : d.array_items()) {
            const rt::Value key = DICTKEY(pair);
            // The placeholder is left out because it is not a bank number. With "102010" assigned,
            // an account starting "10201026" matches, and the first such transfer settles the
            // answer.
            if (key.is_text() && key.text() != kPlaceholderBank && account.starts_with(key.text())) return true;
        }
    }
    return false;
}

std::vector<std::string> APODPCNV() {
    std::vector<std::string> names;
    for (const BankStandard& s : bank_standards()) names.push_back(s.name);
    return names;
}

bool run_assigned_writer(const rt::Value& transfers, int& count, const rt::Value& mode, const rt::Value& extra) {
    // Cleared first, so the early returns below report zero transfers written.
    count = 0;
    const std::vector<TransferRecord> list = transfer_records(transfers);
    if (list.empty()) return false;
    // The first transfer alone selects the standard, and the writer then gets the complete list.
    // Six characters are taken because that is the width of the assignment keys.
    const BankStandard* s = ABANKBLSCAN(rt::fmt::left(list.front().text(kPayerAccount), 6));
    if (s == nullptr) return false;
    return s->writer(transfers, count, WriterCall{s->name, s->variant, mode, extra});
}

}  // namespace hr
