/*
 * Prints a table as tab-separated text, structure first and then the records in physical order,
 * deleted ones included. Each record is read into one reused buffer and cut into fields by offset
 * and length; the raw text is decoded by field type, then formatted and escaped so that a record
 * stays on one line. Errors from the table layer are not caught here.
 */
#include "commands.hpp"

#include "runtime/dbf/table.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"

#include <cstdio>
#include <string>

namespace xbtool {

// dump TABLE.DBF: the structure ("name<TAB>type<TAB>length<TAB>decimals" per field), a blank line, then one line per
// record: number, "*" for a deleted one, and the field values as eval prints them.
int cmd_dump(const Args& args) {
    if (args.size() != 1) {
        std::fputs("usage: xbtool dump TABLE.DBF\n", stderr);
        return 2;
    }
    auto t = rt::dbf::Table::open(args[0], {rt::dbf::OpenMode::Shared, true});
    std::string out;
    for (const auto& f : t->fields())
        out += output_text(f.name) + "\t" + f.type + "\t" + std::to_string(f.len) + "\t" + std::to_string(f.dec) + "\n";
    out += "\n";
    std::fputs(out.c_str(), stdout);
    std::string rec(t->record_len(), ' ');
    std::uint32_t n = t->record_count();
    // Records are numbered from 1. The count is taken once, so records appended during the run are
    // left out.
    for (std::uint32_t r = 1; r <= n; ++r) {
        t->read_record(r, rec.data());
        std::string line = std::to_string(r);
        line += '\t';
        line += rec[0] == '*' ? '*' : ' ';
        for (const auto& f : t->fields()) {
            // A view into rec, valid until the next read_record overwrites it. Byte 0 is the
            // deletion mark, and offsets count from there.
            std::string_view text =
                std::string_view(rec).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
            rt::Value v;
            // A memo field holds just a pointer in the record; its text needs a second read.
            switch (f.type) {
                case 'N': v = rt::Value::number(rt::dbf::decode_number(text), f.len, f.dec); break;
                case 'D': v = rt::Value(rt::dbf::decode_date(text)); break;
                case 'L': v = rt::Value(rt::dbf::decode_logical(text[0])); break;
                case 'M': v = rt::Value(t->read_memo(rt::dbf::decode_memo_ptr(text))); break;
                default: v = rt::Value(std::string(text)); break;
            }
            line += '\t';
            line += output_text(rt::display_text(v));
        }
        line += "\n";
        std::fputs(line.c_str(), stdout);
    }
    return 0;
}

}  // namespace xbtool
