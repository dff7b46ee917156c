// Test fixture for the file access layer: a fresh temporary folder per test,
// the fake clock (so the three-second pauses are counted, not waited), the
// in-memory console with an empty log, and the fault seam disarmed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/console.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_fault.h"

class FileioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostResetFaults();
    ResetScreen();
    ResetFileLayer();
    HostUseFakeClock(LocalDateTime{2024, 3, 14, 10, 0, 0, 0});
    char tmpl[] = "/tmp/quibo-fileio-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }

  void TearDown() override {
    HostResetFaults();
    HostUseRealClock();
    ResetFileLayer();
    ResetScreen();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

  void WriteFile(const std::string& rel, const std::string& content) {
    std::ofstream out(Path(rel), std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << rel;
  }

  std::string ReadFile(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

  const std::vector<std::string>& Log() const { return ConsoleLogLines(); }

  std::string root_;
};
