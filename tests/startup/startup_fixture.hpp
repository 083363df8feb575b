// A fresh installation for the start-up tests (tests/support/installation.hpp); the start-up state is put back
// after every test (support/state_reset.hpp).
#pragma once

#include "support/installation.hpp"

using StartupFixture = InstallationFixture;
