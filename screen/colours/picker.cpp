// MYCOLOR: the grid of foregrounds and backgrounds. A terminal never blinks, so "*" is a bright background and
// all sixteen backgrounds are offered.
#include <algorithm>

#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/colours/colours.hpp"
#include "screen/help/help.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// The index into kFore is the grid row and the index into kBack the column. Both share the order
// of kNames, so one name table serves both, and the lengths must stay equal to kColours.
constexpr const char* kFore[] = {"N", "N+", "B",  "B+",  "G",  "G+",  "BG", "BG+",
                                 "R", "R+", "RB", "RB+", "GR", "GR+", "W",  "W+"};
constexpr const char* kBack[] = {"N", "N*", "B",  "B*",  "G",  "G*",  "BG", "BG*",
                                 "R", "R*", "RB", "RB*", "GR", "GR*", "W",  "W*"};
constexpr const char* kNames[] = {
    "czarny",   "szary",          "niebieski", "jasno-niebieski", "zielony", "jasno-zielony", "morski", "jasno-morski",
    "czerwony", "jasno-czerwony", "fioletowy", "jasno-fioletowy", "brązowy", "żółty",         "biały",  "jasno-biały"};
constexpr int kColours = 16;

// A variable that is missing or does not hold text gives the fallback, so the picker can draw
// before the scheme variables exist.
std::string var_or(const char* name, const char* fallback) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string(fallback);
}

}  // namespace

// Runs its own key loop over a 16 by 16 grid, with f and b as the chosen foreground and
// background. Without a console it returns the normalised colour at once.
std::string MYCOLOR(int row, int col, const std::string& colour, const std::string& title) {
    const std::string given = rt::upper(rt::fmt::alltrim(colour));
    if (!rt::has_console()) return given;
    rt::Console& c = rt::console();
    const int nb = kColours;
    // The box is 21 rows by 53 columns: the column marker on row + 1, the grid on row + 2 to row +
    // 17, a rule on row + 18, the names on row + 19. The sixteen cells of three columns fill col +
    // 3 to col + 50.
    const int bottom = row + 20, right = col + nb * 3 - 1 + 5;
    const std::string saved = c.save_screen(row, col, bottom, right);
    const auto shape = c.set_cursor_shape(rt::CursorShape::None);
    const int cur_row = c.row(), cur_col = c.col();

    int f = -1, b = -1;
    // Only an exact spelling from the tables matches: "GR+/B" gives f = 13 and b = 2. Any other
    // text starts the picker on W/N, yet Esc still returns that text.
    for (int i = 0; i < kColours && f < 0; ++i)
        for (int j = 0; j < nb; ++j)
            if (std::string(kFore[i]) + "/" + kBack[j] == given) {
                f = i;
                b = j;
                break;
            }
    if (f < 0) {
        f = 14;  // W
        b = 0;   // N
    }
    const std::string frame_colour = var_or("C_S", "W/N"), title_colour = var_or("C_1", "W+/N");
    // Repaints the whole box each time, which also wipes the brackets and markers of the previous
    // position.
    auto draw = [&] {
        c.disp_begin();
        c.dispbox(row, col, bottom, right, "╔═╗║╝═╚║ "_cp, frame_colour);
        c.write_at(row + 18, col + 1, std::string(static_cast<std::size_t>(nb * 3 - 3 + 5), '\xC4'), frame_colour);
        std::string head = " " + rt::upper(title) + " ";
        c.write_at(row, col + std::max((right - col + 1 - static_cast<int>(head.size())) / 2, 0), head, title_colour);
        for (int i = 0; i < kColours; ++i)
            for (int j = 0; j < nb; ++j)
                c.write_at(row + 2 + i, col + 3 * (j + 1), " X ", std::string(kFore[i]) + "/" + kBack[j]);
        const std::string cell = std::string(kFore[f]) + "/" + kBack[b];
        const std::string bracket = std::string("W+/") + kBack[b];
        const int r = row + 2 + f, cc = col + 3 * (b + 1);
        c.write_at(r, cc, "[", bracket);
        c.write_at(r, cc + 1, "\xFE", cell);
        c.write_at(r, cc + 2, "]", bracket);
        c.write_at(r, col + 2, "\x10", frame_colour);
        c.write_at(row + 1, cc + 1, "\x1F", frame_colour);
        // The names are UTF-8 literals without _cp, so they are converted here for the CP852
        // screen. They are written in the chosen colour and so act as a sample.
        std::string names = rt::utf8_to_cp852(kNames[f]) + "/" + rt::utf8_to_cp852(kNames[b]);
        c.write_at(row + 19, col + 3, rt::fmt::padc(names, nb * 3), cell);
        c.disp_end();
    };
    const rt::Value help_item = GETHELPITEM(rt::Value("_COLORSELE"));
    DISPHELPLINE(help_item);
    std::string result = given;
    rt::ModalLoop loop(c);
    loop.on_resize = draw;
    for (;;) {
        draw();
        auto e = loop.next();
        // The bounds are part of the conditions, so an arrow at the edge does nothing and f and b
        // stay valid indexes.
        if (e.key == rt::key::Up && f > 0)
            --f;
        else if (e.key == rt::key::Down && f < kColours - 1)
            ++f;
        else if (e.key == rt::key::Left && b > 0)
            --b;
        else if (e.key == rt::key::Right && b < nb - 1)
            ++b;
        else if (e.key == rt::key::F1)
            DISPHELPTEXT(help_item);
        else if (e.key == rt::key::Enter) {
            result = std::string(kFore[f]) + "/" + kBack[b];
            break;
        } else if (e.key == rt::key::Esc) {
            break;
        }
    }
    c.restore_screen(row, col, bottom, right, saved);
    c.set_cursor(cur_row, cur_col);
    c.set_cursor_shape(shape);
    return result;
}

}  // namespace hr
