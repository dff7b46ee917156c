// The keyboard: a queue of keys fed by PushKey and by the terminal, and
// standard input in plain mode.
#include <cstdio>

#include "console/console.h"
#include "console/console_state.h"

bool KeyPressed() {
  ConsoleRuntime& rt = Runtime();
  if (rt.keys.empty()) TerminalPollKeys(false);
  ConsoleTick();
  return !rt.keys.empty();
}

int ReadKey() {
  ConsoleRuntime& rt = Runtime();
  if (rt.keys.empty()) TerminalPollKeys(true);
  if (!rt.keys.empty()) {
    const int key = rt.keys.front();
    rt.keys.pop_front();
    return key;
  }
  if (TerminalActive()) return TerminalWaitKey();
  if (rt.mode == ConsoleMode::kMemory) return -1;
  const int c = std::fgetc(InputStream());
  return c == EOF ? -1 : c;
}

void PushKey(int key) {
  Runtime().keys.push_back(key);
}
