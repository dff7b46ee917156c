/*
 * Gathers the data for the web page of the counts from the run configuration and the count store,
 * renders it with DownloadPageHtml and writes it through a work file. CollectDownloadPageData
 * fills the header texts and the window length. It builds two rankings, recent downloads and
 * all-time downloads above a threshold, each cut to RecentTop, and adds the monthly totals.
 * WriteDownloadPage runs only when an HTML path is set, then reports the row counts to the console
 * and adds a line to the caller log.
 */
#include "bulletin/download_page_writer.h"

#include <algorithm>

#include "base/numbers.h"
#include "bbs/caller_log.h"
#include "bulletin/bulletin.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "counting/rankings.h"
#include "fileio/text_file.h"
#include "run/run_state.h"

namespace {

// Copies each node's name, recent count and total into a page row, keeping the order of the
// ranking.
std::vector<PageFileRow> RowsOf(const std::vector<const CountNode*>& nodes) {
  std::vector<PageFileRow> rows;
  for (const CountNode* node : nodes)
    rows.push_back({node->FileName, node->RecentCount, node->Count});
  return rows;
}

// "(08:05)" as "08:05".
std::string WithoutParentheses(std::string text) {
  // Only a matching outer pair is stripped; a text shorter than two characters, or one not wrapped
  // in parentheses, comes back as it was.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace

DownloadPageData CollectDownloadPageData() {
  DownloadPageData data;
  data.board_name = RunConfig.BoardName;
  data.date_text = RunConfig.TodayText;
  data.time_text = WithoutParentheses(StartTimeText);
  data.version_text = VersionText;
  data.recent_days = RecentWindowDays();
  const size_t top = static_cast<size_t>(RunConfig.RecentTop);
  data.recent = RowsOf(RankByRecentDownloads(top));
  // The all-time list is the HOT FILES bulletin's, ranked: a file never
  // downloaded is no hot file, whatever MIN_DOWNLOAD says.
  const int32_t threshold = std::max<int32_t>(1, DigitsValueShort(RunConfig.MinDownload));
  data.hot = RowsOf(RankByDownloads(threshold, top));
  data.min_download = std::to_string(threshold);
  for (const MonthTotal& month : RecentMonthTotals()) {
    data.months.push_back({month.year, month.month, month.downloads});
  }
  return data;
}

void WriteDownloadPage() {
  const std::string& path = RunConfig.HtmlPath;
  // Without an HTML path nothing is collected, written or logged.
  if (path.empty()) return;
  const DownloadPageData data = CollectDownloadPageData();
  const std::string html = DownloadPageHtml(data);
  // The whole page is one TextWrite through the work file, the same helper the bulletins use.
  WriteThroughWorkFile(path, [&html](TextFileRecord* file) { TextWrite(file, html); });
  ConsoleLog(PreviewWording("Web page written: ", "Web page would be written: ") + path + ", " +
             std::to_string(data.recent.size()) + " recent and " + std::to_string(data.hot.size()) +
             " all-time files listed");
  WriteCallerLogLine("      Download Web Page Updated.");
}
