// The generator's boards, read back in-process by the program's own readers,
// in both path styles: every file the layout names must be found.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/configuration.h"
#include "bbs/board_config.h"
#include "bbs/board_layout.h"
#include "bbs/conference.h"
#include "bbs/directory_list.h"
#include "console/console.h"
#include "counting/disk_files.h"
#include "fileio/dos_file.h"
#include "fileio/file_info.h"
#include "host/clock.h"
#include "process.h"
#include "run/run_state.h"

namespace {

// Each instance gets its own temporary folder and process-wide reader state reset, so lists left
// by the other path style's instance cannot carry over; the parameter is the generator's --paths
// value.
class BoardReadbackTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qrXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The readers keep their results in globals (screen, run state, disk file list, file layer),
    // which are cleared here before reading a new board.
    ResetScreen();
    ResetRunState();
    ResetDiskFiles();
    ResetFileLayer();
    // A fixed clock makes the readers see the same date on every run; TearDown restores the real
    // one.
    HostUseFakeClock(LocalDateTime{2026, 12, 12, 9, 7, 0, 0});
  }
  void TearDown() override {
    HostUseRealClock();
    // Only the DOS instance sets this, and it is cleared so a later test does not map C: into a
    // deleted folder.
    unsetenv("QUIBO_DRIVE_C");
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_;
};

TEST_P(BoardReadbackTest, EveryNamedFileIsFound) {
  const std::string style = GetParam();
  ProcessResult made = RunProcess(
      {MkboardBinary(), "--out", root_, "--size", "small", "--paths", style, "--seed", "7"});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  if (style == "dos") {
    // Drive C: is the board's folder, so the configuration is named by its DOS path and resolved
    // through that mapping.
    setenv("QUIBO_DRIVE_C", root_.c_str(), 1);
    RunConfig.ConfigPath = "C:\\PCB\\QUIBO.CFG";
  } else {
    RunConfig.ConfigPath = root_ + "/QUIBO.CFG";
  }

  ReadConfiguration();
  ReadBoardConfiguration();
  EXPECT_FALSE(RunConfig.BoardName.empty());
  EXPECT_NE(RunConfig.BoardName, "\x1A");
  EXPECT_TRUE(DosFileExists(RunConfig.DownloadLogPath)) << RunConfig.DownloadLogPath;
  EXPECT_TRUE(DosFileExists(RunConfig.CallerLogPath)) << RunConfig.CallerLogPath;
  EXPECT_TRUE(DosFileExists(RunConfig.OutFile)) << RunConfig.OutFile;
  EXPECT_TRUE(DosFileExists(RunConfig.ConferenceFileBase + ".@@@"));
  EXPECT_GT(DiskFileList.entries.size(), 10u);
  ASSERT_GE(ConferenceList.size(), 2u);

  for (size_t i = 0; i < ConferenceList.size(); ++i) {
    // The conference and directory readers work on the conference this index selects, so it is set
    // before each read.
    DriverProgress.ConferenceIndex = static_cast<int>(i);
    ReadConference();
    ReadDirectoryList();
    EXPECT_FALSE(ConferenceInfo.ConferenceName.empty());
    ASSERT_GE(DirectoryList.size(), 2u);  // at least one list entry and the upload entry
    EXPECT_EQ(DirectoryList.back().Path, ConferenceInfo.UploadDirFile);
    EXPECT_EQ(DirectoryList.back().Description,
              ConferenceInfo.ConferenceName + " upload directory");
    for (const DirListEntry& entry : DirectoryList) {
      EXPECT_TRUE(DosFileExists(entry.Path)) << entry.Path;
      EXPECT_GT(FileByteSize(entry.Path), 0) << entry.Path;
    }
  }
  // Nothing was reported: every name resolved.
  for (const std::string& line : ConsoleLogLines()) {
    EXPECT_EQ(line.find("DOS error"), std::string::npos) << line;
  }
}

// The suite runs twice, once per path style.
INSTANTIATE_TEST_SUITE_P(PathStyles, BoardReadbackTest, testing::Values("linux", "dos"));

}  // namespace
