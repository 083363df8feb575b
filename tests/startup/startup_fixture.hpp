// A fresh installation for the start-up tests (tests/support/installation.hpp) with a clean start-up state.
#pragma once

#include "runtime/xbase/memvar.hpp"
#include "startup/state.hpp"
#include "support/installation.hpp"

class StartupFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        rt::memvars().clear();
        hr::startup_state() = hr::StartupState{};
    }
    void TearDown() override {
        hr::startup_state() = hr::StartupState{};
        InstallationFixture::TearDown();
    }
};
