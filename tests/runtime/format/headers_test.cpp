// Each public header of the piece compiles on its own.
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/format/strings.hpp"
