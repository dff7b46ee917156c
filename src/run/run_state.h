// Run-wide state: the settings of one run and the lists the start-up fills.
//
// These few structs are the only globals of the program's upper layers. Each
// is filled once during start-up and read everywhere afterwards; tests call
// ResetRunState() to start from the defaults again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "run/listed_names.h"

struct SavedArea;

// The settings of one run: command-line flags and run dates, the keyword
// fields of the configuration file, and the paths read from the board.
struct RunConfiguration {
  // Command line.
  std::string ConfigPath;  // as given, trailing blanks removed (shown on the screen)
  // The configuration file's absolute Linux path once the run has entered its
  // folder (ReadConfiguration); file operations use ConfigFileName().
  std::string ConfigFile;
  bool MarkFoundRecords = false;  // /DB
  bool RecreateDatabase = false;  // /NEW or an empty database file
  bool UpdateDatabase = false;    // the configuration file is older than today
  bool OmitCredit = false;        // /NOTAG
  bool StripCounts = false;       // /CLEAR
  bool Preview = false;           // /PREVIEW: write nothing, report what would change
  bool PlainLog = false;          // --plain: the plain log even on a terminal
  bool Quiet = false;             // --quiet: the plain log's errors and last line only

  // Run dates, set by the database mode decision.
  std::string TodayText;        // MM-DD-YYYY
  double TodayNumber = 0;       // YYYYMMDD
  double ConfigDateNumber = 0;  // YYYYMMDD.hhmmss of the configuration file
  std::string ReferenceDate;    // MM-DD-YYYY of the configuration file

  // Configuration file keywords.
  std::string BbsConfigPath;   // PCB
  bool CallerLog = false;      // CALLERLOG
  bool MainBoard = false;      // MAINBOARD (recorded only)
  bool DiskFileDate = false;   // DISKFILEDATE (recorded only)
  std::string OutFile;         // OUTFILE
  std::string UserString;      // USERSTRING, at most 100
  int16_t PipeColumn = 32;     // PIPE
  std::string BulletinPath;    // BLT, upper case
  std::string MinDownload;     // MIN_DOWNLOAD, at most 2
  int16_t MinDlCount = 1;      // MIN_DLCOUNT
  std::string Backups = "NO";  // BAKS, at most 3, upper case
  // What is downloaded now: the window of the recent count (0 when no line
  // set RECENT_DAYS; a run that writes RECENT_BLT or HTML then takes 30),
  // the files the recent lists show, and the two outputs, as written.
  int RecentDays = 0;              // RECENT_DAYS, 1..3650
  int RecentTop = 20;              // RECENT_TOP, 1..100000
  std::string RecentBulletinPath;  // RECENT_BLT
  std::string HtmlPath;            // HTML

  // From the board's main configuration file.
  // Paths are whole, however long, without trailing blanks.
  std::string CallerLogPath;       // line 30
  std::string ConferenceFileBase;  // line 31
  std::string DownloadLogPath;     // line 46
  std::string BoardName;           // line 94, at most 80
};

extern RunConfiguration RunConfig;

// The recent window of this run in days: RECENT_DAYS, or 30 when it is not
// set; 0 when neither RECENT_BLT nor HTML is set (nothing would show it).
int RecentWindowDays();

// The configuration file for file operations: ConfigFile once known, else
// ConfigPath.
const std::string& ConfigFileName();

// The conferences of the CONFS line, as written (each turned into a number
// when its record is read). Conference numbers are 0-based positions here.
extern std::vector<std::string> ConferenceList;

// State kept by the driver for the whole run.
struct DriverState {
  bool StartSaved = false;  // StartColumn/StartRow have been noted
  int StartColumn = 1;
  int StartRow = 1;
  std::unique_ptr<SavedArea> SavedScreen;
  double RunStartSeconds = 0;
  double ElapsedSeconds = 0;
  int ConferenceIndex = 0;  // 0-based position in ConferenceList
  bool DownloadPassDone = false;
  bool StripQuit = false;                 // [Q]uit at the /CLEAR prompt: the database stays
  std::vector<std::string> DirFilePaths;  // every DIR file the pass began, in order
};
extern DriverState DriverProgress;

// Run-wide counters of the directory file pass; they live across conferences.
struct DirPassCounters {
  int16_t FilesLeftToMatch = 0;      // database records at start-up, less every match
  uint16_t TotalEntriesUpdated = 0;  // matched blocks in the whole run
  uint16_t FileEntriesUpdated = 0;   // matched blocks in the current DIR file
  double ElapsedMinutes = 0;
};
extern DirPassCounters DirPass;

// What the run summary reports, gathered while the passes run (the database
// records that no DIR file listed are read from the DIR pass's database copy
// at the end instead).
struct RunTallies {
  // The download pass.
  bool LogRead = false;  // the download log was read in this run
  int64_t LogLinesRead = 0;
  int64_t DownloadsCounted = 0;  // download lines of files in a download folder
  int64_t NamesNotOnDisk = 0;    // distinct non-empty log names in no download folder
  std::vector<std::string> FirstNamesNotOnDisk;  // the first ten of them, in log order

  // The directory file pass.
  int64_t DatabaseRecords = 0;    // the records the DIR pass matches against
  int64_t DirFilesRewritten = 0;  // replaced by their work file
  int64_t DirFilesKept = 0;       // left as they were (failures included)
  int64_t DirFilesFailed = 0;     // kept because a read or write failed
  int64_t DirFilesBackedUp = 0;   // backed up before being replaced
  std::unordered_map<std::string, uint32_t> DirFileNumbers;  // host path -> number
  uint32_t CurrentDirFile = 0;  // the number of the DIR file being read
  ListedNames ListedNameTally;  // the names of the listing blocks read
};
extern RunTallies RunTally;

// Back to the defaults of a fresh run (all of the above).
void ResetRunState();

// `real` in a real run, `preview` under /PREVIEW: the log of a preview says
// what the run would do ("would be rewritten"), not what it did.
std::string PreviewWording(std::string_view real, std::string_view preview);
