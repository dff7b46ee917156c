// Catching the end of a run inside the process: the console's exit handler
// throws instead of ending the process, so a test can look at the exit code
// and at everything the run left (files, records, the screen and the log).
#pragma once

// What the exit handler throws; `code` is the process's exit code.
struct RunEnded {
  int code;
};

// The answer of CatchRunEnd when the body returned without ending the run.
constexpr int kRunNotEnded = -1;

// Makes every end of a run in this process throw RunEnded from now on (for a
// harness whose every call into the program sits inside CatchRunEnd).
void ThrowOnEveryRunEnd();

// Holds the throwing exit handler in place while it lives; afterwards the
// process ends as usual again (unless ThrowOnEveryRunEnd was called).
class RunEndCatcher {
 public:
  RunEndCatcher();
  ~RunEndCatcher();
  RunEndCatcher(const RunEndCatcher&) = delete;
  RunEndCatcher& operator=(const RunEndCatcher&) = delete;
};

// Runs `body`; answers the exit code the run ended with inside it (the
// display given back and the log complete, as ConsoleExit leaves them), or
// kRunNotEnded when it returned.
template <typename Body>
int CatchRunEnd(Body&& body) {
  RunEndCatcher catcher;
  try {
    body();
  } catch (const RunEnded& end) {
    return end.code;
  }
  return kRunNotEnded;
}
