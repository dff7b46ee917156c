#include "run/end_run.h"

#include <vector>

#include "console/console.h"
#include "fileio/runtime_error.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

struct RegisteredStep {
  EndStepKind kind;
  EndStep step;
  bool done = false;
};

// The steps of the run, in the order registered.
std::vector<RegisteredStep> g_end_steps;

// Runs the steps of `kind` not yet run. A step is marked before it runs, so
// a step that ends the run itself (a failed write) is not run again.
void RunEndSteps(EndStepKind kind, int code) {
  for (size_t i = 0; i < g_end_steps.size(); ++i) {
    if (g_end_steps[i].kind != kind || g_end_steps[i].done) continue;
    g_end_steps[i].done = true;
    g_end_steps[i].step(code);
  }
}

// Puts the cursor where it stood when the program started, on the whole screen.
void GoToStartPosition() {
  if (!DriverProgress.StartSaved) return;
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  GoToXY(DriverProgress.StartColumn, DriverProgress.StartRow);
}

}  // namespace

void RegisterEndStep(EndStepKind kind, EndStep step) {
  for (RegisteredStep& registered : g_end_steps) {
    if (registered.kind == kind && registered.step == step) {
      registered.done = false;  // work begun again needs its step again
      return;
    }
  }
  g_end_steps.push_back(RegisteredStep{kind, step});
}

void ResetEndSteps() {
  g_end_steps.clear();
}

std::string AbnormalEndText(int code) {
  // The code the process really ends with, as a batch file sees it.
  return "Program Ended abnormally... Error code " + std::to_string(RunTimeExitCode(code)) +
         " returned.";
}

void EndRun(int code) {
  RunEndSteps(EndStepKind::kDiscardWork, code);
  // A run whose DIR file had to be kept has still completed: it finishes
  // like a normal end, but its closing line names the code.
  const bool completed = code == kExitCompleted || code == kExitDirFileKept;
  if (!completed) {
    GoToStartPosition();
    ConsoleError(AbnormalEndText(code));
    ConsoleExit(RunTimeExitCode(code));
  }
  TextColor(13);
  GoToStartPosition();
  if (code == kExitCompleted) {
    ConsoleMessage("Program Completed Normally");
  } else {
    ConsoleError(AbnormalEndText(code));
  }
  RunEndSteps(EndStepKind::kFinishLogs, code);
  RunEndSteps(EndStepKind::kFinishFiles, code);
  RunEndSteps(EndStepKind::kReport, code);
  RestoreCursor();
  ConsoleExit(code);
}

void EndRunSilently(int exit_code) {
  RunEndSteps(EndStepKind::kDiscardWork, exit_code);
  ConsoleExit(exit_code);
}

void InstallRunEnd() {
  SetRunTimeErrorEnd(EndRunSilently);
}
