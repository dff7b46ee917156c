#include "host/host_thread.h"

#include <pthread.h>
#include <signal.h>

namespace {

struct Start {
  void (*run)(void*);
  void* arg;
};

void* RunThread(void* start) {
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  s.run(s.arg);
  return nullptr;
}

}  // namespace

bool HostStartThread(void (*run)(void*), void* arg, HostThread* thread) {
  thread->started = false;
  Start* start = new Start{run, arg};
  // The new thread starts with every signal blocked (it inherits the mask),
  // so that the stop signals' handlers run on the program's own thread.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t id;
  const int error = pthread_create(&id, nullptr, RunThread, start);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) {
    delete start;
    return false;
  }
  thread->id = static_cast<unsigned long>(id);
  thread->started = true;
  return true;
}

void HostJoinThread(HostThread* thread) {
  if (!thread->started) return;
  pthread_join(static_cast<pthread_t>(thread->id), nullptr);
  thread->started = false;
}

void HostDetachThread(HostThread* thread) {
  if (!thread->started) return;
  pthread_detach(static_cast<pthread_t>(thread->id));
  thread->started = false;
}
