/*
 * Hands the screen a set of functions, not values, so each fact is read afresh when asked for and
 * follows a change of data set or user.
 */
#include "startup/main/session_facts.hpp"

#include "screen/session_facts.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/identity.hpp"
#include "startup/users/user.hpp"

namespace hr {

void install_session_facts() {
    SessionFacts f;
    f.module_name = [] { return module_identity().nss; };
    f.module_subtitle = [] { return module_identity().nssss; };
    f.dataset_item = [](int n) {
        // An item that isn't text, a number for instance, is given as "".
        const rt::Value v = SETDRVRPAR(n);
        return v.is_text() ? v.text() : std::string();
    };
    f.module_number = [] { return USER_SYSTEM(); };
    f.user_number = [] { return USER_STR(); };
    f.macro_file = [] { return PATHDEF(); };
    set_session_facts(std::move(f));
}

}  // namespace hr
