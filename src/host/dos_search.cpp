// Directory search (find first / find next) as a DOS program sees a Linux
// folder: visible entries are those with valid 8.3 names, upper-cased.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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
                     folder_fd == AT_FDCWD ? JoinPath(folder_path, name).c_str() : name.c_str(), &st,
                     0) != 0) {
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

// Every visible entry of `folder` that matches `name_pattern`, by name.
std::vector<HostFindData> ScanFolder(const std::string& folder, const std::string& name_pattern,
                                     uint8_t attributes) {
  struct Candidate {
    std::string upper;
    std::string on_disk;
  };
  std::vector<Candidate> candidates;
  std::vector<HostFindData> found;
  auto consider = [&](const std::string& entry) {
    if (!IsDosShortName(entry) || !DosWildcardMatch(name_pattern, entry)) return;
    candidates.push_back({DosUpperCase(entry), entry});
  };
  const bool overlay = PreviewOverlayActive();
  OverlayEntry held;
  DIR* dir = opendir(folder.c_str());
  if (dir != nullptr) {
    while (const struct dirent* de = readdir(dir)) {
      const std::string entry = de->d_name;
      // Entries the preview overlay holds are taken from it below.
      if (overlay && OverlayHolds(JoinPath(folder, entry), &held)) continue;
      consider(entry);
    }
  }
  if (overlay) {
    for (const std::string& entry : OverlayNamesIn(folder)) consider(entry);
  }
  // Names that differ only in case show once, as the entry that opening the
  // upper-case name would reach: the exact spelling, else the first in byte order.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.upper != b.upper) return a.upper < b.upper;
    if ((a.on_disk == a.upper) != (b.on_disk == b.upper)) return a.on_disk == a.upper;
    return a.on_disk < b.on_disk;
  });
  // Each entry is looked up in the open folder, not through its whole path.
  const int folder_fd = dir != nullptr ? dirfd(dir) : AT_FDCWD;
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

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int HostFindFirst(const std::string& pattern_in, uint8_t attributes, HostFindState* state,
                  HostFindData* data) {
  state->found.clear();
  state->next = 0;
  if (const int fault = HostFaultCheck(HostOp::kFind)) return fault;
  const std::string pattern = pattern_in.substr(0, pattern_in.find('\0'));
  if (pattern.empty()) return kDosFileNotFound;
  std::string folder_name;
  std::string name;
  SplitPattern(pattern, &folder_name, &name);
  std::string folder;
  if (const int err = HostResolvePath(folder_name, &folder)) return err;
  if (!IsFolder(folder)) return kDosPathNotFound;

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

int HostFindNext(HostFindState* state, HostFindData* data) {
  if (state->next >= state->found.size()) return kDosFileNotFound;
  *data = state->found[state->next++];
  return kDosOk;
}
