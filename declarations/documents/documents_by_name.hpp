#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// DRUK_DOK, NAZWAPLIKU, NAZWADOK and the document dialogs by name.
void register_document_functions(rt::FunctionRegistry& r);

}  // namespace hr
