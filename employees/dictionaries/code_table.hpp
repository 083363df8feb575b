// The code table KODY as the dictionaries use it: a use of the table for the length of a function, a row read
// into a struct, the look-ups by own and by insurer's code, and the writes under a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/table_use.hpp"
#include "common/area_state.hpp"
#include "runtime/dbf/workarea.hpp"

namespace hr {

// KODY used for the length of a function (see TableUse), `order` controlling.
class KodyUse : public TableUse {
public:
    explicit KodyUse(int order = 1);
};

struct CodeRow {
    int type = 0;
    std::string kod{}, opis{}, opis2{}, dodat{}, dodat2{}, lp{};
    bool active = true;
    std::uint32_t recno = 0;
};

CodeRow read_code_row(rt::dbf::WorkArea& wa);

// On an open KODY: positions on the row of the type with that own code (padded to the width of KOD, so "1" never
// finds "10") under order 1. False (position undefined) when missing.
bool seek_own_code(rt::dbf::WorkArea& wa, int type, std::string_view code);
// The same by insurer's code under order 2: the first DLKOD(type) characters with their blanks.
bool seek_insurer_code(rt::dbf::WorkArea& wa, int type, std::string_view code);
// On an open KODY under order 1: the first row of the type with that own code among the types' rows that is not
// the record `except` (0: none).
std::optional<std::uint32_t> other_row_with_own_code(rt::dbf::WorkArea& wa, int type, std::string_view code,
                                                     std::uint32_t except);

// The looked-up rows, the table opened when needed and left as it was.
std::optional<CodeRow> find_own_code(int type, std::string_view code);
std::optional<CodeRow> find_insurer_code(int type, std::string_view code);

// Writes the named fields of the current (locked) row.
void put_code_fields(rt::dbf::WorkArea& wa, const CodeRow& row, bool with_description = true);

}  // namespace hr
