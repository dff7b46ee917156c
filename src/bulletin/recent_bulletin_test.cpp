/*
 * Checks the RECENT FILES bulletin byte for byte, using a fake clock at 08:05 on 03-05-1992 and a
 * 7-day window ending that day. Other tests cover an empty window, an existing bulletin and its
 * file mode, a missing path and a missing folder. kTop and kEnd hold the fixed head and tail of
 * every bulletin, so each test spells out only its rows.
 */
#include "bulletin/recent_bulletin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bbs/caller_log.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "host/clock.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"
#include "support/scratch_test.h"

namespace {

// The fixed lines, centred by hand: line 2 is 80 characters of text with 3
// blanks on each side; line 3 (a 7-day window) is 66 with 10.
const std::string kTop =
    "\x1B[2J\r\n"
    "   @X0AThis RECENT FILES list was last updated on @X0F03-05-1992@X0A at@X0F (08:05)   \r\n"
    "          @X0Aand ranks the files downloaded in the @X0Flast 7 days@X0A.@X07          \r\n"
    "\r\n"
    "               @X0D Rank   FileName        Last 7 Days    All Time@X07\r\n"
    "@X0F" +
    std::string(78, '\xDF') + "@X07\r\n";
// The tail is two empty lines and then the closing line with the build's version string.
const std::string kEnd = "\r\n\r\n@X0F\xFE QUIBO Ver " QUIBO_VERSION_STRING
                         "\xE1 (c) The QUIBO developers, MIT licence@X07\r\n";

class RecentBulletinTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    HostUseFakeClock(LocalDateTime{1992, 3, 5, 8, 5, 0, 0});
    StartCallerLog();  // StartTimeText (08:05)
    RunConfig.TodayText = "03-05-1992";
    RunConfig.RecentDays = 7;
    RunConfig.RecentBulletinPath = Path("RECENT.BLT");
    // The window reaches back from 19920305, so downloads dated 03-04-92 fall inside it and those
    // dated 01-04-92 fall outside.
    SetRecentWindow(19920305, 7);
  }
  void TearDown() override {
    ResetCountStore();
    ResetDiskFiles();
    ResetCallerLog();
    HostUseRealClock();
    ScratchTest::TearDown();
  }
  // A file on disk with its downloads in the window and before it.
  static void AddFile(const std::string& name, int recent, int older) {
    AddDiskFile(name, "92/03/01");
    // Older downloads count only towards the total; recent ones count towards both the window and
    // the total.
    for (int i = 0; i < older; ++i) AddDownload("01-04-92", "12:00", name, 1);
    for (int i = 0; i < recent; ++i) AddDownload("03-04-92", "12:00", name, 1);
  }
};

TEST_F(RecentBulletinTest, RankedRowsByteForByte) {
  AddFile("OLDIE.ZIP", 0, 40);
  AddFile("TWO.ZIP", 2, 0);
  // HOT.ZIP's total is 12 + 30000 = 30012, which the 12-column total field must hold.
  AddFile("HOT.ZIP", 12, 30000);
  AddFile("ALSO2.ZIP", 2, 5);
  AddFile("LONGNAME.ARJ", 1, 0);
  // RecentTop 3 keeps HOT.ZIP (12) and the two files with 2, leaving out LONGNAME.ARJ (1) and
  // OLDIE.ZIP (0).
  RunConfig.RecentTop = 3;
  WriteRecentBulletin();
  // clang-format off
  const std::string rows =
      "               @X0F    1   @X0EHOT.ZIP     @X0A             12@X0B       30012@X07\r\n"
      "               @X0F    2   @X0EALSO2.ZIP   @X0A              2@X0B           7@X07\r\n"
      "               @X0F    3   @X0ETWO.ZIP     @X0A              2@X0B           2@X07\r\n";
  // clang-format on
  EXPECT_EQ(ReadFile("RECENT.BLT"), kTop + rows + kEnd);
  // The work file is gone once the bulletin is in place.
  EXPECT_FALSE(std::filesystem::exists(Path("RECENT.BLT.$$$")));
  // The console line counts only the three files listed, not the five in the store.
  EXPECT_EQ(ConsoleLogLines().back(),
            "Recent bulletin written: " + Path("RECENT.BLT") + ", 3 files listed");
}

TEST_F(RecentBulletinTest, EmptyWindowSaysSoAndOneDayIsADay) {
  AddFile("OLDIE.ZIP", 0, 40);
  WriteRecentBulletin();
  // OLDIE.ZIP's downloads all fall before the window, so the centred message replaces the rows.
  EXPECT_EQ(ReadFile("RECENT.BLT"),
            kTop +
                "                 @X0ENo files were downloaded in the last 7 days.@X07"
                "                 \r\n" +
                kEnd);
  EXPECT_EQ(RecentWindowText(1), "last 1 day");
  const std::vector<std::string> lines = RecentBulletinLines({}, 1);
  // lines[4] is the table heading; a one-day window reads "Day" there.
  EXPECT_NE(lines[4].find("Last 1 Day "), std::string::npos) << lines[4];
  // The longest window still fits its column.
  EXPECT_NE(RecentBulletinLines({}, 3650)[4].find("FileName     Last 3650 Days"),
            std::string::npos);
}

TEST_F(RecentBulletinTest, ReplacesTheOldBulletinKeepingItsModeAndLogsTheCall) {
  WriteFile("RECENT.BLT", "old");
  // The 0640 mode set on the old file must survive the replacement.
  ASSERT_EQ(chmod(Path("RECENT.BLT").c_str(), 0640), 0);
  WriteFile("CALLER.LOG", "");
  RunConfig.CallerLog = true;
  RunConfig.CallerLogPath = Path("CALLER.LOG");
  StartCallerLog();
  AddFile("A.ZIP", 1, 0);
  WriteRecentBulletin();
  struct stat st = {};
  ASSERT_EQ(stat(Path("RECENT.BLT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(ReadFile("RECENT.BLT").find("A.ZIP"), std::string::npos);
  EXPECT_NE(ReadFile("CALLER.LOG").find("      Recent Files Bulletin Updated."), std::string::npos)
      << ReadFile("CALLER.LOG");
}

TEST_F(RecentBulletinTest, NothingWithoutRecentBlt) {
  RunConfig.RecentBulletinPath.clear();
  AddFile("A.ZIP", 1, 0);
  WriteRecentBulletin();
  // Not even a work file is created.
  EXPECT_TRUE(std::filesystem::is_empty(root_));
}

TEST_F(RecentBulletinTest, AFolderThatIsMissingStopsWithARunTimeErrorAndWritesNothing) {
  RunConfig.RecentBulletinPath = Path("NOFOLDER/RECENT.BLT");
  AddFile("A.ZIP", 1, 0);
  // CatchRunEnd sees the run end with a nonzero code, and the missing folder is not created.
  EXPECT_NE(CatchRunEnd(WriteRecentBulletin), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("NOFOLDER")));
}

}  // namespace
