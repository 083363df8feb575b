#include "common/cpxchange.hpp"

#include <array>
#include <stdexcept>

namespace hr {

namespace {

using Table = std::array<unsigned char, 20>;

// Positions: ą ć ę ł ń ó ś ź ż ─ │ Ą Ć Ę Ł Ń Ó Ś Ź Ż
constexpr std::array<Table, 6> kTables{{
    {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF, 0x97,
     0x7C, 0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF},  // 1 Windows-1250
    {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xC4,
     0xB3, 0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD},  // 2 code page 852
    {0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x27, 0x27, 0xC4,
     0xB3, 0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x27, 0x27},  // 3 overstrike mark
    {0x61, 0x63, 0x65, 0x6C, 0x6E, 0x6F, 0x73, 0x7A, 0x7A, 0xC4,
     0xB3, 0x41, 0x43, 0x45, 0x4C, 0x4E, 0x4F, 0x53, 0x5A, 0x5A},  // 4 plain ASCII
    {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF, 0xC4,
     0xB3, 0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF},  // 5 ISO-8859-2
    {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7, 0xC4,
     0xB3, 0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1},  // 6 Mazovia
}};

constexpr int kHorizontal = 9;  // 0-based positions of the two lines
constexpr int kVertical = 10;

void check_table(int n, const char* which) {
    if (n < 1 || n > 6)
        throw std::invalid_argument(std::string("CPXCHANGE: table number ") + which +
                                    " out of range 1..6: " + std::to_string(n));
}

}  // namespace

unsigned char cpxchange_table_byte(int table, int position) {
    check_table(table, "");
    if (position < 1 || position > 20) throw std::invalid_argument("CPXCHANGE: position out of range 1..20");
    return kTables[table - 1][position - 1];
}

std::string CPXCHANGE(std::string_view text, int from, int to, std::ptrdiff_t* added) {
    if (added) *added = 0;
    if (text.empty() || to == 0) return std::string(text);
    check_table(from, "from");
    check_table(to, "to");

    // Index of the first position that matches each byte, or -1. Windows text keeps its plain "|": it is a
    // character the user typed, not a box line.
    std::array<int, 256> pos;
    pos.fill(-1);
    const Table& src = kTables[from - 1];
    for (int i = 19; i >= 0; --i) {
        if (from == kCpWin1250 && i == kVertical) continue;
        pos[src[i]] = i;
    }
    Table dst = kTables[to - 1];
    // ISO-8859-2 has no box lines: C4 and B3 would read there as "Ä" and "ł".
    if (to == kCpIso8859_2) {
        dst[kHorizontal] = '-';
        dst[kVertical] = '|';
    }

    std::string out;
    out.reserve(text.size() + (to == kCpOverstrike ? text.size() : 0));
    for (char c : text) {
        int p = pos[static_cast<unsigned char>(c)];
        if (p < 0) {
            out.push_back(c);
            continue;
        }
        if (to == kCpOverstrike) {
            out.push_back(static_cast<char>(kTables[kCpAscii - 1][p]));
            out.push_back('\x08');
        }
        out.push_back(static_cast<char>(dst[p]));
    }
    if (added) *added = static_cast<std::ptrdiff_t>(out.size()) - static_cast<std::ptrdiff_t>(text.size());
    return out;
}

}  // namespace hr
