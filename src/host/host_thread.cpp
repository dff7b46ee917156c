#include "host/host_thread.h"

#include <pthread.h>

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
  pthread_t id;
  if (pthread_create(&id, nullptr, RunThread, start) != 0) {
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
