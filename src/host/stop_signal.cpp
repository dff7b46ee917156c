/*
 * Notes the first SIGINT, SIGTERM or SIGHUP in a flag that the run polls. A second one runs the
 * last action and ends the process with the signal's default action. Install saves each previous
 * action, and Restore puts back only those that Install replaced. The exit-code helpers add 128 to
 * the noted signal.
 */
#include "host/stop_signal.h"

#include <signal.h>

#include <cstring>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Must match the number of entries in kStopSignals, since the loops and both arrays below are
// sized by it.
constexpr int kStopSignalCount = 3;

// volatile sig_atomic_t is the type a handler may write and normal code read without tearing.
volatile sig_atomic_t g_stop_signal = 0;
void (*volatile g_last_action)() = nullptr;

// Indexed like kStopSignals; g_installed marks the slots actually replaced, so a second Install
// skips them and Restore leaves untouched signals alone.
struct sigaction g_old_actions[kStopSignalCount];
bool g_installed[kStopSignalCount] = {};

// Keeps the first signal and ignores which signal comes second: any second one ends the process.
void OnStopSignal(int sig) {
  if (g_stop_signal == 0) {
    g_stop_signal = sig;
    return;
  }
  // Asked twice: the run did not stop soon enough.
  if (g_last_action != nullptr) g_last_action();
  // Resetting to the default first makes the raised signal end the process instead of entering
  // this handler again.
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with the default action when the handler returns
}

}  // namespace

void InstallStopSignals() {
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (g_installed[i]) continue;
    struct sigaction old;
    if (sigaction(kStopSignals[i], nullptr, &old) != 0) continue;
    // A signal ignored at start-up, as under nohup, is left ignored and never marked installed.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read ends
    if (sigaction(kStopSignals[i], &action, &g_old_actions[i]) == 0) g_installed[i] = true;
  }
}

void RestoreStopSignals() {
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (!g_installed[i]) continue;
    sigaction(kStopSignals[i], &g_old_actions[i], nullptr);
    g_installed[i] = false;
  }
}

int StopSignal() {
  return g_stop_signal;
}

void RequestStop(int signal) {
  g_stop_signal = signal;
}

void ResetStopSignal() {
  g_stop_signal = 0;
}

std::string StopSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

int StopExitCode(int signal) {
  return 128 + signal;
}

int AbortExitCode(int esc_code) {
  const int signal = StopSignal();
  return signal != 0 ? StopExitCode(signal) : esc_code;
}

void SetLastStopAction(void (*action)()) {
  g_last_action = action;
}
