// Fault seam of the host layer: counts calls per operation and fails armed ones.
#include "host/host_fault.h"

#include <mutex>

namespace {

constexpr int kOpCount = static_cast<int>(HostOp::kCount);

// One armed failure of an operation: calls numbered first_call .. first_call +
// times - 1 (counted since the last reset) fail with `error`.
struct ArmedFault {
  bool armed = false;
  int64_t first_call = 0;
  int times = 0;  // < 0: for ever
  int error = 0;
};

struct FaultState {
  int64_t calls[kOpCount] = {};
  ArmedFault faults[kOpCount];
  int64_t action_call[kOpCount] = {};  // 0: no action armed
  std::function<void()> actions[kOpCount];
  bool disk_full_armed = false;
  int64_t disk_full_from_write = 0;  // write call number from which writes store nothing
};

FaultState g_faults;
// Calls may come from two threads at once (the download pass's readers); an
// action may itself call the host layer.
std::recursive_mutex g_faults_lock;

int Index(HostOp op) {
  const int i = static_cast<int>(op);
  return i >= 0 && i < kOpCount ? i : -1;
}

}  // namespace

void HostFailNth(HostOp op, int nth, int error, int times) {
  const std::lock_guard<std::recursive_mutex> hold(g_faults_lock);
  const int i = Index(op);
  if (i < 0) return;
  ArmedFault& f = g_faults.faults[i];
  f.armed = times != 0 && error != 0;
  f.first_call = g_faults.calls[i] + (nth < 1 ? 1 : nth);
  f.times = times;
  f.error = error;
}

void HostDiskFullAfter(int nth_write) {
  const std::lock_guard<std::recursive_mutex> hold(g_faults_lock);
  g_faults.disk_full_armed = true;
  g_faults.disk_full_from_write =
      g_faults.calls[static_cast<int>(HostOp::kWrite)] + (nth_write < 1 ? 1 : nth_write);
}

void HostRunBefore(HostOp op, int nth, std::function<void()> action) {
  const std::lock_guard<std::recursive_mutex> hold(g_faults_lock);
  const int i = Index(op);
  if (i < 0) return;
  g_faults.action_call[i] = g_faults.calls[i] + (nth < 1 ? 1 : nth);
  g_faults.actions[i] = std::move(action);
}

void HostResetFaults() {
  const std::lock_guard<std::recursive_mutex> hold(g_faults_lock);
  g_faults = FaultState{};
}

int64_t HostCallCount(HostOp op) {
  const std::lock_guard<std::recursive_mutex> hold(g_faults_lock);
  const int i = Index(op);
  return i < 0 ? 0 : g_faults.calls[i];
}

int HostFaultCheck(HostOp op) {
  const std::lock_guard<std::recursive_mutex> hold(g_faults_lock);
  const int i = Index(op);
  if (i < 0) return 0;
  const int64_t call = ++g_faults.calls[i];
  if (g_faults.action_call[i] == call) {
    g_faults.action_call[i] = 0;
    std::function<void()> action = std::move(g_faults.actions[i]);
    g_faults.actions[i] = nullptr;
    if (action) action();
  }
  const ArmedFault& f = g_faults.faults[i];
  if (!f.armed || call < f.first_call) return 0;
  if (f.times >= 0 && call >= f.first_call + f.times) return 0;
  return f.error;
}

bool HostDiskFull() {
  return g_faults.disk_full_armed &&
         g_faults.calls[static_cast<int>(HostOp::kWrite)] >= g_faults.disk_full_from_write;
}
