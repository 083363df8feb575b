// The settings of the web-service clients: system groups of the parameter registry (docs/web_services.md). An
// empty address or namespace means the service's published one; the company register's test key, the business
// register's token and the shop's address have none.
#pragma once

#include <string>
#include <string_view>

namespace hr {

// The trimmed value of a group, or its published default when empty. The parameter registry is loaded first when
// start-up has not loaded it (a call from `xbtool eval`).
std::string web_setting(std::string_view group);
// The published default of a group ("" when it has none).
std::string_view web_setting_default(std::string_view group);

// A PUBLIC variable's text, trimmed ("" when it is not declared or holds no text): GUSLOG, IDOLOG, IDOPSW, DIRINST.
std::string public_text(std::string_view name);

// An address without its trailing "/", so that a fixed path can follow it.
std::string without_final_slash(std::string_view address);

}  // namespace hr
