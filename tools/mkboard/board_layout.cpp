#include "mkboard/board_layout.h"

#include <vector>

std::string AbsoluteFolder(const std::string& folder, const std::string& cwd) {
  const std::string full = (!folder.empty() && folder[0] == '/') ? folder : cwd + "/" + folder;
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets the part after the last slash be handled. For "/a/./b/../c" the parts kept are "a"
  // and "c", giving "/a/c"; a ".." at the root is dropped.
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

Location InBoard(const BoardLayout& layout, const std::string& rel) {
  const std::string full = layout.style == PathStyle::kDos ? "PCB/" + rel : rel;
  return Location{full, full};
}

Location DriveFile(const std::string& rel, const std::string& host_rel) {
  return Location{rel, host_rel};
}

Location Child(const Location& folder, const std::string& name) {
  return Location{folder.rel + "/" + name, folder.host_rel + "/" + name};
}

std::string WrittenPath(const BoardLayout& layout, const Location& location) {
  if (layout.style == PathStyle::kLinux) {
    // An output folder of "/" adds nothing, so "MAIN/DIR1" becomes "/MAIN/DIR1" rather than
    // starting with "//".
    return (layout.out_dir == "/" ? "" : layout.out_dir) + "/" + location.rel;
  }
  // "PCB/MAIN/DIR1" becomes "C:\PCB\MAIN\DIR1".
  std::string path = "C:\\" + location.rel;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string HostPath(const BoardLayout& layout, const Location& location) {
  return (layout.out_dir == "/" ? "" : layout.out_dir) + "/" + location.host_rel;
}

std::string FieldPath(const BoardLayout& layout, const Location& location, size_t width) {
  std::string path = WrittenPath(layout, location);
  // A DOS path is kept whole even when too long, and the relative fallback may itself still exceed
  // the width.
  if (path.size() > width && layout.style == PathStyle::kLinux) path = location.rel;
  return path;
}

void CheckFits(const std::string& text, size_t limit, const std::string& field,
               std::string* error) {
  // Once `error` holds a message, later overflows are ignored, so it reports the first one.
  if (text.size() <= limit || !error->empty()) return;
  *error = "\"" + text + "\" has " + std::to_string(text.size()) + " characters, but " + field +
           " holds at most " + std::to_string(limit);
}
