/*
 * Tests the page's data and its writing in a scratch folder with a fake clock fixed at 04:15 on
 * 12-13-2026. Each test sets the RunConfig fields it needs and fills the count store through
 * AddFile. TearDown empties the count store, the disk files and the caller log and restores the
 * real clock, so no test sees another's state.
 */
#include "bulletin/download_page_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bbs/caller_log.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "host/clock.h"
#include "run/run_state.h"
#include "support/scratch_test.h"

namespace {

class DownloadPageWriterTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    HostUseFakeClock(LocalDateTime{2026, 12, 13, 4, 15, 0, 0});
    // StartCallerLog must come after the fake clock so that StartTimeText reads "(04:15)", which
    // the page shows as "04:15".
    StartCallerLog();  // StartTimeText (04:15)
    RunConfig.TodayText = "12-13-2026";
    RunConfig.BoardName = "The Lair";
    RunConfig.HtmlPath = Path("PAGE.HTM");
  }
  void TearDown() override {
    ResetCountStore();
    ResetDiskFiles();
    ResetCallerLog();
    HostUseRealClock();
    ScratchTest::TearDown();
  }
  // A file on disk with downloads today and long ago.
  static void AddFile(const std::string& name, int today, int older) {
    // Older downloads fall in 2020, outside the recent window and the 24-month chart; today's fall
    // on the window's last day and count in both.
    AddDiskFile(name, "26/01/01");
    for (int i = 0; i < older; ++i) AddDownload("01-04-2020", "12:00", name, 1);
    for (int i = 0; i < today; ++i) AddDownload("12-13-2026", "12:00", name, 1);
  }
  static std::vector<std::string> Names(const std::vector<PageFileRow>& rows) {
    std::vector<std::string> names;
    for (const PageFileRow& row : rows) names.push_back(row.name);
    return names;
  }
};

TEST_F(DownloadPageWriterTest, DataOfTheRunCutToRecentTop) {
  RunConfig.RecentDays = 7;
  RunConfig.RecentTop = 2;
  RunConfig.MinDownload = "4";
  // The window is set after RecentDays so that it spans 7 days ending on 12-13-2026.
  SetRecentWindow(20261213, RecentWindowDays());
  AddFile("A.ZIP", 1, 9);
  AddFile("B.ZIP", 3, 0);
  AddFile("C.ZIP", 2, 2);
  AddFile("D.ZIP", 0, 5);
  AddDiskFile("NONE.ZIP", "26/01/01");
  AddDownload("12-13-2026", "12:00", "NONE.ZIP", 0);  // listed, never downloaded
  const DownloadPageData data = CollectDownloadPageData();
  EXPECT_EQ(data.board_name, "The Lair");
  EXPECT_EQ(data.date_text, "12-13-2026");
  EXPECT_EQ(data.time_text, "04:15");
  EXPECT_EQ(data.recent_days, 7);
  // Recent counts are B 3, C 2, A 1 and D 0; RecentTop 2 keeps B and C.
  EXPECT_EQ(Names(data.recent), (std::vector<std::string>{"B.ZIP", "C.ZIP"}));
  EXPECT_EQ(data.recent[0].recent, 3u);
  // C's total is 2 today plus 2 in 2020, which makes 4.
  EXPECT_EQ(data.recent[1].total, 4u);
  // Totals reaching 4 are A 10, D 5 and C 4, while B's 3 is too few; cutting to two leaves A and
  // D.
  EXPECT_EQ(Names(data.hot), (std::vector<std::string>{"A.ZIP", "D.ZIP"}));
  EXPECT_EQ(data.min_download, "4");
  ASSERT_EQ(data.months.size(), 24u);
  // Today's downloads are 1 + 3 + 2 + 0 = 6; the NONE.ZIP entry adds zero.
  EXPECT_EQ(data.months.back().downloads, 6u);  // today's downloads; 2020 is out of the chart
}

// A file never downloaded is no hot file, even when MIN_DOWNLOAD is 0 or empty.
TEST_F(DownloadPageWriterTest, AllTimeListNeedsOneDownloadWhateverTheThreshold) {
  // Each pass rebuilds the store so that only this pass's files count.
  for (const char* threshold : {"", "0", "00"}) {
    ResetCountStore();
    ResetDiskFiles();
    RunConfig.MinDownload = threshold;
    AddFile("A.ZIP", 0, 1);
    AddDiskFile("NONE.ZIP", "26/01/01");
    AddDownload("12-13-2026", "12:00", "NONE.ZIP", 0);
    const DownloadPageData data = CollectDownloadPageData();
    EXPECT_EQ(Names(data.hot), (std::vector<std::string>{"A.ZIP"})) << threshold;
    EXPECT_EQ(data.min_download, "1") << threshold;
    EXPECT_EQ(data.recent_days, 30) << threshold;  // HTML alone: the default window
  }
}

TEST_F(DownloadPageWriterTest, WritesThePageAndItsCallerLogLine) {
  WriteFile("CALLER.LOG", "");
  RunConfig.CallerLog = true;
  RunConfig.CallerLogPath = Path("CALLER.LOG");
  StartCallerLog();
  SetRecentWindow(20261213, RecentWindowDays());
  AddFile("HOT.ZIP", 2, 3);
  WriteDownloadPage();
  const std::string page = ReadFile("PAGE.HTM");
  // The file must equal a fresh render of the same data, so the write adds nothing around the
  // HTML.
  EXPECT_EQ(page, DownloadPageHtml(CollectDownloadPageData()));
  EXPECT_NE(page.find("HOT.ZIP"), std::string::npos);
  // The work file is no longer beside the page once the write is done.
  EXPECT_FALSE(std::filesystem::exists(Path("PAGE.HTM.$$$")));
  EXPECT_NE(ReadFile("CALLER.LOG").find("      Download Web Page Updated."), std::string::npos);
}

TEST_F(DownloadPageWriterTest, NothingWithoutHtml) {
  RunConfig.HtmlPath.clear();
  AddFile("HOT.ZIP", 2, 3);
  WriteDownloadPage();
  // The scratch folder stays empty: no page and no work file.
  EXPECT_TRUE(std::filesystem::is_empty(root_));
}

}  // namespace
