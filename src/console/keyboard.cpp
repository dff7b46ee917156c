// The keyboard: a queue of keys fed by PushKey and by the terminal, and
// standard input in plain mode.
#include <cstdio>

#include "console/console.h"
#include "console/console_state.h"
#include "host/stop_signal.h"

namespace {

constexpr int kEscKey = 27;

}  // namespace

// Answers true while any stop signal is pending, but logs a signal only when it differs from
// stop_logged. Repeated polls during the same stop therefore add no more log lines, and
// ResetScreen sets stop_logged back to 0.
bool ConsoleStopRequested() {
  const int signal = StopSignal();
  if (signal == 0) return false;
  ConsoleRuntime& rt = Runtime();
  if (rt.stop_logged != signal) {
    rt.stop_logged = signal;
    ConsoleLog(StopSignalName(signal) + " received: the run stops here");
  }
  return true;
}

bool KeyPressed() {
  if (ConsoleStopRequested()) return true;
  ConsoleRuntime& rt = Runtime();
  // The terminal is asked for keys only when the queue is empty, and without `now` it may skip the
  // poll. Asking never removes a key from the queue.
  if (rt.keys.empty()) TerminalPollKeys(false);
  ConsoleTick();
  return !rt.keys.empty();
}

int ReadKey() {
  if (ConsoleStopRequested()) return kEscKey;
  ConsoleRuntime& rt = Runtime();
  if (rt.keys.empty()) TerminalPollKeys(true);
  if (!rt.keys.empty()) {
    const int key = rt.keys.front();
    rt.keys.pop_front();
    return key;
  }
  int key = -1;
  if (TerminalActive()) {
    key = TerminalWaitKey();
  } else if (rt.mode != ConsoleMode::kMemory) {
    const int c = std::fgetc(InputStream());
    key = c == EOF ? -1 : c;
  }
  // A stop signal that arrives during the wait turns whatever was read into ESC.
  return ConsoleStopRequested() ? kEscKey : key;
}

void PushKey(int key) {
  Runtime().keys.push_back(key);
}
