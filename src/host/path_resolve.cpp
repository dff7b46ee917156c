// Name resolution: DOS names (drives, either separator, any letter case) to
// Linux paths, with ".." floored at the root the name starts from.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dir_lookup.h"
#include "host/host_file.h"
#include "host/preview_overlay.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The Linux folder of drive `letter` (upper case) from QUIBO_DRIVE_<letter>;
// false when the drive is not mapped.
bool DriveRoot(char letter, std::string* root) {
  const std::string var = std::string("QUIBO_DRIVE_") + letter;
  const char* value = getenv(var.c_str());
  if (value == nullptr || *value == '\0') return false;
  // Trailing slashes are dropped except a lone "/", so "/mnt/c//" gives "/mnt/c".
  std::string r = value;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  *root = r;
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Splits `text` at either separator, dropping empty and "." components.
std::vector<std::string> SplitComponents(const std::string& text) {
  // ".." is kept as a component; for example "a\\.\\b//c" gives a, b, c.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (IsSeparator(c)) {
      if (!cur.empty() && cur != ".") parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur != ".") parts.push_back(cur);
  return parts;
}

std::string BuildPath(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& p : parts) path = JoinPath(path, p);
  return path;
}

}  // namespace

int HostResolvePath(const std::string& name_in, std::string* linux_path) {
  // DOS names end at the first NUL byte.
  const std::string name = name_in.substr(0, name_in.find('\0'));
  // A name whose first byte is NUL is empty here and reads as a file not found.
  if (name.empty()) return kDosFileNotFound;

  std::string root;                // the floor: ".." never climbs above it
  std::vector<std::string> parts;  // components below the root, already resolved
  size_t rest = 0;
  if (name.size() >= 2 && name[1] == ':' && IsAsciiLetter(name[0])) {
    // Clearing bit 0x20 turns an ASCII lower-case letter into upper case, so 'c' (0x63) gives 'C'
    // (0x43).
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (!DriveRoot(letter, &root) || !IsFolder(root)) return kDosPathNotFound;
    rest = 2;
  } else if (name[0] == '/') {
    root = "/";
  } else if (name[0] == '\\') {
    // A name starting with a backslash is rooted at drive C when it is mapped, otherwise at "/".
    if (!DriveRoot('C', &root)) root = "/";
    if (!IsFolder(root)) return kDosPathNotFound;
  } else {
    // A relative name starts from the process's current folder, split into parts below "/", so
    // ".." can climb out of it but not above "/".
    root = "/";
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return kDosPathNotFound;
    parts = SplitComponents(cwd);
    free(cwd);
  }

  const std::vector<std::string> comps = SplitComponents(name.substr(rest));
  for (size_t i = 0; i < comps.size(); ++i) {
    const std::string& comp = comps[i];
    if (comp == "..") {
      // ".." at the root is ignored, so "C:\\..\\X" resolves to X in drive C's folder.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    const bool last = i + 1 == comps.size();
    const std::string folder = BuildPath(root, parts);
    std::string entry;
    // A found entry is appended in the spelling LookUpEntry gives back, not as typed.
    if (LookUpEntry(folder, comp, &entry)) {
      // Every component but the last must be a folder.
      if (!last && !IsFolder(JoinPath(folder, entry))) return kDosPathNotFound;
      parts.push_back(entry);
    } else if (last) {
      parts.push_back(comp);  // a name still to be created keeps its spelling
    } else {
      return kDosPathNotFound;
    }
  }
  *linux_path = BuildPath(root, parts);
  return kDosOk;
}

int HostEnterFolderOf(const std::string& name, std::string* linux_path) {
  std::string path;
  const int error = HostResolvePath(name, &path);
  if (error != kDosOk) return error;
  const size_t slash = path.rfind('/');
  // A path whose only slash is its first character has "/" as its folder.
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  // Changes the process's current folder, which later relative names are resolved from.
  if (chdir(folder.c_str()) != 0) return DosErrorFromErrno(errno);
  *linux_path = path;
  return kDosOk;
}

HostNameFacts HostLookUpName(const std::string& name_in) {
  HostNameFacts facts;
  const std::string name = name_in.substr(0, name_in.find('\0'));
  if (name.size() >= 2 && name[1] == ':' && IsAsciiLetter(name[0])) {
    const char letter = static_cast<char>(name[0] & ~0x20);
    std::string root;
    if (!DriveRoot(letter, &root)) {
      facts.state = HostNameState::kDriveUnmapped;
      facts.drive = letter;
      return facts;
    }
  }
  // When the name cannot be resolved, no path is reported and the state is kFolderMissing.
  if (PreviewResolveBefore(name, &facts.linux_path) != kDosOk) {
    facts.linux_path.clear();
    facts.state = HostNameState::kFolderMissing;
    return facts;
  }
  struct stat st;
  if (stat(facts.linux_path.c_str(), &st) != 0) {
    // EACCES reads as no access, ENOTDIR as a folder on the way missing, any other error as the
    // name missing.
    facts.state = errno == EACCES    ? HostNameState::kNoAccess
                  : errno == ENOTDIR ? HostNameState::kFolderMissing
                                     : HostNameState::kMissing;
    return facts;
  }
  facts.state = S_ISREG(st.st_mode)   ? HostNameState::kRegularFile
                : S_ISDIR(st.st_mode) ? HostNameState::kFolder
                                      : HostNameState::kSpecial;
  // Only regular files are tested for read access; other states stay not readable.
  facts.readable =
      facts.state == HostNameState::kRegularFile && access(facts.linux_path.c_str(), R_OK) == 0;
  return facts;
}
