/*
 * Turns the run's counts into "Summary: " lines for the concise log. GatherRunSummary copies
 * RunTally and, when the DIR pass loaded the database, asks it for the records no DIR file
 * matched. RunSummaryLines builds the text from those figures alone, so tests can feed figures
 * directly. LogRunSummary chains the two and hands each line to ConsoleLog.
 */
#include "app/run_summary.h"

#include <algorithm>

#include "base/numbers.h"
#include "console/console.h"
#include "dirfiles/dir_database.h"
#include "host/host_file.h"
#include "run/run_state.h"

namespace {

constexpr std::string_view kLead = "Summary: ";
// This is kLead with two more spaces, so name lines sit indented under their count line.
constexpr std::string_view kNamesLead = "Summary:   ";
// Name lines are kept to 79 characters so they stay under 80.
constexpr size_t kLineMax = 79;

// Gives figures grouped in threes with commas, as the tests show: 1234567 becomes "1,234,567".
std::string Figure(int64_t n) {
  return GroupedNumber(static_cast<double>(n), 0, 0);
}

// "<n> <singular>" or "<n> <plural>".
std::string Counted(int64_t n, std::string_view singular, std::string_view plural) {
  // Only exactly 1 takes the singular; 0 reads "0 downloads".
  return Figure(n) + " " + std::string(n == 1 ? singular : plural);
}

// The heading of a list of names: ":" before the names when all of them are
// shown, "; the first N:" when fewer, nothing when there are none.
std::string NamesHeading(int64_t count, const std::vector<std::string>& names) {
  // Example: a count of 12,345 with 10 names kept gives "; the first 10:". A count of 1 with one
  // name gives ":".
  if (names.empty()) return "";
  if (static_cast<int64_t>(names.size()) >= count) return ":";
  return "; the first " + std::to_string(names.size()) + ":";
}

// The names, as many to a line as fit in kLineMax characters (one name per
// line at least).
void AddNameLines(const std::vector<std::string>& names, std::vector<std::string>* lines) {
  // The length check counts the lead. With 12-character names, five fit on a line (11 + 12 + 4 ×
  // 13 = 75) and a sixth would make 88. A name too long for the limit still gets a line of its
  // own, because a line is only pushed when it is non-empty.
  std::string line;
  for (const std::string& name : names) {
    if (!line.empty() && line.size() + 1 + name.size() > kLineMax) {
      lines->push_back(line);
      line.clear();
    }
    line += line.empty() ? std::string(kNamesLead) + name : " " + name;
  }
  if (!line.empty()) lines->push_back(line);
}

}  // namespace

std::vector<std::string> RunSummaryLines(const RunSummaryFigures& f) {
  std::vector<std::string> lines;
  auto add = [&lines](const std::string& text) { lines.push_back(std::string(kLead) + text); };

  if (!f.log_read) {
    add("download log not read (no download pass in this run)");
  } else {
    add(Counted(f.log_lines, "log line read, ", "log lines read, ") +
        Counted(f.downloads, "download counted", "downloads counted"));
    add(Counted(f.names_not_on_disk, "log name in no download folder",
                "log names in no download folder") +
        NamesHeading(f.names_not_on_disk, f.first_names_not_on_disk));
    AddNameLines(f.first_names_not_on_disk, &lines);
  }

  // dir_files_kept includes failed files, so a run where every DIR file failed still gets the DIR
  // lines.
  if (f.dir_files_rewritten + f.dir_files_kept == 0) {
    add("no DIR file read");
    return lines;
  }
  std::string records = Counted(f.records_not_found, "database record found in no DIR file",
                                "database records found in no DIR file");
  // Without a search there are no names to give. GatherRunSummary leaves the list empty in that
  // case, so the AddNameLines call below adds nothing.
  if (!f.records_searched && f.records_not_found > 0) {
    records += " (no listing read)";
  } else {
    records += NamesHeading(f.records_not_found, f.first_records_not_found);
  }
  add(records);
  AddNameLines(f.first_records_not_found, &lines);
  add(Counted(f.files_in_several, "file listed in more than one DIR file",
              "files listed in more than one DIR file"));
  add(Counted(f.dir_files_rewritten, "DIR file rewritten, ", "DIR files rewritten, ") +
      Figure(f.dir_files_kept) + " kept, " + Figure(f.dir_files_backed_up) + " backed up");
  if (f.dir_files_failed > 0) {
    add(f.dir_files_failed == 1 ? "1 DIR file kept as it was after a failed read or write"
                                : Figure(f.dir_files_failed) +
                                      " DIR files kept as they were after a failed read or write");
  }
  return lines;
}

RunSummaryFigures GatherRunSummary() {
  const RunTallies& t = RunTally;
  RunSummaryFigures f;
  f.log_read = t.LogRead;
  f.log_lines = t.LogLinesRead;
  f.downloads = t.DownloadsCounted;
  f.names_not_on_disk = t.NamesNotOnDisk;
  f.first_names_not_on_disk = t.FirstNamesNotOnDisk;
  f.files_in_several = t.ListedNameTally.in_several;
  f.dir_files_rewritten = t.DirFilesRewritten;
  f.dir_files_kept = t.DirFilesKept;
  f.dir_files_failed = t.DirFilesFailed;
  f.dir_files_backed_up = t.DirFilesBackedUp;
  // The names are known only when the DIR pass's copy of the database was loaded. Otherwise the
  // figure is the record count and no names are given.
  if (DirDatabase.loaded) {
    f.records_searched = true;
    f.records_not_found = UnmatchedDatabaseRecords(kSummaryNamesShown, &f.first_records_not_found);
  } else {
    // No listing was looked up: every record of the database went unfound.
    f.records_not_found = t.DatabaseRecords;
  }
  return f;
}

void LogRunSummary() {
  for (const std::string& line : RunSummaryLines(GatherRunSummary())) ConsoleLog(line);
}
