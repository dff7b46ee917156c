// Running out of memory while a file is processed: the out-of-memory end
// (exit 89) with the file named, never an abort. The download pass has its
// own handler (count_store.h); this one guards the files read later, whose
// lines are kept whole however long they are.
#pragma once

#include <string>

// From now on until EndMemoryGuard, an allocation that fails ends the run:
// memory held back for it is given up, then the line
// "Need more memory to process <file>!" and EndRun(kExitOutOfMemory). A
// failure while that end itself allocates aborts as before. Calling it again
// only changes the file named.
void GuardMemoryFor(const std::string& file);

// Puts back the handler that was in place before GuardMemoryFor and gives
// the held-back memory up. Does nothing without a guard.
void EndMemoryGuard();
