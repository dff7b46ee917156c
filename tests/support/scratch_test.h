// The fixture most unit tests start from: a scratch folder of their own, and
// every piece of run-wide state reset before and after the test (so the real
// clock, the memory console and no faults armed, unless the test sets them).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/run_reset.h"
#include "support/scratch_folder.h"

class ScratchTest : public testing::Test {
 protected:
  // The folder's name starts with `prefix` (see ScratchFolder).
  explicit ScratchTest(const std::string& prefix = "quibo-test") : scratch_(prefix) {}

  void SetUp() override {
    ResetRunWideState();
    ASSERT_FALSE(scratch_.root().empty()) << "no scratch folder";
    root_ = scratch_.root();
  }
  void TearDown() override { ResetRunWideState(); }

  std::string Path(const std::string& rel) const { return scratch_.Path(rel); }
  void WriteFile(const std::string& rel, const std::string& bytes) const {
    ASSERT_TRUE(scratch_.Write(rel, bytes)) << rel;
  }
  std::string ReadFile(const std::string& rel) const { return scratch_.Read(rel); }
  bool Exists(const std::string& rel) const { return scratch_.Exists(rel); }
  void MakeFolder(const std::string& rel) const { ASSERT_TRUE(scratch_.MakeFolder(rel)) << rel; }
  // Folders inside one another whose full path is `length` characters long;
  // their path relative to the scratch folder (see ScratchFolder).
  std::string MakeLongFolder(size_t length) const {
    const std::string rel = scratch_.MakeLongFolder(length);
    EXPECT_FALSE(rel.empty()) << "no folder of " << length << " characters";
    return rel;
  }
  // True when the concise log holds exactly this line.
  static bool LogHas(const std::string& line) {
    for (const std::string& l : ConsoleLogLines()) {
      if (l == line) return true;
    }
    return false;
  }

  ScratchFolder scratch_;
  std::string root_;  // the scratch folder's path
};
