// Test support for the board layout readers: the shared scratch fixture with
// the fake clock (pauses counted, not waited).
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>

#include "bbs/board_layout.h"
#include "host/clock.h"
#include "run/run_state.h"
#include "support/scratch_test.h"

class BoardLayoutTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    HostUseFakeClock(LocalDateTime{2024, 5, 6, 22, 30, 0, 0});
  }

  // The number of file descriptors the process holds open.
  static int OpenDescriptorCount() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;  // includes the one opendir holds, and "." and ".."
  }
};

// `text` placed into `bytes` at `offset` (which must lie inside).
inline void PutBytes(std::string* bytes, size_t offset, const std::string& text) {
  bytes->replace(offset, text.size(), text);
}
