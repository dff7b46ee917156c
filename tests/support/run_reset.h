// The one reset of everything a run leaves behind in the process, for tests,
// fuzz targets and benchmarks that run the program's routines many times.
#pragma once

// Back to the state of a freshly started process: the run records, the board
// layout, the file layer, the count store, the database file, the caller log,
// both passes and their screen counters, the preview overlay (off and
// empty), the fault seam, the memory and clock seams (the real clock and the
// system's memory figure), the multitasker detection, the out-of-memory
// handler, and the console: memory mode, standard streams, no exit report, a
// blank screen with an empty key queue and log. The console exit handler is
// left as it is (CatchRunEnd and ThrowOnEveryRunEnd own it).
void ResetRunWideState();
