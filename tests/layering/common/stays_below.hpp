// Sample for the include check: includes from the folder itself, a sibling and the runtime.
#pragma once
#include <string>
#include "common/money.hpp"
#include "runtime/text/codepage.hpp"
#include "sibling.hpp"
