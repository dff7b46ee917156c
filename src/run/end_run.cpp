#include "run/end_run.h"

#include "console/console.h"
#include "run/exit_codes.h"
#include "run/run_state.h"
#include "app/run_summary.h"
#include "bbs/caller_log.h"
#include "counting/database.h"
#include "fileio/runtime_error.h"
#include "host/host_file.h"

namespace {

// Puts the cursor where it stood when the program started, on the whole screen.
void GoToStartPosition() {
  if (!Driver.start_saved) return;
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  GoToXY(Driver.StartColumn, Driver.StartRow);
}

}  // namespace

std::string AbnormalEndText(int code) {
  return "Program Ended abnormally... Error code " + std::to_string(code) + " returned.";
}

void EndRun(int code) {
  // A download pass stopped before its end leaves the earlier database.
  DiscardDatabaseWork();
  // A run whose DIR file had to be kept has still completed: it closes the
  // caller log like a normal end, but its closing line names the code.
  const bool completed = code == kExitCompleted || code == kExitDirFileKept;
  if (!completed) {
    GoToStartPosition();
    ConsoleMessage(AbnormalEndText(code));
    ConsoleExit(RunTimeExitCode(code));
  }
  TextColor(13);
  GoToStartPosition();
  ConsoleMessage(code == kExitCompleted ? "Program Completed Normally" : AbnormalEndText(code));
  if (RunConfig.CallerLog) FinishCallerLog(DirPass.TotalEntriesUpdated);
  RestoreCursor();
  // The database goes only when every tag was stripped (not after Quit, nor
  // when a DIR file kept its tags).
  if (code == kExitCompleted && RunConfig.StripCounts && !Driver.strip_quit &&
      !RunConfig.OutFile.empty()) {
    HostDelete(RunConfig.OutFile);  // a failure is of no consequence here
  }
  LogRunSummary();
  ConsoleExit(code);
}
