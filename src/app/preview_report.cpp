/*
 * Prints the report of a preview run, in which the overlay records what the run would write
 * instead of writing it. StartPreview switches the console to plain text, starts the overlay and
 * registers PrintPreviewReport as the exit report. The report reads the recorded changes once and
 * keys them by disk path. It then prints its sections in a fixed order: changed files, DIR file
 * diffs, bulletins, web page, database, sharp count drops and the caller log. Each section looks
 * up its own file's change and compares the contents before and after through the overlay.
 */
#include "app/preview_report.h"

#include <unistd.h>

#include <ctime>
#include <map>
#include <set>

#include "base/line_diff.h"
#include "base/text.h"
#include "bbs/download_record.h"
#include "console/console.h"
#include "host/preview_overlay.h"
#include "run/run_state.h"

namespace {

// Lines of unchanged text kept around each change in the DIR file diffs; the caller log diff uses
// none.
constexpr int kDiffContext = 3;

// Writes the text as raw bytes and ends it with a newline, so every printing helper here emits
// whole lines.
void PutRaw(FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
}

// A line of the board's files (code page 437) as the rest of the output shows text.
void PutText(FILE* out, std::string_view text) {
  PutRaw(out, Cp437ToUtf8(text));
}

void Heading(FILE* out, std::string_view text) {
  PutRaw(out, "==== " + std::string(text) + " ====");
}

// Plural(1, "line", "lines") gives "1 line", and Plural(0, ...) gives "0 lines".
std::string Plural(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string LocalTimeText(time_t seconds) {
  struct tm parts {};
  // localtime_r fills a local struct, and the 32-byte buffer is large enough for the 19 characters
  // of this format.
  localtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

const char* KindText(PreviewChangeKind kind) {
  switch (kind) {
    case PreviewChangeKind::kCreated:
      return "created";
    case PreviewChangeKind::kChanged:
      return "changed";
    case PreviewChangeKind::kDeleted:
      return "deleted";
    case PreviewChangeKind::kDated:
      // Padded to seven characters, so paths line up after created, changed and deleted.
      return "dated  ";
  }
  return "";
}

// The Linux path of a name of the run as it stands on the disk ("" for none).
std::string DiskPath(const std::string& name) {
  std::string path;
  // A name that is empty or fails to resolve gives an empty path, which callers treat as no file.
  if (name.empty() || PreviewResolveBefore(name, &path) != 0) return "";
  return path;
}

using ChangeMap = std::map<std::string, PreviewChange>;

const PreviewChange* ChangeOf(const ChangeMap& changes, const std::string& path) {
  auto it = changes.find(path);
  return it == changes.end() ? nullptr : &it->second;
}

void PrintFiles(FILE* out, const std::vector<PreviewChange>& changes) {
  Heading(out, "FILES: " + std::to_string(changes.size()) + " would change");
  for (const PreviewChange& change : changes) {
    std::string line = KindText(change.kind);
    if (change.kind == PreviewChangeKind::kDated) line += "  " + LocalTimeText(change.mtime);
    PutRaw(out, line + "  " + change.path);
  }
}

// The diff of one file's lines, with the file headings of a unified diff.
void PrintDiff(FILE* out, const std::string& path, const std::vector<std::string>& diff) {
  PutRaw(out, "--- " + path);
  PutRaw(out, "+++ " + path + " (after the run)");
  for (const std::string& line : diff) PutText(out, line);
}

void CountDiffLines(const std::vector<std::string>& diff, size_t* removed, size_t* added) {
  *removed = 0;
  *added = 0;
  for (const std::string& line : diff) {
    if (!line.empty() && line[0] == '-') ++*removed;
    if (!line.empty() && line[0] == '+') ++*added;
  }
}

// Each DIR file the pass read, once, in the order read; those the run would
// change get a diff.
void PrintDirFiles(FILE* out, const ChangeMap& changes) {
  // Keyed by disk path, so two names that resolve to one file are printed once.
  std::set<std::string> done;
  for (const std::string& name : DriverProgress.DirFilePaths) {
    const std::string path = DiskPath(name);
    if (path.empty() || !done.insert(path).second) continue;
    const PreviewChange* change = ChangeOf(changes, path);
    if (change == nullptr) continue;
    if (change->kind == PreviewChangeKind::kDated) continue;  // listed under FILES
    if (change->kind == PreviewChangeKind::kDeleted) {
      Heading(out, "DIR FILE " + path + ": deleted");
      continue;
    }
    std::string before;
    std::string after;
    PreviewContentsBefore(path, &before);
    PreviewContentsAfter(path, &after);
    const std::vector<std::string> diff = UnifiedDiff(before, after, kDiffContext);
    if (diff.empty()) {
      Heading(out, "DIR FILE " + path + ": rewritten with the same lines");
      continue;
    }
    size_t removed = 0;
    size_t added = 0;
    CountDiffLines(diff, &removed, &added);
    Heading(out, "DIR FILE " + path + ": " + Plural(removed, "line", "lines") + " removed, " +
                     std::to_string(added) + " added");
    PrintDiff(out, path, diff);
  }
}

// The heading of a file the run would not write, or would delete; false when
// the run writes it.
bool NotWritten(FILE* out, std::string_view what, const std::string& path,
                const PreviewChange* change) {
  const std::string named = std::string(what) + (path.empty() ? "" : " " + path);
  // A file whose only change is its time counts as not written, since its contents stay the same.
  if (change == nullptr || change->kind == PreviewChangeKind::kDated) {
    Heading(out, named + ": not written");
    return true;
  }
  if (change->kind == PreviewChangeKind::kDeleted) {
    Heading(out, named + ": deleted");
    return true;
  }
  return false;
}

// The records of a database file's bytes (a partial last record left out).
std::vector<DownloadRecord> RecordsOf(std::string_view bytes) {
  std::vector<DownloadRecord> records;
  // The loop condition keeps only whole records: with 2.5 records' worth of bytes, n takes 0 and
  // 1.
  for (size_t n = 0; (n + 1) * kDownloadRecordSize <= bytes.size(); ++n) {
    DownloadRecordBytes raw;
    for (size_t i = 0; i < raw.size(); ++i) {
      raw[i] = static_cast<uint8_t>(bytes[n * kDownloadRecordSize + i]);
    }
    records.push_back(DecodeDownloadRecord(raw));
  }
  return records;
}

// The bulletin of `name` (BLT or RECENT_BLT) as the run would write it.
void PrintBulletin(FILE* out, const ChangeMap& changes, const std::string& title,
                   const std::string& name) {
  const std::string path = DiskPath(name);
  const PreviewChange* change = path.empty() ? nullptr : ChangeOf(changes, path);
  if (NotWritten(out, title, path, change)) return;
  std::string text;
  PreviewContentsAfter(path, &text);
  const std::vector<std::string_view> lines = SplitTextLines(text);
  Heading(out, title + " " + path + ": " + Plural(lines.size(), "line", "lines"));
  // Colour escape codes are sent only when the report goes to a terminal; otherwise the @X codes
  // are simply dropped.
  const bool colours = isatty(fileno(out)) != 0;
  for (std::string_view line : lines) {
    // LF is removed before CR, so a line ending in CR LF loses both.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    PutText(out, BulletinLineAsSeen(line, colours));
  }
}

// The web page is not shown (a browser is the place for it): its size only.
void PrintWebPage(FILE* out, const ChangeMap& changes) {
  const std::string path = DiskPath(RunConfig.HtmlPath);
  const PreviewChange* change = ChangeOf(changes, path);
  if (NotWritten(out, "WEB PAGE", path, change)) return;
  std::string text;
  PreviewContentsAfter(path, &text);
  Heading(out, "WEB PAGE " + path + ": " + Plural(text.size(), "byte", "bytes"));
}

void PrintDatabase(FILE* out, const ChangeMap& changes) {
  const std::string path = DiskPath(RunConfig.OutFile);
  const PreviewChange* change = path.empty() ? nullptr : ChangeOf(changes, path);
  if (NotWritten(out, "DATABASE", path, change)) return;
  std::string bytes;
  PreviewContentsAfter(path, &bytes);
  Heading(out, "DATABASE " + path + ": " +
                   Plural(bytes.size() / kDownloadRecordSize, "record", "records"));
  for (const std::string& line : DatabaseTableLines(bytes)) PutText(out, line);
}

// The counts a sysop should look at before letting the run go: the database
// as it is against the one the run would write.
void PrintSharpDrops(FILE* out, const ChangeMap& changes) {
  const std::string path = DiskPath(RunConfig.OutFile);
  const PreviewChange* change = path.empty() ? nullptr : ChangeOf(changes, path);
  std::vector<std::string> lines;
  // Only a changed database is compared; a created, deleted or unchanged one reports zero drops.
  if (change != nullptr && change->kind == PreviewChangeKind::kChanged) {
    std::string before;
    std::string after;
    PreviewContentsBefore(path, &before);
    PreviewContentsAfter(path, &after);
    lines = SharpDropLines(before, after);
  }
  Heading(out,
          "SHARP DROPS: " + Plural(lines.size(), "count", "counts") + " would fall below half");
  for (const std::string& line : lines) PutText(out, line);
}

void PrintCallerLog(FILE* out, const ChangeMap& changes) {
  const std::string path = RunConfig.CallerLog ? DiskPath(RunConfig.CallerLogPath) : "";
  const PreviewChange* change = path.empty() ? nullptr : ChangeOf(changes, path);
  if (NotWritten(out, "CALLER LOG", path, change)) return;
  std::string before;
  std::string after;
  PreviewContentsBefore(path, &before);
  PreviewContentsAfter(path, &after);
  // Zero context shows just the lines that differ, and the heading counts only the added ones.
  const std::vector<std::string> diff = UnifiedDiff(before, after, 0);
  size_t removed = 0;
  size_t added = 0;
  CountDiffLines(diff, &removed, &added);
  Heading(out, "CALLER LOG " + path + ": " + Plural(added, "line", "lines") + " added");
  PrintDiff(out, path, diff);
}

}  // namespace

void StartPreview() {
  ConsoleSetMode(ConsoleMode::kPlain);
  PreviewOverlayStart();
  ConsoleSetExitReport(PrintPreviewReport);
}

void PrintPreviewReport(FILE* out, int code) {
  const std::vector<PreviewChange> list = PreviewChanges();
  ChangeMap changes;
  // A path listed twice keeps its last entry.
  for (const PreviewChange& change : list) changes[change.path] = change;
  Heading(out, "QUIBO PREVIEW: nothing was written, exit code " + std::to_string(code));
  PrintFiles(out, list);
  PrintDirFiles(out, changes);
  PrintBulletin(out, changes, "BULLETIN", RunConfig.BulletinPath);
  // The sections of the newer outputs appear only when the configuration
  // names them.
  if (!RunConfig.RecentBulletinPath.empty()) {
    PrintBulletin(out, changes, "RECENT BULLETIN", RunConfig.RecentBulletinPath);
  }
  if (!RunConfig.HtmlPath.empty()) PrintWebPage(out, changes);
  PrintDatabase(out, changes);
  PrintSharpDrops(out, changes);
  PrintCallerLog(out, changes);
  Heading(out, "END OF PREVIEW");
  std::fflush(out);
}

std::string BulletinLineAsSeen(std::string_view line, bool colours) {
  // PC colour numbers to the terminal's (blue and red, cyan and brown swap).
  static constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string shown;
  bool coloured = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // The code needs @, then X or x, then two hex digits, all inside the line; @X1 at the end of a
    // line is kept as text.
    if (line[i] == '@' && i + 3 < line.size() && (line[i + 1] == 'X' || line[i + 1] == 'x') &&
        hex(line[i + 2]) >= 0 && hex(line[i + 3]) >= 0) {
      if (colours) {
        // Worked example: @X1F gives background 1, mapped to 44, and foreground 15, which is 8 or
        // more and so bold; 15&7=7 maps to 37, giving ESC[0;1;37;44m.
        const int background = hex(line[i + 2]) & 7;
        const int foreground = hex(line[i + 3]);
        shown += "\x1b[0;" + std::string(foreground >= 8 ? "1;" : "") +
                 std::to_string(30 + kTerminalColour[foreground & 7]) + ";" +
                 std::to_string(40 + kTerminalColour[background]) + "m";
        coloured = true;
      }
      // Skips the X and both digits; the loop's increment then skips the @.
      i += 3;
      continue;
    }
    shown += line[i];
  }
  // A reset ends any line that set a colour, so colours never spill into the next line.
  if (coloured) shown += "\x1b[0m";
  return shown;
}

std::vector<std::string> SharpDropLines(std::string_view before, std::string_view after) {
  std::map<std::string, uint16_t> old_counts;
  for (const DownloadRecord& record : RecordsOf(before)) old_counts[record.FileName] = record.Count;
  std::vector<std::string> lines;
  for (const DownloadRecord& record : RecordsOf(after)) {
    const auto old = old_counts.find(record.FileName);
    // Count is promoted to int, so doubling 65535 cannot overflow. An old count of 10 is reported
    // for new counts up to 4, since 5*2 is not below 10. Names missing from the old database are
    // skipped.
    if (old == old_counts.end() || record.Count * 2 >= old->second) continue;
    lines.push_back(PadRight(record.FileName, 12) + "  " + std::to_string(old->second) + " -> " +
                    std::to_string(record.Count));
  }
  return lines;
}

std::vector<std::string> DatabaseTableLines(std::string_view bytes) {
  std::vector<std::string> lines;
  lines.push_back("Name          Count  Last date   Last time  Disk date  Mark");
  const size_t records = bytes.size() / kDownloadRecordSize;
  for (size_t n = 0; n < records; ++n) {
    DownloadRecordBytes raw;
    for (size_t i = 0; i < raw.size(); ++i) {
      raw[i] = static_cast<uint8_t>(bytes[n * kDownloadRecordSize + i]);
    }
    const DownloadRecord record = DecodeDownloadRecord(raw);
    std::string line =
        PadRight(record.FileName, 12) + "  " + PadLeft(std::to_string(record.Count), 5) + "  " +
        PadRight(record.LastDate, 10) + "  " + PadRight(record.LastTime, 9) + "  " +
        PadRight(record.DiskDate, 9) + "  " +
        (record.Mark == 0 ? std::string() : std::string(1, static_cast<char>(record.Mark)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  // Bytes past the last whole record are reported as a count rather than decoded.
  const size_t rest = bytes.size() - records * kDownloadRecordSize;
  if (rest > 0) lines.push_back("(" + Plural(rest, "byte", "bytes") + " after the last record)");
  return lines;
}
