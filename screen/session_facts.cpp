/*
 * Keeps one shared set of callbacks in which no member is empty, so callers can invoke them
 * without a check. Installing and resetting both pass through the same filling step.
 */
#include "screen/session_facts.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"

namespace hr {

namespace {

SessionFacts facts_with_defaults(SessionFacts f) {
    if (!f.module_name) f.module_name = [] { return std::string("DOVUR"); };
    if (!f.module_subtitle) f.module_subtitle = [] { return std::string(); };
    if (!f.dataset_item) f.dataset_item = [](int) { return std::string(); };
    if (!f.module_number) f.module_number = [] { return 6; };
    if (!f.user_number) f.user_number = [] { return std::string(); };
    if (!f.macro_file) f.macro_file = [] { return std::string("DEZADEF.MEM"); };
    return f;
}

// Built on the first call, so it is ready even when used during another file's static
// initialisation.
SessionFacts& installed() {
    static SessionFacts f = facts_with_defaults(SessionFacts{});
    return f;
}

}  // namespace

const SessionFacts& session_facts() { return installed(); }

SessionFacts set_session_facts(SessionFacts facts) {
    // The old set is handed back, so a caller can install it again later.
    return std::exchange(installed(), facts_with_defaults(std::move(facts)));
}

void reset_session_facts() { installed() = facts_with_defaults(SessionFacts{}); }

namespace {

const rt::StateReset session_facts_reset("screen: session facts", reset_session_facts);

}  // namespace

}  // namespace hr
