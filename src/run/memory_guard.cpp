#include "run/memory_guard.h"

#include <cstddef>
#include <new>

#include "console/console.h"
#include "run/end_run.h"
#include "run/exit_codes.h"

namespace {

// Held back while a file is guarded, so that the message and the end of the
// run (its steps, the closing line) can still allocate.
constexpr size_t kReserveBytes = 256 * 1024;

struct MemoryGuard {
  bool active = false;
  std::new_handler previous = nullptr;
  char* reserve = nullptr;
  std::string file;
};

MemoryGuard guard;

void OnFailedAllocation() {
  delete[] guard.reserve;
  guard.reserve = nullptr;
  // A second failure while the end is written throws instead of coming
  // back here.
  std::set_new_handler(nullptr);
  ConsoleWriteLine();
  ConsoleWrite("\x07");
  ConsoleError("Need more memory to process " + guard.file + "!");
  RestoreCursor();
  EndRun(kExitOutOfMemory);
}

}  // namespace

void GuardMemoryFor(const std::string& file) {
  guard.file = file;
  if (guard.active) return;
  if (guard.reserve == nullptr) guard.reserve = new (std::nothrow) char[kReserveBytes];
  guard.previous = std::set_new_handler(OnFailedAllocation);
  guard.active = true;
}

void EndMemoryGuard() {
  if (!guard.active) return;
  std::set_new_handler(guard.previous);
  guard.previous = nullptr;
  guard.active = false;
  delete[] guard.reserve;
  guard.reserve = nullptr;
}
