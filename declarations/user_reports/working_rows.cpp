/*
 * Supplies the rows of a report's working table with little reading. One part scans the report's
 * texts to find which fields they can reach, so that the table holds only those. Another plans,
 * once per pair of tables, how each field is copied, then repeats the plan for every record. The
 * last loads the history table into memory, keeping only the bytes the plan needs, and finds an
 * employee's row for a given day by hash. A kept row goes into the working record through the same
 * plan, with its source offsets repacked.
 */
#include "declarations/user_reports/working_rows.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr::user_reports {

namespace {

// Xor and multiply per byte, with unsigned overflow wrapping round. Different numbers may share a
// hash, so the look-up compares the number itself as well.
std::uint64_t hash_of(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// The cast matters: isalnum is undefined for the negative values that characters above 127 can
// have.
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Besides the pure functions (those that read the table's layout excepted: a field by its position, the names,
// the count and the structure answer from the whole working table), the look-ups of the report texts that read
// nothing of the current record: the code list's label, the seniority between two dates and the label of a
// disability degree.
bool args_only(const std::string& function) {
    for (const char* layout :
         {"FIELDGET", "FIELDNAME", "FIELDPOS", "FIELDTYPE", "FIELDLEN", "FIELDDEC", "FCOUNT", "DBSTRUCT"})
        if (function == layout) return false;
    return rt::is_pure_function(function) || function == "CZYTAJKOD" || function == "PODAJSTAZ" ||
           function == "WYSWINW";
}

// The words of a text that are not function names (upper case, also cut to a field name's ten characters); false
// when the text may reach fields its words do not name. String literals are read as words too: a name in one only
// widens the table.
bool words_of(const std::string& text, std::set<std::string>& words) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const char c = text[i];
        // A macro builds its names at run time, so no scan of the text can tell which fields it
        // reads.
        if (c == '&') return false;
        // A token starting with a digit is skipped whole, so the letters in "12ABC" are not taken
        // for a name.
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            while (i < n && word_char(text[i])) ++i;
            continue;
        }
        if (!word_char(c)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && word_char(text[j])) ++j;
        std::string word = rt::upper(text.substr(i, j - i));
        // Blanks may stand between a function's name and its bracket, so they are passed over
        // before the test.
        std::size_t k = j;
        while (k < n && (text[k] == ' ' || text[k] == '\t')) ++k;
        // In "LEFT(NAZWISKO, 3)" the word LEFT is checked as a function, NAZWISKO is collected and
        // 3 is skipped. One function outside the list makes the whole text unpredictable.
        if (k < n && text[k] == '(') {
            if (!args_only(word)) return false;
        } else {
            // Both forms go in: "STANOWISKOPRACY" also adds "STANOWISKO". The cut must come first,
            // as the next line moves the word away.
            if (word.size() > 10) words.insert(word.substr(0, 10));
            words.insert(std::move(word));
        }
        // Goes on right behind the word, so the arguments within the brackets are scanned too.
        i = j;
    }
    return true;
}

}  // namespace

// The collected words are dropped; only whether the scan got to the end counts.
bool reads_only_its_arguments(const std::string& text) {
    std::set<std::string> words;
    return words_of(text, words);
}

std::vector<rt::dbf::FieldDef> fields_read(const std::vector<std::string>& texts,
                                           const std::vector<rt::dbf::FieldDef>& fields) {
    // The employee number is kept even if no text names it. One text that cannot be followed
    // brings back all the fields; otherwise the table's own field order stays. Names are compared
    // in upper case.
    std::set<std::string> words{"NREWID"};
    for (const std::string& t : texts)
        if (!words_of(t, words)) return fields;
    std::vector<rt::dbf::FieldDef> out;
    for (const rt::dbf::FieldDef& f : fields)
        if (words.count(f.name) != 0) out.push_back(f);
    return out;
}

// Order and position are noted before the switch and put back after it, so the caller's place in
// the table is not lost.
std::vector<std::uint32_t> records_in_order_1(rt::dbf::WorkArea& wa) {
    const int order = wa.order();
    const std::uint32_t at = wa.recno();
    wa.set_order(1);
    std::vector<std::uint32_t> sequence = wa.order_records();
    wa.set_order(order);
    wa.go_to(at);
    return sequence;
}

// ---------------------------------------------------------------- field copies

FieldCopies::FieldCopies(const rt::dbf::Table& from, const rt::dbf::Table& to, std::vector<char>& taken,
                         std::string_view skip) {
    for (const rt::dbf::FieldDef& f : from.fields()) {
        if (f.name == skip) continue;
        const int j = to.field_index(f.name);
        // The marks are shared by the plans of several tables: the first to supply a field wins,
        // so the order in which the plans are made decides.
        if (j < 0 || taken[static_cast<std::size_t>(j)] != 0) continue;
        const rt::dbf::FieldDef& t = to.fields()[static_cast<std::size_t>(j)];
        // A field of another type is left unmarked, so a later table may still fill it.
        if (t.type != f.type) continue;
        taken[static_cast<std::size_t>(j)] = 1;
        // A plain byte copy holds only for equal lengths and, for numbers, equal decimals. N 8,2
        // into N 10,2 is converted as a number; C 30 into C 40 is copied as text.
        Kind kind = Kind::Bytes;
        if (f.type == 'M')
            kind = Kind::Memo;
        else if (f.type == 'N' && (f.len != t.len || f.dec != t.dec))
            kind = Kind::Number;
        else if (f.len != t.len)
            kind = Kind::Text;
        copies_.push_back({kind, f.offset, f.len, t.offset, t.len, t.dec});
    }
}

// The image must already have the full record length of the target. Fields outside the plan keep
// what it holds. The source table is used only for memo texts, so the record bytes may come from
// elsewhere.
void FieldCopies::COPYLINE(const char* record, rt::dbf::Table& from, std::string& image, rt::dbf::Table& to) const {
    for (const Copy& c : copies_) {
        const char* src = record + c.from_offset;
        char* dst = image.data() + c.to_offset;
        const auto to_len = static_cast<std::size_t>(c.to_len);
        switch (c.kind) {
            case Kind::Bytes: std::memcpy(dst, src, to_len); break;
            case Kind::Text: {
                // From 30 characters to 40, 30 are copied and 10 blanks added; from 40 to 30, the
                // last 10 are lost.
                const std::size_t n = std::min(static_cast<std::size_t>(c.from_len), to_len);
                std::memcpy(dst, src, n);
                std::memset(dst + n, ' ', to_len - n);
                break;
            }
            case Kind::Number: {
                const auto text = rt::dbf::encode_number(
                    rt::dbf::decode_number(std::string_view(src, static_cast<std::size_t>(c.from_len))), c.to_len,
                    c.to_dec);
                // a number too wide for the working field stays blank
                if (text)
                    std::memcpy(dst, text->data(), to_len);
                else
                    std::memset(dst, ' ', to_len);
                break;
            }
            case Kind::Memo: {
                // A block number means something only in its own memo file, so the text is read
                // and written anew. An empty memo writes nothing and gets block 0.
                const std::string text = from.read_memo(
                    rt::dbf::decode_memo_ptr(std::string_view(src, static_cast<std::size_t>(c.from_len))));
                const std::uint32_t block = text.empty() ? 0 : to.write_memo(text);
                std::memcpy(dst, rt::dbf::encode_memo_ptr(block, c.to_len).data(), to_len);
                break;
            }
        }
    }
}

// The marks need one entry per field of the target, zero at first, and must be passed on from
// table to table.
FieldCopies COPYFIELD(const rt::dbf::Table& from, const rt::dbf::Table& to, std::vector<char>& taken,
                      std::string_view skip) {
    return FieldCopies(from, to, taken, skip);
}

// The same plan for bytes packed by project(): fields of 8 and 30 bytes are read from offsets 0
// and 8. Target offsets do not change.
FieldCopies FieldCopies::projected() const {
    FieldCopies p;
    int at = 0;
    for (Copy c : copies_) {
        c.from_offset = at;
        at += c.from_len;
        p.copies_.push_back(c);
    }
    return p;
}

std::size_t FieldCopies::projected_size() const {
    std::size_t n = 0;
    for (const Copy& c : copies_) n += static_cast<std::size_t>(c.from_len);
    return n;
}

// Appends in plan order, the order projected() counts its offsets in; the two must stay in step.
void FieldCopies::project(const char* record, std::string& out) const {
    for (const Copy& c : copies_) out.append(record + c.from_offset, static_cast<std::size_t>(c.from_len));
}

// ---------------------------------------------------------------- history rows

HistoryRows::HistoryRows(rt::dbf::WorkArea& history, const FieldCopies& copies)
    : area_(history), copies_(copies), kept_copies_(copies.projected()) {
    const int number = history.field_index("NREWID"), from = history.field_index("D_WYNZAS");
    type_ = history.field_index("TYPUMOWY");
    // Without its index the look-up finds nothing.
    if (number < 0 || from < 0 || history.order_count() == 0) return;
    const std::size_t count = history.reccount();
    // Record numbers start at 1, hence one slot more; slot 0 stays empty.
    of_record_.assign(count + 1, kNone);
    numbers_.reserve(count);
    rows_.reserve(count);
    kept_.reserve(kept_copies_.projected_size() * count);
    history.for_each_record([&] {
        Row r;
        r.recno = history.recno();
        r.from = history.get_date(from);
        // A missing TYPUMOWY field never marks a row as being without a contract.
        r.without_contract = type_ >= 0 && rt::fmt::alltrim(history.get_text(type_)).empty();
        // The row remembers where its bytes start, so this must come before they are appended.
        r.at = kept_.size();
        copies.project(history.record_buffer().data(), kept_);
        if (r.recno < of_record_.size()) of_record_[r.recno] = rows_.size();
        rows_.push_back(r);
        numbers_.push_back(history.get_text(number));
    });
    // Each employee's rows in the order of index 1 (newest first), as the look-up walks them.
    const std::vector<std::uint32_t> sequence = records_in_order_1(history);
    std::vector<char> placed(rows_.size());
    by_employee_.reserve(rows_.size());
    for (std::uint32_t r : sequence) {
        const std::size_t i = r < of_record_.size() ? of_record_[r] : kNone;
        // A record listed twice is placed once. A row absent from the index is not found by
        // employee, though row_of still reaches it.
        if (i == kNone || placed[i] != 0) continue;
        placed[i] = 1;
        by_employee_.push_back({hash_of(numbers_[i]), i});
    }
    // The sort compares hashes alone, and its stability keeps each employee's rows newest first,
    // which find relies on.
    std::stable_sort(by_employee_.begin(), by_employee_.end(),
                     [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
}

// Takes the first row that starts on or before the day: with rows from days 300 and 100, day 200
// gives the one from 100. The number must match whole, blanks included.
const HistoryRows::Row* HistoryRows::find(const std::string& employee, rt::Date day) const {
    const std::uint64_t h = hash_of(employee);
    auto it = std::lower_bound(by_employee_.begin(), by_employee_.end(), h,
                               [](const Entry& e, std::uint64_t v) { return e.hash < v; });
    for (; it != by_employee_.end() && it->hash == h; ++it)
        if (numbers_[it->row] == employee && !(rows_[it->row].from > day)) return &rows_[it->row];
    return nullptr;
}

bool HistoryRows::any_without_contract() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.without_contract; });
}

const HistoryRows::Row* HistoryRows::row_of(std::uint32_t recno) const {
    const std::size_t i = recno < of_record_.size() ? of_record_[recno] : kNone;
    return i == kNone ? nullptr : &rows_[i];
}

// Works from the kept bytes without moving the history area; only memo texts are read from its
// table.
void HistoryRows::apply(const Row& r, std::string& image, rt::dbf::Table& to) const {
    kept_copies_.COPYLINE(kept_.data() + r.at, area_.table(), image, to);
}

// The row must be one of this object's own, as its index comes from its address. The area is left
// on that record. Start date and number are not read again, so the row's place in the look-up
// stays.
void HistoryRows::refresh(const Row& r) {
    Row& row = rows_[static_cast<std::size_t>(&r - rows_.data())];
    area_.go_to(row.recno);
    if (area_.eof()) return;
    std::string fresh;
    copies_.project(area_.record_buffer().data(), fresh);
    // The fresh bytes have the same length as the old ones, so the offsets of the other rows still
    // hold.
    kept_.replace(row.at, fresh.size(), fresh);
    row.without_contract = type_ >= 0 && rt::fmt::alltrim(area_.get_text(type_)).empty();
}

}  // namespace hr::user_reports
