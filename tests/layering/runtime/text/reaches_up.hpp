// Sample for the include check: the runtime reaching above itself.
#pragma once
#include "runtime/text/codepage.hpp"
#include "catalog/catalog.hpp"
