// Comparing two files byte for byte: a rewritten DIR file that came out as it
// was is not put in place of itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_file.h"
#include "host/preview_overlay.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

// Reads up to `count` bytes, fewer only at the end of the file; -1 on error.
ssize_t ReadFull(int fd, char* buffer, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, buffer + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Opens a regular file for reading without waiting on a FIFO.
int OpenRegular(const std::string& name, int* fd, off_t* size) {
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  *fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (*fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(*fd);
    *fd = -1;
    return kDosAccessDenied;
  }
  *size = st.st_size;
  return kDosOk;
}

}  // namespace

int HostSameContents(const std::string& a, const std::string& b, bool* same) {
  *same = false;
  if (PreviewOverlayActive()) {
    // The files as the run has left them so far.
    std::string path_a;
    std::string path_b;
    if (const int err = HostResolvePath(a, &path_a)) return err;
    if (const int err = HostResolvePath(b, &path_b)) return err;
    std::string bytes_a;
    std::string bytes_b;
    if (!PreviewContentsAfter(path_a, &bytes_a) || !PreviewContentsAfter(path_b, &bytes_b)) {
      return kDosFileNotFound;
    }
    *same = bytes_a == bytes_b;
    return kDosOk;
  }
  int fd_a = -1;
  int fd_b = -1;
  off_t size_a = 0;
  off_t size_b = 0;
  if (const int err = OpenRegular(a, &fd_a, &size_a)) return err;
  if (const int err = OpenRegular(b, &fd_b, &size_b)) {
    close(fd_a);
    return err;
  }
  int error = kDosOk;
  if (size_a == size_b) {
    std::vector<char> block_a(kBlock);
    std::vector<char> block_b(kBlock);
    for (;;) {
      const ssize_t got_a = ReadFull(fd_a, block_a.data(), kBlock);
      const ssize_t got_b = ReadFull(fd_b, block_b.data(), kBlock);
      if (got_a < 0 || got_b < 0) {
        error = DosErrorFromErrno(errno);
        break;
      }
      if (got_a != got_b ||
          std::memcmp(block_a.data(), block_b.data(), static_cast<size_t>(got_a)) != 0) {
        break;
      }
      if (got_a == 0) {
        *same = true;
        break;
      }
    }
  }
  close(fd_a);
  close(fd_b);
  return error;
}
