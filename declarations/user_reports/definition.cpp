/*
 * Keeps a report definition and the field catalogue it draws on. A definition is read from its
 * file into a StoredDefinition, brought up to date by POPRAWDEF1 when it is of the older kind, and
 * written back as a sorted list of variables. Its line widths and descriptive texts follow from
 * the employee group, extra data, paper, density and numbering. Catalogue rows carry eleven marks
 * telling for which data sets a field is offered; employees_set and extra_set turn the
 * definition's codes into those set numbers, for the stored condition text and for the filtering
 * alike.
 */
#include "declarations/user_reports/definition.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "catalog/catalog_rows.hpp"
#include "catalog/table_use.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"

namespace hr::user_reports {

using rt::operator""_cp;
using rt::Value;

namespace {

std::vector<std::string> split3(const std::string& s) {
    std::vector<std::string> out;
    // Codes take three characters, blanks included: " 35140" gives " 35" and "140". An incomplete
    // tail is dropped.
    for (std::size_t i = 0; i + 3 <= s.size(); i += 3) out.push_back(s.substr(i, 3));
    return out;
}

// The number of the ZBIOR column for an employee group. Codes not named here fall to 1, "AL" among
// them, so the callers treat "AL" before or instead of using this.
int employees_set(std::string_view employees) {
    if (employees == "ZW") return 2;
    if (employees == "ZL") return 7;
    return 1;
}

int extra_set(std::string_view extra) {
    static const std::map<std::string, int, std::less<>> sets = {
        {"ABSENC", 5}, {"RODZINA", 3}, {"POPZ", 4}, {"URLOP", 10}, {"POPS", 6}, {"POPI", 8}, {"KZP", 9}};
    // The registers share set 11 whatever number follows EWIDEF.
    if (extra.starts_with("EWIDEF")) return 11;
    auto it = sets.find(extra);
    // Zero means no extra set, as for "++"; the callers then add nothing to the employee group's
    // fields.
    return it == sets.end() ? 0 : it->second;
}

std::string text_of(const std::map<std::string, Value>& m, const char* name) {
    auto it = m.find(name);
    // A missing variable and one of another type both give an empty text.
    return it != m.end() && it->second.is_text() ? it->second.text() : std::string();
}
int number_of(const std::map<std::string, Value>& m, const char* name, int def) {
    auto it = m.find(name);
    if (it == m.end()) return def;
    if (it->second.is_number()) return static_cast<int>(it->second.number());
    // Numbers kept as text are accepted too; text that does not start with a number gives 0, not
    // the default.
    if (it->second.is_text()) return std::atoi(std::string(rt::fmt::alltrim(it->second.text())).c_str());
    return def;
}

}  // namespace

std::vector<std::string> ReportDefinition::columns() const { return split3(lista); }
std::vector<std::string> ReportDefinition::summed() const { return split3(sumy); }

int line_width(std::string_view paper, int density) {
    static constexpr std::array<int, 5> wide = {136, 163, 204, 233, 272}, narrow = {80, 96, 120, 136, 160};
    // A density outside 1 to 5 takes the nearest end, so the index stays within the five widths.
    // Narrow paper at density 2 gives 96, wide paper 163.
    const auto i = static_cast<std::size_t>(std::clamp(density, 1, 5) - 1);
    return paper == "S" ? wide[i] : narrow[i];
}

std::string offered_condition(std::string_view employees, std::string_view extra) {
    // "PR" with "URLOP" gives !EMPTY(ZBIOR1) .OR. !EMPTY(ZBIOR10). offered_entries applies the
    // same rule to rows in memory, so a change here belongs there as well.
    std::string c = "!EMPTY(ZBIOR" + std::to_string(employees_set(employees)) + ")";
    if (employees == "AL") c = "(!EMPTY(ZBIOR1) .OR. !EMPTY(ZBIOR2))";
    if (const int x = extra_set(extra); x != 0) c += " .OR. !EMPTY(ZBIOR" + std::to_string(x) + ")";
    return c;
}

std::string definition_text(std::string_view employees, std::string_view extra, std::string_view register_name) {
    std::string t = employees == "ZW"   ? " - ZWOLNIENI "
                    : employees == "ZL" ? " - ZLECENIOBIORCY "
                    : employees == "AL" ? " - WSZYSCY "
                                        : " - PRACOWNICY ";
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"ABSENC", "z danymi o ABSENCJI"},
        {"RODZINA", "z danymi o RODZINIE"},
        {"POPZ", "z danymi o POPRZEDNIM ZATRUDNIENIU"},
        {"URLOP", "z danymi o URLOPACH"},
        {"POPS", "z danymi o HISTORII ZATRUDNIENIA"},
        {"POPI", "z danymi o HISTORII STOPNI NIEPEŁNOSPR."_cp},
        {"KZP", "z danymi o KASIE ZAPOMOGOWO-POŻYCZKOWEJ"_cp}};
    // The register's name comes from the caller, so this case returns before the table of fixed
    // texts.
    if (extra.starts_with("EWIDEF")) return t + "z danymi o ewidencji " + rt::fmt::trimmed(register_name);
    // Extra data without a text, such as "++", leaves the employee group alone in the description.
    if (auto it = texts.find(extra); it != texts.end()) t += it->second;
    return t;
}

std::string parameters_text(std::string_view paper, int density, bool numbering) {
    static const std::array<std::string, 5> cpi = {"DRUK 10 CPI (PICA), ", "DRUK 12 CPI (ELITE), ",
                                                   "DRUK 15 CPI (SEMI CONDENSED), ", "DRUK 17 CPI (PICA CONDENSED), ",
                                                   "DRUK 20 CPI (ELITE CONDENSED), "};
    std::string t = paper == "S" ? "PAPIER SZEROKI, " : "PAPIER WĄSKI, "_cp;
    t += cpi[static_cast<std::size_t>(std::clamp(density, 1, 5) - 1)];
    t += numbering ? "Z NUMERACJĄ ("_cp : "BEZ NUMERACJI (";
    return t;
}

void derive(ReportDefinition& d, std::string_view register_name) {
    // lr comes first because dl is taken from it. Numbering costs five characters: narrow paper at
    // density 1 gives lr 80 and dl 75, or 80 without numbering.
    d.lr = line_width(d.p1, d.p2);
    d.dl = d.lr - (d.p3 ? 5 : 0);
    d.xxx = offered_condition(d.zb, d.zb1);
    d.txtdef = definition_text(d.zb, d.zb1, register_name);
    d.txtpar = parameters_text(d.p1, d.p2, d.p3);
}

std::string KONCOWKA(std::string_view word, std::string_view one, std::string_view few, std::string_view many, long n) {
    // The ending goes by the absolute value, while the printed number keeps its sign.
    const long a = n < 0 ? -n : n;
    const long last = a % 10, tens = (a / 10) % 10;
    // 1 takes the first ending; numbers ending in 2, 3 or 4 take the second unless the tens digit
    // is 1; the others take the third. So 22 takes "few", while 12 and 21 take "many".
    std::string_view ending = many;
    if (a == 1)
        ending = one;
    else if (last >= 2 && last <= 4 && tens != 1)
        ending = few;
    std::string w(word);
    if (!w.empty() && w.front() == '*') return w.substr(1) + std::string(ending);
    if (!w.empty() && w.front() == ' ') return std::to_string(n) + w + std::string(ending);
    return std::to_string(n) + " " + w + std::string(ending);
}

std::string name_refusal(std::string_view name) {
    const std::string_view n = rt::fmt::alltrim(name);
    bool ok = !n.empty() && n.size() <= 8;
    // The unsigned type keeps isalnum defined for code page letters, and the limit of 0x80 refuses
    // those letters even where the locale counts them as alphanumeric.
    for (unsigned char ch : n) ok = ok && (std::isalnum(ch) || ch == '_') && ch < 0x80;
    if (!ok) return "Błędna nazwa zbioru, nie może być odstępów ani kropki"_cp;
    if (reserved_name(n)) return "Ta nazwa jest zajęta przez zbiór systemu"_cp;
    return {};
}

bool reserved_name(std::string_view name) {
    const std::string want = rt::upper(rt::fmt::alltrim(name));
    auto stem_is = [&](const char* file) {
        if (file == nullptr) return false;
        std::string f = file;
        // Folder and extension are cut off, so the comparison is between bare names without regard
        // to case.
        if (auto slash = f.find_last_of("\\/"); slash != std::string::npos) f = f.substr(slash + 1);
        f = f.substr(0, f.find('.'));
        // The name with an "I" added is taken too: a file PRACOW.DBF would bar both PRACOW and
        // PRACOWI.
        return rt::upper(f) == want || rt::upper(f) + "I" == want;
    };
    static const char* const scratch[] = {"KD_ST1", "KD_ST2",  "KD_ST3",  "KD_ST4", "KD_ST5",
                                          "ROBDD",  "ROBDRUK", "KD_DEFI", "TMPPRAC"};
    for (const char* s : scratch)
        if (want == s) return true;
    // Looks through the table, memo and index files of a set of rows. A row without a memo file
    // may pass a null pointer, which stem_is answers with false.
    auto rows_hit = [&](std::span<const catalog::TableRow> rows) {
        for (const auto& r : rows) {
            if (stem_is(r.dbf) || stem_is(r.memo)) return true;
            for (const auto& i : r.indexes)
                if (stem_is(i.file)) return true;
        }
        return false;
    };
    if (rows_hit(catalog::common_rows())) return true;
    for (const catalog::CatalogModule* m : catalog::chain_modules())
        if (rows_hit(m->rows)) return true;
    return false;
}

std::string definition_file(std::string_view name) { return rt::fmt::trimmed(name) + ".wyd"; }

std::optional<StoredDefinition> read_definition(const std::string& path, std::string* error) {
    std::vector<rt::MemEntry> entries;
    try {
        entries = rt::read_mem_file(rt::fs::native_path(path));
    } catch (const rt::Error& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    std::map<std::string, Value> m;
    // Upper-cased names make the lookups below independent of case; if a name occurs twice, the
    // later entry wins.
    for (auto& e : entries) m[rt::upper(e.name)] = e.value;
    StoredDefinition s;
    ReportDefinition& d = s.def;
    d.zb = text_of(m, "DEF_ZB");
    d.zb1 = text_of(m, "DEF_ZB1");
    d.xxx = text_of(m, "DEF_XXX");
    d.p1 = text_of(m, "DEF_P1");
    if (d.p1.empty() || d.p1 == " ") d.p1 = "W";
    // The value is kept as it was stored, before the clamp on the next line changes it.
    if (auto it = m.find("DEF_P2"); it != m.end()) s.raw_p2 = it->second;
    d.p2 = std::clamp(number_of(m, "DEF_P2", 1), 1, 5);
    // The type of DEF_P3 tells the two kinds of file apart: a logical is the current form,
    // anything else, or its absence, marks the definition as older, where the text "L" means
    // numbering on.
    if (auto it = m.find("DEF_P3"); it != m.end() && it->second.is_logical()) {
        d.p3 = it->second.logical();
    } else {
        s.older = true;
        d.p3 = rt::upper(rt::fmt::alltrim(text_of(m, "DEF_P3"))) == "L";
    }
    s.raw_zb = Value(d.zb);
    // The fallback widths use the paper, density and numbering read above, so these lines must
    // follow them; dl in turn needs lr.
    d.lr = number_of(m, "DEF_LR", line_width(d.p1, d.p2));
    d.dl = number_of(m, "DEF_DL", d.lr - (d.p3 ? 5 : 0));
    d.dlud = number_of(m, "DEF_DLUD", 0);
    d.odst = number_of(m, "DEF_ODST", 1);
    d.lista = text_of(m, "DEF_LISTA");
    d.sumy = text_of(m, "DEF_SUMY");
    d.wrnk = text_of(m, "DEF_WRNK");
    d.lst1 = text_of(m, "DEF_LST1");
    d.tyt1 = text_of(m, "DEF_TYT1");
    d.tyt2 = text_of(m, "DEF_TYT2");
    d.tyt3 = text_of(m, "DEF_TYT3");
    d.txtdef = text_of(m, "DEF_TXTDEF");
    d.txtpar = text_of(m, "DEF_TXTPAR");
    return s;
}

// DEF_P3 goes out as a logical, which is how read_definition knows the current form. A converted
// definition, once written, is therefore not converted again.
void write_definition(const std::string& path, const ReportDefinition& d) {
    std::vector<rt::MemEntry> e = {
        {"DEF_ZB", Value(d.zb)},
        {"DEF_ZB1", Value(d.zb1)},
        {"DEF_XXX", Value(d.xxx)},
        {"DEF_P1", Value(d.p1)},
        {"DEF_P2", Value::integer(d.p2)},
        {"DEF_P3", Value(d.p3)},
        {"DEF_LR", Value::integer(d.lr)},
        {"DEF_DL", Value::integer(d.dl)},
        {"DEF_DLUD", Value::integer(d.dlud)},
        {"DEF_ODST", Value::integer(d.odst)},
        {"DEF_LISTA", Value(d.lista)},
        {"DEF_SUMY", Value(d.sumy)},
        {"DEF_WRNK", Value(d.wrnk)},
        {"DEF_LST1", Value(d.lst1)},
        {"DEF_TYT1", Value(d.tyt1)},
        {"DEF_TYT2", Value(d.tyt2)},
        {"DEF_TYT3", Value(d.tyt3)},
        {"DEF_TXTDEF", Value(d.txtdef)},
        {"DEF_TXTPAR", Value(d.txtpar)},
    };
    // Descending by name, as the suite's runtime writes them.
    std::sort(e.begin(), e.end(), [](const rt::MemEntry& a, const rt::MemEntry& b) { return a.name > b.name; });
    rt::write_mem_file(rt::fs::native_path(path), e);
}

std::string map_older_code(std::string_view code) {
    // Some codes trade places, " 40" with " 35" and "140" with "135", so a code must be looked up
    // once. Replacing them one after another, or mapping a list twice, would turn them back.
    static const std::map<std::string, std::string, std::less<>> m = {
        {" 40", " 35"}, {" 35", " 40"}, {"140", "135"}, {"135", "140"}, {"230", "227"},
        {"281", "310"}, {"282", "315"}, {"284", "320"}, {"285", "325"}, {"283", "340"}};
    auto it = m.find(code);
    return it == m.end() ? std::string(code) : it->second;
}

// Works in place and returns at once for a current definition. Run it once per definition read:
// the older flag stays set, and a second pass would swap the exchanged codes back.
std::vector<std::string> POPRAWDEF1(StoredDefinition& s) {
    std::vector<std::string> messages;
    ReportDefinition& d = s.def;
    if (s.older) {
        if (d.zb == "GL") d.zb = "PR";
        if (d.zb1 == "AB") d.zb1 = "ABSENC";
        if (d.zb1 == "DZ") d.zb1 = "RODZINA";
        if (d.zb1 == "PP") d.zb1 = "POPZ";
        std::string list, sums;
        bool removed = false;
        for (const std::string& c : d.columns()) {
            if (c == "286") {
                removed = true;
                continue;
            }
            list += map_older_code(c);
        }
        // The dropped column leaves the sums as well, so no sum refers to a column that is not
        // printed.
        for (const std::string& c : d.summed())
            if (c != "286") sums += map_older_code(c);
        d.lista = list;
        d.sumy = sums;
        if (removed)
            messages.push_back(
                "WYDRUKI ZE STAREJ WERSJI KADR!;Kolumna \"PRZEDS.WYRÓŻN.\" została usunięta z wydruku"_cp);
        const std::string reg = d.zb1.starts_with("EWIDEF") ? d.zb1.substr(6) : std::string();
        // The condition and texts are rebuilt from the converted codes, while the widths lr and dl
        // stay as read; that is why derive is not called.
        d.xxx = offered_condition(d.zb, d.zb1);
        d.txtdef = definition_text(d.zb, d.zb1, reg);
        d.txtpar = parameters_text(d.p1, d.p2, d.p3);
    }
    return messages;
}

std::vector<CatalogueEntry> read_catalogue() {
    std::vector<CatalogueEntry> out;
    TableUse use(kOpisyId, "OPISY", 1);
    if (!use.ok()) return out;
    rt::dbf::WorkArea& wa = use.wa();
    // A column the table lacks reads as empty text, so a shorter OPISY structure still loads.
    auto t = [&](const char* f) { return wa.field_index(f) < 0 ? std::string() : wa.get(f).text(); };
    for (wa.go_top(); !wa.eof(); wa.skip()) {
        CatalogueEntry e;
        // Padded on the left to three characters to match the codes split from a definition: "35"
        // becomes " 35".
        e.code = rt::fmt::padl(rt::fmt::alltrim(t("KOLEJN")), 3);
        e.description = t("OPIS");
        e.field = rt::upper(rt::fmt::alltrim(t("POLE")));
        e.type = rt::upper(rt::fmt::alltrim(t("TYP")));
        e.formula = rt::fmt::trimmed(t("ALGOL"));
        e.head1 = t("NAGL1");
        e.head2 = t("NAGL2");
        e.table = t("ZBIORR");
        e.width = wa.field_index("DLUG") < 0 ? 0 : static_cast<int>(wa.get("DLUG").number());
        // Eleven blanks first, because offered_for indexes the text by set number without checking
        // its length. A filled ZBIOR5 then puts an X at index 4.
        e.offered.assign(11, ' ');
        for (int i = 1; i <= 11; ++i) {
            const std::string f = "ZBIOR" + std::to_string(i);
            if (wa.field_index(f) >= 0 && !rt::fmt::alltrim(wa.get(f).text()).empty())
                e.offered[static_cast<std::size_t>(i - 1)] = 'X';
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<CatalogueEntry> offered_entries(const std::vector<CatalogueEntry>& all, std::string_view employees,
                                            std::string_view extra) {
    std::vector<CatalogueEntry> out;
    const int x = extra_set(extra);
    for (const auto& e : all) {
        // "AL" joins the sets of employed and dismissed people; fields marked just for set 7 do
        // not come in through it.
        bool on = employees == "AL" ? e.offered_for(1) || e.offered_for(2) : e.offered_for(employees_set(employees));
        // The extra data widens the choice and never narrows it.
        if (x != 0 && e.offered_for(x)) on = true;
        if (on) out.push_back(e);
    }
    return out;
}

// The code type of a coded field (the code dictionary's TYPKO).
int code_type_of(std::string_view field) {
    static const std::map<std::string, int, std::less<>> types = {
        {"STANCYW", 2},   {"WYKSZT", 3},  {"TYPPRACY", 5}, {"TYPUMOWY", 6}, {"KODZWOLN", 8},  {"PRZYCZYNA", 8},
        {"TYP_ABSEN", 9}, {"POKREW", 10}, {"STANO", 11},   {"DZIAL", 12},   {"ZAWODUCZ", 13}, {"ZAWODWYK", 13}};
    auto it = types.find(field);
    // Zero tells INICPODP that the field has no code list, so it tries its other sources.
    return it == types.end() ? 0 : it->second;
}

const CatalogueEntry* find_entry(const std::vector<CatalogueEntry>& all, std::string_view code) {
    // The codes must match to the character, leading blank included. The pointer returned points
    // into the caller's vector and lasts as long as that vector is left unchanged.
    for (const auto& e : all)
        if (e.code == code) return &e;
    return nullptr;
}

}  // namespace hr::user_reports
