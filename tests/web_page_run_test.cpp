// Whole runs with HTML set: the web page the run writes is opened in headless
// Chromium (tests/browser/check_page.py) and what the browser shows -- both
// tables, the chart's bars and their heights -- is compared with what the
// reference model counts from the board's log; a hostile file name and board
// name reach the page as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "board_fixture.h"

namespace {

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  return json + "\"";
}

// What the page must show, from the model, in the check script's form.
std::string ExpectedJson(const ModelBoard& model, const ModelLog& log, const ModelDate& today,
                         int days, int top) {
  const std::map<std::string, uint32_t> recent = ModelRecentCounts(log, today, days);
  std::string json = "{\"recent_days\": " + std::to_string(days) + ", \"recent\": [";
  const std::vector<std::string> ranked = ModelRecentRanking(log, today, days, top);
  for (size_t i = 0; i < ranked.size(); ++i) {
    json += std::string(i ? ", " : "") + "[" + JsonString(ranked[i]) + ", " +
            std::to_string(recent.at(ranked[i])) + ", " +
            std::to_string(log.tree.at(ranked[i]).count) + "]";
  }
  // All time: at or above MIN_DOWNLOAD and at least one download, most first.
  const int threshold = std::max(1, std::atoi(model.config.min_download.c_str()));
  std::vector<std::pair<std::string, uint32_t>> hot;
  for (const auto& [name, node] : log.tree) {
    if (static_cast<int>(node.count) >= threshold) hot.emplace_back(name, node.count);
  }
  std::stable_sort(hot.begin(), hot.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (hot.size() > static_cast<size_t>(top)) hot.resize(static_cast<size_t>(top));
  json += "], \"hot\": [";
  for (size_t i = 0; i < hot.size(); ++i) {
    json += std::string(i ? ", " : "") + "[" + JsonString(hot[i].first) + ", " +
            std::to_string(hot[i].second) + "]";
  }
  json += "], \"months\": [";
  const std::vector<std::pair<std::string, uint64_t>> months = ModelMonthTotals(log, today);
  for (size_t i = 0; i < months.size(); ++i) {
    json += std::string(i ? ", " : "") + "[\"" + months[i].first + "\", " +
            std::to_string(months[i].second) + "]";
  }
  return json + "]}\n";
}

struct PageCase {
  const char* name;
  std::vector<std::string> options;
  int days;
  int top;
  bool hostile;
};

TEST(WebPageRunTest, TheBrowserShowsTheModelsCounts) {
  const PageCase cases[] = {
      {"ten years, a hostile file and board name",
       {"--seed", "31", "--html", "--recent-days", "3650", "--recent-top", "12"},
       3650,
       12,
       true},
      {"one day on a DOS board, defaults otherwise",
       {"--size", "small", "--seed", "32", "--paths", "dos", "--html", "--recent-days", "1"},
       1,
       20,
       false},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoards boards;
    TestBoard board;
    ModelBoard model;
    ASSERT_TRUE(boards.Make(c.options, &board, &model));
    const ModelDate today = Now().date;
    if (c.hostile) {
      // A file whose name holds the markup characters a DOS name may hold,
      // downloaded today, and a board name of markup on line 94 of PCBOARD.DAT.
      const std::string name = "R&D'S.ZIP";
      ASSERT_TRUE(WriteFileBytes(board.Host(model.config.dlfiles[0]) + "/" + name, "x"));
      char date[16];
      std::snprintf(date, sizeof date, "%02d-%02d-%04d", today.month, today.day, today.year);
      const std::string log_path = board.Host(model.download_log_path);
      std::string log = ReadFileBytes(log_path);
      for (int i = 0; i < 500; ++i) {
        log += "(D),MARK UP," + std::string(date) + ",10:00," + name + ",Z,0,External\r\n";
      }
      ASSERT_TRUE(WriteFileBytes(log_path, log));
      const std::string pcboard = board.Host(model.config.pcb);
      std::string text = ReadFileBytes(pcboard);
      size_t at = 0;
      for (int line = 1; line < 94; ++line) at = text.find("\r\n", at) + 2;
      text.replace(at, text.find("\r\n", at) - at, "<The \"Dragon's\" Lair> & Co");
      ASSERT_TRUE(WriteFileBytes(pcboard, text));
      std::string error;
      ASSERT_TRUE(LoadModelBoard(board.config_arg, board.drive_c, &model, &error)) << error;
    }
    ModelLog log;
    std::string error;
    ASSERT_TRUE(CountModelDownloads(model, &log, &error)) << error;

    const TimedRun run = RunQuibo(board);
    if (!run.SameDay() || run.before.date < today || today < run.before.date) {
      GTEST_SKIP() << "the run crossed midnight";
    }
    ASSERT_EQ(run.result.exit_code, 0) << run.result.output;
    const std::string page = board.Host(model.config.html);
    ASSERT_TRUE(FileExists(page));
    EXPECT_FALSE(FileExists(page + ".$$$"));
    const std::string html = ReadFileBytes(page);
    EXPECT_NE(ReadFileBytes(board.Host(model.caller_log_path))
                  .find(CallerLine("      Download Web Page Updated.")),
              std::string::npos);
    if (c.hostile) {
      EXPECT_NE(html.find("&lt;The &quot;Dragon&#39;s&quot; Lair&gt; &amp; Co"), std::string::npos);
      EXPECT_NE(html.find("R&amp;D&#39;S.ZIP"), std::string::npos);
    }
    const std::string expected = board.scratch + "/expected.json";
    ASSERT_TRUE(WriteFileBytes(expected, ExpectedJson(model, log, today, c.days, c.top)));
    const ProcessResult check = RunProcessWithin(
        {"/usr/bin/env", "python3", std::string(QUIBO_SOURCE_DIR) + "/tests/browser/check_page.py",
         page, expected, board.scratch + "/page.png"},
        {}, 180);
    if (check.exit_code == 77) GTEST_SKIP() << check.output;
    EXPECT_EQ(check.exit_code, 0) << check.output;
  }
}

}  // namespace
