#pragma once

// A suite of tests on the real GTK shell runs as a person of its own: HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME point into one temporary
// folder (home/data, home/cache, home/config), made before the suite's first
// test and removed after its last.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "test_files.h"

namespace zelo::testing_support {

class OwnHomeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempDir>("zelo-gtk-home");
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_DATA_HOME", data_dir().c_str(), 1);
    setenv("XDG_CACHE_HOME", (home() / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_dir().c_str(), 1);
    std::filesystem::create_directories(data_dir());
    std::filesystem::create_directories(config_dir());
  }
  // The web processes may still be writing their caches: what cannot be
  // removed stays.
  static void TearDownTestSuite() { home_.reset(); }

  static const std::filesystem::path& home() { return home_->path(); }
  static std::filesystem::path data_dir() { return home() / "data"; }
  static std::filesystem::path config_dir() { return home() / "config"; }

 private:
  static inline std::unique_ptr<TempDir> home_;
};

}  // namespace zelo::testing_support
