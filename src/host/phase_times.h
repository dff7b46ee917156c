// Where a run's time goes, for the benchmark: with QUIBO_PHASE_TIMES naming a
// file, each phase the program marks is appended to it when the process ends,
// one line a run: "name=wall/cpu ..." in seconds, each the phase's own share
// (wall clock, and the CPU time of every thread of the process). The first
// phase runs from HostStartPhases to the first mark; the last ("rest") from
// the last mark to the exit. Without the variable a mark costs a test.
#pragma once

// Reads QUIBO_PHASE_TIMES and starts the first phase (once, at the start).
void HostStartPhases();
// Ends the phase running now and names it `name` (a literal: kept as given).
void HostMarkPhase(const char* name);
