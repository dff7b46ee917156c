/*
 * Resolves a name inside one Linux folder the way a case-blind DOS lookup needs. An exact spelling
 * is tried first, using the preview overlay's verdict or lstat, and only then is the folder
 * listed. Every entry equal to the name under ASCII case folding is a candidate, and the smallest
 * in byte order wins. While listing, entries the overlay marks as deleted are skipped, and the
 * overlay's own names are added afterwards, so both sources feed one choice.
 */
#include "host/dir_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include "host/preview_overlay.h"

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
  // Dot names are refused, so "." and ".." never resolve to the folder itself or its parent.
  if (name.empty() || name == "." || name == "..") return false;
  // Under the preview overlay, its files stand beside the disk's and the
  // files it deleted are gone.
  const std::string exact = JoinPath(folder, name);
  OverlayEntry held;
  const bool decided = OverlayHolds(exact, &held);
  struct stat st;
  // When the overlay holds the path, its verdict is final and lstat is not asked. lstat does not
  // follow links, so a dangling link still counts as an exact hit here.
  if (decided ? held.exists : lstat(exact.c_str(), &st) == 0) {
    *entry = name;
    return true;
  }
  bool found = false;
  std::string best;
  auto consider = [&](const std::string& candidate) {
    if (!SameNameIgnoringCase(candidate, name)) return;
    // std::string compares as unsigned bytes, which is the order wanted.
    if (!found || candidate < best) {
      best = candidate;
      found = true;
    }
  };
  const bool overlay = PreviewOverlayActive();
  if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
    while (const struct dirent* de = readdir(dir)) {
      const std::string candidate = de->d_name;
      if (overlay && OverlayHolds(JoinPath(folder, candidate), &held) && !held.exists) continue;
      consider(candidate);
    }
    closedir(dir);
  }
  if (overlay) {
    for (const std::string& candidate : OverlayNamesIn(folder)) consider(candidate);
  }
  if (found) *entry = best;
  return found;
}
