/*
 * Picks 1 or 2 counting threads: QUIBO_THREADS set to exactly "1" or "2" decides, otherwise the
 * affinity mask does, and a failed mask query gives 1.
 */
#include "host/processors.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>

int HostCountingThreads(bool* chosen) {
  const char* wanted = std::getenv("QUIBO_THREADS");
  if (wanted != nullptr && (std::strcmp(wanted, "1") == 0 || std::strcmp(wanted, "2") == 0)) {
    *chosen = true;
    return wanted[0] - '0';
  }
  *chosen = false;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set) >= 2 ? 2 : 1;
}
