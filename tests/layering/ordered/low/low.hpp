// Sample for the sub-folder order: the lower tier uses the base.
#pragma once
#include "ordered/base.hpp"
