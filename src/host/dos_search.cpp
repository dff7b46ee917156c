// Directory search (find first / find next) as a DOS program sees a Linux
// folder: visible entries are those with valid 8.3 names, upper-cased.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "host/dir_lookup.h"
#include "host/dos_name.h"
#include "host/dos_time.h"
#include "host/host_fault.h"
#include "host/host_file.h"
#include "host/preview_overlay.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Splits a search pattern into the folder to search (a name for
// HostResolvePath) and the name part that may hold wildcards.
void SplitPattern(const std::string& pattern, std::string* folder, std::string* name) {
  size_t cut = std::string::npos;
  for (size_t i = pattern.size(); i > 0; --i) {
    if (IsSeparator(pattern[i - 1])) {
      cut = i;
      break;
    }
  }
  const bool has_drive =
      pattern.size() >= 2 && pattern[1] == ':' &&
      ((pattern[0] >= 'A' && pattern[0] <= 'Z') || (pattern[0] >= 'a' && pattern[0] <= 'z'));
  if (cut == std::string::npos && has_drive) cut = 2;  // "C:NAME"
  if (cut == std::string::npos) {
    folder->assign(1, '.');  // the current directory
    *name = pattern;
    return;
  }
  *folder = pattern.substr(0, cut);
  *name = pattern.substr(cut);
}

// Fills `data` from the entry `name` of `folder_path`, open as `folder_fd`
// (or AT_FDCWD), followed through symbolic links, shown as `shown`. False for
// entries the search does not show: anything but a regular file, and folders
// unless `attributes` asks for them.
bool EntryData(int folder_fd, const std::string& folder_path, const std::string& name,
               const std::string& shown, uint8_t attributes, HostFindData* data) {
  struct stat st;
  OverlayEntry held;
  if (PreviewOverlayActive() && OverlayHolds(JoinPath(folder_path, name), &held)) {
    // A file of the preview overlay: always a regular file.
    if (!held.exists) return false;
    st = {};
    st.st_mode = S_IFREG | held.mode;
    st.st_size = static_cast<off_t>(held.size);
    st.st_mtim = held.mtime;
  } else if (fstatat(folder_fd,
                     folder_fd == AT_FDCWD ? JoinPath(folder_path, name).c_str() : name.c_str(),
                     &st, 0) != 0) {
    return false;
  }
  const bool folder = S_ISDIR(st.st_mode);
  if (folder ? (attributes & kAttrDirectory) == 0 : !S_ISREG(st.st_mode)) return false;
  data->name = shown;
  // DOS sizes are 32 bits; a larger file reads as the largest size.
  const uint64_t size = folder ? 0 : static_cast<uint64_t>(st.st_size);
  data->size = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
  const DosDateTime dt = DosDateTimeFromUnix(static_cast<int64_t>(st.st_mtim.tv_sec));
  data->dos_date = dt.date;
  data->dos_time = dt.time;
  data->attributes = 0;
  if (folder) data->attributes |= kAttrDirectory;
  if ((st.st_mode & S_IWUSR) == 0) data->attributes |= kAttrReadOnly;
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An entry of a folder a search may show: its name upper-cased and on disk,
// and its type as the folder's listing gives it (DT_UNKNOWN when it does not).
struct Candidate {
  std::string upper;
  std::string on_disk;
  unsigned char type;
};

// Every entry of `folder` (open as `dir`, or nullptr) with a valid 8.3 name
// matching `name_pattern`, with the preview overlay's, sorted so that the
// entries one name reaches stand together, the one opening it reaches first:
// the exact spelling, else the first in byte order.
std::vector<Candidate> FolderCandidates(DIR* dir, const std::string& folder,
                                        const std::string& name_pattern) {
  std::vector<Candidate> candidates;
  auto consider = [&](const std::string& entry, unsigned char type) {
    if (!IsDosShortName(entry) || !DosWildcardMatch(name_pattern, entry)) return;
    candidates.push_back({DosUpperCase(entry), entry, type});
  };
  const bool overlay = PreviewOverlayActive();
  OverlayEntry held;
  if (dir != nullptr) {
    while (const struct dirent* de = readdir(dir)) {
      const std::string entry = de->d_name;
      // Entries the preview overlay holds are taken from it below.
      if (overlay && OverlayHolds(JoinPath(folder, entry), &held)) continue;
      consider(entry, de->d_type);
    }
  }
  if (overlay) {
    for (const std::string& entry : OverlayNamesIn(folder)) consider(entry, DT_UNKNOWN);
  }
  // Sorted through keys of the upper-case names packed into two integers
  // (8.3 names hold at most 12 bytes and no NUL): comparing keys compares
  // the names byte by byte, a prefix first, without touching the strings.
  struct SortKey {
    uint64_t high, low;
    uint32_t index;
  };
  std::vector<SortKey> keys(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    unsigned char bytes[16] = {};
    const std::string& upper = candidates[i].upper;
    for (size_t k = 0; k < upper.size() && k < sizeof bytes; ++k) {
      bytes[k] = static_cast<unsigned char>(upper[k]);
    }
    uint64_t high = 0;
    uint64_t low = 0;
    for (int k = 0; k < 8; ++k) {
      high = high << 8 | bytes[k];
      low = low << 8 | bytes[8 + k];
    }
    keys[i] = SortKey{high, low, static_cast<uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [&](const SortKey& ka, const SortKey& kb) {
    if (ka.high != kb.high) return ka.high < kb.high;
    if (ka.low != kb.low) return ka.low < kb.low;
    const Candidate& a = candidates[ka.index];
    const Candidate& b = candidates[kb.index];
    if ((a.on_disk == a.upper) != (b.on_disk == b.upper)) return a.on_disk == a.upper;
    return a.on_disk < b.on_disk;
  });
  std::vector<Candidate> sorted;
  sorted.reserve(candidates.size());
  for (const SortKey& key : keys) sorted.push_back(std::move(candidates[key.index]));
  return sorted;
}

// Every visible entry of `folder` that matches `name_pattern`, by name.
std::vector<HostFindData> ScanFolder(const std::string& folder, const std::string& name_pattern,
                                     uint8_t attributes) {
  DIR* dir = opendir(folder.c_str());
  const std::vector<Candidate> candidates = FolderCandidates(dir, folder, name_pattern);
  // Each entry is looked up in the open folder, not through its whole path.
  const int folder_fd = dir != nullptr ? dirfd(dir) : AT_FDCWD;
  std::vector<HostFindData> found;
  found.reserve(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0 && candidates[i].upper == candidates[i - 1].upper) continue;
    HostFindData data;
    if (EntryData(folder_fd, folder, candidates[i].on_disk, candidates[i].upper, attributes,
                  &data)) {
      found.push_back(data);
    }
  }
  if (dir != nullptr) closedir(dir);
  return found;
}

// True when the candidate is a regular file (followed through links), asking
// the file system only when the listing did not say.
bool IsListedRegularFile(int folder_fd, const std::string& folder, const Candidate& candidate) {
  if (candidate.type == DT_REG && !PreviewOverlayActive()) return true;
  if (candidate.type != DT_REG && candidate.type != DT_LNK && candidate.type != DT_UNKNOWN) {
    return false;
  }
  HostFindData data;
  return EntryData(folder_fd, folder, candidate.on_disk, candidate.upper, 0, &data);
}

// The folder and name parts of a search pattern, the folder resolved; the
// errors of HostFindFirst.
int ResolveSearch(const std::string& pattern_in, std::string* folder, std::string* name) {
  const std::string pattern = pattern_in.substr(0, pattern_in.find('\0'));
  if (pattern.empty()) return kDosFileNotFound;
  std::string folder_name;
  SplitPattern(pattern, &folder_name, name);
  if (const int err = HostResolvePath(folder_name, folder)) return err;
  return IsFolder(*folder) ? kDosOk : kDosPathNotFound;
}

}  // namespace

int HostFindFirst(const std::string& pattern, uint8_t attributes, HostFindState* state,
                  HostFindData* data) {
  state->found.clear();
  state->next = 0;
  if (const int fault = HostFaultCheck(HostOp::kFind)) return fault;
  std::string folder;
  std::string name;
  if (const int err = ResolveSearch(pattern, &folder, &name)) return err;

  if (HasDosWildcard(name)) {
    state->found = ScanFolder(folder, name, attributes);
  } else {
    // A plain name is looked up directly, whatever its form.
    std::string entry;
    HostFindData one;
    if (LookUpEntry(folder, name, &entry) &&
        EntryData(AT_FDCWD, folder, entry, IsDosShortName(entry) ? DosUpperCase(entry) : entry,
                  attributes, &one)) {
      state->found.push_back(one);
    }
  }
  return HostFindNext(state, data);
}

int HostListFiles(const std::string& pattern, HostListing* listing) {
  listing->folder.clear();
  listing->files.clear();
  if (const int fault = HostFaultCheck(HostOp::kFind)) return fault;
  std::string name;
  if (const int err = ResolveSearch(pattern, &listing->folder, &name)) return err;
  if (!HasDosWildcard(name)) {
    // One name: the one-entry search decides, as HostFindFirst does.
    std::string entry;
    HostFindData one;
    if (LookUpEntry(listing->folder, name, &entry) &&
        EntryData(AT_FDCWD, listing->folder, entry,
                  IsDosShortName(entry) ? DosUpperCase(entry) : entry, 0, &one)) {
      listing->files.push_back({one.name, entry});
    }
    return listing->files.empty() ? kDosFileNotFound : kDosOk;
  }
  DIR* dir = opendir(listing->folder.c_str());
  // A folder that may not be read is no empty folder.
  if (dir == nullptr && errno != ENOENT) return DosErrorFromErrno(errno);
  const std::vector<Candidate> candidates = FolderCandidates(dir, listing->folder, name);
  const int folder_fd = dir != nullptr ? dirfd(dir) : AT_FDCWD;
  listing->files.reserve(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0 && candidates[i].upper == candidates[i - 1].upper) continue;
    if (IsListedRegularFile(folder_fd, listing->folder, candidates[i])) {
      listing->files.push_back({candidates[i].upper, candidates[i].on_disk});
    }
  }
  if (dir != nullptr) closedir(dir);
  return listing->files.empty() ? kDosFileNotFound : kDosOk;
}

int HostOpenFolder(const std::string& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void HostCloseFolder(int folder_fd) {
  if (folder_fd >= 0) close(folder_fd);
}

bool HostListedFileTime(int folder_fd, const std::string& folder, const std::string& on_disk,
                        uint16_t* dos_date, uint16_t* dos_time) {
  HostFindData data;
  if (!EntryData(folder_fd < 0 ? AT_FDCWD : folder_fd, folder, on_disk, on_disk, 0, &data)) {
    return false;
  }
  *dos_date = data.dos_date;
  *dos_time = data.dos_time;
  return true;
}

int HostFindNext(HostFindState* state, HostFindData* data) {
  if (state->next >= state->found.size()) return kDosFileNotFound;
  *data = state->found[state->next++];
  return kDosOk;
}
