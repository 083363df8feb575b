// Sample for the include check: the runtime reaching above itself.
#pragma once
#include "catalog/catalog.hpp"
#include "runtime/text/codepage.hpp"
