#include "host/dir_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

unsigned char FoldAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool LookUpEntry(const std::string& folder, const std::string& name, std::string* entry) {
  if (name.empty() || name == "." || name == "..") return false;
  struct stat st;
  if (lstat(JoinPath(folder, name).c_str(), &st) == 0) {
    *entry = name;
    return true;
  }
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  std::string best;
  while (const struct dirent* de = readdir(dir)) {
    const std::string candidate = de->d_name;
    if (!SameNameIgnoringCase(candidate, name)) continue;
    // std::string compares as unsigned bytes, which is the order wanted.
    if (!found || candidate < best) {
      best = candidate;
      found = true;
    }
  }
  closedir(dir);
  if (found) *entry = best;
  return found;
}
