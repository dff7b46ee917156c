// A second thread of the process, without exceptions: a thread that cannot be
// started is an answer, not an abort, so that the caller can do the work on
// its own thread instead.
#pragma once

struct HostThread {
  unsigned long id = 0;  // the system's thread, when started
  bool started = false;
};

// Starts `run(arg)` on a new thread, with every signal blocked on it; false
// (nothing started) when the system refuses one.
bool HostStartThread(void (*run)(void*), void* arg, HostThread* thread);
// Waits for a started thread to end.
void HostJoinThread(HostThread* thread);
// Lets a started thread go on alone: it is never waited for.
void HostDetachThread(HostThread* thread);
