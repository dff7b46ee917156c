// Test fixture for the file access layer: the shared scratch fixture with the
// fake clock (so the three-second pauses are counted, not waited).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_fault.h"
#include "support/scratch_test.h"

class FileioTest : public ScratchTest {
 protected:
  // Names of a fixed length (some tests count on it): /tmp/quibo-fileio-XXXXXX.
  FileioTest() : ScratchTest("quibo-fileio") {}

  void SetUp() override {
    ScratchTest::SetUp();
    HostUseFakeClock(LocalDateTime{2024, 3, 14, 10, 0, 0, 0});
  }

  const std::vector<std::string>& Log() const { return ConsoleLogLines(); }
};
