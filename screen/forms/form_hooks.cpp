/*
 * Keeps one process-wide set of form hooks and the text of the default clipboard; each set
 * installed has its empty members filled first, so callers can call a hook without testing it.
 */
#include "screen/forms/form_hooks.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"

namespace hr {

namespace {

std::string& process_clipboard() {
    static std::string text;
    return text;
}

FormHooks with_defaults(FormHooks h) {
    if (!h.help_item) h.help_item = [](const std::string&) { return rt::Value(); };
    if (!h.show_help_line) h.show_help_line = [](const rt::Value&) {};
    if (!h.show_help_text) h.show_help_text = [](const rt::Value&) { return false; };
    if (!h.edit_help) h.edit_help = [](const std::string&) {};
    if (!h.put_help_text) h.put_help_text = [](const std::string&, const std::string&) {};
    if (!h.clipboard_get) h.clipboard_get = [] { return process_clipboard(); };
    if (!h.clipboard_set) h.clipboard_set = [](const std::string& t) { process_clipboard() = t; };
    return h;
}

FormHooks& installed() {
    static FormHooks h = with_defaults({});
    return h;
}

}  // namespace

// Defined in form_reader.cpp: the key lists go to the help store again after new hooks.
void forget_key_help_stored();

const FormHooks& form_hooks() { return installed(); }

void reset_form_hooks() {
    set_form_hooks({});
    // The default clipboard hooks share this static text, which outlives a change of hooks, so it
    // is emptied separately.
    process_clipboard().clear();
}

FormHooks set_form_hooks(FormHooks hooks) {
    // The old set is moved out before being overwritten; it already carries its defaults, so
    // passing it back restores the earlier behaviour.
    FormHooks old = std::move(installed());
    installed() = with_defaults(std::move(hooks));
    forget_key_help_stored();
    return old;
}

namespace {

const rt::StateReset form_hooks_reset("screen: form hooks", reset_form_hooks);

}  // namespace

}  // namespace hr
