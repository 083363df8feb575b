/*
 * Keeps three replaceable callbacks, for messages, pick lists and error-code texts, so that
 * low-level code can reach the user without depending on the dialogs. Each setter swaps its
 * callback and hands back the old one, which lets a caller restore it later. Without a callback,
 * messages and error texts have a plain substitute, but a pick list throws.
 */
#include "common/alert_hook.hpp"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

namespace {

// Created on first use, so the hook is ready even when another file's static initialiser asks for
// it.
AlertHook& hook() {
    static AlertHook h;
    return h;
}

void to_stderr(std::string_view cp852) {
    std::string text(cp852);
    for (char& c : text)
        if (c == ';') c = '\n';
    std::string utf8 = rt::cp852_to_utf8(text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

}  // namespace

namespace {
DosErrorTextHook& dos_hook() {
    static DosErrorTextHook h;
    return h;
}
}  // namespace

namespace {
ChoiceHook& choice_hook() {
    static ChoiceHook h;
    return h;
}
}  // namespace

ChoiceHook set_choice_hook(ChoiceHook h) { return std::exchange(choice_hook(), std::move(h)); }

int choose_from_list(std::string_view title, const std::vector<std::string>& items, int initial) {
    if (!choice_hook()) throw std::logic_error("choose_from_list: the dialogs are not connected (set_choice_hook)");
    return choice_hook()(title, items, initial);
}

DosErrorTextHook set_dos_error_text_hook(DosErrorTextHook h) { return std::exchange(dos_hook(), std::move(h)); }

std::string dos_error_text(int code) {
    if (dos_hook()) return dos_hook()(code);
    return rt::utf8_to_cp852("kod błędu ") + std::to_string(code);
}

AlertHook set_alert_hook(AlertHook h) { return std::exchange(hook(), std::move(h)); }

void show_alert(std::string_view cp852_message) {
    if (hook())
        hook()(cp852_message);
    else
        to_stderr(cp852_message);
}

void reset_alert_hooks() {
    set_alert_hook({});
    set_choice_hook({});
    set_dos_error_text_hook({});
}

namespace {

// A static object, so the reset is set up during program start without a call from elsewhere.
const rt::StateReset alert_hooks_reset("common: alert hooks", reset_alert_hooks);

}  // namespace

}  // namespace hr
