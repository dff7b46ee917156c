// The recent window and the month totals that the download pass counts
// beside the all-time counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "counting/rankings.h"

namespace {

// Fixture for the recent-window tests. TearDown empties the count store and the disk-file table
// before the console fixture's own teardown, so each test starts with no nodes and no folder
// files.
class RecentWindowTest : public ConsoleTest {
 protected:
  void TearDown() override {
    ResetCountStore();
    ResetDiskFiles();
    ConsoleTest::TearDown();
  }
  static uint32_t Recent(const std::string& name) {
    const CountNode* node = FindCountNode(name);
    // 9999 stands for a missing node: it fails every check here, since the expected counts are 0,
    // 1, 2 or 65535.
    return node == nullptr ? 9999 : node->RecentCount;
  }
  static std::vector<std::string> Names(const std::vector<const CountNode*>& nodes) {
    std::vector<std::string> names;
    for (const CountNode* node : nodes) names.push_back(node->FileName);
    return names;
  }
};

// A 30-day window ending on 13 December 2026: 14 November is its first day.
TEST_F(RecentWindowTest, DatesAroundTheWindowsEdges) {
  struct Case {
    std::string date;
    int count;
    bool in_window;
    const char* why;
  };
  // Each case is run alone on a fresh store. One line dated 12-01-2026 is always inside the
  // window, so the expected recent count is 2 when the case's line counts and 1 when it does not.
  const Case cases[] = {
      {"12-13-2026", 1, true, "today"},
      {"12/13/26", 1, true, "today, a two-digit year"},
      {"11-14-2026", 1, true, "29 days back: the first day"},
      {"11-14-1926", 1, true, "29 days back with the fixed 19 of old boards"},
      {"11-13-2026", 1, false, "30 days back"},
      {"12-14-2026", 1, false, "tomorrow"},
      {"12-13-2025", 1, false, "a year back"},
      {"13-13-2026", 1, false, "no such month"},
      {"12-13", 1, false, "no year"},
      {"", 1, false, "no date"},
      {"yesterday", 1, false, "not a date"},
      {" 12-13-26", 1, true, "a blank in front"},
      {" 12-13-2026", 1, false, "a blank in front: the first 10 characters cut the year"},
      {"12-13-2026", 0, false, "not a download"},
  };
  for (const Case& c : cases) {
    ResetCountStore();
    ResetDiskFiles();
    AddDiskFile("A.ZIP", "26/01/01");
    // Today is given as yyyymmdd, followed by the window's length in days.
    SetRecentWindow(20261213, 30);
    AddDownload("12-01-2026", "10:00", "A.ZIP", 1);  // one download inside in any case
    // A count of 0 (the last case) adds a line that is not a download, so it must not raise the
    // recent count.
    AddDownload(c.date, "10:00", "A.ZIP", c.count);
    EXPECT_EQ(Recent("A.ZIP"), c.in_window ? 2u : 1u) << c.why;
  }
}

TEST_F(RecentWindowTest, OnlyDownloadsOfFilesInTheFoldersCountAndTheWindowCanBeOff) {
  AddDiskFile("A.ZIP", "26/01/01");
  SetRecentWindow(20261213, 1);
  // GONE.ZIP was never added with AddDiskFile, so it gets no node (checked below) and adds nothing
  // to the month totals.
  AddDownload("12-13-2026", "10:00", "GONE.ZIP", 1);
  AddDownload("12-13-2026", "10:00", "A.ZIP", 1);  // a new node's first line counts
  AddDownload("12-12-2026", "10:00", "A.ZIP", 1);  // a one-day window is today only
  AddDownload("12-13-2026", "11:00", "A.ZIP", 1);
  EXPECT_EQ(Recent("A.ZIP"), 2u);
  EXPECT_EQ(FindCountNode("GONE.ZIP"), nullptr);
  uint64_t total = 0;
  for (const MonthTotal& month : RecentMonthTotals()) total += month.downloads;
  // There are three A.ZIP lines: two on 12-13 and one on 12-12. The month totals take all three,
  // though the one-day window counts only the two from today.
  EXPECT_EQ(total, 3u);

  ResetCountStore();
  AddDiskFile("B.ZIP", "26/01/01");
  // A window of 0 days turns the window off: no recent count, and every month total stays 0.
  SetRecentWindow(20261213, 0);
  AddDownload("12-13-2026", "10:00", "B.ZIP", 1);
  EXPECT_EQ(Recent("B.ZIP"), 0u);
  for (const MonthTotal& month : RecentMonthTotals()) EXPECT_EQ(month.downloads, 0u);
}

TEST_F(RecentWindowTest, MonthTotalsCoverTwentyFourMonthsEndingThisMonth) {
  AddDiskFile("A.ZIP", "26/01/01");
  // Today is 13 February 2026, so the months run from March 2024 to February 2026. Traced:
  // 02-13-2026 and 02-01-26 give February 2026 two downloads; 02-14-2026 is after today;
  // 02-29-2024 is before March 2024; 06-15-1999 falls outside the range.
  SetRecentWindow(20260213, 30);
  const char* dates[] = {"02-13-2026", "02-01-26",   "01-31-2026", "12-31-2025", "03-01-2024",
                         "03-31-2024", "02-29-2024", "02-14-2026", "06-15-1999"};
  for (const char* date : dates) AddDownload(date, "10:00", "A.ZIP", 1);
  const std::vector<MonthTotal> months = RecentMonthTotals();
  ASSERT_EQ(months.size(), 24u);
  EXPECT_EQ(months.front().year, 2024);
  EXPECT_EQ(months.front().month, 3);
  EXPECT_EQ(months.back().year, 2026);
  EXPECT_EQ(months.back().month, 2);
  for (size_t i = 0; i < months.size(); ++i) {
    uint64_t expect = 0;
    if (months[i].year == 2024 && months[i].month == 3) expect = 2;  // not February 2024
    if (months[i].year == 2025 && months[i].month == 12) expect = 1;
    if (months[i].year == 2026 && months[i].month == 1) expect = 1;
    if (months[i].year == 2026 && months[i].month == 2) expect = 2;  // not the 14th: after today
    EXPECT_EQ(months[i].downloads, expect) << months[i].year << "-" << months[i].month;
  }
}

TEST_F(RecentWindowTest, RankingsPutMostFirstTiesByNameAndCutToTop) {
  const std::vector<std::pair<std::string, int>> files = {
      {"D.ZIP", 2}, {"B.ZIP", 3}, {"C.ZIP", 3}, {"A.ZIP", 1}, {"a.zip", 3}, {"OLD.ZIP", 0}};
  // Every file is in the folders, including OLD.ZIP, which has no recent downloads.
  for (const auto& [name, recent] : files) AddDiskFile(name, "26/01/01");
  SetRecentWindow(20261213, 7);
  for (const auto& [name, recent] : files) {
    for (int i = 0; i < recent; ++i) AddDownload("12-10-2026", "10:00", name, 1);
    AddDownload("01-10-2020", "10:00", name, 1);  // one old download each
  }
  // A.ZIP reaches 1 recent + 1 + 3 old = 5 all-time downloads. B, C and a reach 4, D reaches 3 and
  // OLD reaches 1. So A.ZIP comes first by all-time count though it is last by recent count.
  AddDownload("01-10-2020", "10:00", "A.ZIP", 1);  // A.ZIP: most of all time
  AddDownload("01-10-2020", "10:00", "A.ZIP", 1);
  AddDownload("01-10-2020", "10:00", "A.ZIP", 1);
  // B, C and a tie at 3 recent downloads and keep store name order, where "a.zip" follows "C.ZIP".
  // OLD.ZIP is left out with 0 recent downloads.
  EXPECT_EQ(Names(RankByRecentDownloads(10)),
            (std::vector<std::string>{"B.ZIP", "C.ZIP", "a.zip", "D.ZIP", "A.ZIP"}));
  EXPECT_EQ(Names(RankByRecentDownloads(2)), (std::vector<std::string>{"B.ZIP", "C.ZIP"}));
  EXPECT_EQ(Names(RankByDownloads(1, 3)), (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.ZIP"}));
  // A threshold leaves out the files below it; OLD.ZIP has its one download.
  EXPECT_EQ(Names(RankByDownloads(3, 10)),
            (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.ZIP", "a.zip", "D.ZIP"}));
  // With a threshold of 2, D.ZIP's 3 downloads still qualify, and it has the lowest count that
  // does, so it comes last.
  EXPECT_EQ(Names(RankByDownloads(2, 10)).back(), "D.ZIP");
}

TEST_F(RecentWindowTest, RecentCountStopsWhereTheCountStops) {
  AddDiskFile("A.ZIP", "26/01/01");
  SetRecentWindow(20261213, 30);
  // 65540 lines are added, 5 more than the count can hold. Both the all-time and the recent count
  // stop at 65535.
  for (int i = 0; i < 65540; ++i) AddDownload("12-13-2026", "10:00", "A.ZIP", 1);
  EXPECT_EQ(FindCountNode("A.ZIP")->Count, 65535);
  EXPECT_EQ(Recent("A.ZIP"), 65535u);
}

}  // namespace

namespace {

// Today in January or December: the 24 months shown cross one year's end or
// two, and a download on either side of a year's end lands in its own month.
TEST_F(RecentWindowTest, MonthsAroundTheEndsOfTheYear) {
  struct Case {
    int today;
    int first_year, first_month;
    std::vector<std::pair<const char*, std::pair<int, int>>> downloads;  // date, (year, month)
  };
  // Today 15 January 2026 shows February 2024 through January 2026. Today 31 December 2026 shows
  // January 2025 through December 2026. Each case's three dates sit at the edges of its range.
  const Case cases[] = {
      {20260115,
       2024,
       2,
       {{"12-31-2025", {2025, 12}}, {"01-01-2026", {2026, 1}}, {"02-01-2024", {2024, 2}}}},
      {20261231,
       2025,
       1,
       {{"12-31-2026", {2026, 12}}, {"01-01-2025", {2025, 1}}, {"12-31-2025", {2025, 12}}}},
  };
  for (const Case& c : cases) {
    ResetCountStore();
    ResetDiskFiles();
    AddDiskFile("A.ZIP", "26/01/01");
    SetRecentWindow(c.today, 30);
    for (const auto& [date, month] : c.downloads) AddDownload(date, "10:00", "A.ZIP", 1);
    // January 2024 falls before both ranges, so the total stays 3.
    AddDownload("01-31-2024", "10:00", "A.ZIP", 1);  // before the first month shown
    const std::vector<MonthTotal> months = RecentMonthTotals();
    ASSERT_EQ(months.size(), 24u);
    EXPECT_EQ(months.front().year, c.first_year) << c.today;
    EXPECT_EQ(months.front().month, c.first_month) << c.today;
    // The last month is today's yyyymm: 20260115 / 100 = 202601.
    EXPECT_EQ(months.back().year * 100 + months.back().month, c.today / 100) << c.today;
    uint64_t total = 0;
    for (const MonthTotal& month : months) {
      total += month.downloads;
      uint64_t expect = 0;
      for (const auto& [date, when] : c.downloads) {
        if (when.first == month.year && when.second == month.month) ++expect;
      }
      EXPECT_EQ(month.downloads, expect) << c.today << " " << month.year << "-" << month.month;
    }
    EXPECT_EQ(total, 3u) << c.today;
  }
}

}  // namespace
