// Sample for the sub-folder order: the base reaching into a sub-folder.
#pragma once
#include "misordered/low/low.hpp"
