// Stopping a run from outside: SIGTERM (a service manager, kill), SIGINT
// (Ctrl-C) and SIGHUP (the terminal closed).
//
// The first of these signals only notes that the run is to stop; the run then
// stops at its next point where ESC is looked for, with what ESC does there
// (the work file deleted, the terminal given back), and ends with
// StopExitCode. A second signal, for a run that does not come to such a point
// soon enough, ends the process at once with the signal's default action,
// after giving back the terminal (SetLastStopAction).
#pragma once

#include <string>

// Handles the three signals from now on; one that the caller has set to be
// ignored (nohup) stays ignored. A system call the signal interrupts is not
// restarted, so a wait for input ends too.
void InstallStopSignals();
// Gives the three signals back the handling they had before.
void RestoreStopSignals();

// The signal that asked the run to stop, or 0.
int StopSignal();
// Notes `signal` as the handler does (tests, and a stop asked for otherwise).
void RequestStop(int signal);
// Forgets a noted signal (a new run in tests).
void ResetStopSignal();

// "SIGTERM", "SIGINT", "SIGHUP", else "signal N".
std::string StopSignalName(int signal);
// The exit code of a run stopped by `signal`: 128 + its number, as a shell
// reports a program that a signal ended (130 SIGINT, 143 SIGTERM, 129 SIGHUP).
int StopExitCode(int signal);
// `esc_code` when no stop signal came, else StopExitCode of it: the code of an
// abort at a point where ESC is looked for.
int AbortExitCode(int esc_code);

// `action` runs in the handler of a second signal, before the process ends:
// it gives the terminal back. Null for none.
void SetLastStopAction(void (*action)());
