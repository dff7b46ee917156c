// Test fixture for the host layer: the shared scratch fixture, plus drive
// mappings and environment variables that are undone afterwards, and the
// current directory put back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/host_fault.h"
#include "support/scratch_test.h"

class HostScratchTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    saved_cwd_ = cwd;
    free(cwd);
  }

  void TearDown() override {
    for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
      if (it->second.first) {
        setenv(it->first.c_str(), it->second.second.c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
    EXPECT_EQ(chdir(saved_cwd_.c_str()), 0);
    ScratchTest::TearDown();
  }

  // Sets an environment variable for this test only.
  void SetEnv(const std::string& var, const std::string& value) {
    Remember(var);
    setenv(var.c_str(), value.c_str(), 1);
  }
  void UnsetEnv(const std::string& var) {
    Remember(var);
    unsetenv(var.c_str());
  }
  // Maps drive `letter` to the scratch folder `rel`.
  void MapDrive(char letter, const std::string& rel) {
    SetEnv(std::string("QUIBO_DRIVE_") + letter, Path(rel));
  }

 private:
  void Remember(const std::string& var) {
    for (const auto& e : saved_env_) {
      if (e.first == var) return;
    }
    const char* old = getenv(var.c_str());
    saved_env_.push_back({var, {old != nullptr, old != nullptr ? old : ""}});
  }

  std::string saved_cwd_;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_env_;
};
