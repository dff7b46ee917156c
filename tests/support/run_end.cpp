/*
 * Swaps the console's exit handler for one that throws RunEnded carrying the exit code.
 */
#include "support/run_end.h"

#include "console/console.h"

namespace {

bool g_always = false;

[[noreturn]] void ThrowRunEnded(int code) {
  throw RunEnded{code};
}

}  // namespace

void ThrowOnEveryRunEnd() {
  g_always = true;
  ConsoleSetExitHandler(ThrowRunEnded);
}

RunEndCatcher::RunEndCatcher() {
  ConsoleSetExitHandler(ThrowRunEnded);
}

RunEndCatcher::~RunEndCatcher() {
  // The flag set by ThrowOnEveryRunEnd keeps the throwing handler in place after every catcher
  // goes.
  if (!g_always) ConsoleSetExitHandler(nullptr);
}
