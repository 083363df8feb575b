// The running register engine, shared by engine.cpp (start, loop, actions) and engine_list.cpp (the list: its
// rows, drawing and moves). Not for other code: other code uses engine.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/get/scope_source.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/register.hpp"

namespace hr {

// The engine's state: slots of the Engine itself, reached through var(). The few that code outside the engine
// reads or changes by name are PRIVATE variables of the engine's frame instead (Engine::declare() says which and
// why); the rest no name reaches.
enum class Var {
    Top,             // first screen row of the list window
    Left,            // its first column
    Bottom,          // its last screen row
    Right,           // its last column; the column after it holds the "more" marks
    Area,            // the work area listed (number or alias)
    Scope,           // a block giving the key prefix of the listed records; NIL: the whole order
    Filter,          // text of a condition, used when there is no scope
    Code,            // the register code
    Reuse,           // "Dopisz" reuses a deleted record first
    FuncText,        // text of a block replacing the actions 1-3 and 7-9
    LinesPerRecord,  //
    HelpNames,       // the key-bar items' help names
    CallbackNames,   // the ten callback names; a callback may redirect a slot by changing one
    Items,           // the key-bar labels, 0 for a hidden item
    Chosen,          // the key-bar item last chosen
    CursorRow,       // the current record's row on the page, counted in records from 0
    PageRecords,     // records a page holds
    PageBottom,      // the last screen row the page's records use
    HasRecord,       // 1 while the list has a current record, 0 when it is empty
    RowsFilled,      // page rows the last drawing of the page's bottom filled
    CellAbove,       // the saved screen cell under the "more above" mark
    CellBelow,       // the saved screen cell under the "more below" mark
    Highlighting,    // .T. while the cursor row is drawn
    Action,          // the running action's letter, " " while the bar waits
    BarColumn,       // the key bar's first column
    BarSpacing,      // blanks between its items
    Wrote,           // the running action wrote or deleted a record
    ActOnChoice,     // .F.: the next choice of the bar is skipped once
    Refused          // a check set it to 1
};
inline constexpr std::size_t kVarCount = 29;

struct Engine {
    explicit Engine(const RegisterArgs& a);

    RegisterArgs args;
    std::shared_ptr<RegisterCallbacks> callbacks;
    std::array<rt::Value*, kVarCount> vars{};  // each at its slot in `own` or at its PRIVATE variable
    std::array<rt::Value, kVarCount> own{};
    rt::Value values;  // this engine's value array
    RegisterState state;
    rt::BlockRef func_block;  // the block of FuncText, while its text stays the same
    std::string func_text;
    int last_special = 1;  // the last choice of "Funkcje specjalne"

    void declare(rt::PrivateScope& frame);
    rt::Value& var(Var v) const;
    int num(Var v) const;
    void set_num(Var v, int n) const;
    std::string code() const;
    bool item_shown(int n) const;
    rt::Value item_letter(int n) const;
    int menu_row() const;
    rt::dbf::WorkArea& area() const;
    void set_action(char letter) const;

    // The list window and the page, as the variables hold them now (a callback may change them).
    int top() const { return num(Var::Top); }
    int left() const { return num(Var::Left); }
    int bottom() const { return num(Var::Bottom); }
    int right() const { return num(Var::Right); }
    int lines() const { return std::max(num(Var::LinesPerRecord), 1); }
    int page_records() const { return num(Var::PageRecords); }
    int page_bottom() const { return num(Var::PageBottom); }
    int cursor_row() const { return num(Var::CursorRow); }
    void set_cursor_row(int r) const { set_num(Var::CursorRow, r); }
    // The screen row of the page row r (0-based).
    int screen_row(int r) const { return top() + r * lines(); }
    bool has_record() const { return num(Var::HasRecord) > 0; }
    void set_has_record(bool on) const { set_num(Var::HasRecord, on ? 1 : 0); }

    std::string slot_name(Slot s) const;
    bool redirected(Slot s) const;
    void require(Slot s) const;
    void check_reachable() const;
    rt::Value callback(Slot s, std::vector<rt::Value> a, const std::function<rt::Value()>& typed);
    void cb_row(int row, char mode, bool highlight);
    void cb_search(int row);
    void cb_group();
    void cb_header();
    void cb_bar_setup(char mode);
    void cb_write(char mode);
    void cb_fill(char mode);
    void cb_form(int row, char mode);
    bool cb_check(char mode);
    bool cb_may_delete(int row);

    // ---- engine_list.cpp
    // The register's records as the list shows them: those of the scope (key bytes beginning with the scope's
    // value, not deleted) or, without a scope, those the filter lets through. Read afresh for every use: a callback
    // may change the scope, the filter or the order between two keys.
    rt::ScopeSource rows() const;
    bool scoped() const;
    bool filter_holds() const;
    bool in_register() const;  // the current record is one of the rows
    void mark_above(bool more);
    void mark_below(bool more);
    void clear_window();                              // CZPOL
    void draw_page(int skip, int row, int count);     // WYSCAL
    void highlight();                                 // ZAPL_REK
    void release();                                   // ZGAS_REK
    void first_draw();                                // USTZERO
    void up();                                        // LUP
    void down();                                      // LDOWN
    void page_up();                                   // LPGUP
    void page_down();                                 // LPGDN
    void home();                                      // LHOME
    void end();                                       // LEND
    void redraw_page();                               // the page again around the cursor row
    void move_by(int n);                              // the mouse: n records, released and highlighted around
    void show_record_at_cursor(std::uint32_t recno);  // the end of "Dopisz"
    void after_delete(std::uint32_t next);            // the end of "Kasuj": the rows below move up

    // ---- the actions of the key bar (engine.cpp)
    void search();   // PFSZUKAJ
    void add();      // PFDOPISZ
    void update();   // PFAKTUAL
    void erase();    // PFKASUJ
    void regroup();  // PFGRUPA
    void print();    // PFWYDRUK
    // After a resize: the frame and the page again; a form open over the page keeps its cells.
    void repaint();

private:
    void step(int dir);
    void show_end(int row);
};

struct EngineModule {
    std::vector<Engine*> stack;  // running engines, innermost last
    int menu_row = 0;
    bool conj = false;
    bool leaving_by_switch = false;
    std::vector<std::pair<int, rt::KeyBlock>> saved_nav;
};

EngineModule& engine_module();
Engine* current_engine();

}  // namespace hr
