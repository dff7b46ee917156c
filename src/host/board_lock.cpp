#include "host/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/clock.h"
#include "host/host_file.h"
#include "host/stop_signal.h"

namespace {

constexpr int kRetryStepMs = 100;

// The process id a lock file holds, or 0.
long HolderPid(int fd) {
  char text[32] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

// Writes this process's id into the held lock file, replacing what was there.
void WriteOwnPid(int fd) {
  const std::string text = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) != 0) return;  // the lock holds without the text
  if (pwrite(fd, text.data(), text.size(), 0) < 0) return;
}

}  // namespace

int HostLockBoard(const std::string& name, int wait_ms, BoardLock* lock, long* holder_pid) {
  *holder_pid = 0;
  std::string path;
  const int resolve_error = HostResolvePath(name, &path);
  if (resolve_error != kDosOk) return resolve_error;
  // Not blocking: a FIFO planted at the name must not hang the run here.
  const int fd =
      open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return errno == ELOOP ? kDosAccessDenied : DosErrorFromErrno(errno);
  struct stat st;
  // A second name for another file (a hard link) is refused like a symbolic
  // link: the pid written below must land in our own file only.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    close(fd);
    return kDosAccessDenied;
  }
  for (int waited = 0;; waited += kRetryStepMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    // A run asked to stop waits no more.
    if (errno != EWOULDBLOCK || waited >= wait_ms || StopSignal() != 0) {
      const int error = errno == EWOULDBLOCK ? kDosLockViolation : DosErrorFromErrno(errno);
      if (error == kDosLockViolation) *holder_pid = HolderPid(fd);
      close(fd);
      return error;
    }
    HostSleepMs(kRetryStepMs);
  }
  WriteOwnPid(fd);
  lock->fd = fd;
  return kDosOk;
}

void HostUnlockBoard(BoardLock* lock) {
  if (lock->fd < 0) return;
  close(lock->fd);  // closing the only descriptor lets go of the lock
  lock->fd = -1;
}
