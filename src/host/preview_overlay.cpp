// The preview overlay: files as nodes in memory (or still on the disk), the
// names that lead to them, and the handles the run reads and writes through.
#include "host/preview_overlay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "host/host_file.h"

namespace {

// Overlay handles lie far above any descriptor the system hands out.
constexpr int kHandleBase = 1 << 24;

// One file. It begins as the disk file of `disk_path`, read from the disk
// while nothing changes it, or as a new empty file in memory.
struct Node {
  std::string disk_path;  // the disk file it began as; empty for a file the run created
  bool copied = false;    // `data` holds the contents
  bool written = false;   // the run changed the contents
  bool dated = false;     // the run set the modification time
  std::string data;
  struct timespec mtime {};  // valid when copied or dated
  mode_t mode = 0;           // permission bits
  int fd = -1;               // the disk file, open for reading while handles use it
  int users = 0;             // open handles

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node() {
    if (fd >= 0) close(fd);
  }
};
using NodePtr = std::shared_ptr<Node>;

struct Handle {
  NodePtr node;  // nullptr: a free slot
  int access = 0;
  int64_t position = 0;
  bool append = false;  // every write goes to the end of the file
};

struct Overlay {
  bool active = false;
  mode_t umask_bits = 022;
  // Paths the overlay decides; nullptr: no file there after all.
  std::map<std::string, NodePtr> names;
  std::vector<Handle> handles;  // slot i is handle kHandleBase + i
};

Overlay& State() {
  static Overlay overlay;
  return overlay;
}

int LastError() {
  return DosErrorFromErrno(errno);
}

struct timespec Now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// The folder part of a path as HostResolvePath builds it ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The error the system would answer for writing into the folder of `path`
// (creating, removing or renaming an entry there), 0 when it would allow it.
int FolderWritable(const std::string& path) {
  const std::string folder = FolderOf(path);
  if (faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return LastError();
  }
  return kDosOk;
}

// The error the system would answer for opening the node for writing.
int NodeWritable(const Node& node) {
  if (node.disk_path.empty()) return kDosOk;  // the run's own file
  if (faccessat(AT_FDCWD, node.disk_path.c_str(), W_OK, AT_EACCESS) != 0) return LastError();
  return kDosOk;
}

// Opens the disk file of a node that is still read from the disk.
int EnsureDiskOpen(Node* node) {
  if (node->fd >= 0) return kDosOk;
  int fd;
  do {
    fd = open(node->disk_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastError();
  // As HostOpen: only a regular file is read (a FIFO or a device never ends).
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return S_ISDIR(st.st_mode) ? kDosAccessDenied : kDosNotRegularFile;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int err = LastError();
    close(fd);
    return err;
  }
  node->fd = fd;
  return kDosOk;
}

// Reads what `fd` holds from `offset` on, up to `count` bytes (all when
// count < 0); false on a read error.
bool ReadFd(int fd, int64_t offset, int64_t count, std::string* out) {
  char buffer[65536];
  int64_t done = 0;
  while (count < 0 || done < count) {
    const size_t want = count < 0 ? sizeof buffer
                                  : static_cast<size_t>(std::min<int64_t>(
                                        count - done, static_cast<int64_t>(sizeof buffer)));
    const ssize_t n = pread(fd, buffer, want, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
    done += n;
  }
  return true;
}

// Copies the node's disk file into memory before its first change.
int CopyIntoMemory(Node* node) {
  if (node->copied) return kDosOk;
  if (const int error = EnsureDiskOpen(node)) return error;
  struct stat st;
  if (fstat(node->fd, &st) != 0) return LastError();
  std::string data;
  if (!ReadFd(node->fd, 0, -1, &data)) return LastError();
  node->data = std::move(data);
  if (!node->dated) node->mtime = st.st_mtim;
  node->copied = true;
  if (node->users == 0) {
    close(node->fd);
    node->fd = -1;
  }
  return kDosOk;
}

// Marks the node's contents as changed now.
void Touch(Node* node) {
  node->written = true;
  node->mtime = Now();
}

// The node's facts: size and date from memory once copied, else from the disk.
OverlayEntry NodeFacts(const Node& node) {
  OverlayEntry entry;
  entry.exists = true;
  entry.mode = node.mode;
  if (node.copied) {
    entry.size = static_cast<int64_t>(node.data.size());
    entry.mtime = node.mtime;
    return entry;
  }
  struct stat st;
  const bool on_disk =
      node.fd >= 0 ? fstat(node.fd, &st) == 0 : stat(node.disk_path.c_str(), &st) == 0;
  if (on_disk) {
    entry.size = static_cast<int64_t>(st.st_size);
    entry.mtime = st.st_mtim;
  }
  if (node.dated) entry.mtime = node.mtime;
  return entry;
}

// The node at `path`, taken from the disk (and kept) when the overlay does
// not hold the path yet. A folder gives kDosAccessDenied.
int NodeAt(const std::string& path, NodePtr* node) {
  Overlay& overlay = State();
  auto it = overlay.names.find(path);
  if (it != overlay.names.end()) {
    if (!it->second) return kDosFileNotFound;
    *node = it->second;
    return kDosOk;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  auto made = std::make_shared<Node>();
  made->disk_path = path;
  made->mode = st.st_mode & 07777;
  overlay.names[path] = made;
  *node = made;
  return kDosOk;
}

// Whether an entry of any kind stands at `path` in the overlay's view.
bool Present(const std::string& path) {
  OverlayEntry entry;
  if (OverlayHolds(path, &entry)) return entry.exists;
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

int NewHandle(const NodePtr& node, int access) {
  Overlay& overlay = State();
  size_t slot = 0;
  while (slot < overlay.handles.size() && overlay.handles[slot].node) ++slot;
  if (slot == overlay.handles.size()) overlay.handles.emplace_back();
  overlay.handles[slot] = Handle{node, access, 0};
  ++node->users;
  return kHandleBase + static_cast<int>(slot);
}

// The open handle `handle`, or nullptr.
Handle* HandleOf(int handle) {
  Overlay& overlay = State();
  if (handle < kHandleBase) return nullptr;
  const size_t slot = static_cast<size_t>(handle - kHandleBase);
  if (slot >= overlay.handles.size() || !overlay.handles[slot].node) return nullptr;
  return &overlay.handles[slot];
}

bool ReadWholeDiskFile(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes->clear();
  if (ok) ok = ReadFd(fd, 0, -1, bytes);
  close(fd);
  return ok;
}

}  // namespace

void PreviewOverlayStart() {
  PreviewOverlayReset();
  Overlay& overlay = State();
  overlay.umask_bits = umask(0);
  umask(overlay.umask_bits);
  overlay.active = true;
}

bool PreviewOverlayActive() {
  return State().active;
}

void PreviewOverlayReset() {
  Overlay& overlay = State();
  overlay.handles.clear();
  overlay.names.clear();
  overlay.active = false;
}

bool OverlayHolds(const std::string& path, OverlayEntry* entry) {
  Overlay& overlay = State();
  if (!overlay.active) return false;
  auto it = overlay.names.find(path);
  if (it == overlay.names.end()) return false;
  *entry = it->second ? NodeFacts(*it->second) : OverlayEntry{};
  return true;
}

std::vector<std::string> OverlayNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!State().active) return names;
  for (const auto& [path, node] : State().names) {
    if (!node || FolderOf(path) != folder) continue;
    const size_t slash = path.rfind('/');
    names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
  }
  return names;
}

bool IsOverlayHandle(int handle) {
  return handle >= kHandleBase;
}

int OverlayOpen(const std::string& path, int access, int* handle) {
  NodePtr node;
  if (const int error = NodeAt(path, &node)) return error;
  // The real open needs the rights of its access, which are checked here
  // without opening the file for writing.
  if (access != 1 && !node->copied) {
    if (const int error = EnsureDiskOpen(node.get())) return error;
  }
  if (access != 0) {
    if (const int error = NodeWritable(*node)) {
      if (node->users == 0 && node->fd >= 0) {
        close(node->fd);
        node->fd = -1;
      }
      return error;
    }
  }
  *handle = NewHandle(node, access);
  return kDosOk;
}

int OverlayCreate(const std::string& path, int* handle) {
  Overlay& overlay = State();
  NodePtr node;
  auto it = overlay.names.find(path);
  if (it != overlay.names.end()) {
    node = it->second;
  } else {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
      if (const int error = NodeAt(path, &node)) return error;
    } else if (errno != ENOENT) {
      return LastError();
    }
  }
  if (node) {
    // An existing file is emptied in place: every handle on it sees that.
    if (const int error = NodeWritable(*node)) return error;
    node->data.clear();
    node->copied = true;
    node->dated = false;
  } else {
    if (const int error = FolderWritable(path)) return error;
    node = std::make_shared<Node>();
    node->copied = true;
    node->mode = 0666 & ~overlay.umask_bits;
    overlay.names[path] = node;
  }
  Touch(node.get());
  *handle = NewHandle(node, 2);
  return kDosOk;
}

int OverlayRead(int handle, void* buffer, int32_t count, int32_t* got) {
  *got = 0;
  Handle* h = HandleOf(handle);
  if (h == nullptr || h->access == 1) return kDosBadHandle;
  Node* node = h->node.get();
  if (node->copied) {
    const int64_t size = static_cast<int64_t>(node->data.size());
    const int64_t n = h->position >= size ? 0 : std::min<int64_t>(count, size - h->position);
    if (n > 0) std::memcpy(buffer, node->data.data() + h->position, static_cast<size_t>(n));
    h->position += n;
    *got = static_cast<int32_t>(n);
    return kDosOk;
  }
  if (const int error = EnsureDiskOpen(node)) return error;
  std::string part;
  if (!ReadFd(node->fd, h->position, count, &part) && part.empty()) return LastError();
  if (!part.empty()) std::memcpy(buffer, part.data(), part.size());
  h->position += static_cast<int64_t>(part.size());
  *got = static_cast<int32_t>(part.size());
  return kDosOk;
}

int OverlayWrite(int handle, const void* buffer, int32_t count, int32_t* written) {
  *written = 0;
  Handle* h = HandleOf(handle);
  if (h == nullptr || h->access == 0) return kDosBadHandle;
  if (count == 0) return kDosOk;
  Node* node = h->node.get();
  if (const int error = CopyIntoMemory(node)) return error;
  if (h->append) h->position = static_cast<int64_t>(node->data.size());
  const size_t at = static_cast<size_t>(h->position);
  const size_t n = static_cast<size_t>(count);
  if (node->data.size() < at + n) node->data.resize(at + n, '\0');
  node->data.replace(at, n, static_cast<const char*>(buffer), n);
  h->position += count;
  Touch(node);
  *written = count;
  return kDosOk;
}

int OverlayAppendAtEnd(int handle) {
  Handle* h = HandleOf(handle);
  if (h == nullptr || h->access == 0) return kDosBadHandle;
  h->append = true;
  return kDosOk;
}

int OverlaySeek(int handle, int64_t offset, int method, int64_t* position) {
  Handle* h = HandleOf(handle);
  if (h == nullptr) return kDosBadHandle;
  int64_t base = 0;
  if (method == 1) base = h->position;
  if (method == 2) base = NodeFacts(*h->node).size;
  if (base + offset < 0) return DosErrorFromErrno(EINVAL);
  h->position = base + offset;
  *position = h->position;
  return kDosOk;
}

int OverlayClose(int handle) {
  Handle* h = HandleOf(handle);
  if (h == nullptr) return kDosBadHandle;
  Node* node = h->node.get();
  if (--node->users == 0 && node->fd >= 0) {
    close(node->fd);
    node->fd = -1;
  }
  h->node.reset();
  return kDosOk;
}

int OverlaySync(int handle) {
  return HandleOf(handle) == nullptr ? kDosBadHandle : kDosOk;
}

int OverlayTruncate(int handle, int64_t size) {
  Handle* h = HandleOf(handle);
  if (h == nullptr) return kDosBadHandle;
  if (h->access == 0) return DosErrorFromErrno(EINVAL);  // not open for writing
  Node* node = h->node.get();
  if (const int error = CopyIntoMemory(node)) return error;
  node->data.resize(static_cast<size_t>(size), '\0');
  Touch(node);
  return kDosOk;
}

int OverlaySetFileTime(int handle, time_t seconds) {
  Handle* h = HandleOf(handle);
  if (h == nullptr) return kDosBadHandle;
  h->node->dated = true;
  h->node->mtime = timespec{seconds, 0};
  return kDosOk;
}

int OverlayDelete(const std::string& path) {
  Overlay& overlay = State();
  auto it = overlay.names.find(path);
  if (it != overlay.names.end()) {
    if (!it->second) return kDosFileNotFound;
  } else {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return LastError();
    if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  }
  if (const int error = FolderWritable(path)) return error;
  overlay.names[path] = nullptr;
  return kDosOk;
}

int OverlayRename(const std::string& from, const std::string& to) {
  NodePtr node;
  if (const int error = NodeAt(from, &node)) return error;
  if (Present(to)) return kDosAccessDenied;
  if (const int error = FolderWritable(from)) return error;
  if (const int error = FolderWritable(to)) return error;
  Overlay& overlay = State();
  overlay.names[to] = node;
  overlay.names[from] = nullptr;
  return kDosOk;
}

int OverlayReplace(const std::string& from, const std::string& to) {
  NodePtr node;
  if (const int error = NodeAt(from, &node)) return error;
  // The new file takes the permission bits of the file it replaces.
  bool replaces = false;
  mode_t mode = 0;
  OverlayEntry held;
  if (OverlayHolds(to, &held)) {
    replaces = held.exists;
    mode = held.mode;
  } else {
    struct stat st;
    if (stat(to.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
      replaces = true;
      mode = st.st_mode & 07777;
    }
  }
  if (const int error = FolderWritable(from)) return error;
  if (const int error = FolderWritable(to)) return error;
  if (from == to) return kDosOk;
  if (replaces) node->mode = mode;
  Overlay& overlay = State();
  overlay.names[to] = node;
  overlay.names[from] = nullptr;
  return kDosOk;
}

int OverlayLink(const std::string& from, const std::string& to) {
  NodePtr node;
  if (const int error = NodeAt(from, &node)) return error;
  if (Present(to)) return kDosAccessDenied;
  if (const int error = FolderWritable(to)) return error;
  State().names[to] = node;  // one file under two names, as a hard link is
  return kDosOk;
}

std::vector<PreviewChange> PreviewChanges() {
  std::vector<PreviewChange> changes;
  for (const auto& [path, node] : State().names) {
    struct stat st;
    const bool on_disk = lstat(path.c_str(), &st) == 0;
    if (!node) {
      if (on_disk) changes.push_back({path, PreviewChangeKind::kDeleted, 0});
      continue;
    }
    const time_t mtime = NodeFacts(*node).mtime.tv_sec;
    if (!on_disk) {
      changes.push_back({path, PreviewChangeKind::kCreated, mtime});
    } else if (node->disk_path != path || node->written) {
      changes.push_back({path, PreviewChangeKind::kChanged, mtime});
    } else if (node->dated && (node->mtime.tv_sec != st.st_mtim.tv_sec ||
                               node->mtime.tv_nsec != st.st_mtim.tv_nsec)) {
      changes.push_back({path, PreviewChangeKind::kDated, mtime});
    }
  }
  return changes;
}

bool PreviewContentsAfter(const std::string& path, std::string* bytes) {
  Overlay& overlay = State();
  auto it = overlay.names.find(path);
  if (it == overlay.names.end()) return ReadWholeDiskFile(path, bytes);
  if (!it->second) return false;
  const Node& node = *it->second;
  if (node.copied) {
    *bytes = node.data;
    return true;
  }
  return ReadWholeDiskFile(node.disk_path, bytes);
}

bool PreviewContentsBefore(const std::string& path, std::string* bytes) {
  return ReadWholeDiskFile(path, bytes);
}

int PreviewResolveBefore(const std::string& name, std::string* linux_path) {
  Overlay& overlay = State();
  const bool was_active = overlay.active;
  overlay.active = false;
  const int error = HostResolvePath(name, linux_path);
  overlay.active = was_active;
  return error;
}
