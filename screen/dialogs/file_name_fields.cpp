/*
 * Checks the file name in the input field being read, either returning a code or telling the user
 * what is wrong. The text version of the check may change the name, and the change goes back
 * through the field. VALIDFILE runs NEWVALIDFILE first, then reads the field again and turns the
 * code into a text.
 */
#include "screen/dialogs/file_name_fields.hpp"

#include <stdexcept>

#include "common/alert_hook.hpp"
#include "common/filenames.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_reader.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trim_blanks;

}  // namespace

int NEWVALIDFILE(std::string_view extension, bool required, int mode) {
    rt::Get* g = active_input_field();  // the form reader's field, or the runtime reader's
    if (!g) throw std::logic_error("NEWVALIDFILE: no input field is being read");
    // While the field has focus, the typed text is taken from its buffer; otherwise the variable
    // is read.
    rt::Value v = g->has_focus() ? g->buffer_value() : g->var_get();
    if (!v.is_text()) throw std::logic_error("NEWVALIDFILE: the input field does not hold text");
    std::string text = v.text();
    int rc = NEWVALIDFILE(text, extension, required, mode);
    // An unchanged name causes no write and no redraw.
    if (text != v.text()) {
        g->var_put(rt::Value(text));
        if (g->has_focus()) g->update_buffer();
        if (rt::has_console()) g->display(rt::console());
    }
    return rc;
}

bool VALIDFILE(std::string_view extension, bool required, int mode) {
    // A mode outside 0 to 2 is treated as 0.
    int rc = NEWVALIDFILE(extension, required, mode >= 0 && mode <= 2 ? mode : 0);
    std::string name;
    // Read after the check, so the text shows the name with any extension it added.
    if (rt::Get* g = active_input_field())
        name = trim_blanks(g->has_focus() ? g->buffer_value().text() : g->var_get().text());
    std::string text;
    switch (rc) {
        case 0: break;
        case 1: text = empty_file_name_text(); break;
        case 2: text = wildcard_file_name_text(); break;
        case 3: text = "Utworzenie zbioru "_cp + name + " nie jest możliwe!!!"_cp; break;
        default: text = "Brak zbioru "_cp + name; break;
    }
    if (rt::has_console()) {
        // An empty text only clears the row.
        if (text.empty())
            KOMENT(rt::console(), text);
        else
            KOMENT(rt::console(), text, 0.0, true);
    } else if (!text.empty()) {
        show_alert(text);
    }
    return rc == 0;
}

}  // namespace hr
