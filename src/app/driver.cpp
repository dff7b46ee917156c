#include "app/driver.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/configuration.h"
#include "app/confirm_strip.h"
#include "app/database_export.h"
#include "app/database_mode.h"
#include "app/output_clash.h"
#include "app/preview_report.h"
#include "app/run_summary.h"
#include "base/day_time.h"
#include "bbs/board_config.h"
#include "bbs/caller_log.h"
#include "bbs/conference.h"
#include "bbs/directory_list.h"
#include "bbs/download_record.h"
#include "bulletin/bulletin.h"
#include "bulletin/download_page_writer.h"
#include "bulletin/recent_bulletin.h"
#include "console/console.h"
#include "counting/database.h"
#include "counting/download_pass.h"
#include "dirfiles/dir_rewrite.h"
#include "dirfiles/finish_dir_file.h"
#include "dirfiles/tag.h"
#include "fileio/dos_file.h"
#include "fileio/file_names.h"
#include "fileio/io_error.h"
#include "fileio/record_file.h"
#include "host/board_lock.h"
#include "host/clock.h"
#include "host/host_file.h"
#include "host/stop_signal.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

// A command line with an option that is not ours, or an export asked for
// wrongly: one line saying what is wrong and the usage, both on standard
// error; nothing is read or written.
[[noreturn]] void RefuseUsage(const std::string& problem) {
  std::fprintf(stderr, "quibo: %s\n", problem.c_str());
  for (const std::string& line : UsageText()) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  EndRunSilently(kExitUsage);
}

// Prints lines straight to standard output (for --help and --version).
[[noreturn]] void PrintAndExit(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", Cp437ToUtf8(line).c_str());
  std::fflush(stdout);
  EndRunSilently(kExitCompleted);
}

// A completed /CLEAR run has stripped every tag: the database goes with it
// (not after [Q]uit, nor when a DIR file kept its tags).
void DeleteStrippedDatabase(int code) {
  if (code == kExitCompleted && RunConfig.StripCounts && !DriverProgress.StripQuit &&
      !RunConfig.OutFile.empty()) {
    HostDelete(RunConfig.OutFile);  // a failure is of no consequence here
  }
}

// The run summary closes the concise log of every completed run.
void LogRunSummaryAtEnd(int /*code*/) {
  LogRunSummary();
}

// The start of the run on the monotonic clock, for its closing line.
int64_t g_run_start_ms = 0;

// A date and time as "2026-12-13 04:00:00".
std::string StampText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// The log's last line: when the run ended, its exit code and its length.
std::string ClosingLine(int code) {
  const double seconds = static_cast<double>(HostMonotonicMs() - g_run_start_ms) / 1000.0;
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.1f", seconds);
  return "quibo " + VersionNumber + " ended " + StampText(HostNow()) + ": exit code " +
         std::to_string(code) + " after " + elapsed + " s";
}

// The log's first line, so that nights appended to one log can be told
// apart: when the run started, the version and the configuration file; the
// last line is set to follow at the end.
void StartDatedLog(const std::string& config_path) {
  g_run_start_ms = HostMonotonicMs();
  ConsoleLog("quibo " + VersionNumber + " started " + StampText(HostNow()) + ", configuration " +
             (config_path.empty() ? "(none)" : config_path) +
             PreviewWording("", " (preview: nothing will be written)"));
  ConsoleSetClosingLine(ClosingLine);
}

// How long a run waits for another run on the same board to finish.
constexpr int kBoardLockWaitMs = 3000;

// The lock this run holds on its board (the process's end lets go of it).
BoardLock g_board_lock;

// A stop signal that came while no step looked for ESC (the start-up, the
// wait for another run's lock) ends the run here: no DIR file, database or
// bulletin is half-made at these points.
void StopIfAsked() {
  if (!ConsoleStopRequested()) return;
  RestoreCursor();
  EndRun(StopExitCode(StopSignal()));
}

// Keeps other runs off the board from here on: the lock file beside the
// database (OUTFILE + ".LCK"). A board another run is working on ends this
// run, naming the lock file and the other run.
void LockBoard() {
  const std::string lock_name = RunConfig.OutFile + ".LCK";
  long holder = 0;
  const int error = HostLockBoard(lock_name, kBoardLockWaitMs, &g_board_lock, &holder);
  if (error == kDosOk) return;
  StopIfAsked();
  std::string path;
  if (HostResolvePath(lock_name, &path) != kDosOk) path = lock_name;
  TextColor(12);
  if (error == kDosLockViolation) {
    const std::string who = holder != 0 ? " (process " + std::to_string(holder) + ")" : "";
    ConsoleError("Another run" + who + " is working on this board: lock file " + path);
  } else {
    ConsoleError("Can't lock the board: lock file " + path + ": " +
                 IoErrorText(static_cast<int16_t>(error)));
  }
  RestoreCursor();
  EndRun(kExitBoardBusy);
}

// The driver's own steps at the end of a run.
void RegisterDriverEndSteps() {
  InstallRunEnd();
  RegisterEndStep(EndStepKind::kFinishFiles, DeleteStrippedDatabase);
  RegisterEndStep(EndStepKind::kReport, LogRunSummaryAtEnd);
}

// Notes the cursor, saves the screen, hides the cursor and clears the screen.
void TakeOverScreen() {
  ConsoleTakeOver();
  DriverProgress.StartColumn = WhereX();
  DriverProgress.StartRow = WhereY();
  DriverProgress.StartSaved = true;
  SaveScreenArea(1, 1, kScreenColumns, kScreenRows, true, &DriverProgress.SavedScreen);
  HideCursor();
  ClearScreen();
}

// Opens the database file to learn its size in records: the number of
// records the directory file pass may still find. The file must exist (a
// missing one ends the run with exit code 2 and a line saying to create it;
// one that cannot be opened is the run-time error of its DOS error); it may
// be empty.
void MeasureDatabase() {
  // The usual first-run mistake gets its remedy rather than an error box.
  if (FileProblem(RunConfig.OutFile) == "missing") {
    std::string path;
    if (HostResolvePath(RunConfig.OutFile, &path) != kDosOk) path = RunConfig.OutFile;
    TextColor(140);
    ConsoleError("The database file " + FileAndPath(RunConfig.OutFile) +
                 " does not exist: create it as an empty file (touch " + path + ")");
    RestoreCursor();
    EndRun(kDosFileNotFound);
  }
  RecordFile database;
  RecordFileOpen(&database, RunConfig.OutFile, kDownloadRecordSize);
  const int64_t records = RecordFileSize(&database);
  RecordFileClose(&database);
  DirPass.FilesLeftToMatch = static_cast<int16_t>(records);
  RunTally.DatabaseRecords = records;
  ConsoleLog("Database " + RunConfig.OutFile + ": " + std::to_string(records) + " records");
}

// A count with no download folder to look in would find every file gone:
// the database and the bulletin are kept rather than written empty.
void RefuseCountWithoutFolders() {
  if (DownloadFoldersRead() > 0) return;
  TextColor(140);
  ConsoleError(
      "No DLFILE folder could be read: the download pass is not run, the database and "
      "the bulletin are left as they were");
  RestoreCursor();
  EndRun(kExitNoDownloadFolder);
}

// Processes one conference of the CONFS list.
void ProcessConference() {
  ReadConference();
  ReadDirectoryList();
  RefuseConferenceOutputClashes();
  if (DriverProgress.ConferenceIndex == 0) RefuseLaterConferenceClashes();
  ConsoleLog("Conference " + std::to_string(CurrentConferenceNumber()) + " (" +
             ConferenceInfo.ConferenceName + "): " + std::to_string(DirectoryList.size()) +
             " DIR files");
  if (DownloadPassDue() && !DriverProgress.DownloadPassDone) {
    RefuseCountWithoutFolders();
    DriverProgress.DownloadPassDone = true;
    DownloadPass();
    WriteHotFilesBulletin();
    WriteRecentBulletin();
    WriteDownloadPage();
    WriteDownloadDatabase(BuildDownloadTag);
    // The pass has just written the database anew: what is left to match is
    // what it wrote, not what the file held at start-up (a first run would
    // otherwise tag nothing, and a stale small count would stop the pass
    // before every record was found).
    DirPass.FilesLeftToMatch = static_cast<int16_t>(DownloadPassCounters.FilesWritten);
    RunTally.DatabaseRecords = DownloadPassCounters.FilesWritten;
  }
  RewriteDirFiles();
}

}  // namespace

void QuiboMain(int argc, char** argv) {
  InitFileLayer();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLineNotes notes;
  switch (ReadCommandLine(args, &notes)) {
    case CommandLineKind::kExport:
      // An export reads one file and prints it, as a filter does: it takes
      // none of a run's signal handling or end steps, so a signal ends it
      // at once.
      ExportDatabase(notes.export_format, RunConfig.ConfigPath);
    case CommandLineKind::kUsageError:
      RefuseUsage(notes.problem);
    case CommandLineKind::kHelp:
      PrintAndExit(UsageText());
    case CommandLineKind::kVersion:
      PrintAndExit({"quibo " + VersionNumber});
    case CommandLineKind::kNoConfig:
      RegisterDriverEndSteps();
      StartDatedLog("");
      TextColor(140);
      ConsoleWrite("\a");
      ConsoleError("Error...Config File not specified!");
      RestoreCursor();
      EndRun(kExitNoConfigArgument);
    case CommandLineKind::kRun:
      break;
  }
  InstallStopSignals();
  RegisterDriverEndSteps();
  if (RunConfig.PlainLog || RunConfig.Quiet) ConsoleSetMode(ConsoleMode::kPlain);
  ConsoleSetQuiet(RunConfig.Quiet);
  StartDatedLog(RunConfig.ConfigPath);
  // A switch mistyped would silently do nothing: it is named.
  for (const std::string& ignored : notes.ignored) {
    ConsoleError("ignored argument " + ignored + ": not a switch");
  }
  // A preview is set up before any file is opened, so nothing reaches the disk.
  if (RunConfig.Preview) StartPreview();

  TakeOverScreen();
  TextBackground(0);

  ReadConfiguration();
  // A preview writes nothing, so it may look at a board another run works on.
  if (!RunConfig.Preview) LockBoard();
  ReadBoardConfiguration();
  RefuseOutputClashes();
  StartCallerLog();

  switch (RecoverDatabase()) {
    case DatabaseRecovery::kInstalled:
      ConsoleLog(PreviewWording("Installed ", "Would install ") + DatabaseReadyName() +
                 ": the last run had finished its pass");
      break;
    case DatabaseRecovery::kDiscarded:
      ConsoleLog(PreviewWording("Deleted ", "Would delete ") + DatabaseReadyName() +
                 ": the last run stopped before its pass was done");
      break;
    case DatabaseRecovery::kNothing:
      break;
  }
  DecideDatabaseMode(HostNow());
  ConsoleLog(std::string("Download pass: ") + (RunConfig.RecreateDatabase ? "recreate the database"
                                               : RunConfig.UpdateDatabase ? "update the database"
                                                                          : "not due today"));

  DriverProgress.RunStartSeconds = DaySeconds();
  DriverProgress.ElapsedSeconds = DaySeconds() - DriverProgress.RunStartSeconds;

  ShowHeader();
  GoToXY(1, 24);
  TextColor(12);
  ConsoleWriteLine(RunConfig.BoardName + " - Dir File Processing.");

  MeasureDatabase();
  if (RunConfig.StripCounts) ConfirmStrip();
  StopIfAsked();

  for (size_t i = 0; i < ConferenceList.size(); ++i) {
    DriverProgress.ConferenceIndex = static_cast<int>(i);
    ProcessConference();
  }
  EndRun(AnyDirFileKept() ? kExitDirFileKept : kExitCompleted);
}
