// Handle-based file operations: open, create, read, write, seek, close, sync,
// truncate and setting a file's date.
#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_time.h"
#include "host/host_fault.h"
#include "host/preview_overlay.h"

namespace {

// Call right after the failing system call, before anything else can change errno.
int LastError() {
  return DosErrorFromErrno(errno);
}

// No room for more bytes: the disk or the quota is full, or the file has
// reached the largest size it may have (a file-size limit such as ulimit -f,
// or the file system's own maximum). DOS knows only the full disk for all of
// them: the write comes back short.
bool IsFull(int err) {
  // These three errno values make HostWrite stop short and report success rather than an error.
  return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// Packs device, inode, size and modification time in nanoseconds; for example, 700669806 s and 5
// ns give 700669806000000005.
HostFileStamp StampOf(const struct stat& st) {
  HostFileStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

// Answers an all-zero stamp for overlay handles and whenever the preview overlay is active. It
// counts no call on the fault seam.
int HostStampOf(int handle, HostFileStamp* stamp) {
  *stamp = HostFileStamp{};
  if (PreviewOverlayActive() || IsOverlayHandle(handle)) return kDosOk;
  if (handle < 0) return kDosBadHandle;
  struct stat st;
  if (fstat(handle, &st) != 0) return LastError();
  *stamp = StampOf(st);
  return kDosOk;
}

int HostStampAt(const std::string& name, HostFileStamp* stamp) {
  *stamp = HostFileStamp{};
  // The fault check comes before the overlay test, so an armed kStat fault fails even during a
  // preview.
  if (const int fault = HostFaultCheck(HostOp::kStat)) return fault;
  if (PreviewOverlayActive()) return kDosOk;
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return LastError();
  *stamp = StampOf(st);
  return kDosOk;
}

// Access codes are 0 read, 1 write and 2 read and write. Any other code fails with
// kDosBadAccessCode after the call has already been counted.
int HostOpen(const std::string& name, int access, int* handle) {
  *handle = -1;
  if (const int fault = HostFaultCheck(HostOp::kOpen)) return fault;
  int flags = 0;
  switch (access) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return kDosBadAccessCode;
  }
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  if (PreviewOverlayActive()) return OverlayOpen(path, access, handle);
  // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever.
  int fd;
  do {
    fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  // ENXIO is what a nonblocking write-only open of a FIFO with no reader gives, so it is reported
  // as a file DOS cannot open.
  if (fd < 0) return errno == ENXIO ? kDosNotRegularFile : LastError();
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = LastError();
    close(fd);
    return err;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    // DOS does not open folders as files; other kinds it does not know.
    return S_ISDIR(st.st_mode) ? kDosAccessDenied : kDosNotRegularFile;
  }
  // O_NONBLOCK was only for the open. Clearing it makes reads and writes on the handle wait as on
  // an ordinary file.
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int err = LastError();
    close(fd);
    return err;
  }
  *handle = fd;
  return kDosOk;
}

// stat follows symbolic links, so a link to a regular file is not special. An unresolvable or
// missing name answers false.
bool HostIsSpecialFile(const std::string& name) {
  std::string path;
  if (HostResolvePath(name, &path) != kDosOk) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Truncates an existing file to zero, keeping its inode, or creates one with mode 0666 less the
// umask.
int HostCreate(const std::string& name, int* handle) {
  *handle = -1;
  if (const int fault = HostFaultCheck(HostOp::kCreate)) return fault;
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  if (PreviewOverlayActive()) return OverlayCreate(path, handle);
  int fd;
  do {
    fd = open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastError();
  *handle = fd;
  return kDosOk;
}

// Unlike HostCreate, this always makes a new inode and reports its device and inode in `id`.
// During a preview, `id` stays zeroed.
int HostCreateWork(const std::string& name, int* handle, HostFileId* id) {
  *handle = -1;
  *id = HostFileId{};
  if (const int fault = HostFaultCheck(HostOp::kCreate)) return fault;
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  if (PreviewOverlayActive()) return OverlayCreate(path, handle);
  struct stat old;
  // lstat does not follow links, so a symbolic link, folder or device at the name is refused
  // rather than replaced. A regular file is removed first, and ENOENT is tolerated in case it
  // vanished meanwhile.
  if (lstat(path.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return kDosAccessDenied;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return LastError();
  }
  int fd;
  do {
    // O_EXCL with O_NOFOLLOW fails if anything appeared at the name after the unlink, rather than
    // opening it.
    fd = open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastError();
  struct stat mine;
  if (fstat(fd, &mine) != 0) {
    const int err = LastError();
    close(fd);
    return err;
  }
  id->device = static_cast<uint64_t>(mine.st_dev);
  id->inode = static_cast<uint64_t>(mine.st_ino);
  *handle = fd;
  return kDosOk;
}

// Loops until `count` bytes arrive, so `got` falls short only at end of file or when an error
// follows some data.
int HostRead(int handle, void* buffer, int32_t count, int32_t* got) {
  *got = 0;
  if (const int fault = HostFaultCheck(HostOp::kRead)) return fault;
  if (handle < 0) return kDosBadHandle;
  if (count < 0) return kDosAccessDenied;
  if (IsOverlayHandle(handle)) return OverlayRead(handle, buffer, count, got);
  char* out = static_cast<char*>(buffer);
  int32_t total = 0;
  while (total < count) {
    const ssize_t n = read(handle, out + total, static_cast<size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (total > 0) break;  // report what arrived; the error shows on the next read
      return LastError();
    }
    if (n == 0) break;
    total += static_cast<int32_t>(n);
  }
  *got = total;
  return kDosOk;
}

// pread reads at `offset + total` without moving the handle's file position. Overlay handles are
// refused with kDosAccessDenied.
int HostReadAt(int handle, int64_t offset, void* buffer, int32_t count, int32_t* got) {
  *got = 0;
  if (const int fault = HostFaultCheck(HostOp::kRead)) return fault;
  if (handle < 0) return kDosBadHandle;
  if (count < 0 || offset < 0 || IsOverlayHandle(handle)) return kDosAccessDenied;
  char* out = static_cast<char*>(buffer);
  int32_t total = 0;
  while (total < count) {
    const ssize_t n = pread(handle, out + total, static_cast<size_t>(count - total),
                            static_cast<off_t>(offset + total));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (total > 0) break;
      return LastError();
    }
    if (n == 0) break;
    total += static_cast<int32_t>(n);
  }
  *got = total;
  return kDosOk;
}

// A full disk shows as kDosOk with fewer bytes written than asked, down to 0.
int HostWrite(int handle, const void* buffer, int32_t count, int32_t* written) {
  *written = 0;
  if (const int fault = HostFaultCheck(HostOp::kWrite)) return fault;
  if (handle < 0) return kDosBadHandle;
  if (count < 0) return kDosAccessDenied;
  // This follows the fault check, which has already counted this write, so HostDiskFullAfter(n)
  // cuts from the n-th write after arming.
  if (HostDiskFull()) return kDosOk;
  if (IsOverlayHandle(handle)) return OverlayWrite(handle, buffer, count, written);
  const char* in = static_cast<const char*>(buffer);
  int32_t total = 0;
  while (total < count) {
    const ssize_t n = write(handle, in + total, static_cast<size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk is a short write without an error, as under DOS; so is
      // any failure after part of the data went out.
      if (IsFull(errno) || total > 0) break;
      return LastError();
    }
    if (n == 0) break;
    total += static_cast<int32_t>(n);
  }
  *written = total;
  return kDosOk;
}

// Sets O_APPEND, so every later write lands at the current end even if another process grows the
// file. It is counted as a seek.
int HostAppendAtEnd(int handle) {
  if (const int fault = HostFaultCheck(HostOp::kSeek)) return fault;
  if (handle < 0) return kDosBadHandle;
  if (IsOverlayHandle(handle)) return OverlayAppendAtEnd(handle);
  const int flags = fcntl(handle, F_GETFL);
  if (flags < 0 || fcntl(handle, F_SETFL, flags | O_APPEND) != 0) return LastError();
  return kDosOk;
}

// The DOS method 0 seeks from the start, 1 from the current position and 2 from the end. An
// unknown method fails before the overlay is consulted.
int HostSeek(int handle, int64_t offset, int method, int64_t* position) {
  if (const int fault = HostFaultCheck(HostOp::kSeek)) return fault;
  if (handle < 0) return kDosBadHandle;
  int whence;
  switch (method) {
    case 0:
      whence = SEEK_SET;
      break;
    case 1:
      whence = SEEK_CUR;
      break;
    case 2:
      whence = SEEK_END;
      break;
    default:
      return kDosInvalidFunction;
  }
  if (IsOverlayHandle(handle)) return OverlaySeek(handle, offset, method, position);
  const off_t pos = lseek(handle, static_cast<off_t>(offset), whence);
  if (pos < 0) return LastError();
  *position = static_cast<int64_t>(pos);
  return kDosOk;
}

int HostClose(int handle) {
  if (const int fault = HostFaultCheck(HostOp::kClose)) return fault;
  if (handle < 0) return kDosBadHandle;
  if (IsOverlayHandle(handle)) return OverlayClose(handle);
  // Linux releases the descriptor even when close reports EINTR, so it is
  // never retried.
  if (close(handle) != 0 && errno != EINTR) return LastError();
  return kDosOk;
}

int HostSync(int handle) {
  if (const int fault = HostFaultCheck(HostOp::kSync)) return fault;
  if (handle < 0) return kDosBadHandle;
  if (IsOverlayHandle(handle)) return OverlaySync(handle);
  if (fsync(handle) != 0) return LastError();
  return kDosOk;
}

int HostTruncate(int handle, int64_t size) {
  if (const int fault = HostFaultCheck(HostOp::kTruncate)) return fault;
  if (handle < 0) return kDosBadHandle;
  // A negative size is refused. A larger size makes ftruncate extend the file with zero bytes.
  if (size < 0) return kDosAccessDenied;
  if (IsOverlayHandle(handle)) return OverlayTruncate(handle, size);
  int rc;
  do {
    rc = ftruncate(handle, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return LastError();
  return kDosOk;
}

// The DOS words are read as local time through UnixFromDosDateTime. Both the access and
// modification times get those whole seconds.
int HostSetFileTime(int handle, uint16_t dos_date, uint16_t dos_time) {
  if (const int fault = HostFaultCheck(HostOp::kSetTime)) return fault;
  if (handle < 0) return kDosBadHandle;
  const time_t seconds = static_cast<time_t>(UnixFromDosDateTime(dos_date, dos_time));
  if (IsOverlayHandle(handle)) return OverlaySetFileTime(handle, seconds);
  struct timespec times[2];
  times[0].tv_sec = seconds;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (futimens(handle, times) != 0) return LastError();
  return kDosOk;
}
