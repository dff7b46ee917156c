#include "app/configuration.h"

#include "app/config_line.h"
#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "counting/disk_files.h"
#include "fileio/dos_file.h"
#include "fileio/file_names.h"
#include "fileio/io_error.h"
#include "fileio/text_file.h"
#include "host/host_file.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

// Files found by all DLFILE lines so far; shown on row 2.
int g_files_found = 0;
// DLFILE folders that could be read so far.
int g_folders_read = 0;

void ShowFilesFound() {
  GoToXY(1, 2);
  TextColor(14);
  ConsoleWrite("Found (");
  TextColor(12);
  ConsoleWrite(std::to_string(g_files_found));
  TextColor(14);
  ConsoleWrite(") Files.");
  ClearToEndOfLine();
}

// A line whose keyword is unknown ends the run with 99, its message on the
// screen and in the log.
[[noreturn]] void RejectKeyword(const ConfigLine& line) {
  ConsoleWrite("\a");
  for (const std::string& text : UnknownKeywordMessage(line, RunConfig.ConfigPath)) {
    ConsoleError(text);
  }
  RestoreCursor();
  EndRun(kExitBadKeyword);
}

// The value of a whole-number keyword: digits only, at most `max`; false
// for anything else (a sign, a blank inside, a letter, an empty value).
bool ReadWholeNumber(const std::string& value, int max, int* number) {
  if (value.empty() || value.size() > 9) return false;
  int n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > max) return false;
  *number = n;
  return true;
}

constexpr int kMaxRecentDays = 3650;
constexpr int kMaxRecentTop = 100000;

// What is wrong with a keyword's value, or "" when it may be stored. Only the
// keywords of the recent lists and the web page check theirs; the older ones
// take any value as they always have.
std::string ValueProblem(const std::string& keyword, const std::string& value) {
  int number = 0;
  if (keyword == "RECENT_DAYS" &&
      !(ReadWholeNumber(value, kMaxRecentDays, &number) && number >= 1)) {
    return "RECENT_DAYS takes a whole number of days from 1 to 3650.";
  }
  if (keyword == "RECENT_TOP" && !(ReadWholeNumber(value, kMaxRecentTop, &number) && number >= 1)) {
    return "RECENT_TOP takes a whole number of files from 1 to 100000.";
  }
  if ((keyword == "RECENT_BLT" || keyword == "HTML") && value.empty()) {
    return keyword + " takes the path of the file to write.";
  }
  return "";
}

// A value the keyword cannot take ends the run with 99, as an unknown keyword
// does.
[[noreturn]] void RejectValue(const std::string& keyword, const std::string& value, int number,
                              const std::string& problem) {
  ConsoleWrite("\a");
  ConsoleError("Invalid config value: " + keyword + " " + value);
  ConsoleError("(line " + std::to_string(number) + " of " + RunConfig.ConfigPath + ")");
  ConsoleError("");
  ConsoleError(problem);
  ConsoleError("Please correct, and run again.");
  RestoreCursor();
  EndRun(kExitBadKeyword);
}

// Stores one keyword's value; false when the keyword is unknown.
bool StoreKeyword(const std::string& keyword, const std::string& value) {
  RunConfiguration& c = RunConfig;
  if (keyword == "DLFILE") {
    ScanDownloadFolder(value);
  } else if (keyword == "CONFS") {
    ConferenceList = SplitConferenceWords(value);
  } else if (keyword == "PCB") {
    c.BbsConfigPath = value;
  } else if (keyword == "CALLERLOG") {
    c.CallerLog = true;
  } else if (keyword == "MAINBOARD") {
    c.MainBoard = true;
  } else if (keyword == "DISKFILEDATE") {
    c.DiskFileDate = true;
  } else if (keyword == "OUTFILE") {
    c.OutFile = value;
  } else if (keyword == "USERSTRING") {
    // A value cut at a blank keeps no blank at its end.
    c.UserString = Cut(value, 100);
    TrimTrailingBlanks(c.UserString);
  } else if (keyword == "PIPE") {
    c.PipeColumn = DigitsValueShort(value);
  } else if (keyword == "BLT") {
    c.BulletinPath = FoldedCopy(value);
  } else if (keyword == "MIN_DOWNLOAD") {
    c.MinDownload = Cut(value, 2);
    TrimTrailingBlanks(c.MinDownload);
  } else if (keyword == "MIN_DLCOUNT") {
    c.MinDlCount = DigitsValueShort(value);
  } else if (keyword == "RECENT_DAYS") {
    ReadWholeNumber(value, kMaxRecentDays, &c.RecentDays);
  } else if (keyword == "RECENT_TOP") {
    ReadWholeNumber(value, kMaxRecentTop, &c.RecentTop);
  } else if (keyword == "RECENT_BLT") {
    c.RecentBulletinPath = value;
  } else if (keyword == "HTML") {
    c.HtmlPath = value;
  } else if (keyword == "BAKS") {
    c.Backups = Cut(UpperCaseCopy(value), 3);
    TrimTrailingBlanks(c.Backups);
  } else {
    return false;
  }
  return true;
}

// A window or a length with no file to show it in costs the count and gives
// nothing: said in the log, where the sysop looks after changing the file.
void NoteUnusedRecentKeywords(const std::vector<ConfigLine>& lines) {
  const RunConfiguration& c = RunConfig;
  if (!c.RecentBulletinPath.empty() || !c.HtmlPath.empty()) return;
  for (const ConfigLine& line : lines) {
    if (line.keyword == "RECENT_DAYS" || line.keyword == "RECENT_TOP") {
      ConsoleLog(line.keyword + " on line " + std::to_string(line.number) +
                 " is set, but neither RECENT_BLT nor HTML names a file to write");
    }
  }
}

}  // namespace

std::vector<std::string> SplitConferenceWords(const std::string& value) {
  std::vector<std::string> words;
  size_t position = 0;
  while (true) {
    const size_t separator = value.find_first_of(" ,;", position);
    if (separator == std::string::npos) {
      words.push_back(value.substr(position));
      break;
    }
    words.push_back(value.substr(position, separator - position));
    position = separator + 1;
    if (position >= value.size()) {  // the value ended with a separator
      words.emplace_back();
      break;
    }
  }
  return words;
}

int ScanDownloadFolder(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() == '\\') path.pop_back();

  GoToXY(1, 3);
  TextColor(10);
  TextBackground(0);
  ConsoleWrite("\rScanning ");
  ConsoleWrite(FitOnRow(UpperCaseCopy(path)));
  ClearToEndOfLine();

  int added = 0;
  // The count only grows, so its last drawing covers every earlier one: it is
  // drawn every 256 files (enough to watch it climb) and once at the end.
  constexpr int kFilesPerDrawing = 256;
  HostListing listing;
  const int error = HostListFiles(path + "\\*.*", &listing);
  if (error == kDosOk || error == kDosFileNotFound) ++g_folders_read;
  if (error != kDosOk && error != kDosFileNotFound) {
    // A typo or an unmapped drive would otherwise count as an empty folder.
    const std::string hint = DriveHint(path);
    const std::string what = error == kDosPathNotFound ? "is missing" : "cannot be read";
    ConsoleError("DLFILE folder " + FileAndPath(path) + " " + what +
                 (hint.empty() ? "" : ": " + hint));
  }
  if (error == kDosOk) {
    const uint32_t folder_number = AddDiskFolder(listing.folder);
    ReserveDiskFiles(listing.files.size());
    for (const HostListedFile& file : listing.files) {
      AddListedDiskFile(Cut(file.name, 12), folder_number, file.on_disk);
      ++added;
      ++g_files_found;
      if (g_files_found % kFilesPerDrawing == 0) ShowFilesFound();
    }
  }
  if (added > 0 && g_files_found % kFilesPerDrawing != 0) ShowFilesFound();
  ConsoleLog("Scanned " + path + ": " + std::to_string(added) + " files");
  return added;
}

int DownloadFoldersRead() {
  return g_folders_read;
}

void ReadConfiguration() {
  const std::string& path = RunConfig.ConfigPath;
  ResetDiskFiles();
  g_files_found = 0;
  g_folders_read = 0;

  ShowHeader();
  ConferenceList.clear();
  ConsoleWriteLine("Loading Config File Commands......");
  ConsoleLog("Reading configuration file " + path);

  // A directory search sees no FIFO or device: such a name is there, and is
  // refused by the open below.
  if (!DosFileExists(path) && !HostIsSpecialFile(path)) {
    TextColor(140);
    ConsoleWrite("\a");
    const std::string hint = DriveHint(path);
    ConsoleError(hint.empty() ? "Can't find file " + FileAndPath(path) : hint);
    RestoreCursor();
    EndRun(kExitConfigMissing);
  }

  TextFileRecord file;
  AssignShared(&file, path);
  TextReset(&file);
  const int code = TextResult(&file);
  if (code != 0) {
    ConsoleError(IoErrorText(static_cast<int16_t>(code)) + " " + path);
    RestoreCursor();
    EndRun(code);
  }
  // Relative names of the configuration and of the board's files are taken
  // from the configuration file's folder, as the board sees them, not from
  // wherever the process was started (cron starts it in the home folder).
  std::string config_file;
  if (HostEnterFolderOf(path, &config_file) == kDosOk) RunConfig.ConfigFile = config_file;
  const std::vector<ConfigLine> lines = ReadConfigLines(&file);
  TextClose(&file);
  TextResult(&file);
  // Every keyword is checked before any folder is scanned: a typo on the
  // last line costs no scan of thousands of files.
  if (const ConfigLine* unknown = FirstUnknownKeyword(lines)) RejectKeyword(*unknown);
  for (const ConfigLine& config_line : lines) {
    const std::string problem = ValueProblem(config_line.keyword, config_line.value);
    if (!problem.empty()) {
      RejectValue(config_line.keyword, config_line.value, config_line.number, problem);
    }
  }
  for (const ConfigLine& config_line : lines) StoreKeyword(config_line.keyword, config_line.value);
  NoteUnusedRecentKeywords(lines);
}
