// Sample for the sub-folder order: the base of its folder, including none of its sub-folders.
#pragma once
#include "runtime/text/codepage.hpp"
