// Whole runs with the recent-downloads keywords: the RECENT FILES bulletin
// compared with the reference model byte for byte (the window's edges written
// into the log), its caller-log line, and the preview's section.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "board_fixture.h"

namespace {

// Count reads the download log again on every call, so a call made after lines are appended sees
// them; a failed read is reported but still returns an empty log.
class RecentRunTest : public testing::Test {
 protected:
  static ModelLog Count(const ModelBoard& model) {
    ModelLog log;
    std::string error;
    EXPECT_TRUE(CountModelDownloads(model, &log, &error)) << error;
    return log;
  }
  TestBoards boards_;
};

// The date `days` before `today` as "MM-DD-YYYY" (or "MM-DD-YY").
std::string DateBefore(const ModelDate& today, int days, bool two_digit_year) {
  // The date goes through sys_days so that subtracting crosses month and year ends; a negative
  // days gives a later date, so -1 is tomorrow.
  const std::chrono::year_month_day ymd(
      std::chrono::sys_days(std::chrono::year_month_day{
          std::chrono::year(today.year), std::chrono::month(static_cast<unsigned>(today.month)),
          std::chrono::day(static_cast<unsigned>(today.day))}) -
      std::chrono::days(days));
  char text[16];
  const int year = static_cast<int>(ymd.year());
  // %0*d takes its width from the argument: 2 with year % 100, 4 otherwise. Five days before
  // 2024-03-05 gives "02-29-2024", or "02-29-24" with a two-digit year.
  std::snprintf(text, sizeof text, "%02u-%02u-%0*d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), two_digit_year ? 2 : 4,
                two_digit_year ? year % 100 : year);
  return text;
}

// A file of the download folders that the log never names.
std::string NeverDownloaded(const ModelBoard& model, const ModelLog& log) {
  for (const auto& [name, date] : model.disk_dates) {
    // Only names of at most 12 characters qualify, since the bulletin pads names to 12; map order
    // makes the choice the same for a given board. Returns empty when no such file is left.
    if (log.tree.find(name) == log.tree.end() && name.size() <= 12) return name;
  }
  return "";
}

// The start time of a bulletin's line 2, "(HH:MM)".
std::string StartTimeOf(const std::string& bulletin) {
  const std::string marker = "@X0A at@X0F ";
  const size_t at = bulletin.find(marker);
  // Takes the 7 characters after the marker, as many as "(HH:MM)" has; returns empty when the
  // marker is missing.
  return at == std::string::npos ? "" : bulletin.substr(at + marker.size(), 7);
}

struct RecentCase {
  const char* name;
  std::vector<std::string> options;
  int days;  // the window the run takes
  // The most files the bulletin ranks; 100000 exceeds any board here, so every file with downloads
  // in the window is listed.
  int top;
};

TEST_F(RecentRunTest, RecentBulletinMatchesTheModelAtTheWindowsEdges) {
  // The second case gives no --recent-days and still expects 30, the length used when RECENT_DAYS
  // is absent.
  const RecentCase cases[] = {
      {"30 days, the default length",
       {"--size", "small", "--seed", "21", "--recent-blt", "--recent-days", "30"},
       30,
       20},
      {"no RECENT_DAYS: 30 days; a DOS board",
       {"--size", "small", "--seed", "22", "--paths", "dos", "--recent-blt", "--recent-top", "5"},
       30,
       5},
      {"one day",
       {"--seed", "23", "--recent-blt", "--recent-days", "1", "--recent-top", "100000"},
       1,
       100000},
      {"ten years, everything listed",
       {"--seed", "24", "--recent-blt", "--recent-days", "3650", "--recent-top", "100000"},
       3650,
       100000},
  };
  for (const RecentCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(boards_.Make(c.options, &board, &model));
    ASSERT_FALSE(model.config.recent_blt.empty());
    const ModelDate today = Now().date;
    // A file nobody downloaded gets lines around the window's edges: today,
    // the first day (also with a two-digit year), the day before it, tomorrow
    // and dates that cannot be read; an upload of it today does not count.
    const std::string name = NeverDownloaded(model, Count(model));
    ASSERT_FALSE(name.empty());
    const std::string log_path = board.Host(model.download_log_path);
    std::string lines;
    // Of these eight download lines only today, the window's first day (days - 1 back) and its
    // two-digit-year form count. The day before the first is outside, tomorrow is past today,
    // month 13 is rejected, and the unparsable and empty texts give no date. With days 1 the first
    // day is today, so all three counted lines fall on today and the total is still 3.
    const std::string dates[] = {DateBefore(today, 0, false),
                                 DateBefore(today, c.days - 1, false),
                                 DateBefore(today, c.days - 1, true),
                                 DateBefore(today, c.days, false),
                                 DateBefore(today, -1, false),
                                 "13-01-2026",
                                 "yesterday",
                                 ""};
    for (const std::string& date : dates) {
      lines += "(D),EDGE CALLER," + date + ",10:00," + name + ",Z,0,External\r\n";
    }
    // An upload line's first field has 'U' rather than 'D' as its second character, so it adds no
    // download.
    lines += "(U),EDGE CALLER," + DateBefore(today, 0, false) + ",10:01," + name + ",Z,0,9600\r\n";
    // The lines are appended, so the generated log's earlier lines keep their counts.
    ASSERT_TRUE(WriteFileBytes(log_path, ReadFileBytes(log_path) + lines));

    const ModelLog log = Count(model);
    // Counted before the run, for the same day the run is then required to fall on.
    const std::map<std::string, uint32_t> recent = ModelRecentCounts(log, today, c.days);
    ASSERT_EQ(recent.count(name), 1u);
    EXPECT_EQ(recent.at(name), 3u);  // today, and the first day in both year styles
    const std::string caller_path = board.Host(model.caller_log_path);
    const std::string caller_before = ReadFileBytes(caller_path);

    const TimedRun run = RunQuibo(board);
    // The start date is compared with today in both directions, since ModelDate offers only
    // operator<.
    if (!run.SameDay() || run.before.date < today || today < run.before.date)
      GTEST_SKIP() << "the run crossed midnight";
    ASSERT_EQ(run.result.exit_code, 0) << run.result.output;

    const std::string bulletin = ReadFileBytes(board.Host(model.config.recent_blt));
    const std::string start_time = StartTimeOf(bulletin);
    EXPECT_TRUE(run.TimeWithin(start_time)) << start_time;
    // The file must begin with the model's body followed by the closing prefix; what comes after
    // the prefix is checked only by its last six bytes.
    const std::string body =
        ExpectedRecentBulletinBody(log, today, TodayText(today), start_time, c.days, c.top);
    EXPECT_TRUE(
        SameBytes("recent bulletin", body + kBulletinClosingPrefix,
                  bulletin.substr(0, body.size() + std::string(kBulletinClosingPrefix).size())));
    EXPECT_TRUE(bulletin.size() > 2 && bulletin.compare(bulletin.size() - 6, 6, "@X07\r\n") == 0);
    if (c.top == 100000) {
      // With every file ranked, the edge file must appear with its name padded to 12 and its
      // window count of 3 right-aligned in 15 columns.
      EXPECT_NE(bulletin.find("@X0E" + name + std::string(12 - name.size(), ' ') + "@X0A" +
                              std::string(14, ' ') + "3@X0B"),
                std::string::npos)
          << name;
    }
    // No temporary file with the .$$$ suffix may remain beside the bulletin.
    EXPECT_FALSE(FileExists(board.Host(model.config.recent_blt) + ".$$$"));
    // The rest of the run is what it is without the keywords.
    EXPECT_TRUE(BulletinMatches(model, log.tree, run, ReadFileBytes(board.Host(model.config.blt))));
    EXPECT_TRUE(SameBytes("database", DatabaseBytes(ModelRecords(model, log.tree, false, {})),
                          ReadFileBytes(board.Host(model.config.outfile))));
    std::vector<std::string> added;
    ASSERT_TRUE(AddedCallerLines(caller_before, ReadFileBytes(caller_path), &added));
    // The fourth caller-log line added by the run is the one for the recent bulletin.
    ASSERT_GE(added.size(), 4u);
    EXPECT_EQ(added[3], CallerLine("      Recent Files Bulletin Updated."));
    EXPECT_NE(run.result.output.find("Recent bulletin written: "), std::string::npos)
        << run.result.output;
  }
}

TEST_F(RecentRunTest, PreviewShowsTheRecentBulletinAndThePageAndWritesNothing) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(boards_.Make({"--size", "small", "--seed", "25", "--recent-blt", "--html",
                            "--recent-days", "3650", "--recent-top", "3"},
                           &board, &model));
  // Every file under the board root is snapshotted before and after the run, so any write by the
  // preview shows up as a difference.
  const std::map<std::string, std::string> before = SnapshotFiles(board.root);
  const TimedRun run = RunQuibo(board, {"/PREVIEW"});
  if (!run.SameDay()) GTEST_SKIP() << "the run crossed midnight";
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  EXPECT_TRUE(before == SnapshotFiles(board.root)) << "the preview wrote a file";
  const std::string& out = run.result.output;
  const std::string heading =
      "==== RECENT BULLETIN " + board.Host(model.config.recent_blt) + ": 12 lines ====\n";
  const size_t at = out.find(heading);
  ASSERT_NE(at, std::string::npos) << out;
  // Its lines as a caller sees them: the colour codes left out.
  const std::vector<std::string> ranked =
      ModelRecentRanking(Count(model), run.before.date, 3650, 3);
  ASSERT_EQ(ranked.size(), 3u);
  // Preview rows carry no colour codes: the 15-blank indent and the rank padded to 5 give the
  // blanks before "1", and three blanks follow it.
  EXPECT_NE(out.find("                   1   " + ranked[0], at), std::string::npos) << out;
  // Rank 3 must come before the database section, which places it in the recent bulletin's
  // section.
  EXPECT_LT(out.find("                   3   " + ranked[2], at), out.find("==== DATABASE", at));
  // The hot-files bulletin section must come before the recent one.
  EXPECT_LT(out.find("==== BULLETIN "), at);
  // The page by its size, after the recent bulletin.
  const std::string page = "==== WEB PAGE " + board.Host(model.config.html) + ": ";
  const size_t page_at = out.find(page);
  ASSERT_NE(page_at, std::string::npos) << out;
  EXPECT_GT(page_at, at);
  // atoi reads the byte count after the heading; a value above 1000 shows that the page has
  // content.
  EXPECT_GT(std::atoi(out.c_str() + page_at + page.size()), 1000) << out.substr(page_at, 100);
  EXPECT_NE(out.find(" bytes ====\n", page_at), std::string::npos);
  EXPECT_NE(out.find("created  " + board.Host(model.config.html)), std::string::npos) << out;
}

}  // namespace
