/*
 * Sends alerts and DOS error texts through replaceable hooks, falling back to stderr and a
 * numbered message. Setting a hook returns the previous one, so a caller can put it back; an empty
 * one restores the fallback.
 */
#include "screen/alert_hook.hpp"

#include <cstdio>
#include <utility>

#include "runtime/text/codepage.hpp"

namespace hr {

namespace {

// Built on the first call, so a hook can be set during static initialisation.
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

}  // namespace hr
