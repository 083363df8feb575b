// The key dispatcher of the employee register and its per-employee registers: POMOC runs the action of a hot key
// by the register's view or code; the documents, forms and other actions it starts belong to other parts and are
// called by name ("Ta funkcja nie jest jeszcze dostępna" while one is not there).
#pragma once

#include <optional>

#include "runtime/console/console.hpp"

namespace hr {

// POMOC([key]): the action of the key (the last key pressed when none is given). F8 next card page; F9 documents
// and forms; Shift+F4 group pay change; Shift+F6 seniority verification; Shift+F7 notes; Alt+F9 certificates;
// Ctrl+F4 / Ctrl+F6 dismissal, re-hiring and transfer; Ctrl+F8 employee order (not while hiring); Ctrl+F9 archived
// work certificates; Shift+F9 contract of mandate. The document variables ED_* are PRIVATE meanwhile, the
// register's navigation keys released, and the work area is the same afterwards.
void POMOC(rt::Console& c, std::optional<int> key = {});

}  // namespace hr
