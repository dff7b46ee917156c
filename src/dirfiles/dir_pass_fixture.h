// Test support for the directory file pass: a fresh temporary folder per test
// holding a small board (DIR files and a download database), the fake clock,
// the in-memory console, and every piece of run state reset around the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bbs/board_layout.h"
#include "console/console.h"
#include "base/day_time.h"
#include "run/run_state.h"
#include "bbs/download_record.h"
#include "dirfiles/dir_rewrite.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_fault.h"

class DirPassTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    HostUseFakeClock(LocalDateTime{2024, 3, 14, 10, 0, 0, 0});
    char tmpl[] = "/tmp/quibo-dirpass-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    RunConfig.OutFile = Path("QUIBO.DAT");
    RunConfig.PipeColumn = 32;
    Driver.RunStartSeconds = DaySeconds();
    ConferenceInfo.ConferenceName = "Main Board";
  }

  void TearDown() override {
    ResetAll();
    HostUseRealClock();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static void ResetAll() {
    HostResetFaults();
    ResetDirPass();
    ResetRunState();
    ResetBoardLayout();
    ResetFileLayer();
    ConsoleSetMode(ConsoleMode::kMemory);
    ResetScreen();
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

  // Writes the database file from `records` (in the order given) and sets
  // FilesLeftToMatch to their number, as the driver does at start-up.
  void WriteDatabase(const std::vector<DownloadRecord>& records) {
    std::string bytes;
    for (const DownloadRecord& r : records) {
      const DownloadRecordBytes b = EncodeDownloadRecord(r);
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    WriteFile("QUIBO.DAT", bytes);
    DirPass.FilesLeftToMatch = static_cast<int16_t>(records.size());
  }

  // Adds a DIR file (by its full path in the temporary folder) to the list.
  void ListDir(const std::string& rel, const std::string& description = "Files") {
    DirectoryList.push_back(DirListEntry{Path(rel), description});
  }

  // Sets a file's modification time to a fixed moment in the past.
  void SetOldTime(const std::string& rel) {
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime(Path(rel).c_str(), &times), 0);
  }
  time_t ModTime(const std::string& rel) const {
    struct stat st {};
    if (stat(Path(rel).c_str(), &st) != 0) return 0;
    return st.st_mtime;
  }

  bool LogHas(const std::string& line) const {
    for (const std::string& l : ConsoleLogLines()) {
      if (l == line) return true;
    }
    return false;
  }

  std::string root_;
};

// The default tag line for `count` downloads (PIPE 32).
inline std::string DefaultTag(int count) {
  return std::string(31, ' ') + "| Downloaded -> " + std::to_string(count) + " Time(s)";
}

inline DownloadRecord Record(const std::string& name, uint16_t count,
                             const std::string& date = "03-14-1995",
                             const std::string& time = "21:07") {
  DownloadRecord r;
  r.FileName = name;
  r.Count = count;
  r.LastDate = date;
  r.LastTime = time;
  r.DiskDate = "95/03/01";
  return r;
}
