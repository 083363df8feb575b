// Headers nearly every test compiles, precompiled once for all test programs: GoogleTest's header alone costs a test
// file about a third of its compile time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
