/*
 * Copies a regular file into a newly created one through a 64 KiB buffer, then copies its access
 * and modification times and fsyncs it. Errors come back as DOS codes, and a failure after the
 * target was created removes it.
 */
#include "host/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_file.h"

namespace {

int LastError() {
  return DosErrorFromErrno(errno);
}

// Writes all of `count` bytes; false on any failure, a full disk included.
bool WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes counts as a full disk, so errno is set for LastError to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int CopyFileSynced(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return LastError();
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return kDosAccessDenied;
  }
  // O_EXCL makes an existing target fail here, before anything is written, so the final unlink
  // only ever removes a file this call created.
  const int out =
      open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, st.st_mode & 0777);
  if (out < 0) {
    const int err = LastError();
    close(in);
    return err;
  }
  int err = kDosOk;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !WriteAll(out, buf, static_cast<size_t>(n)))) {
      err = LastError();
      break;
    }
    if (n == 0) break;
  }
  if (err == kDosOk) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);  // a backup keeps its date; not worth failing over
    if (fsync(out) != 0) err = LastError();
  }
  if (close(out) != 0 && err == kDosOk) err = LastError();
  close(in);
  if (err != kDosOk) unlink(to.c_str());
  return err;
}
