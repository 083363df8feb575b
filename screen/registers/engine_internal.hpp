// The running register engine, shared by engine.cpp (start, loop, actions) and engine_list.cpp (navigation and
// drawing). Not for other code: other code uses engine.hpp.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/register.hpp"

namespace hr {

// The engine's PRIVATE variables, in the order they are declared.
enum class Var {
    X_WP,
    X_KP,
    X_WK,
    X_KK,
    SELS,
    S_F,
    E_F,
    NT,
    RECAL,
    FUNC_C,
    X_LIN,
    EWGRHELP,
    AM_P,
    AM_K,
    MW_K,
    PR,
    X_IL,
    X_WKL,
    IL_REK,
    PEL_STR,
    POD_S1,
    POD_S2,
    WS_WYS,
    F,
    MW_POCZ,
    MW_ODST,
    WSK_REPL,
    WSK_KON,
    BLAD
};
inline constexpr std::size_t kVarCount = 29;

struct Engine {
    explicit Engine(const RegisterArgs& a);

    RegisterArgs args;
    std::shared_ptr<RegisterCallbacks> callbacks;
    std::array<rt::Value*, kVarCount> vars{};
    rt::Value values;  // this engine's value array
    RegisterState state;
    rt::BlockRef func_block;  // FUNC_C compiled, while its text stays the same
    std::string func_text;
    int last_special = 1;  // the last choice of "Funkcje specjalne"

    void declare(rt::PrivateScope& frame);
    rt::Value& var(Var v) const;
    int num(Var v) const;
    void set_num(Var v, int n) const;
    int lines() const { return std::max(num(Var::X_LIN), 1); }
    std::string code() const;
    bool item_shown(int n) const;
    rt::Value item_letter(int n) const;
    int menu_row() const;
    rt::dbf::WorkArea& area() const;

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

    // engine_list.cpp
    bool in_register();                               // not at end of file and ISE_F()
    void mark_above(bool more);                       // "«" or the saved cell at the top of the mark column
    void mark_below(bool more);                       // "»" or the saved cell at the bottom
    void move_by(int n);                              // the mouse: n records, released and highlighted around
    void show_record_at_cursor(std::uint32_t recno);  // the end of "Dopisz"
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
