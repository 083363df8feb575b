/*
 * Turns a stored report definition into a printed list. WYKONAJ reads the definition, opens the
 * personnel tables, compiles the conditions and builds a temporary table, alias RD, which
 * copy_rows fills from the scanned table, the employee and the history row. sorted_records then
 * fixes the row order, and the definition, catalogue and record list pass to PRINTWYDDF through
 * g_run, because that function takes just a preview flag. There a ReportLayout makes each line or
 * spreadsheet row, after a first pass over the records has gathered the sums and widened their
 * columns. Small guard objects put back the date format, the print width and the opened tables on
 * every way out, so their order of declaration matters.
 */
#include "declarations/user_reports/run.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <system_error>

#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "declarations/hr_prints.hpp"
#include "declarations/print_support.hpp"
#include "declarations/report_table.hpp"
#include "declarations/user_reports/designer.hpp"
#include "declarations/user_reports/screens.hpp"
#include "declarations/user_reports/working_rows.hpp"
#include "employees/history.hpp"
#include "employees/history/row_on_date.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/lists/sheet_rows.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/messages.hpp"
#include "startup/stores/stores.hpp"

namespace hr::user_reports {

using rt::operator""_cp;
using rt::Value;

namespace {

rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }

// The personnel tables whose fields the working table unites, in that order.
struct Source {
    // The number KELPOPEN and KELPCLOSE take; the alias is what the table is then looked up by.
    int id;
    const char* alias;
};
// The order settles clashes of names: working_structure keeps the first definition it meets, so a
// field found in both PRACOW and POPS gets the type and length it has in PRACOW.
constexpr Source kSources[] = {{150, "PRACOW"},  {52, "POPI"},    {157, "POPS"}, {158, "POPZ"},  {179, "URLOP"},
                               {156, "RODZINA"}, {155, "ABSENC"}, {226, "KZP"},  {237, "EWIDEF"}};

// A register choice carries its number after the name, so "EWIDEF07" still finds the EWIDEF row
// here, and WYKONAJ cuts the "07" out itself. Null means no extra source: the employees themselves
// are then scanned. The pointer leads into a static array and stays valid.
const Source* extra_source(std::string_view extra) {
    std::string_view alias = extra.starts_with("EWIDEF") ? std::string_view("EWIDEF") : extra;
    for (const Source& s : kSources)
        if (alias == s.alias) return &s;
    return nullptr;
}

// The leave formulas whose sums are the numeric leave values.
std::string leave_sum_formula(const std::string& formula) {
    // Matched in upper case, so the letter case of the stored formula does not matter. An empty
    // result tells the caller that the column sums its own value.
    const std::string f = rt::upper(formula);
    if (f.starts_with("WDLICZURLZAL(")) return "LWDLICZUZAL()";
    if (f.starts_with("WDLICZURLNAL(")) return "LWDLICZUNAL()";
    if (f.starts_with("WDLICZURLBIEZ(")) return "LWDLICZUBIEZ()";
    return {};
}

// Builds a number template of the full width: 8 with 2 decimals gives "99999.99". When no digit
// would be left before the point, as with width 3 and 2 decimals, the decimals are dropped and the
// result is "999". There is always at least one nine.
std::string nines(int width, int decimals) {
    if (decimals > 0 && width > decimals + 1)
        return std::string(static_cast<std::size_t>(width - decimals - 1), '9') + "." +
               std::string(static_cast<std::size_t>(decimals), '9');
    return std::string(static_cast<std::size_t>(std::max(width, 1)), '9');
}

// The picture argument of a formula starting with "transform(": the last quoted text, "" when none.
std::string transform_picture(const std::string& formula) {
    // Works backwards: the last quote of either kind closes the picture, and the nearest earlier
    // quote of the same kind opens it, so transform(X,"999.99") gives 999.99. A quote at position
    // 0 is turned away because close - 1 would wrap round.
    if (!rt::upper(formula).starts_with("TRANSFORM")) return {};
    const std::size_t close = formula.find_last_of("\"'");
    if (close == std::string::npos || close == 0) return {};
    const std::size_t open = formula.find_last_of(formula[close], close - 1);
    if (open == std::string::npos) return {};
    return formula.substr(open + 1, close - open - 1);
}

// A number right-aligned to the width; one that does not fit shows asterisks, never some of its digits.
std::string column_number(const Value& v, int width) {
    const std::string t(rt::fmt::alltrim(rt::fmt::str(v.num(), rt::settings())));
    if (static_cast<int>(t.size()) > width) return std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
    return rt::fmt::padl(t, width);
}

std::string value_text(const Value& v, int width) {
    if (v.is_text()) return rt::fmt::padr(v.text(), width);
    if (v.is_number()) return column_number(v, width);
    if (v.is_date()) return rt::fmt::padr(rt::fmt::dtoc(v.date(), rt::settings()), width);
    if (v.is_logical()) return rt::fmt::padr(v.logical() ? "T" : "N", width);
    // An empty Value ends here: the result of a failed formula, or of a field the working table
    // does not have. It prints as blanks, so the columns after it stay in place.
    return std::string(static_cast<std::size_t>(width), ' ');
}

// Compiled in the report mode; a refusal names its function in `refused`.
rt::ExprRef report_text(const std::string& text, std::vector<std::string>* refused, std::string* why = nullptr) {
    try {
        return rt::compile(text, rt::CompileMode::Report);
    } catch (const rt::CompileError& e) {
        const std::string& what = e.info().operation;
        // Collected once for each function name, so a function used in several columns appears
        // once in the message PRINTWYDDF shows.
        if (refused && e.info().sub_code == rt::base_sub::kNotPure &&
            std::find(refused->begin(), refused->end(), what) == refused->end())
            refused->push_back(what);
        // Left empty for other compile errors; callers use that to choose between naming a
        // function that is not allowed and a general message.
        if (why) *why = e.info().sub_code == rt::base_sub::kNotPure ? what : std::string();
        return nullptr;
    }
}

bool yields_true(const rt::ExprRef& e) {
    // No expression means no condition, and the row is kept. A value that is not logical counts as
    // false.
    if (!e) return true;
    const Value v = e->eval();
    return v.is_logical() && v.logical();
}

// The date format and configuration item 4 given back on every way out.
class DateFormatKept {
public:
    // The old format is saved in the initialiser, before the body overwrites the global setting.
    // While the object lives, value_text writes dates as ten characters, such as 2024-05-31.
    DateFormatKept() : saved_(rt::settings().date_format) { rt::settings().date_format = "yyyy-mm-dd"; }
    ~DateFormatKept() { rt::settings().date_format = saved_; }
    DateFormatKept(const DateFormatKept&) = delete;
    DateFormatKept& operator=(const DateFormatKept&) = delete;

private:
    std::string saved_;
};

class WidthKept {
public:
    // PRNCONFGET reads with one argument and writes with two; the old width is read before the new
    // one is stored.
    explicit WidthKept(int width) : saved_(PRNCONFGET(prn::kWidth)) { PRNCONFGET(prn::kWidth, Value::integer(width)); }
    ~WidthKept() {
        // Nothing may leave a destructor: an exception thrown here while another one unwinds would
        // end the program.
        try {
            PRNCONFGET(prn::kWidth, saved_);
        } catch (...) {}
    }
    WidthKept(const WidthKept&) = delete;
    WidthKept& operator=(const WidthKept&) = delete;

private:
    Value saved_;
};

// The run in progress, for PRINTWYDDF.
struct ActiveRun {
    ReportDefinition def;
    std::vector<CatalogueEntry> catalogue;
    std::vector<std::uint32_t> records;                    // in the chosen order
    std::vector<std::string>* formula_failures = nullptr;  // the caller's list, else a box after the print
};
// Points at a local of WYKONAJ and owns nothing. It is set after the working table is filled and
// sorted, and cleared when WYKONAJ returns; while it is null PRINTWYDDF prints nothing.
ActiveRun* g_run = nullptr;

// Tables opened by the run, closed again on every way out; the working table too.
class RunTables {
public:
    ~RunTables() {
        try {
            // The area may already be closed by WYKONAJ's own clean-up, which runs earlier, hence
            // the test of used().
            if (working_ && ws().area(kWorkArea).used()) ws().close(kWorkArea);
            for (int id : opened_) KELPCLOSE(id);
        } catch (...) {}
    }
    bool open(int id, const char* alias) {
        // A table already open under its alias is used as it stands and not noted in opened_, so
        // the destructor leaves it open for whoever opened it.
        if (ws().area_of(alias) != 0) return true;
        if (!KELPOPEN(id)) return false;
        opened_.push_back(id);
        return true;
    }
    void working_open() { working_ = true; }

private:
    std::vector<int> opened_;
    bool working_ = false;
};

// Gives the value ZWOLN must have. The empty text for "AL" switches the test off, while any other
// code not listed gives one blank, which is a real value to compare with and not the same as
// empty.
std::string status_letter(std::string_view employees) {
    if (employees == "ZW") return "T";
    if (employees == "ZL") return "Z";
    if (employees == "AL") return {};
    return " ";
}

// The day an employee's history row is looked for: the dismissal date, or today.
rt::Date history_day(rt::dbf::WorkArea& pr, int dismissal, rt::Date now) {
    // A negative field index means the table has no such field; the day is then today, as for an
    // employee without a dismissal date.
    const rt::Date dismissed = dismissal >= 0 ? pr.get_date(dismissal) : rt::Date{};
    return dismissed.empty() ? now : dismissed;
}

// Before anything is copied: the history rows the report will read get their employee's contract type when they
// have none, each under its record lock (the conditions only read).
void complete_history_rows(rt::dbf::WorkArea& pr, rt::dbf::WorkArea& hist, HistoryRows& rows, const std::string& status,
                           rt::Date now) {
    if (!rows.any_without_contract()) return;
    const int zwoln = pr.field_index("ZWOLN"), number = pr.field_index("NREWID"), dismissal = pr.field_index("D_ZW");
    const int type = hist.field_index("TYPUMOWY");
    if (number < 0 || type < 0) return;
    pr.for_each_record([&] {
        // The same status test as in copy_rows, so employees the report leaves out do not have
        // their history rows written to.
        if (!status.empty() && (zwoln < 0 || pr.get_text(zwoln) != status)) return;
        const HistoryRows::Row* row = rows.find(pr.get_text(number), history_day(pr, dismissal, now));
        if (!row || !row->without_contract || !hist.lock_record(row->recno, true)) return;
        hist.go_to(row->recno);
        // Looked at again under the lock, since another station may have filled the type after the
        // rows were read; its value then stays.
        if (!hist.eof() && rt::fmt::alltrim(hist.get_text(type)).empty()) {
            hist.put("TYPUMOWY", pr.get("TYPUMOWY"));
            if (hist.field_index("D_UM") >= 0 && pr.field_index("D_UM") >= 0) hist.put("D_UM", pr.get("D_UM"));
            hist.commit();
        }
        hist.unlock_record(row->recno);
        // Done even when nothing was written, so that a type another station put in also reaches
        // the rows held in memory.
        rows.refresh(*row);
    });
}

// What a catalogue entry reads of the working record: its formula, or its field.
std::string read_by(const CatalogueEntry& e) {
    // WYKONAJ passes this text to fields_read to learn which fields the working table needs. A
    // type added to the formula kinds here must also be added in sorted_records, the ReportLayout
    // constructor and ReportLayout::cell, which repeat the test.
    return e.type == "A" || e.type == "B" || e.type == "S" ? e.formula : e.field;
}

// Each employee record's place in the employee table's order 1 (status and number), by record number.
std::vector<std::uint32_t> places_in_order_1(rt::dbf::WorkArea& pr) {
    const std::vector<std::uint32_t> sequence = records_in_order_1(pr);
    // Indexed by record number, which starts at 1, hence the extra element. Places start at 1 too:
    // a sequence of 7, 3 gives places[7] = 1 and places[3] = 2, and 0 stays for a record not in
    // the sequence.
    std::vector<std::uint32_t> places(static_cast<std::size_t>(pr.reccount()) + 1, 0);
    for (std::size_t i = 0; i < sequence.size(); ++i)
        if (sequence[i] < places.size()) places[sequence[i]] = static_cast<std::uint32_t>(i + 1);
    return places;
}

// The records of the working table in the order of a catalogue entry (stable; the employee number order first).
// `employees`, when given, is each row's employee record: the rows of one number then come in the order of the
// employee table's order 1, as a walk through it copied them.
std::vector<std::uint32_t> sorted_records(rt::dbf::WorkArea& rd, const CatalogueEntry* by,
                                          const std::vector<std::uint32_t>& employees = {}) {
    std::vector<std::uint32_t> recs;
    std::vector<std::string> numbers;
    const int number = rd.field_index("NREWID");
    bool repeated = false;
    for (rd.go_top(); !rd.eof(); rd.skip()) {
        recs.push_back(rd.recno());
        if (employees.empty() || number < 0) continue;
        numbers.push_back(rd.get_text(number));
        // Looks at neighbours, which is enough because rows come in number order. Without a
        // repeated number the employee table's order need not be read at all.
        repeated = repeated || (numbers.size() > 1 && numbers[numbers.size() - 2] == numbers.back());
    }
    if (rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW"); repeated && pr) {
        const std::vector<std::uint32_t> places = places_in_order_1(*pr);
        auto place = [&](std::uint32_t r) {
            // employees is filled in the order the rows were written, so working record r belongs
            // to element r - 1. This holds as long as copy_rows adds exactly one element for each
            // row it keeps.
            const std::uint32_t e = r - 1 < employees.size() ? employees[r - 1] : 0;
            return e < places.size() ? places[e] : 0;
        };
        // Goes from one run of equal numbers to the next: for A, B, B, C only the two B rows are
        // sorted against each other, and the order between numbers is untouched.
        for (std::size_t i = 0, j = 0; i < recs.size(); i = j) {
            for (j = i + 1; j < recs.size() && numbers[j] == numbers[i];) ++j;
            if (j - i > 1)
                std::stable_sort(recs.begin() + static_cast<std::ptrdiff_t>(i),
                                 recs.begin() + static_cast<std::ptrdiff_t>(j),
                                 [&](std::uint32_t a, std::uint32_t b) { return place(a) < place(b); });
        }
    }
    if (!by) return recs;
    rt::ExprRef key;
    std::string key_text;
    if (by->type == "A" || by->type == "B" || by->type == "S") {
        key_text = by->formula;
    } else if (by->type == "D") {
        // DTOS turns a date into year, month and day digits, so comparing the texts gives the
        // order of the dates.
        key_text = "DTOS(FIELD->" + by->field + ")";
    } else {
        key_text = "FIELD->" + by->field;
    }
    std::vector<std::string> refused;
    key = key_text.empty() ? nullptr : report_text(key_text, &refused);
    // A key that does not compile leaves the rows in number order and the report is still printed;
    // the message appears when a function was refused.
    if (!key) {
        if (!refused.empty()) show_alert("Kolejność: niedozwolone w formule: "_cp + refused.front());
        return recs;
    }
    std::vector<Value> keys;
    keys.reserve(recs.size());
    for (std::uint32_t r : recs) {
        rd.go_to(r);
        try {
            keys.push_back(key->eval());
        } catch (const rt::Error&) {
            // An empty key keeps keys in step with recs. It has no ranks, so among text keys such
            // a row comes first.
            keys.emplace_back();
        }
    }
    // Texts compare by the collation's rank of each byte: the ranks taken once, compared as bytes.
    std::string pool;
    std::size_t total = 0;
    for (const Value& k : keys) total += k.is_text() ? k.text().size() : 0;
    pool.reserve(total);
    // Offset and length rather than pointers, so the entries do not depend on where the pool's
    // memory lies. Keys that are not text keep {0, 0} and read as an empty range.
    std::vector<std::pair<std::size_t, std::size_t>> ranked(keys.size());  // in the pool
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].is_text()) continue;
        const std::string& t = keys[i].text();
        ranked[i] = {pool.size(), t.size()};
        for (char c : t) pool += static_cast<char>(rt::collation_rank(static_cast<unsigned char>(c)));
    }
    auto ranks = [&](std::size_t i) { return std::string_view(pool).substr(ranked[i].first, ranked[i].second); };
    std::vector<std::size_t> idx(recs.size());
    std::iota(idx.begin(), idx.end(), 0);
    // Numbers and dates compare by value, the rest by rank. string_view compares its characters as
    // unsigned, so ranks above 127 sort after the lower ones.
    auto less = [&](std::size_t a, std::size_t b) {
        const Value &x = keys[a], &y = keys[b];
        if (x.is_number() && y.is_number()) return x.number() < y.number();
        if (x.is_date() && y.is_date()) return x.date() < y.date();
        return ranks(a) < ranks(b);
    };
    // Stable, so rows with equal keys stay in the number order settled above.
    std::stable_sort(idx.begin(), idx.end(), less);
    std::vector<std::uint32_t> out;
    out.reserve(recs.size());
    for (std::size_t i : idx) out.push_back(recs[i]);
    return out;
}

}  // namespace

bool erase_working_files(const std::string& name) {
    // Under the exclusive open-mode lock: a working table another station has open is never erased.
    const std::string dbf = name + ".dbf";
    // Stays 0 when there is no table; a memo or index file left without its table is then still
    // erased, and no area has to be closed.
    int held = 0;
    if (rt::fs::file_exists(dbf)) {
        held = ws().first_free();
        try {
            ws().use(held, dbf, "RDERASE", {rt::dbf::OpenMode::Exclusive, false});
        } catch (const rt::Error&) {
            // Returns before the loop, so the memo and index files of a table in use elsewhere
            // stay as well.
            return false;
        }
    }
    for (const std::string& f : {dbf, name + ".dbt", name + ".ntx", name + "i.ntx"}) {
        std::error_code ec;
        if (rt::fs::file_exists(f)) rt::fs::erase_file(f, ec);
    }
    if (held != 0) ws().close(held);
    return true;
}

namespace {

// The working table <name>.dbf made afresh with these fields and opened exclusively as area 503, alias RD; one
// another station holds open is never replaced (the create refuses it). A memo file an earlier make left beside a
// table without memo fields goes.
bool open_working_table(const std::string& name, std::vector<rt::dbf::FieldDef> fields) {
    // Must be worked out before the fields are moved into create below, which may leave the vector
    // empty.
    const bool memo =
        std::any_of(fields.begin(), fields.end(), [](const rt::dbf::FieldDef& f) { return f.type == 'M'; });
    try {
        rt::dbf::Workspace::create(name + ".dbf", std::move(fields));
        ws().use(kWorkArea, name + ".dbf", "RD", {rt::dbf::OpenMode::Exclusive, false});
    } catch (const rt::Error&) {
        return false;
    }
    std::error_code ec;
    if (!memo && rt::fs::file_exists(name + ".dbt")) rt::fs::erase_file(name + ".dbt", ec);
    return true;
}

}  // namespace

// Makes the table with the united fields of the open sources. WYKONAJ tries the conditions on this
// wide, empty table and afterwards makes a narrower one for the rows.
bool OPENRD(const std::string& name) { return open_working_table(name, working_structure()); }

std::vector<rt::dbf::FieldDef> working_structure() {
    std::vector<rt::dbf::FieldDef> out;
    for (const Source& s : kSources) {
        rt::dbf::WorkArea* wa = rt::dbf::open_area(s.alias);
        // A source that is not open adds no fields, so the tables a report needs must be opened
        // before this is called.
        if (!wa) continue;
        for (const rt::dbf::FieldDef& f : wa->structure()) {
            const bool present =
                std::any_of(out.begin(), out.end(), [&](const rt::dbf::FieldDef& o) { return o.name == f.name; });
            if (!present) out.push_back({f.name, f.type, f.len, f.dec});
        }
    }
    return out;
}

int FINSUM(const std::string& sums, const std::string& code) {
    // sums is a row of three-character codes, and the result is the place of the code counted from
    // 1: in " 12 45" the code " 45" is found at i = 3 and gives 2. The code must come padded to
    // three characters; a shorter remainder at the end is not compared.
    for (std::size_t i = 0; i + 3 <= sums.size(); i += 3)
        if (sums.compare(i, 3, code) == 0) return static_cast<int>(i / 3) + 1;
    return 0;
}

std::string condition_refusal(const StoredDefinition& s, const std::vector<CatalogueEntry>& catalogue) {
    const std::string text = rt::fmt::trimmed(s.def.wrnk);
    if (text.empty()) return {};
    std::string why;
    rt::ExprRef e = report_text(text, nullptr, &why);
    bool logical = false;
    if (e) {
        try {
            // Only the type of the result counts, not whether it is true, since the table has no
            // rows yet. The working table must be the selected area, because the condition reads
            // its fields there.
            logical = e->eval().is_logical();
        } catch (const rt::Error&) {
            logical = false;
        }
    }
    if (logical) return {};
    // A function that is not allowed is named first; the messages about old definitions follow
    // when there is no such name to give.
    if (!why.empty()) return "Warunek wydruku: niedozwolone "_cp + why;
    if (!s.older) return "Wydruki ze starej wersji KADR niemożliwe do wykonania !"_cp;
    // Catalogue entry "286" gets its own message when its field name occurs in the condition;
    // other old conditions get the general one below.
    if (const CatalogueEntry* removed = find_entry(catalogue, "286");
        removed && !removed->field.empty() && rt::upper(text).find(removed->field) != std::string::npos)
        return "WYDRUKI ZE STAREJ WERSJI KADR!;Kolumna \"PRZEDS.WYRÓŻN.\" została usunięta;z warunku ograniczającego "
               "wydruk na stałe"_cp;
    return "WYDRUKI ZE STAREJ WERSJI KADR!;Tymczasowo niemożliwe do wykonania"_cp;
}

// ---------------------------------------------------------------- layout

ReportLayout::ReportLayout(const ReportDefinition& d, const std::vector<CatalogueEntry>& catalogue) : def_(d) {
    for (const std::string& code : d.columns()) {
        const CatalogueEntry* e = find_entry(catalogue, code);
        // A code the catalogue does not know is left out without a message, so cols_ may be
        // shorter than the definition's column list.
        if (!e) continue;
        Column c;
        c.entry = *e;
        c.width = std::max(e->width, 1);
        // A refused formula leaves c.formula null: the column keeps its place and prints blank,
        // and its function goes to refused_ for the message.
        if ((e->type == "A" || e->type == "B" || e->type == "S") && !e->formula.empty())
            c.formula = report_text(e->formula, &refused_);
        // Sums are made for types A and N alone; a code of another type listed in sumy is ignored.
        c.summed = FINSUM(d.sumy, code) > 0 && (e->type == "A" || e->type == "N");
        if (c.summed) {
            const std::string leave = leave_sum_formula(e->formula);
            if (!leave.empty()) {
                // The column shows the formula's text while this second expression supplies the
                // number to add. With a width of 8 the picture becomes "@E 99999.99".
                c.sum_expr = report_text(leave, &refused_);
                c.decimals = 2;
                c.sum_picture = "@E " + nines(c.width, 2);
            } else if (e->type == "N") {
                c.sum_picture = "@E " + nines(c.width, 0);
            } else {
                c.sum_picture = transform_picture(e->formula);
                if (c.sum_picture.empty()) c.sum_picture = nines(c.width, 0);
            }
        }
        cols_.push_back(std::move(c));
    }
}

int ReportLayout::width() const {
    // The row number takes five places and a gap. Each column adds its own gap and the last one is
    // taken off: with row numbers and columns of 10 and 8 the width is 6 + 11 + 9 - 1 = 25. With
    // nothing to print the result is 0, not -1.
    int w = def_.p3 ? 6 : 0;
    for (const Column& c : cols_) w += c.width + c.extra + 1;
    return std::max(w - 1, 0);
}

void ReportLayout::measure_sums(const std::vector<std::uint32_t>& records) {
    // Must run before the headings or the width are asked for, since both include c.extra. RD has
    // to be the selected area, as cell reads the current one.
    if (!has_sums()) return;
    rt::dbf::WorkArea& rd = ws().current();
    for (std::uint32_t r : records) {
        rd.go_to(r);
        for (Column& c : cols_)
            if (c.summed) cell(c);
    }
    // The totals are complete here. With counting off, the cells made again during printing are
    // not added a second time.
    counting_ = false;
    // A column 6 wide whose sum takes 9 characters gets 3 extra places.
    for (Column& c : cols_)
        if (c.summed) c.extra = std::max(0, static_cast<int>(sum_text(c).size()) - c.width);
}

bool ReportLayout::has_sums() const {
    return std::any_of(cols_.begin(), cols_.end(), [](const Column& c) { return c.summed; });
}

std::vector<std::string> ReportLayout::NAGLWYDR() const {
    std::string h1, h2, rule;
    // The "|" and "+" stand where the data lines have their one-character gap, so headings and
    // data stay in line; the last column has neither.
    auto add = [&](const std::string& a, const std::string& b, int w, bool last) {
        h1 += rt::fmt::padr(a, w);
        h2 += rt::fmt::padr(b, w);
        rule += std::string(static_cast<std::size_t>(w), '-');
        if (!last) {
            h1 += "|";
            h2 += "|";
            rule += "+";
        }
    };
    if (def_.p3) add(" L.P.", "", 5, cols_.empty());
    for (std::size_t i = 0; i < cols_.size(); ++i)
        add(cols_[i].entry.head1, cols_[i].entry.head2, cols_[i].width + cols_[i].extra, i + 1 == cols_.size());
    // The top rule spans the paper's line, so the report's title box has the width the titles were given for.
    const std::size_t top = std::max(rule.size(), static_cast<std::size_t>(std::max(def_.lr, 0)));
    return {std::string(top, '-'), h1, h2, rule};
}

std::string ReportLayout::cell(Column& c) {
    rt::dbf::WorkArea& rd = ws().current();
    const CatalogueEntry& e = c.entry;
    const int w = c.width;
    auto field = [&]() -> Value {
        // -2 means not looked up yet and -1 no such field. The position is found at the first row
        // and then reused, so a layout belongs to one working table structure.
        if (c.slot == -2) c.slot = e.field.empty() ? -1 : rd.field_index(e.field);
        return c.slot < 0 ? Value() : rd.get(c.slot);
    };
    Value v;
    std::string out;
    if (e.type == "A" || e.type == "B" || e.type == "S") {
        if (c.formula) v = evaluate(c.formula, e.formula);
        out = value_text(v, w);
    } else if (e.type == "K") {
        v = field();
        const std::string code = v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : std::string();
        const int type = code_type_of(e.field);
        if (code.empty() || type == 0) {
            out = rt::fmt::padr(code, w);
        } else {
            // Each pair of type and code is read through CZYTAJKOD once; later rows with the same
            // code take the label from the map.
            auto [it, fresh] = code_labels_.try_emplace({type, code});
            if (fresh) it->second = CZYTAJKOD(type, code);
            const std::string& label = it->second;
            out = label == "?" ? code + "- zły kod"_cp : label;
        }
        out = rt::fmt::padr(out, w);
    } else if (e.type == "N") {
        v = field();
        out = value_text(v, w);
    } else {
        v = field();
        out = value_text(v, w);
    }
    if (c.summed && counting_) {
        Value s = v;
        // A formula that fails gives an empty Value, which is neither number nor text, so the row
        // adds nothing to the sum.
        if (c.sum_expr) s = evaluate(c.sum_expr, e.formula);
        // Text, as a transform formula yields, is trimmed and read with atof: "  12.50" adds 12.5,
        // and text that does not start with a number adds 0.
        if (s.is_number())
            c.sum += s.number();
        else if (s.is_text())
            c.sum += std::atof(std::string(rt::fmt::alltrim(s.text())).c_str());
        // The sum gets as many decimals as the most precise value met, which sum_text uses to
        // rebuild the picture of an N column.
        if (v.is_number() && !c.sum_expr) c.decimals = std::max(c.decimals, v.num().fmt.decimals);
    }
    // The extra places go in front, so numbers stay right-aligned under a wider sum. The cut to w
    // keeps a long code label from pushing the next columns.
    return std::string(static_cast<std::size_t>(c.extra), ' ') + out.substr(0, static_cast<std::size_t>(w));
}

Value ReportLayout::evaluate(const rt::ExprRef& e, const std::string& text) {
    // The program's error handler would end the module over a clerk's formula: while the formula runs, an error
    // only leaves its cell empty, and a zero divisor gives 0 as the handler would; both are named after the run.
    std::optional<std::string> why;
    // Puts the previous handler back even when something other than rt::Error is thrown. It is
    // declared after why, which the handler writes to, so the handler is gone before why is.
    struct HandlerKept {
        rt::ErrorHandler previous;
        ~HandlerKept() { rt::set_error_handler(std::move(previous)); }
    } kept{rt::set_error_handler([&why](const rt::ErrorInfo& i) {
        // The first failure is the one kept; later ones in the same evaluation often follow from
        // it.
        if (!why) why = formula_failure_reason(i);
        return i.gen_code == rt::EG_ZERODIV && i.can_substitute ? Value::integer(0) : Value();
    })};
    Value v;
    try {
        v = e->eval();
    } catch (const rt::Error& error) {
        if (!why) why = formula_failure_reason(error.info());
        v = Value();
    }
    if (why) {
        std::string line = std::string(rt::fmt::alltrim(text)) + " - " + *why;
        // Noted once for each formula and reason, since the same formula runs for every row, and
        // twice for a summed column: once for measuring and once for printing.
        if (std::find(failures_.begin(), failures_.end(), line) == failures_.end()) failures_.push_back(line);
    }
    return v;
}

std::string ReportLayout::sum_text(const Column& c) const {
    std::string picture = c.sum_picture;
    // The constructor could not know the decimals of an N column. With width 8 and two decimals
    // met, the picture becomes "@E 99999.99".
    if (c.decimals > 0 && picture.find('.') == std::string::npos && !c.sum_expr && c.entry.type == "N")
        picture = "@E " + nines(c.width, c.decimals);
    // The column's picture holds one value; a sum gets the places before the decimal point it needs.
    const Value sum = Value::number(c.sum, 20, c.decimals);
    std::string text;
    // Asterisks mean the number did not fit. With "@E 999" and a sum of 1234 the first try gives
    // "***"; one more nine makes it "@E 9999" and the result is 1234. The loop ends after 20 tries
    // at the latest.
    for (int wider = 0; wider < 20; ++wider) {
        text = std::string(rt::fmt::alltrim(prints::pictured(sum, picture)));
        if (text.find('*') == std::string::npos) break;
        const std::size_t blank = picture.starts_with('@') ? picture.find(' ') : std::string::npos;
        // The new nine goes at the front of the template: after the blank that ends an "@"
        // function, or at position 0 when there is no function.
        const std::size_t at = picture.starts_with('@') ? (blank == std::string::npos ? picture.size() : blank + 1) : 0;
        if (at >= picture.size()) break;  // a function without a template is never too narrow
        picture.insert(at, "9");
    }
    return text;
}

std::string ReportLayout::LINIAWYDR(int n) {
    std::string line = def_.p3 ? rt::fmt::padl(std::to_string(n), 5) + " " : std::string();
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        line += cell(cols_[i]);
        if (i + 1 < cols_.size()) line += " ";
    }
    return line;
}

// Reads the totals without adding to them, so it can be called after the rows without changing a
// sum.
std::string ReportLayout::LINIASUMY() const {
    std::string line = def_.p3 ? std::string(6, ' ') : std::string();
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        const Column& c = cols_[i];
        const int w = c.width + c.extra;
        if (c.summed) {
            // A sum wider than its column (its width never measured) is written whole rather than cut.
            const std::string sum = sum_text(c);
            line += static_cast<int>(sum.size()) >= w ? sum : rt::fmt::padl(sum, w);
        } else {
            line += std::string(static_cast<std::size_t>(w), ' ');
        }
        if (i + 1 < cols_.size()) line += " ";
    }
    // The word takes the first five places if they are blank, as they are under a row-number
    // column. Without that column a sum may stand there, and the line then goes without the word.
    if (rt::fmt::alltrim(line.substr(0, 5)).empty()) line.replace(0, 5, "RAZEM");
    return line;
}

std::vector<std::string> ReportLayout::sheet_heads() const {
    std::vector<std::string> out;
    if (def_.p3) out.emplace_back("L.P.");
    // The outer trim removes the blank left over when one of the two heading lines is empty.
    for (const Column& c : cols_)
        out.emplace_back(rt::fmt::alltrim(std::string(rt::fmt::alltrim(c.entry.head1)) + " " +
                                          std::string(rt::fmt::alltrim(c.entry.head2))));
    return out;
}

std::vector<std::string> ReportLayout::sheet_cells(int n) {
    std::vector<std::string> out;
    if (def_.p3) out.push_back(std::to_string(n));
    // Uses the same cell as the printed line, so a spreadsheet gets the same texts, with the
    // padding taken off.
    for (Column& c : cols_) out.emplace_back(rt::fmt::alltrim(cell(c)));
    return out;
}

std::vector<std::string> ReportLayout::sheet_sums() const {
    std::vector<std::string> out;
    if (def_.p3) out.emplace_back("RAZEM");
    for (const Column& c : cols_) out.push_back(c.summed ? sum_text(c) : std::string());
    // Without the row-number column the word goes into the first cell, unless that cell holds a
    // sum.
    if (!def_.p3 && !out.empty() && out.front().empty()) out.front() = "RAZEM";
    return out;
}

// ---------------------------------------------------------------- print

int PRINTWYDDF(bool preview) {
    // The return value is the number of rows printed; without a run, a working table or rows it is
    // 0 and no print is started.
    if (!g_run) return 0;
    ActiveRun& run = *g_run;
    rt::dbf::WorkArea* rd = rt::dbf::open_area("RD");
    if (!rd || run.records.empty()) return 0;
    prints::TablesKept kept{"RD"};
    return prints::run_print(preview, [&] {
        ws().select(rd->number());
        // Made inside the callback, so the totals, the column widths and the list of failures
        // start afresh each time the callback runs.
        ReportLayout layout(run.def, run.catalogue);
        if (!layout.refused().empty()) {
            std::string what;
            for (const std::string& f : layout.refused()) what += (what.empty() ? "" : ", ") + f;
            show_alert("Wydruk definiowany: niedozwolone w formułach: "_cp + what + " (kolumny puste)");
        }
        layout.measure_sums(run.records);
        const bool sheet = active_spreadsheet() != nullptr;
        int printed = 0;
        Value items = Value::array(0);
        for (std::uint32_t r : run.records) items.array_items().push_back(Value::integer(r));
        auto report = NPRINTNEW([&](NPrint& o, const Value& item) {
            // An item that is not a record number stands for the closing call, where the totals
            // are written. They come from the measuring pass and not from the rows just printed.
            if (!item.is_number()) {
                if (layout.has_sums() && sheet) {
                    o.ADDLINE(sheet_row(layout.sheet_sums()));
                } else if (layout.has_sums()) {
                    o.ADDLINE(Value(std::string(static_cast<std::size_t>(layout.width()), '-')));
                    o.ADDLINE(Value(layout.LINIASUMY()));
                }
                return;
            }
            rd->go_to(static_cast<std::uint32_t>(item.number()));
            // cell and the formulas read the selected area, so RD is selected again for each row.
            ws().select(rd->number());
            // A spreadsheet gets the column heads as its first row (page headers never reach it).
            if (sheet && printed == 0) o.ADDLINE(sheet_row(layout.sheet_heads()));
            // One of the two branches runs, so printed goes up by one for each row. It serves as
            // the row number, starting at 1, and as the function's result.
            o.ADDLINE(sheet ? sheet_row(layout.sheet_cells(++printed)) : Value(layout.LINIAWYDR(++printed)));
        });
        // The print job takes the report's title (a printer's queue shows it).
        report->NAME(std::string(rt::fmt::alltrim(run.def.tyt1)));
        report->RHEADER(run.def.tyt1, 1);
        report->RHEADER(run.def.tyt2, 2);
        report->RHEADER(run.def.tyt3, 3);
        for (const std::string& h : layout.NAGLWYDR()) report->ADDPHEADER(Value(h));
        report->AREXECUTE(items);
        if (!layout.failures().empty()) {
            // Read after the rows are done, so it includes failures from both passes. A caller
            // that gave a list gets them there and no box is shown.
            if (run.formula_failures) {
                *run.formula_failures = layout.failures();
            } else {
                std::string note = "Wydruk definiowany: błędy w formułach (zero lub puste pola):"_cp;
                for (const std::string& f : layout.failures()) note += ";" + f;
                show_alert(note);
            }
        }
        return printed;
    });
}

// ---------------------------------------------------------------- run

namespace {

// The working table's rows: one for each employee (or each row of the extra source) of the report's status that
// the conditions keep, with the employee's and the history's fields; indexed by the employee's number. The
// scanned table and the history are each read once, a block at a time. `look_ups`: the conditions call functions
// that may read the personnel tables, which then stand on the row's employee and history row. Without extra data
// `employees` gets each row's employee record (the employees are read in the table's order, not in that of index
// 1). False (after saying why) when a condition fails to evaluate.
bool copy_rows(rt::dbf::WorkArea& rd, const ReportDefinition& d, const Source* extra, const std::string& register_no,
               const rt::ExprRef& fixed, const rt::ExprRef& runtime, bool look_ups, const std::string& name,
               bool interactive, std::vector<std::uint32_t>& employees) {
    rt::dbf::WorkArea& pr = *rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* hist = rt::dbf::open_area("POPS");
    // When the history itself is the scanned table, its row is already in hand, so no second
    // history row is looked up or copied over it.
    const bool history_extra = extra && std::string_view(extra->alias) == "POPS";
    const std::string status = status_letter(d.zb);
    const rt::Date now = today();
    rt::dbf::WorkArea& scanned = extra ? *rt::dbf::open_area(extra->alias) : pr;
    rt::dbf::Table& to = rd.table();

    // Which source fills which working field: the scanned row, then (with extra data) its employee, then the
    // history row.
    std::vector<char> taken(rd.field_count());
    // taken goes from call to call and marks the working fields that have a source, so the order
    // of these calls decides which table supplies a field they share.
    const FieldCopies from_scanned = COPYFIELD(scanned.table(), to, taken);
    const FieldCopies from_employee = extra ? COPYFIELD(pr.table(), to, taken, "OINV") : FieldCopies{};
    const FieldCopies from_history = hist && !history_extra ? COPYFIELD(hist->table(), to, taken) : FieldCopies{};
    std::optional<HistoryRows> history;
    if (hist && !history_extra) {
        history.emplace(*hist, from_history);
        complete_history_rows(pr, *hist, *history, status, now);
    }

    // Copying.
    take_rows_without_contract();
    if (interactive && rt::has_console()) CMT(rt::console(), "Tworzenie zbioru roboczego");
    const int zwoln = pr.field_index("ZWOLN"), number = pr.field_index("NREWID"), dismissal = pr.field_index("D_ZW");
    const int register_field = register_no.empty() ? -1 : scanned.field_index("NRES");
    const int scanned_number = extra ? scanned.field_index("NREWID") : -1;
    const std::string blank = to.blank_record();
    std::string image;
    // staged says that RD ends in a record not yet accepted. A rejected row leaves it there and
    // the next candidate overwrites it: with A kept, B rejected and C kept, C takes the place of B
    // as record 2.
    bool staged = false, stopped = false;
    std::optional<std::string> failure;
    const int pr_order = pr.order();
    // The order must fit the key sought below: order 1 with the status in front of the number,
    // order 8 when the status is empty and the number stands alone. The former order is set again
    // after the pass.
    if (extra) pr.set_order(status.empty() ? 8 : 1);
    employees.clear();
    std::set<std::uint32_t> rewritten;  // history rows written during the pass
    constexpr std::size_t kKeptBlock = 256 * 1024;
    std::string kept;  // rows kept without conditions, not yet written
    auto each = [&] {
        // The pass itself is not broken off; after a failure the remaining records just return
        // here.
        if (stopped) return;
        // a scanned history row written meanwhile is read again (the pass read it before)
        if (history_extra && rewritten.count(scanned.recno()) != 0) scanned.go_to(scanned.recno());
        if (!register_no.empty() && (register_field < 0 || scanned.get_text(register_field) != register_no)) return;
        if (extra) {
            // The seek also moves PRACOW to the employee of the scanned row, which the copying
            // below relies on. Rows without an employee of the wanted status are left out.
            if (scanned_number < 0 || !pr.seek(Value(status + scanned.get_text(scanned_number)))) return;
        } else if (!status.empty() && (zwoln < 0 || pr.get_text(zwoln) != status)) {
            return;
        }
        const HistoryRows::Row* row =
            history && number >= 0 ? history->find(pr.get_text(number), history_day(pr, dismissal, now)) : nullptr;
        // Starts from a blank record each time, so fields without a source for this row do not
        // keep the values of the previous one.
        image = blank;
        from_scanned.COPYLINE(scanned.record_buffer().data(), scanned.table(), image, to);
        if (extra) from_employee.COPYLINE(pr.record_buffer().data(), pr.table(), image, to);
        if (row) history->apply(*row, image, to);
        if (!fixed && !runtime) {
            // nothing to decide: the rows go to the table a block at a time
            kept.append(image);
            // With records of 300 bytes the block is written at 874 rows, the first count to reach
            // 262144 bytes. What is left goes out after the pass.
            if (kept.size() >= kKeptBlock) {
                to.append_records(kept.data(), static_cast<std::uint32_t>(kept.size() / image.size()));
                kept.clear();
            }
            if (!extra) employees.push_back(pr.recno());
            return;
        }
        if (!staged) {
            if (!rd.append_blank()) {
                stopped = true;
                return;
            }
            staged = true;
        }
        rd.put_record_image(image);
        if (fixed || runtime) {
            if (look_ups && row) hist->go_to(row->recno);
            // The conditions name fields of the working table, so its area is selected while they
            // run; both ways out select the former one again.
            const int was = ws().select(kWorkArea);
            bool keep = false;
            try {
                keep = yields_true(fixed) && yields_true(runtime);
            } catch (const rt::Error& e) {
                ws().select(was);
                failure = e.what();
                stopped = true;
                return;
            }
            ws().select(was);
            // The history rows a condition's STANWDNIU found without a contract type get the employee's, under
            // lock.
            for (std::uint32_t r : take_rows_without_contract()) {
                if (!hist || !hist->lock_record(r, true)) continue;
                // The scan or the look-ups may depend on where the history stands, so its position
                // is kept and put back after the write.
                const std::uint32_t at = hist->recno();
                hist->go_to(r);
                hist->put("TYPUMOWY", pr.get("TYPUMOWY"));
                hist->put("D_UM", pr.get("D_UM"));
                hist->commit();
                hist->unlock_record(r);
                rewritten.insert(r);
                // The scanned history row was copied before the condition ran, so its copy in RD
                // is corrected as well.
                if (history_extra && r == at) {
                    if (rd.field_index("TYPUMOWY") >= 0) rd.put("TYPUMOWY", pr.get("TYPUMOWY"));
                    if (rd.field_index("D_UM") >= 0) rd.put("D_UM", pr.get("D_UM"));
                }
                if (history) {
                    if (const HistoryRows::Row* changed = history->row_of(r)) history->refresh(*changed);
                }
                hist->go_to(at);
            }
            if (!keep) return;
        }
        // Accepts the row: the next candidate gets a new record, and the employee's record number
        // is added in step with it.
        rd.flush();
        staged = false;
        if (!extra) employees.push_back(pr.recno());
    };
    scanned.for_each_record(each);
    if (!kept.empty()) to.append_records(kept.data(), static_cast<std::uint32_t>(kept.size() / to.record_len()));
    pr.set_order(pr_order);
    if (failure) {
        show_alert("Błąd w warunku wydruku: "_cp + *failure);
        return false;
    }
    if (staged) {
        // the last staged row failed the conditions
        rd.delete_record();
        rd.flush();
        // The rejected record is the last one, so removing it does not renumber the others and
        // employees still matches them.
        rd.pack();
    }
    rd.commit();
    rt::dbf::IndexSpec by_number;
    by_number.key = "FIELD->NREWID";
    rd.order_create(name + ".ntx", by_number);
    return true;
}

}  // namespace

RunResult WYKONAJ(const std::string& name_in, const RunOptions& o) {
    const std::string name = rt::upper(rt::fmt::alltrim(name_in));
    if (const std::string why = name_refusal(name); !why.empty()) {
        show_alert(why);
        return RunResult::Refused;
    }
    const std::string file = definition_file(name);
    std::optional<StoredDefinition> stored = read_definition(file);
    if (!stored) {
        show_alert("Nie można odczytać definicji wydruku "_cp + file);
        return RunResult::Refused;
    }
    for (const std::string& m : POPRAWDEF1(*stored)) show_alert(m);
    std::vector<CatalogueEntry> catalogue = read_catalogue();
    // A reference into stored, so the corrections POPRAWDEF1 made are what the run uses and what
    // write_definition may later save.
    ReportDefinition& d = stored->def;
    // Without the field descriptions every column would be printed as nothing.
    if (catalogue.empty()) {
        show_alert("Brak opisów pól wydruków (zbiór OPISY)"_cp);
        return RunResult::Refused;
    }

    DateFormatKept date_format;
    RunTables tables;
    for (int id : {150, 171, 164, 157, 52, 179}) {
        const char* alias = id == 150   ? "PRACOW"
                            : id == 171 ? "KALENGR"
                            : id == 164 ? "KODY"
                            : id == 157 ? "POPS"
                            : id == 52  ? "POPI"
                                        : "URLOP";
        // Leaving here closes the tables this run has opened so far, through RunTables.
        if (!tables.open(id, alias)) return RunResult::Refused;
    }
    const Source* extra = extra_source(d.zb1);
    if (extra && !tables.open(extra->id, extra->alias)) return RunResult::Refused;
    std::string register_no;
    if (d.zb1.starts_with("EWIDEF")) {
        // "EWIDEF07" gives "07". The prefix test guarantees six characters, so substr cannot
        // throw; a name without a number gives an empty text.
        register_no = d.zb1.substr(6, 2);
        if (!tables.open(kDefesId, "DEFES")) return RunResult::Refused;
        // The register's code column is as wide as its codes.
        if (const std::optional<RegisterShape> shape = register_shape(register_no))
            for (CatalogueEntry& e : catalogue)
                if (e.field == "KODES") e.width = shape->code_width;
    }

    // The conditions compile before anything is written.
    std::string why;
    rt::ExprRef fixed, runtime;
    if (!rt::fmt::alltrim(d.wrnk).empty()) {
        fixed = report_text(rt::fmt::trimmed(d.wrnk), nullptr, &why);
        if (!fixed) {
            show_alert(why.empty() ? "Wydruki ze starej wersji KADR niemożliwe do wykonania !"_cp
                                   : "Warunek wydruku: niedozwolone "_cp + why);
            return RunResult::Refused;
        }
    }

    if (!OPENRD(name)) {
        show_alert(report_table_refused());
        return RunResult::Refused;
    }
    // Noted only after the table was opened, so a refused create does not make RunTables close an
    // area this run does not hold.
    tables.working_open();
    // Switched on at the exits that should remove the files. Being declared after tables it is
    // destroyed first, and it closes RD before erasing, because erase_working_files opens the
    // table exclusively itself.
    struct Erase {
        std::string name;
        bool on;
        ~Erase() {
            if (!on) return;
            try {
                if (ws().area(kWorkArea).used()) ws().close(kWorkArea);
                erase_working_files(name);
            } catch (...) {}
        }
    } erase{name, false};
    // The reference is to the area, not to the file; fill goes on using it after closing the table
    // and opening a new one.
    rt::dbf::WorkArea& rd = ws().area(kWorkArea);
    ws().select(kWorkArea);

    // POPRAWDEF2 / POPRAWDEF3 on the working table.
    if (std::string refusal = condition_refusal(*stored, catalogue); !refusal.empty()) {
        show_alert(refusal);
        erase.on = !o.keep_working_table;
        return RunResult::Refused;
    }
    // Written back only after its condition has passed, so a refused definition stays on disk as
    // it was.
    if (stored->older) write_definition(file, d);

    std::string runtime_text = o.runtime_condition;
    if (o.interactive) {
        const std::optional<std::string> asked = ask_runtime_condition(d, catalogue);
        // An answer from the dialog replaces the condition given in the options; leaving the
        // dialog without one keeps that condition.
        if (asked) runtime_text = *asked;
    }
    if (!rt::fmt::alltrim(runtime_text).empty()) {
        runtime = report_text(rt::fmt::trimmed(runtime_text), nullptr, &why);
        bool logical = false;
        // Tried on the still empty table to learn the type of the result. An evaluation error
        // counts as not logical and refuses the run.
        if (runtime) try {
                logical = runtime->eval().is_logical();
            } catch (const rt::Error&) {}
        if (!logical) {
            show_alert(why.empty() ? "Błędny warunek"_cp : "Warunek wydruku: niedozwolone "_cp + why);
            erase.on = !o.keep_working_table;
            return RunResult::Refused;
        }
    }

    const CatalogueEntry* by = nullptr;
    // The code is padded to three characters as in the catalogue, so "45" looks for " 45". In an
    // interactive run the sort is chosen later, on the screen.
    if (!o.interactive && o.sort_code) {
        by = find_entry(catalogue, rt::fmt::padl(rt::fmt::alltrim(*o.sort_code), 3));
        if (!by) {
            show_alert("Brak pozycji "_cp + *o.sort_code + " w opisach pól"_cp);
            erase.on = !o.keep_working_table;
            return RunResult::Refused;
        }
    }

    // The working table holds only the fields the report reads: made again with them, then filled. A sort chosen
    // afterwards on the screen that reads others fills it once more with those too.
    std::vector<std::string> texts{d.wrnk, runtime_text};
    if (by) texts.push_back(read_by(*by));
    for (const std::string& code : d.columns())
        if (const CatalogueEntry* e = find_entry(catalogue, code)) {
            texts.push_back(read_by(*e));
            // The sum expression of a leave column is evaluated too, so the fields it reads must
            // be in the table. For other formulas this adds an empty text.
            texts.push_back(leave_sum_formula(e->formula));
        }
    // Taken while RD still has its full structure: fill may narrow the table, and a sort chosen
    // later picks its fields from this list.
    const std::vector<rt::dbf::FieldDef> all = rd.structure();
    const bool look_ups = !reads_only_its_arguments(d.wrnk) || !reads_only_its_arguments(runtime_text);
    std::vector<std::uint32_t> employees;
    auto fill = [&](std::vector<rt::dbf::FieldDef> fields) {
        // The table is made again when the number of fields differs or rows are already in it; an
        // empty table with the full set is filled as it is.
        if (fields.size() != rd.field_count() || rd.reccount() != 0) {
            ws().close(kWorkArea);
            if (!open_working_table(name, std::move(fields))) {
                show_alert(report_table_refused());
                return false;
            }
        }
        if (copy_rows(rd, d, extra, register_no, fixed, runtime, look_ups, name, o.interactive, employees)) return true;
        erase.on = !o.keep_working_table;
        return false;
    };
    if (!fill(fields_read(texts, all))) return RunResult::Refused;

    // Sort.
    if (o.interactive) {
        by = WEZWI(catalogue, d);
        if (by) {
            texts.push_back(read_by(*by));
            std::vector<rt::dbf::FieldDef> wider = fields_read(texts, all);
            // A second fill is needed just when the sort reads a field not yet there. It runs the
            // conditions again and rebuilds employees, which copy_rows clears first.
            if (wider.size() > rd.field_count() && !fill(std::move(wider))) return RunResult::Refused;
        }
    }
    ActiveRun run{d, catalogue, sorted_records(rd, by, employees), o.formula_failures};
    g_run = &run;
    // Clears the pointer before run itself is destroyed, also when printing throws, so g_run is
    // never left pointing at a dead object.
    struct Clear {
        ~Clear() { g_run = nullptr; }
    } clear;

    if (o.print_file || o.on_open_printer) {
        if (o.print_file) {
            PRNCONFGET(prn::kDevice, Value(*o.print_file));
            PRNCONFGET(prn::kPrinting, Value(false));
        }
        // A definition with p1 "S" gets 136 characters and the others 80; the former width returns
        // when this block ends.
        WidthKept width(d.p1 == "S" ? 136 : 80);
        PRINTWYDDF(false);
    } else if (o.interactive) {
        WidthKept width(d.p1 == "S" ? 136 : 80);
        print_through_menu();
    }
    // After a finished run the files go only if the caller did not ask to keep them and setting 27
    // is a logical true; otherwise the working table stays on disk.
    erase.on = !o.keep_working_table && KADRYUP(27).is_logical() && KADRYUP(27).logical();
    return RunResult::Done;
}

}  // namespace hr::user_reports
