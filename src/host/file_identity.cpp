/*
 * Decides whether two board names denote one file. Both names are resolved with HostResolvePath.
 * They are then compared by device and inode when both exist, and by path text when neither does.
 * If only one exists, they are different files.
 */
#include "host/file_identity.h"

#include <sys/stat.h>

#include <cstddef>

#include "host/host_file.h"

namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The same folder and, ignoring ASCII case, the same last component.
bool SamePathIgnoringLastCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const size_t slash = a.rfind('/');
  // With no slash, the whole string is the last component. For "a/B.TXT" and "a/b.txt", "a/" is
  // compared exactly and "B.TXT" case-blind.
  const size_t last = slash == std::string::npos ? 0 : slash + 1;
  if (a.compare(0, last, b, 0, last) != 0) return false;
  for (size_t i = last; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

bool HostSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::string path_a;
  std::string path_b;
  if (HostResolvePath(a, &path_a) != kDosOk || HostResolvePath(b, &path_b) != kDosOk) {
    return false;
  }
  struct stat st_a;
  struct stat st_b;
  const bool a_exists = stat(path_a.c_str(), &st_a) == 0;
  const bool b_exists = stat(path_b.c_str(), &st_b) == 0;
  if (a_exists && b_exists) return st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
  if (a_exists || b_exists) return false;
  return SamePathIgnoringLastCase(path_a, path_b);
}
