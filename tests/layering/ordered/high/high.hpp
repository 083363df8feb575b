// Sample for the sub-folder order: the upper tier uses the lower tier, the base and its own files.
#pragma once
#include "ordered/base.hpp"
#include "ordered/high/other.hpp"
#include "ordered/low/low.hpp"
