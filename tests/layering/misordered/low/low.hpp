// Sample for the sub-folder order: the lower tier reaching up.
#pragma once
#include "misordered/high/high.hpp"
