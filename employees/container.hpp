// The slots live with the start-up's session state, which the menus below the registers fill too.
#pragma once

#include "startup/container.hpp"
