// The DBF/DBT layer against the reference files: structure, stored field texts, memos, and the bytes our writer
// produces where the format fixes them.
#include "fixture_util.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/text/codepage.hpp"

#include <gtest/gtest.h>

using namespace rt::dbf;
using rt::operator""_cp;
using dbftest::fixture;
using testsupport::read_bytes;

namespace {

// The widths add up to 80; with the deletion flag in front a record is 81 bytes. The 32-byte file
// header, nine 32-byte descriptors and two closing bytes give the header length of 322. The M
// field makes Table::create write a memo file as well. A change of a width or of the order here
// shifts what several tests expect, among them the byte comparison with PUSTA.DBF.
std::vector<FieldDef> pracow_fields() {
    return {{"NREWID", 'C', 5, 0},  {"NAZWISKO", 'C', 25, 0}, {"IMIE", 'C', 15, 0},
            {"DATA1", 'D', 8, 0},   {"PENSJA", 'N', 10, 2},   {"ETAT", 'N', 5, 3},
            {"AKTYWNY", 'L', 1, 0}, {"UWAGI", 'M', 10, 0},    {"ZWOLN", 'C', 1, 0}};
}

// Gives the stored bytes of a field, padding included, so a test can tell a blank from a zero. The
// whole record is read into a buffer of record_len bytes, and the field's offset counts from the
// deletion flag at byte 0: NAZWISKO is bytes 6 to 30. The name must be one the table has, because
// the index is used unchecked.
std::string field_text(Table& t, std::uint32_t recno, const char* name) {
    std::string buf(t.record_len(), ' ');
    t.read_record(recno, buf.data());
    const auto& f = t.fields()[static_cast<std::size_t>(t.field_index(name))];
    return buf.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
}

}  // namespace

TEST(DbfFormat, PracowStructureAndHeader) {
    auto t = Table::open(fixture("PRACOW.DBF"), {OpenMode::Shared, true});
    const auto& h = t->header();
    EXPECT_EQ(h.version, 0x83);
    EXPECT_EQ(h.records, 40u);
    EXPECT_EQ(h.header_len, 322);
    EXPECT_EQ(h.record_len, 81);
    auto want = pracow_fields();
    // ASSERT and not EXPECT, because the loop indexes both lists with the same i.
    ASSERT_EQ(t->fields().size(), want.size());
    // The deletion flag takes byte 0, so the first field starts at 1; adding the widths gives 6,
    // 31, 46 and so on, up to 80 for ZWOLN.
    int off = 1;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(t->fields()[i], want[i]) << i;
        EXPECT_EQ(t->fields()[i].offset, off);
        off += want[i].len;
    }
    EXPECT_TRUE(t->has_memo());
}

TEST(DbfFormat, PracowStoredTextsAndValues) {
    auto t = Table::open(fixture("PRACOW.DBF"), {OpenMode::Shared, true});
    EXPECT_EQ(field_text(*t, 1, "NAZWISKO"), encode_char("Kowalski", 25));
    // Character fields are compared with their trailing blanks, hence the width of 25; the _cp
    // literal supplies the text in the bytes of the table's code page.
    EXPECT_EQ(field_text(*t, 3, "NAZWISKO"), encode_char("Łukasiewicz"_cp, 25));
    EXPECT_EQ(field_text(*t, 3, "PENSJA"), "   -150.25");
    EXPECT_EQ(decode_number(field_text(*t, 3, "PENSJA")), -150.25);
    EXPECT_EQ(field_text(*t, 20, "ETAT"), "*****");
    EXPECT_EQ(decode_number(field_text(*t, 20, "ETAT")), 0.0);  // asterisks read as 0
    // A blank number is ten spaces, not a formatted zero, yet it decodes to the same 0.0. The raw
    // text is checked first because the value alone could not tell the two apart.
    EXPECT_EQ(field_text(*t, 26, "PENSJA"), std::string(10, ' '));
    EXPECT_EQ(decode_number(field_text(*t, 26, "PENSJA")), 0.0);
    EXPECT_FALSE(decode_logical(field_text(*t, 40, "AKTYWNY")[0]));  // blank L reads .F.
    EXPECT_TRUE(decode_logical(field_text(*t, 1, "AKTYWNY")[0]));
    EXPECT_TRUE(decode_date(field_text(*t, 15, "DATA1")).empty());
    EXPECT_EQ(decode_date(field_text(*t, 7, "DATA1")), rt::Date::from_ymd(2024, 2, 29));
    // A memo field holds the number of the text's first block as digits; a blank one decodes to 0,
    // which means no memo.
    EXPECT_EQ(decode_memo_ptr(field_text(*t, 1, "UWAGI")), 11u);
    EXPECT_EQ(decode_memo_ptr(field_text(*t, 2, "UWAGI")), 0u);
    for (std::uint32_t r : {7u, 17u, 26u, 33u}) EXPECT_TRUE(t->record_deleted(r)) << r;
    EXPECT_FALSE(t->record_deleted(1));
}

TEST(DbfFormat, PracowMemos) {
    auto t = Table::open(fixture("PRACOW.DBF"), {OpenMode::Shared, true});
    struct M {
        std::uint32_t rec;
        std::size_t len;
        int crlf;
    };
    // The lengths lie around the 512-byte block: 510 bytes still leave room for the end mark, 512
    // push it into a second block, and 700 and 1300 run over two and three blocks. A reader that
    // stopped at the end of a block or returned the end mark as text would give a wrong size.
    for (M m : {M{1, 700, 11}, M{3, 1300, 20}, M{5, 37, 0}, M{7, 510, 0}, M{8, 512, 0}, M{37, 31, 0}}) {
        std::string text = t->read_memo(decode_memo_ptr(field_text(*t, m.rec, "UWAGI")));
        EXPECT_EQ(text.size(), m.len) << m.rec;
        int n = 0;
        // Written as i + 1 < size because size - 1 would wrap round for an empty text; a pair
        // found adds 1 to n.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == '\r' && text[i + 1] == '\n';
        EXPECT_EQ(n, m.crlf) << m.rec;
    }
    // Blocks 5 and 10 are read by number, without going through a record, to compare whole texts
    // and not just their lengths.
    EXPECT_EQ(t->read_memo(5), "Zażółć gęślą jaźń. ZAŻÓŁĆ GĘŚLĄ JAŹŃ."_cp);
    EXPECT_EQ(t->read_memo(10), "Dopisany po założeniu indeksów."_cp);
}

TEST(DbfFormat, ZdarzEveryRecordAsListed) {
    auto t = Table::open(fixture("ZDARZ.DBF"), {OpenMode::Shared, true});
    EXPECT_EQ(t->header().version, 0x03);
    EXPECT_FALSE(t->has_memo());
    auto listed = dbftest::listed_records("ZDARZ.DBF");
    ASSERT_EQ(listed.size(), 1210u);
    ASSERT_EQ(t->record_count(), 1210u);
    std::string buf(t->record_len(), ' ');
    for (const auto& r : listed) {
        t->read_record(r.recno, buf.data());
        EXPECT_EQ(buf[0] == '*', r.deleted) << r.recno;
        ASSERT_EQ(r.fields.size(), t->fields().size());
        for (std::size_t i = 0; i < r.fields.size(); ++i) {
            const auto& f = t->fields()[i];
            std::string stored = buf.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
            // Character texts are encoded to the field's width before the comparison; dates,
            // numbers and logicals are listed just as they are stored.
            std::string want = f.type == 'C' ? encode_char(r.fields[i], f.len) : r.fields[i];
            ASSERT_EQ(stored, want) << "record " << r.recno << " field " << f.name;
        }
    }
}

TEST(DbfFormat, CreateGivesTheReferenceBytes) {
    testsupport::TempDir dir;
    auto path = (dir / "PUSTA.DBF").string();
    Table::create(path, pracow_fields());
    std::string ours = read_bytes(path), ref = read_bytes(fixture("PUSTA.DBF"));
    ASSERT_EQ(ours.size(), ref.size());
    // bytes 1-3 are the date of the last update
    for (std::size_t i = 1; i <= 3; ++i) ours[i] = ref[i];
    EXPECT_EQ(ours, ref);
    EXPECT_EQ(read_bytes(dir / "PUSTA.DBT"), read_bytes(fixture("PUSTA.DBT")));
    auto zd = dir / "ZDARZ.DBF";
    Table::create(zd.string(), {{"NREWID", 'C', 5, 0},
                                {"DATAOD", 'D', 8, 0},
                                {"KOD", 'C', 3, 0},
                                {"OPIS", 'C', 40, 0},
                                {"GODZ", 'N', 6, 2},
                                {"ILOSC", 'N', 4, 0},
                                {"FLAG", 'L', 1, 0}});
    // The reference has records, so just its header is taken: 32 + 7 * 32 + 2 = 258 bytes. Our
    // empty table is one byte longer, for the end-of-file mark.
    std::string z = read_bytes(zd), zref = read_bytes(fixture("ZDARZ.DBF")).substr(0, 258);
    EXPECT_EQ(z.size(), 259u);
    EXPECT_EQ(z[0], zref[0]);
    // Bytes 4 to 7 are the record count, zero here and 1210 in the reference, so they are checked
    // apart and the comparison goes on from byte 8.
    EXPECT_EQ(z.substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(z.substr(8, 250), zref.substr(8, 250));
    EXPECT_EQ(z[258], '\x1A');
}

TEST(DbfFormat, AppendedRecordsGiveTheReferenceRecordBytes) {
    // Rebuild ZDARZ's records from the listed texts, one by one and (held exclusively) a block at a time: the file
    // body must equal the reference byte for byte.
    for (const bool blocks : {false, true}) {
        testsupport::TempDir dir;
        auto path = (dir / "ZDARZ.DBF").string();
        Table::create(path, {{"NREWID", 'C', 5, 0},
                             {"DATAOD", 'D', 8, 0},
                             {"KOD", 'C', 3, 0},
                             {"OPIS", 'C', 40, 0},
                             {"GODZ", 'N', 6, 2},
                             {"ILOSC", 'N', 4, 0},
                             {"FLAG", 'L', 1, 0}});
        auto t = Table::open(path, {OpenMode::Exclusive, false});
        std::string all;
        for (const auto& r : dbftest::listed_records("ZDARZ.DBF")) {
            std::string rec = t->blank_record();
            rec[0] = r.deleted ? '*' : ' ';
            for (std::size_t i = 0; i < r.fields.size(); ++i) {
                const auto& f = t->fields()[i];
                // Numbers go through a double and back, so the encoder has to reproduce the listed
                // text. The result is dereferenced unchecked, which needs a number that fits its
                // own field. The other types are used as text.
                std::string v = f.type == 'N' ? *encode_number(decode_number(r.fields[i]), f.len, f.dec)
                                              : encode_char(r.fields[i], f.len);
                rec.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len), v);
            }
            if (blocks)
                all += rec;
            else
                t->append_record(rec.data());
        }
        if (blocks) {
            // 1210 records make two calls of 605. The value returned is the table's record count
            // after the call, not the number just appended: 605, then 1210.
            const auto n = static_cast<std::uint32_t>(all.size() / t->record_len()), half = n / 2;
            EXPECT_EQ(t->append_records(all.data(), half), half);
            EXPECT_EQ(t->append_records(all.data() + std::size_t{half} * t->record_len(), n - half), n);
        }
        // The table is closed before its bytes are read, so whatever closing still writes is in
        // the file.
        t.reset();
        std::string ours = read_bytes(path), ref = read_bytes(fixture("ZDARZ.DBF"));
        ASSERT_EQ(ours.size(), ref.size()) << blocks;
        for (std::size_t i = 1; i <= 3; ++i) ours[i] = ref[i];
        EXPECT_EQ(ours, ref) << blocks;
        if (blocks) {
            // Shared, the header's count would not follow: refused.
            auto shared = Table::open(path, {OpenMode::Shared, false});
            EXPECT_THROW(shared->append_records(all.data(), 1), DbError);
        }
    }
}

// The text is right-aligned in len places and halves round away from zero as written in decimal:
// 2.675 is held in binary slightly below that value and must still give 2.68. A text wider than
// the field is refused: 12.5 with three decimals is 12.500, six characters for five places. A
// value that rounds to zero loses its sign, as -0.001 does.
TEST(DbfFormat, NumberEncoding) {
    struct C {
        double v;
        int len, dec;
        const char* want;  // nullptr: refused
    } cases[] = {
        {4500, 10, 2, "   4500.00"},
        {-150.25, 10, 2, "   -150.25"},
        {1234.565, 10, 2, "   1234.57"},
        {100.005, 10, 2, "    100.01"},
        {2.675, 10, 2, "      2.68"},
        {1.0 / 3, 5, 3, "0.333"},
        {2.0 / 3, 5, 3, "0.667"},
        {9999999.99, 10, 2, "9999999.99"},
        {-999999.99, 10, 2, "-999999.99"},
        {12.5, 5, 3, nullptr},
        {-9999999.99, 10, 2, nullptr},
        {0, 10, 2, "      0.00"},
        {-0.001, 10, 2, "      0.00"},
        {961, 4, 0, " 961"},
        {-760, 4, 0, "-760"},
        {99999, 4, 0, nullptr},
        {0.5, 1, 0, "1"},
        {-0.5, 2, 0, "-1"},
        {1e300, 20, 2, nullptr},
    };
    for (const auto& c : cases) {
        auto got = encode_number(c.v, c.len, c.dec);
        if (c.want) {
            // Stops the test before the next line dereferences an empty result.
            ASSERT_TRUE(got.has_value()) << c.v;
            EXPECT_EQ(*got, c.want) << c.v;
        } else {
            EXPECT_FALSE(got.has_value()) << c.v << " gave " << got.value_or("");
        }
    }
}

TEST(DbfFormat, MemoBlocksFollowTheReferenceLayout) {
    // The same sequence of texts as the reference memo file: blocks, next free block and file size match.
    testsupport::TempDir dir;
    auto path = (dir / "M.DBF").string();
    Table::create(path, pracow_fields());
    auto t = Table::open(path, {OpenMode::Exclusive, false});
    auto ref = Table::open(fixture("PRACOW.DBF"), {OpenMode::Shared, true});
    std::string r1old(49, 'a'), r10old(62, 'b');
    // A text goes to the next free block, so the order of the writes decides the numbers: 49 bytes
    // take block 1, the next text takes blocks 2 to 4, and the one after it lands on 5.
    EXPECT_EQ(t->write_memo(r1old), 1u);
    EXPECT_EQ(t->write_memo(ref->read_memo(2)), 2u);
    EXPECT_EQ(t->write_memo(ref->read_memo(5)), 5u);
    EXPECT_EQ(t->write_memo(ref->read_memo(6)), 6u);
    EXPECT_EQ(t->write_memo(ref->read_memo(7)), 7u);
    EXPECT_EQ(t->write_memo(r10old), 9u);
    EXPECT_EQ(t->write_memo(ref->read_memo(10)), 10u);
    EXPECT_EQ(t->write_memo(ref->read_memo(11)), 11u);
    // An empty text takes no block and gives pointer 0, the same as no memo; the next free block
    // must not move for it.
    EXPECT_EQ(t->write_memo(""), 0u);
    t.reset();
    std::string ours = read_bytes(dir / "M.DBT"), want = read_bytes(fixture("PRACOW.DBT"));
    ASSERT_EQ(ours.size(), want.size());
    // Block 0 is the memo file's header. Blocks 1 and 9 are left out of the comparisons below, as
    // r1old and r10old are filler.
    EXPECT_EQ(ours.substr(0, 512), want.substr(0, 512));
    // blocks 2-8 and 10-12 hold the same texts and end marks
    EXPECT_EQ(ours.substr(2 * 512, 7 * 512), want.substr(2 * 512, 7 * 512));
    EXPECT_EQ(ours.substr(10 * 512), want.substr(10 * 512));
}

TEST(DbfFormat, DamagedFilesAreErrorsNamingTheFile) {
    testsupport::TempDir dir;
    std::string ref = read_bytes(fixture("PRACOW.DBF"));
    // EMPTY and SHORT end inside the 32-byte file header, CUTHDR inside the field descriptors, and
    // CUTREC has 10 records where its header still says 40. BADTYPE replaces byte 43, the type of
    // the first field: 32 bytes of file header and 11 of field name come before it.
    struct C {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"EMPTY.DBF", ""},
        {"SHORT.DBF", ref.substr(0, 20)},
        {"CUTHDR.DBF", ref.substr(0, 200)},
        {"CUTREC.DBF", ref.substr(0, 322 + 81 * 10)},
        {"BADVER.DBF", std::string(1, '\x45') + ref.substr(1)},
        {"BADTYPE.DBF", ref.substr(0, 32 + 11) + "X" + ref.substr(44)},
    };
    for (const auto& c : cases) {
        auto p = (dir / c.name).string();
        testsupport::write_bytes(p, c.bytes);
        // An intact memo file is put beside the table, so a missing one cannot be the reason for
        // the error. Dropping the last three characters turns EMPTY.DBF into EMPTY.DBT.
        std::filesystem::copy_file(fixture("PRACOW.DBT"),
                                   dir / (std::string(c.name).substr(0, std::string(c.name).size() - 3) + "DBT"));
        try {
            Table::open(p, {OpenMode::Shared, true});
            ADD_FAILURE() << c.name << " opened";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    // a memo pointer beyond the memo file
    auto p = dir / "MEMO.DBF";
    std::filesystem::copy_file(fixture("PRACOW.DBF"), p);
    // 1024 bytes keep blocks 0 and 1. The table still opens; it is the read of block 11, at byte
    // 5632, that fails.
    testsupport::write_bytes(dir / "MEMO.DBT", read_bytes(fixture("PRACOW.DBT")).substr(0, 1024));
    auto t = Table::open(p.string(), {OpenMode::Shared, true});
    EXPECT_THROW(t->read_memo(11), DbError);
    // a missing memo file
    std::filesystem::remove(dir / "MEMO.DBT");
    // t still has the memo file open, and on Linux the removal takes away just the name, so it is
    // a new open that finds the file missing.
    try {
        Table::open(p.string(), {OpenMode::Shared, true});
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.os_code(), kDosFileNotFound);
    }
}
