/*
 * Builds the RECENT FILES bulletin as lines with "@X" colour codes and writes them through a work
 * file. WriteRecentBulletin ranks the count store by recent downloads, cut to RecentTop, and
 * passes the ranking and the window length to RecentBulletinLines. That function frames the
 * header, a fixed-width table and the shared closing line. WindowHeading and RowText pad each
 * field to the width of its column in the heading.
 */
#include "bulletin/recent_bulletin.h"

#include "base/numbers.h"
#include "base/text.h"
#include "bbs/caller_log.h"
#include "bulletin/bulletin.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "counting/rankings.h"
#include "fileio/text_file.h"
#include "run/run_state.h"

namespace {

// The table is 47 columns wide, set in from the left to stand in the middle
// of the 78 columns the underline spans.
constexpr int kIndent = 15;
// The table width is 5 (rank) + 3 blanks + 12 (name) + 15 (window) + 12 (total) = 47.
constexpr int kRankWidth = 5;
constexpr int kNameWidth = 12;
constexpr int kWindowWidth = 15;
constexpr int kTotalWidth = 12;

// "Last 30 Days": the window as the heading of its column.
std::string WindowHeading(int days) {
  // The heading is capitalised, and a single day reads "Day"; "Last 3650 Days" is 14 characters,
  // so it still fits the 15-wide column.
  return "Last " + std::to_string(days) + (days == 1 ? " Day" : " Days");
}

// Each field is padded to the same width as its heading, so values line up under Rank, FileName,
// the window and All Time.
std::string RowText(int rank, const CountNode& node) {
  return std::string(kIndent, ' ') + "@X0F" + PadLeft(std::to_string(rank), kRankWidth) +
         "   @X0E" + PadRight(node.FileName, kNameWidth) + "@X0A" +
         PadLeft(std::to_string(node.RecentCount), kWindowWidth) + "@X0B" +
         PadLeft(std::to_string(node.Count), kTotalWidth) + "@X07";
}

}  // namespace

std::string RecentWindowText(int days) {
  return "last " + std::to_string(days) + (days == 1 ? " day" : " days");
}

std::vector<std::string> RecentBulletinLines(const std::vector<const CountNode*>& ranked,
                                             int days) {
  // The first line is the ANSI clear-screen sequence; the underline after the heading is 78 DFh
  // characters.
  std::vector<std::string> lines = {
      "\x1B[2J",
      CentredBulletinText("@X0AThis RECENT FILES list was last updated on @X0F" +
                          RunConfig.TodayText + "@X0A at@X0F " + StartTimeText),
      CentredBulletinText("@X0Aand ranks the files downloaded in the @X0F" +
                          RecentWindowText(days) + "@X0A.@X07"),
      "",
      std::string(kIndent, ' ') + "@X0D" + PadLeft("Rank", kRankWidth) + "   " +
          PadRight("FileName", kNameWidth) + PadLeft(WindowHeading(days), kWindowWidth) +
          PadLeft("All Time", kTotalWidth) + "@X07",
      "@X0F" + std::string(78, '\xDF') + "@X07",
  };
  // With nothing ranked, the message line stands where the rows would be, so the table never
  // appears without content.
  if (ranked.empty()) {
    lines.push_back(CentredBulletinText("@X0ENo files were downloaded in the " +
                                        RecentWindowText(days) + ".@X07"));
  }
  int rank = 0;
  // Ranks count from 1 and follow the order of the ranking.
  for (const CountNode* node : ranked) lines.push_back(RowText(++rank, *node));
  lines.emplace_back();
  lines.emplace_back();
  lines.push_back(BulletinClosingLine(RunConfig.OmitCredit));
  return lines;
}

void WriteRecentBulletin() {
  const std::string& path = RunConfig.RecentBulletinPath;
  // Without a path nothing is ranked, written or logged.
  if (path.empty()) return;
  const int days = RecentWindowDays();
  const std::vector<const CountNode*> ranked =
      RankByRecentDownloads(static_cast<size_t>(RunConfig.RecentTop));
  // ranked is captured by reference; the lambda runs inside WriteThroughWorkFile, while ranked
  // still exists.
  WriteThroughWorkFile(path, [&ranked, days](TextFileRecord* file) {
    for (const std::string& line : RecentBulletinLines(ranked, days)) TextWriteLine(file, line);
  });
  ConsoleLog(PreviewWording("Recent bulletin written: ", "Recent bulletin would be written: ") +
             path + ", " + std::to_string(ranked.size()) + " files listed");
  WriteCallerLogLine("      Recent Files Bulletin Updated.");
}
