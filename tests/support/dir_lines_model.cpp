#include "support/dir_lines_model.h"

// A byte at a time, with no look-ahead buffer: the reader being checked
// works on blocks and must agree with this at every block size.
std::vector<std::string> DirTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool text = false;
  bool after_mark = false;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\x1A') {
      ++i;
      if (text) {
        lines.push_back(line);
        line.clear();
        text = false;
        after_mark = true;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      size_t j = i;
      while (j < bytes.size() && bytes[j] == '\r') ++j;
      i = (j < bytes.size() && bytes[j] == '\n') ? j + 1 : i + 1;
      if (!text && after_mark) {
        after_mark = false;
        continue;
      }
      lines.push_back(line);
      line.clear();
      text = false;
      after_mark = false;
      continue;
    }
    line += c;
    text = true;
    after_mark = false;
    ++i;
  }
  if (text) lines.push_back(line);
  return lines;
}
