// The board's lock: an advisory lock (flock) on a small file beside the
// database, so that two runs never work on one board at the same time (cron
// and a run by hand). The kernel lets go of the lock when the process ends,
// however it ends, so a killed run never blocks the next one.
#pragma once

#include <string>

struct BoardLock {
  int fd = -1;  // the open lock file while the lock is held
};

// Takes the exclusive lock on the file `name` (a DOS or Linux name; created
// with mode 0644 when missing, never opened through a symbolic link, and
// never a file other than a regular one), trying again every 100 ms while
// another process holds it, for at most `wait_ms` in all. Once held, the
// file holds this process's id as text, so that a run that finds the board
// busy can name the run it waits for.
// Answers 0 with `lock` holding it; kDosLockViolation when another process
// still holds it after the wait, with *holder_pid that process's id as its
// lock file says (0 when it says none); another DOS error when the file
// cannot be opened, and kDosAccessDenied for a symbolic link, a file with a
// second name (a hard link) or anything but a regular file.
int HostLockBoard(const std::string& name, int wait_ms, BoardLock* lock, long* holder_pid);

// Lets go of the lock (the file stays); nothing when none is held.
void HostUnlockBoard(BoardLock* lock);
