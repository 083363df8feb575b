// A fresh drive tree per test: the drive root is a temporary folder with drive C made, and the drive map and the
// current folder are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/fs/paths.hpp"
#include "support/test_support.hpp"

namespace fstest {

namespace stdfs = std::filesystem;

class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_cwd_ = stdfs::current_path();
        root_ = stdfs::canonical(tmp_.path()) / "root";
        stdfs::create_directories(root_ / "C");
        rt::fs::set_root(root_);
    }
    void TearDown() override { stdfs::current_path(saved_cwd_); }

    const stdfs::path& root() const { return root_; }
    stdfs::path drive_c() const { return root_ / "C"; }
    stdfs::path outside() const { return root_.parent_path(); }

    // Creates a file (and its folders) below the tree with the given bytes.
    static void touch(const stdfs::path& p, const std::string& bytes = "") {
        stdfs::create_directories(p.parent_path());
        testsupport::write_bytes(p, bytes);
    }

private:
    testsupport::TempDir tmp_;
    stdfs::path root_;
    stdfs::path saved_cwd_;
};

}  // namespace fstest
