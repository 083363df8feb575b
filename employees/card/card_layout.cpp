/*
 * Finds where a card value stands and turns a stored value into the text shown there. A caller
 * fetches a cell by page and slot with card_cell and passes it to card_cell_text, which formats by
 * the value's type and the cell's picture and asks card_cell_width how wide a plain text should
 * be. The table is constant and nothing here keeps state between calls.
 */
#include "employees/card/card_layout.hpp"

#include <cctype>
#include <stdexcept>

#include "runtime/format/strings.hpp"
#include "runtime/xbase/transform.hpp"

namespace hr {

namespace {

// Pay amounts take their picture from the dismissal date (old currency before 1995): "" here, the callers pick it.
constexpr CardCell kCells[] = {
    // the header
    {0, 1, 4, 7},
    {0, 2, 4, 15, "@!K@S20"},
    {0, 3, 4, 36, "@!K"},
    {0, 4, 4, 52, "@!K", 4, 59, 20},
    {0, 5, 5, 13, "@!K", 5, 20, 20},
    {0, 6, 5, 46, "@E 9.999"},
    {0, 7, 5, 59},
    {0, 8, 5, 73},
    {0, 9, 6, 9},
    {0, 10, 6, 33},
    {0, 11, 6, 55, "@D"},
    {0, 71, 6, 69, "@D"},
    // page 1: address, names, birth and documents, the contract and the pay
    {1, 27, 8, 7},
    {1, 45, 8, 25, "@!K"},
    {1, 46, 8, 40},
    {1, 47, 8, 63},
    {1, 24, 9, 8, "@!K"},
    {1, 25, 9, 38, "@!K"},
    {1, 26, 9, 49, "@!K"},
    {1, 23, 9, 61, "@!KS17"},
    {1, 22, 10, 6, "@R 99-999"},
    {1, 28, 10, 25, "@!K"},
    {1, 29, 10, 58, "@!K"},
    {1, 30, 11, 9, "@!KS15"},
    {1, 31, 11, 41, "@!KS16"},
    {1, 104, 11, 63},
    {1, 32, 12, 19, "@K"},
    {1, 33, 12, 37, "@!K@S15"},
    {1, 34, 12, 63, "@!K@S15"},
    {1, 35, 15, 2, "@!K"},
    {1, 36, 15, 20, "@!K"},
    {1, 37, 15, 43, "@!K"},
    {1, 38, 15, 61, "@!K"},
    {1, 39, 17, 2, "@D"},
    {1, 40, 17, 13, "@!K"},
    {1, 41, 17, 34, "99999999999"},
    {1, 42, 17, 46, "@!K"},
    {1, 43, 17, 57, "@!KS20"},
    {1, 20, 19, 9},
    {1, 21, 19, 42, "@D"},
    {1, 44, 19, 66},
    {1, 12, 20, 29, "@!"},
    {1, 13, 20, 42},
    {1, 14, 21, 29, "@!"},
    {1, 15, 21, 34, "@E 999.9"},
    {1, 16, 21, 42},
    {1, 17, 22, 29, "@!"},
    {1, 18, 22, 34, "@E 999.9"},
    {1, 19, 22, 42},
    // page 2: identity documents, professions, civil and military status, other documents
    {2, 52, 9, 15, "@D"},
    {2, 53, 10, 15, "@D"},
    {2, 54, 13, 15, "@!K", 14, 15, 20},
    {2, 55, 15, 15, "@!K", 16, 15, 20},
    {2, 57, 18, 15},
    {2, 63, 20, 15},
    {2, 64, 21, 15, "@!K"},
    {2, 65, 22, 15, "@!K"},
    {2, 58, 12, 52, "@!K"},
    {2, 59, 12, 63},
    {2, 60, 12, 68, "@D"},
    {2, 56, 14, 52, "@!K"},
    {2, 66, 16, 52, "@!K"},
    {2, 67, 16, 68, "@D"},
    {2, 97, 18, 52, "@!K"},
    {2, 99, 18, 68, "@D"},
    {2, 98, 19, 52, "@!K"},
    {2, 100, 19, 68, "@D"},
    {2, 101, 20, 52, "@!K"},
    {2, 102, 21, 52, "@!K"},
    // page 3: education, the dismissal or the contract's end, the leave carried over when hiring
    {3, 48, 9, 1},
    {3, 49, 9, 27, "@!K"},
    {3, 50, 9, 52, "9999"},
    {3, 51, 9, 68, "99"},
    {3, 71, 11, 28, "@D"},
    {3, 72, 11, 48},
    {3, 103, 11, 42, "@D"},
    {3, 68, 14, 41, "99"},
    // page 4: tax office, bank, costs and relief, insurance, calendar
    {4, 73, 8, 38, "@!K"},
    {4, 74, 14, 20},
    {4, 77, 15, 20, "@E 9,999,999.99"},
    {4, 75, 14, 45, "@!KS33"},
    {4, 76, 15, 45, "@KS33"},
    {4, 78, 17, 29},
    {4, 79, 18, 32, "@E 9,999,999.99"},
    {4, 80, 18, 67},
    {4, 86, 19, 23, "@!"},
    {4, 87, 19, 67, "@K!"},
    {4, 88, 21, 2},
    {4, 89, 22, 16},
    {4, 90, 21, 71},
    {4, 91, 22, 54, "@K!"},
    // page 5: the opening figures of the open year
    {5, 92, 15, 51, "@E 9,999,999.99"},
    {5, 93, 17, 40, "@K 9999"},
    {5, 94, 18, 32, "@E 9,999,999.99"},
    {5, 95, 19, 32, "@E 9,999,999.99"},
    {5, 96, 20, 32, "@E 9,999,999.99"},
};

}  // namespace

// Page and slot together are the key: slot 71 stands both in the header (row 6) and on page 3 (row
// 11). The first match wins, and the reference points into the constant table, so it stays valid
// for the whole run.
const CardCell& card_cell(int page, int slot) {
    for (const CardCell& c : kCells)
        if (c.page == page && c.slot == slot) return c;
    throw std::out_of_range("card cell of slot " + std::to_string(slot) + " on page " + std::to_string(page));
}

int card_cell_width(const CardCell& cell) {
    const std::string_view p(cell.picture);
    // A picture without a leading "@", such as "99999999999", is a bare template with no function
    // part, hence no scroll width.
    if (p.empty() || p[0] != '@') return 0;
    // The functions end at the first blank; cutting there keeps a letter of the template from
    // being read as a function.
    const std::string_view functions = p.substr(0, p.find(' '));
    // In "@!K@S20" the "S" is met at index 4 and the digits after it give 20; "@!KS17" gives 17.
    // The digit test matters because std::stoi throws on text that does not start with a number.
    for (std::size_t i = 1; i + 1 < functions.size(); ++i)
        if (functions[i] == 'S' && std::isdigit(static_cast<unsigned char>(functions[i + 1])))
            return std::stoi(std::string(functions.substr(i + 1)));
    return 0;
}

std::string card_cell_text(const CardCell& cell, const rt::Value& value) {
    // A "@D" cell without a date in it is formatted as an empty date, so it keeps the look of a
    // date field.
    if (value.is_date() || std::string_view(cell.picture) == "@D")
        return rt::transform_value(value.is_date() ? value : rt::Value(rt::Date()), "@D");
    if (value.is_number()) return rt::transform_value(value, cell.picture);
    // A value that is neither date, number nor text becomes an empty string, which is still padded
    // to the cell's width below.
    const std::string text = value.is_text() ? value.text() : std::string();
    // The "@R" template adds its own characters to the text: with "@R 99-999", "00123" is shown as
    // "00-123".
    if (std::string_view(cell.picture).starts_with("@R")) return rt::transform_value(rt::Value(text), cell.picture);
    const int width = card_cell_width(cell);
    return width > 0 ? rt::fmt::padr(text, width) : text;
}

}  // namespace hr
