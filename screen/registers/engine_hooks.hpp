// What the register engine calls outside itself: the fixed-name hooks that the subsystems owning them install
// (RegisterHooks), and the services of other parts of the screen toolkit, the start-up and the printing that the
// engine, its key bar and the group runner use (RegisterServices). Every member has a default that works without
// the owner: the hooks do nothing, the services do what the toolkit can do alone, and printing says that it is not
// available. The help line, F1 help, help editing and the help store are the form hooks' (screen/forms/
// form_hooks.hpp): the key bar uses those, so one installation serves forms and registers.
//
// Installing: take a copy, change the members you own, put it back, so that other owners' members stay:
//     auto h = hr::register_hooks();
//     h.start_fun = [](const rt::Value& letter) { ... };
//     hr::set_register_hooks(std::move(h));
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace hr {

struct RegisterHooks {
    // STARTEWID(@values): once before the list is drawn, with the engine's value array. Default: nothing.
    std::function<void(rt::Value& values)> start_ewid;
    // STARTFUN(letter): after a key-bar item was chosen, before its action (also for "Zakończ"); the first letter
    // of the item's label. Default: nothing.
    std::function<void(const rt::Value& letter)> start_fun;
    // ENDFUN(letter): after each action that did not end the register; NIL for an item without a label.
    // Default: nothing.
    std::function<void(const rt::Value& letter)> end_fun;
    // PGDN_UP("N" or "P"): "Następny"/"Poprzedni" when the register declared PGDN/PGUP. Default: nothing.
    std::function<void(const std::string& direction)> pgdn_up;
    // LOCALSET(), LOCALUNSET(): the keys are bound or released while no register group runs. Default: nothing.
    std::function<void()> local_set;
    std::function<void()> local_unset;
    // FUNSPEC(): "F-spec" when FUNSPECX is neither an array nor a block. Default: nothing.
    std::function<void()> funspec;
    // SZUK_EW(): "Szukaj" when the register declared SZUK. Default: nothing.
    std::function<void()> szuk_ew;
    // TABKLAW(): bound to Tab, Ctrl+F1 and Alt+F1 during "Dopisz" and "Aktualizuj". Default: nothing.
    std::function<void()> tabklaw;
};

struct RegisterServices {
    // DISPMEMO(): the maker line (or the free memory) in the top right corner, redrawn before each key of the key
    // bar and by the group runner. Default: nothing.
    std::function<void()> dispmemo;
    // KOLOR1(), KOLORS(): the current colour becomes the highlight (C_1) or the standard one (C_S). Default: the
    // colour variables as the dialogs read them.
    std::function<void()> kolor1;
    std::function<void()> kolors;
    // ZER_DEF_KLAW(), CZYT_DEF_KLAW(): the function-key macros off while the register owns F2..F12, and on again.
    // Default: nothing (no macros are bound).
    std::function<void()> macros_off;
    std::function<void()> macros_on;
    // WYDRUK(): the report destination menu of "Wydrukuj", which runs the register's print or preview block.
    // Default: the message "Ta funkcja nie jest jeszcze dostępna"; nothing is printed.
    std::function<void()> wydruk;
    // SAMBA(): the start-up settings applied again (the group runner calls it when a group starts). Default:
    // nothing.
    std::function<void()> samba;
    // TRACEINIT(), TR35INIT(): the navigation and form traces start afresh when a group ends. Default: nothing.
    std::function<void()> traces_init;
    // USER_RIGHT(level): the logged user's right to the operations of a rights level (user_right.hpp asks it for
    // every level but 6). Default: refused (nobody is logged in).
    std::function<bool(int level)> user_right;
};

// The installed hooks and services, with every empty member filled by its default.
const RegisterHooks& register_hooks();
const RegisterServices& register_services();
// Install (empty members take the defaults) and return the previous set.
RegisterHooks set_register_hooks(RegisterHooks hooks);
RegisterServices set_register_services(RegisterServices services);
// Both back to the defaults (a fresh process's state).
void reset_register_hooks();

// The mouse option variables (PUBLIC, filled by the start-up from the user's settings): the code of the given one,
// or its default while it is not declared as a number: DODMOUSEBTN 1002, DODMOUSEBTNREV 1004, DODMOUSEDBL 1006,
// DODMOUSEDBLREV 1007.
int mouse_option(std::string_view name);

}  // namespace hr
