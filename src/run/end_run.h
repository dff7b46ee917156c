// The one way a run ends.
//
// Every end of a run goes through here: the normal end, the ends the passes
// choose (ESC, a missing file), a run-time error after its box, and the end
// after --help or --version. Work that must be undone or finished when the run
// ends belongs to the level that began it; that level registers a step here
// (RegisterEndStep), so this level never calls up into the levels above it.
#pragma once

#include <string>

// The kinds of end-of-run steps, in the order they run.
enum class EndStepKind {
  kDiscardWork,  // every end: a file left half-made by an unfinished step goes
  kFinishLogs,   // completed runs: the board's logs get their closing lines
  kFinishFiles,  // completed runs: files the finished run no longer needs go
  kReport,       // completed runs: the run's report (after the closing line)
};

// A step gets the run's exit code (before RunTimeExitCode maps it).
using EndStep = void (*)(int code);

// Adds `step` to the steps of `kind`; a step already registered with that
// kind is not added twice, but armed again when it has run (its work has
// begun again). Steps of one kind run in the order registered, each at most
// once per arming, even when a step itself ends the run.
void RegisterEndStep(EndStepKind kind, EndStep step);

// Forgets every registered step (a new run).
void ResetEndSteps();

// Ends the run with `code` (0 to 255); never returns. The kDiscardWork steps
// run first, on every end. Then:
//  - Non-zero: at the start-up cursor position (when it was noted), the line
//    "Program Ended abnormally... Error code N returned." in the current colour.
//  - Zero: "Program Completed Normally" in light magenta at the start-up
//    cursor position, then the steps of kFinishLogs, kFinishFiles and kReport
//    in that order, and the cursor restored.
//  - 91 (completed, but a DIR file was kept as it was): as zero, with the
//    abnormal-end line instead.
// Then the terminal is given back and the process exits with `code` (a
// non-zero code through RunTimeExitCode, so that it never ends as 0).
[[noreturn]] void EndRun(int code);

// Ends the run with `exit_code` and no closing line: the kDiscardWork steps,
// then the terminal given back and the process ended. For a run-time error,
// whose box is its message, and for --help and --version.
[[noreturn]] void EndRunSilently(int exit_code);

// Sends run-time errors (fileio's RunTimeError) through EndRunSilently, so
// that they too run the kDiscardWork steps. The driver calls it at start-up;
// ResetRunState does too.
void InstallRunEnd();

// The text of the abnormal-end line for `code`.
std::string AbnormalEndText(int code);
