/*
 * Times named phases of a run by wall clock and process CPU, and appends them as one line to the
 * file QUIBO_PHASE_TIMES names when the process exits. HostStartPhases reads the variable once,
 * sets the baseline and registers WritePhases with atexit. Each HostMarkPhase stores the time
 * since the previous mark and moves the baseline forward.
 */
#include "host/phase_times.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxPhases = 32;

struct Phase {
  const char* name;
  double wall;
  double cpu;
};

struct PhaseLog {
  bool checked = false;
  const char* file = nullptr;  // QUIBO_PHASE_TIMES, or nullptr: marks do nothing
  double last_wall = 0;
  double last_cpu = 0;
  int count = 0;
  Phase phases[kMaxPhases];
};
PhaseLog g_phases;

double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void WritePhases() {
  PhaseLog& log = g_phases;
  // Closes the final phase as "rest"; once 32 phases are stored, this one is dropped.
  HostMarkPhase("rest");
  std::FILE* f = std::fopen(log.file, "a");
  if (f == nullptr) return;
  for (int i = 0; i < log.count; ++i) {
    std::fprintf(f, "%s%s=%.4f/%.4f", i == 0 ? "" : " ", log.phases[i].name, log.phases[i].wall,
                 log.phases[i].cpu);
  }
  std::fprintf(f, "\n");
  std::fclose(f);
}

}  // namespace

void HostStartPhases() {
  PhaseLog& log = g_phases;
  if (log.checked) return;
  log.checked = true;
  log.file = std::getenv("QUIBO_PHASE_TIMES");
  if (log.file == nullptr || *log.file == '\0') {
    log.file = nullptr;
    return;
  }
  log.last_wall = Seconds(CLOCK_MONOTONIC);
  log.last_cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  std::atexit(WritePhases);
}

void HostMarkPhase(const char* name) {
  PhaseLog& log = g_phases;
  // Without the variable, or before HostStartPhases, file is null and a mark costs only this test.
  if (log.file == nullptr || log.count == kMaxPhases) return;
  const double wall = Seconds(CLOCK_MONOTONIC);
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  log.phases[log.count++] = Phase{name, wall - log.last_wall, cpu - log.last_cpu};
  log.last_wall = wall;
  log.last_cpu = cpu;
}
