/*
 * Holds the process's one set of menu actions: readers get a reference, installing swaps the whole
 * set and returns the old one, and resetting leaves it empty.
 */
#include "startup/menus/menu_actions.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"

namespace hr {

namespace {
MenuActions& installed() {
    static MenuActions a;
    return a;
}
}  // namespace

const MenuActions& menu_actions() { return installed(); }

MenuActions set_menu_actions(MenuActions actions) { return std::exchange(installed(), std::move(actions)); }

void reset_menu_actions() { installed() = {}; }

namespace {

const rt::StateReset menu_actions_reset("startup: menu actions", reset_menu_actions);

}  // namespace

}  // namespace hr
