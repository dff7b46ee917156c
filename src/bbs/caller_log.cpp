#include "bbs/caller_log.h"

#include <cstdio>

#include "base/numbers.h"
#include "base/text.h"
#include "bbs/board_config.h"
#include "console/console.h"
#include "fileio/file_names.h"
#include "fileio/io_error.h"
#include "fileio/runtime_error.h"
#include "fileio/text_file.h"
#include "host/clock.h"
#include "run/end_run.h"
#include "run/run_state.h"

std::string StartTimeText;

namespace {

constexpr int16_t kCallerLogWidth = 62;
// The run-time library's code for a text-file write that did not store all
// its bytes.
constexpr int kDiskWriteError = 101;

TextFileRecord& CallerLogFile() {
  static TextFileRecord file;
  return file;
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

std::string DateText(const LocalDateTime& now) {
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + TwoDigits(now.year % 100);
}

std::string TimeText(const LocalDateTime& now) {
  return "(" + TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ")";
}

// The caller log's part of a completed run's end: its closing lines, with the
// number of entries the DIR pass updated.
void FinishCallerLogAtEnd(int /*code*/) {
  if (RunConfig.CallerLog) FinishCallerLog(DirPass.TotalEntriesUpdated);
}

}  // namespace

std::string CallerLogDateText() {
  return DateText(HostNow());
}

std::string CallerLogTimeText() {
  return TimeText(HostNow());
}

bool CallerLogOpen() {
  return CallerLogFile().mode == TextMode::kOutput;
}

void StartCallerLog() {
  const LocalDateTime now = HostNow();
  const std::string date = DateText(now);
  StartTimeText = TimeText(now);
  if (!RunConfig.CallerLog) return;
  RequireBoardLine(kCallerLogLine, RunConfig.CallerLogPath, "the caller log's path");
  RegisterEndStep(EndStepKind::kFinishLogs, FinishCallerLogAtEnd);

  TextFileRecord& file = CallerLogFile();
  AssignShared(&file, RunConfig.CallerLogPath);
  TextAppend(&file);
  const int code = TextResult(&file);
  if (code != 0) {
    ConsoleError(IoErrorText(static_cast<int16_t>(code)) + " " +
                 FileAndPath(RunConfig.CallerLogPath));
    RestoreCursor();
    EndRun(code);
  }
  WriteCallerLogLine(date + " " + StartTimeText + " " + VersionText + " DL/Count Processing.");
}

void WriteCallerLogLine(std::string_view text) {
  if (!RunConfig.CallerLog || !CallerLogOpen()) return;
  TextFileRecord& file = CallerLogFile();
  TextWriteLine(&file, PadRight(text, kCallerLogWidth));
  TextFlush(&file);
  // The shared driver reports a failed write on the console and goes on; the
  // record remembers it. A caller-log line that did not reach the disk stops
  // the run as the run time stops on any failed text-file write.
  if (file.write_failed) RunTimeError(kDiskWriteError, RunConfig.CallerLogPath);
  const int code = TextResult(&file);
  if (code != 0) RunTimeError(code, RunConfig.CallerLogPath);
}

void FinishCallerLog(uint16_t total_entries_updated) {
  if (!CallerLogOpen()) return;
  const LocalDateTime now = HostNow();
  // The count is unsigned: a run with more than 32767 updates shows it whole.
  WriteCallerLogLine("      " + WordText(total_entries_updated) + " Total Records Updated.");
  WriteCallerLogLine(DateText(now) + " " + TimeText(now) + " " + VersionText +
                     " Processing Completed");
  WriteCallerLogLine(std::string(kCallerLogWidth, '*'));
  TextFileRecord& file = CallerLogFile();
  TextClose(&file);
  if (file.write_failed) RunTimeError(kDiskWriteError, RunConfig.CallerLogPath);
  const int code = TextResult(&file);
  if (code != 0) RunTimeError(code, RunConfig.CallerLogPath);
}

void ResetCallerLog() {
  TextFileRecord& file = CallerLogFile();
  if (CallerLogOpen()) TextClose(&file);
  TextResult(&file);
  file.mode = TextMode::kUnassigned;
  file.write_failed = false;
  StartTimeText.clear();
}
