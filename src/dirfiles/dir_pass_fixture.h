// Test support for the directory file pass: the shared scratch fixture holding
// a small board (DIR files and a download database), with the fake clock.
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

#include "base/day_time.h"
#include "bbs/board_layout.h"
#include "bbs/download_record.h"
#include "console/console.h"
#include "dirfiles/dir_rewrite.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_fault.h"
#include "run/run_state.h"
#include "support/scratch_test.h"

class DirPassTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    HostUseFakeClock(LocalDateTime{2024, 3, 14, 10, 0, 0, 0});
    RunConfig.OutFile = Path("QUIBO.DAT");
    RunConfig.PipeColumn = 32;
    DriverProgress.RunStartSeconds = DaySeconds();
    ConferenceInfo.ConferenceName = "Main Board";
  }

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
    RunTally.DatabaseRecords = static_cast<int64_t>(records.size());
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
