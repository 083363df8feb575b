// The message line: the last screen row, where a refused value is explained. A check that refuses says why with
// refuse_value(); the reader that keeps the value then announces it (the check's reason, else its own), with one
// bell unless the check rang already. The reason stays until the next key, then the row is put back.
#pragma once

#include "runtime/console/console.hpp"

#include <string>
#include <string_view>

namespace rt {

// Called by a check that refuses a value: its short reason, and whether it rang the bell itself.
void refuse_value(std::string reason, bool rang = false);
// Called by a reader that keeps a refused value: shows the check's reason (or `fallback`) and rings once.
void announce_refusal(Console& c, std::string_view fallback);
// A reason waiting to be said: drawn before the reader waits for a key (after the field's help line); taken away
// when the key comes.
void draw_message_line(Console& c);
void clear_message_line(Console& c);
// Forgets any reason (the tests' reset between tests).
void reset_message_line();
// The reason on the line now ("" when none): for the tests and the help-line code.
const std::string& message_line_text();

}  // namespace rt
