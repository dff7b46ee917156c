/*
 * Thin wrappers over POSIX calls that write a whole file, create a chain of folders and set file
 * times. Each returns false on failure and fills the error text with the action, the path and the
 * system message for errno.
 */
#include "mkboard/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Fail(const std::string& what, const std::string& path, std::string* error) {
  *error = what + " " + path + ": " + strerror(errno);
  return false;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& data, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("cannot create", path, error);
  size_t done = 0;
  while (done < data.size()) {
    // write may take only part of the data, so the loop carries on from where it stopped, and an
    // interrupted call is retried.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may change errno, so the write's errno is restored before the message is built.
      const int saved = errno;
      close(fd);
      errno = saved;
      return Fail("cannot write", path, error);
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) return Fail("cannot close", path, error);
  return true;
}

bool MakeFolders(const std::string& path, std::string* error) {
  // The search starts at index 1 so that an absolute path's leading slash never gives an empty
  // prefix: /a/b creates /a, then /a/b.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      return Fail("cannot create folder", part, error);
    }
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  // mkdir failing because an entry already exists counts as success, so this final check rejects a
  // path that is a file and reports it as not a folder.
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return Fail("cannot use folder", path, error);
  }
  return true;
}

bool SetFileTime(const std::string& path, int64_t seconds, std::string* error) {
  struct timeval times[2]{};
  // The access and modification times are both set to the given whole seconds, with zero
  // microseconds.
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_sec = static_cast<time_t>(seconds);
  if (utimes(path.c_str(), times) != 0) return Fail("cannot set the time of", path, error);
  return true;
}
