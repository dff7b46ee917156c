// Test support for the board layout readers: a fresh temporary folder per
// test, the fake clock (pauses counted, not waited), the in-memory console,
// the file layer, the run state and the board layout all reset around it.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bbs/board_layout.h"
#include "console/console.h"
#include "run/run_state.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_fault.h"

class BoardLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    HostUseFakeClock(LocalDateTime{2024, 5, 6, 22, 30, 0, 0});
    char tmpl[] = "/tmp/qbbs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }

  void TearDown() override {
    Reset();
    HostUseRealClock();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static void Reset() {
    HostResetFaults();
    ConsoleSetMode(ConsoleMode::kMemory);
    ConsoleSetOutput(nullptr);
    ResetScreen();
    ResetFileLayer();
    ResetRunState();
    ResetBoardLayout();
  }

  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

  void WriteFile(const std::string& rel, const std::string& bytes) {
    FILE* f = fopen(Path(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << rel;
    if (!bytes.empty()) {
      ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    ASSERT_EQ(fclose(f), 0);
  }

  // In a death test's child: the console writes its concise log to standard
  // error, where the death test's pattern can see it.
  static void LogToStandardError() {
    ConsoleSetMode(ConsoleMode::kPlain);
    ConsoleSetOutput(stderr);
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

  std::string root_;
};

// `text` placed into `bytes` at `offset` (which must lie inside).
inline void PutBytes(std::string* bytes, size_t offset, const std::string& text) {
  bytes->replace(offset, text.size(), text);
}
