// Operations on names: delete, DOS rename, atomic replace, link-or-copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>   // renameat2
#include <cstdlib>  // realpath
#include <string>

#include "host/file_copy.h"
#include "host/host_fault.h"
#include "host/host_file.h"
#include "host/preview_overlay.h"

namespace {

int LastError() {
  return DosErrorFromErrno(errno);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Moves `from` to `to`, which must not exist, without ever replacing a file
// that appears there meanwhile where the file system allows it.
int RenameNoReplace(const std::string& from, const std::string& to, bool is_folder) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return LastError();
  // The file system cannot refuse to replace; a hard link can, for files.
  if (!is_folder) {
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      return kDosOk;
    }
    if (errno == EEXIST) return kDosAccessDenied;
  }
  if (Exists(to)) return kDosAccessDenied;
  if (rename(from.c_str(), to.c_str()) != 0) return LastError();
  return kDosOk;
}

}  // namespace

int HostDelete(const std::string& name) {
  if (const int fault = HostFaultCheck(HostOp::kDelete)) return fault;
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  if (PreviewOverlayActive()) return OverlayDelete(path);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (unlink(path.c_str()) != 0) return LastError();
  return kDosOk;
}

int HostRename(const std::string& from, const std::string& to) {
  if (const int fault = HostFaultCheck(HostOp::kRename)) return fault;
  std::string from_path;
  std::string to_path;
  if (const int err = HostResolvePath(from, &from_path)) return err;
  if (const int err = HostResolvePath(to, &to_path)) return err;
  if (PreviewOverlayActive()) return OverlayRename(from_path, to_path);
  struct stat st;
  if (lstat(from_path.c_str(), &st) != 0) return LastError();
  // The target resolves in any letter case, so an existing file is found
  // however the new name is spelled.
  if (Exists(to_path)) return kDosAccessDenied;
  return RenameNoReplace(from_path, to_path, S_ISDIR(st.st_mode));
}

namespace {

// Renames `from_path` over `to_path` (both resolved), the new file taking the
// old one's permission bits, owner and group; with `expected`, only while
// `from_path` is still that regular file.
int ReplaceResolved(const std::string& from_path, const std::string& to_path,
                    const HostFileId* expected) {
  const int no_follow = expected != nullptr ? O_NOFOLLOW : 0;
  const int fd = open(from_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | no_follow);
  if (fd < 0) return expected != nullptr && errno == ELOOP ? kDosAccessDenied : LastError();
  struct stat mine;
  if (fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode) ||
      (expected != nullptr && (static_cast<uint64_t>(mine.st_dev) != expected->device ||
                               static_cast<uint64_t>(mine.st_ino) != expected->inode))) {
    close(fd);
    return kDosAccessDenied;
  }
  struct stat old;
  if (stat(to_path.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      close(fd);
      return kDosAccessDenied;
    }
    // Owner and group first: changing them may clear set-id bits, which the
    // mode then restores. Where the process may not give the file away, it
    // keeps at least the group if it can.
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno == EPERM &&
          fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither: the file keeps the process's owner and group.
      }
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
      const int err = LastError();
      close(fd);
      return err;
    }
  }
  close(fd);
  if (rename(from_path.c_str(), to_path.c_str()) != 0) return LastError();
  return kDosOk;
}

}  // namespace

int HostReplace(const std::string& from, const std::string& to) {
  if (const int fault = HostFaultCheck(HostOp::kReplace)) return fault;
  std::string from_path;
  std::string to_path;
  if (const int err = HostResolvePath(from, &from_path)) return err;
  if (const int err = HostResolvePath(to, &to_path)) return err;
  if (PreviewOverlayActive()) return OverlayReplace(from_path, to_path);
  return ReplaceResolved(from_path, to_path, nullptr);
}

int HostReplaceWork(const std::string& from, const std::string& to, const HostFileId& id) {
  if (const int fault = HostFaultCheck(HostOp::kReplace)) return fault;
  std::string from_path;
  std::string to_path;
  if (const int err = HostResolvePath(from, &from_path)) return err;
  if (const int err = HostResolvePath(to, &to_path)) return err;
  if (PreviewOverlayActive()) return OverlayReplace(from_path, to_path);
  return ReplaceResolved(from_path, to_path, &id);
}

int HostLinkTarget(const std::string& name, std::string* target) {
  *target = name;
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return kDosOk;
  char* final_path = realpath(path.c_str(), nullptr);
  if (final_path == nullptr) return errno == ENOENT ? kDosFileNotFound : LastError();
  *target = final_path;
  free(final_path);
  return kDosOk;
}

int HostLinkOrCopy(const std::string& from, const std::string& to) {
  if (const int fault = HostFaultCheck(HostOp::kLink)) return fault;
  std::string from_path;
  std::string to_path;
  if (const int err = HostResolvePath(from, &from_path)) return err;
  if (const int err = HostResolvePath(to, &to_path)) return err;
  if (PreviewOverlayActive()) return OverlayLink(from_path, to_path);
  struct stat st;
  if (lstat(from_path.c_str(), &st) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (Exists(to_path)) return kDosAccessDenied;
  if (link(from_path.c_str(), to_path.c_str()) == 0) return kDosOk;
  if (errno == EXDEV || errno == EPERM || errno == ENOTSUP || errno == EMLINK) {
    return CopyFileSynced(from_path, to_path);
  }
  return LastError();
}

int HostTakeFolderOwner(const std::string& name) {
  std::string path;
  if (const int err = HostResolvePath(name, &path)) return err;
  if (PreviewOverlayActive()) return kDosOk;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  struct stat dir;
  if (stat(folder.c_str(), &dir) != 0) return LastError();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return LastError();
  struct stat mine;
  int result = kDosOk;
  if (fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) {
    result = kDosAccessDenied;
  } else if (mine.st_uid != dir.st_uid || mine.st_gid != dir.st_gid) {
    if (fchown(fd, dir.st_uid, dir.st_gid) != 0) {
      result = LastError();
      if (errno == EPERM &&
          (mine.st_gid == dir.st_gid || fchown(fd, static_cast<uid_t>(-1), dir.st_gid) == 0)) {
        result = kDosOk;
      }
    }
  }
  close(fd);
  return result;
}
