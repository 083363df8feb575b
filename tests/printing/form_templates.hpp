// Form templates for the tests, written by an independent writer (form_template_writer.py, next to this file):
// the lines table "{N.dbf", the settings "{N.mem", the pictures "[N.DBF" with "[N.ntx", and own data tables with
// their indexes. Texts are given in code page 852 (the "_cp" literals).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

namespace formtest {

// One field of the form. add_template() spreads it over parallel settings: the expression goes to
// F_ZM, the picture to F_PI, the line to F_WI, the column to F_KO and the kind to F_DR, so the
// n-th entry of each belongs to the same field.
struct Field {
    std::string expr;
    std::string picture;
    // Line and column are written with at least three digits, so both must stay within 0 to 999; a
    // fourth digit would shift the entries of the fields after it.
    int line = 1;
    int col = 1;
    std::string kind = "   ";
};

// One entry of a line's ZNAKI text: three digits of column and four characters of code, 7
// together. The field is declared 42 wide, which is room for six entries.
struct Code {
    int col;
    std::string code;  // the 4 characters (shorter: padded with blanks)
};

// A setting of the .MEM file: a text, a number or a logical.
struct Setting {
    std::string name;
    // Decides which member is written: 'C' takes the text, 'N' the number with width and decimals,
    // and other values the logical.
    char type = 'C';
    std::string text;
    double number = 0;
    int width = 10, decimals = 0;
    bool logical = false;
};
inline Setting text_setting(std::string name, std::string value) { return {std::move(name), 'C', std::move(value)}; }
inline Setting number_setting(std::string name, double value) { return {std::move(name), 'N', {}, value}; }

struct Picture {
    std::string file;
    int left = 1, top = 1, width = 4, height = 2;
    bool under_text = false;
};

// A table of its own data with a one-page index over the character fields `key_fields`.
struct DataTable {
    std::string file;  // "KLIENCI.DBF"
    std::vector<std::tuple<std::string, char, int, int>> fields;
    // A record needs values at least up to the key column, because add_table() reads the key from
    // it by position.
    std::vector<std::vector<std::string>> records;  // character fields only
    std::string index_file;                         // "KLKOD.NTX"
    // Must match the name of one of `fields` exactly, even when there is no index file, since the
    // keys are gathered for each record anyway.
    std::string key_field;                          // the key: one character field
};

struct Template {
    std::string name = "UMOWA";
    int width = 40;
    std::vector<std::string> lines;
    // Entries for numbers without a line in `lines` are never looked up and so leave no trace.
    std::map<int, std::vector<Code>> codes;  // by line (from 1)
    std::vector<Field> fields;
    std::vector<Setting> settings;  // besides the fields' own
    // With false the six F_ settings are left out, and `settings` can bring its own versions of
    // them.
    bool fields_setting = true;     // F_ZMMAX ... F_DR written
    std::vector<Picture> pictures;
};

// Gathers descriptions of the files as JSON and hands them over in one run of the script. The add_
// methods only fill items_; the files are made by write(), so it has to come after them.
class Writer {
public:
    void add_template(const Template& t, const std::filesystem::path& folder) {
        std::string lines;
        for (std::size_t i = 0; i < t.lines.size(); ++i) {
            std::string znaki;
            if (auto it = t.codes.find(static_cast<int>(i) + 1); it != t.codes.end())
                for (const Code& c : it->second) {
                    char col[4];
                    // Three digits and the end mark fill the buffer: column 5 with the code "AB"
                    // becomes "005AB" and two blanks.
                    std::snprintf(col, sizeof col, "%03d", c.col);
                    std::string code = c.code;
                    code.resize(4, ' ');
                    znaki += col + code;
                }
            lines += std::string(lines.empty() ? "" : ",") + "[" + json(t.lines[i]) + "," + std::to_string(i + 1) +
                     "," + json(znaki) + "]";
        }
        items_.push_back("{\"dbf\":" + json_path(folder / ("{" + t.name + ".dbf")) + ",\"fields\":[[\"LINIA\",\"C\"," +
                         std::to_string(t.width) + ",0],[\"NRLINII\",\"N\",3,0],[\"ZNAKI\",\"C\",42,0]],\"records\":[" +
                         lines + "]}");
        std::string vars;
        auto add = [&](const Setting& s) {
            std::string v = s.type == 'C'   ? json(s.text)
                            : s.type == 'N' ? "[" + std::to_string(s.number) + "," + std::to_string(s.width) + "," +
                                                  std::to_string(s.decimals) + "]"
                                            : (s.logical ? "true" : "false");
            vars += std::string(vars.empty() ? "" : ",") + "[" + json(s.name) + ",\"" + s.type + "\"," + v + "]";
        };
        if (t.fields_setting) {
            std::string zm, pi, wi, ko, dr;
            for (const Field& f : t.fields) {
                // The mark follows each value, the last one too: the expressions a and b give a,
                // 0x01, b, 0x01.
                zm += f.expr + '\x01';
                pi += f.picture + '\x01';
                char n[8];
                std::snprintf(n, sizeof n, "%03d", f.line);
                wi += n;
                std::snprintf(n, sizeof n, "%03d", f.col);
                ko += n;
                std::string k = f.kind;
                k.resize(3, ' ');
                dr += k;
            }
            add(text_setting("F_ZMMAX", std::to_string(t.fields.size())));
            add(text_setting("F_ZM", zm));
            add(text_setting("F_PI", pi));
            add(text_setting("F_WI", wi));
            add(text_setting("F_KO", ko));
            add(text_setting("F_DR", dr));
        }
        for (const Setting& s : t.settings) add(s);
        items_.push_back("{\"mem\":" + json_path(folder / ("{" + t.name + ".mem")) + ",\"vars\":[" + vars + "]}");
        if (!t.pictures.empty()) {
            std::string recs, keys;
            int n = 0;
            for (const Picture& p : t.pictures) {
                ++n;
                // The blank is the FLAGS value, which is also the first character of the key. The
                // given sizes go to WIDTH_CH and HEIGHT_CH, and the two zeros fill WIDTH and
                // HEIGHT.
                recs += std::string(recs.empty() ? "" : ",") + "[\" \"," + json(p.file) + "," + std::to_string(p.left) +
                        "," + std::to_string(p.top) + "," + std::to_string(p.width) + "," + std::to_string(p.height) +
                        ",0,0," + (p.under_text ? "true" : "false") + "]";
                char key[32];
                // Same layout as the key expression below: a blank, top in 5 places, left in 5
                // places. Top 3 and left 12 give 5 blanks, 3, 3 blanks, 12, which is the 11
                // characters declared as the key size.
                std::snprintf(key, sizeof key, " %5d%5d", p.top, p.left);
                keys += std::string(keys.empty() ? "" : ",") + "[" + json(key) + "," + std::to_string(n) + "]";
            }
            items_.push_back("{\"dbf\":" + json_path(folder / ("[" + t.name + ".DBF")) +
                             ",\"fields\":[[\"FLAGS\",\"C\",1,0],[\"PATHF\",\"C\",80,0],[\"LEFT\",\"N\",5,0],"
                             "[\"TOP\",\"N\",5,0],[\"WIDTH_CH\",\"N\",5,0],[\"HEIGHT_CH\",\"N\",5,0],"
                             "[\"WIDTH\",\"N\",5,0],[\"HEIGHT\",\"N\",5,0],[\"UNDER_TXT\",\"L\",1,0]],\"records\":[" +
                             recs + "]}");
            items_.push_back("{\"ntx\":" + json_path(folder / ("[" + t.name + ".ntx")) +
                             ",\"key\":\"FIELD->FLAGS+str(FIELD->TOP,5,0)+str(FIELD->LEFT,5,0)\",\"size\":11,"
                             "\"keys\":[" +
                             keys + "]}");
        }
    }

    void add_table(const DataTable& t, const std::filesystem::path& folder) {
        std::string fields, recs, keys;
        int key_at = -1, key_len = 0;
        for (std::size_t i = 0; i < t.fields.size(); ++i) {
            const auto& [name, type, len, dec] = t.fields[i];
            fields += std::string(fields.empty() ? "" : ",") + "[" + json(name) + ",\"" + type + "\"," +
                      std::to_string(len) + "," + std::to_string(dec) + "]";
            if (name == t.key_field) {
                key_at = static_cast<int>(i);
                key_len = len;
            }
        }
        int n = 0;
        for (const auto& r : t.records) {
            ++n;
            std::string rec;
            // The test for a comma works with empty values too, as json() gives at least the two
            // quotes.
            for (const std::string& v : r) rec += std::string(rec.empty() ? "" : ",") + json(v);
            recs += std::string(recs.empty() ? "" : ",") + "[" + rec + "]";
            keys += std::string(keys.empty() ? "" : ",") + "[" + json(r[static_cast<std::size_t>(key_at)]) + "," +
                    std::to_string(n) + "]";
        }
        items_.push_back("{\"dbf\":" + json_path(folder / t.file) + ",\"fields\":[" + fields + "],\"records\":[" +
                         recs + "]}");
        if (!t.index_file.empty())
            items_.push_back("{\"ntx\":" + json_path(folder / t.index_file) + ",\"key\":" + json(t.key_field) +
                             ",\"size\":" + std::to_string(key_len) + ",\"keys\":[" + keys + "]}");
    }

    // Runs the writer; false (with the failure reported) when it did not succeed.
    bool write(const std::filesystem::path& scratch) {
        const std::filesystem::path description = scratch / "templates.json";
        std::string all;
        for (const std::string& i : items_) all += std::string(all.empty() ? "" : ",") + i;
        testsupport::write_bytes(description, "{\"files\":[" + all + "]}");
        // Cleared whether or not the run succeeds, so a second write() covers only what was added
        // since.
        items_.clear();
        const std::filesystem::path script =
            std::filesystem::path(HR_SOURCE_DIR) / "tests" / "printing" / "form_template_writer.py";
        // Error output is joined to the normal one, so that r.out shows the script's message when
        // the check below fails.
        const testsupport::CommandResult r =
            testsupport::run_command("/usr/bin/python3 '" + script.string() + "' '" + description.string() + "' 2>&1");
        EXPECT_EQ(r.status, 0) << r.out;
        std::filesystem::remove(description);
        return r.status == 0;
    }

    // A code page 852 text as a JSON string (the writer encodes it back to code page 852).
    static std::string json(const std::string& cp852) {
        std::string out = "\"";
        // Unsigned, because with a signed char the bytes from 0x80 up would be negative and would
        // pass for control characters.
        for (unsigned char c : cp852) {
            if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                // Each byte is one character in this code page, so converting byte by byte cannot
                // split one.
                out += rt::cp852_to_utf8(std::string(1, static_cast<char>(c)));
            }
        }
        return out + "\"";
    }
    static std::string json_path(const std::filesystem::path& p) { return json(p.string()); }

private:
    std::vector<std::string> items_;
};

}  // namespace formtest
