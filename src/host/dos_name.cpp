/*
 * Implements the 8.3 name rules and DOS pattern matching. Names are checked character by character
 * against a forbidden set. Both a pattern and a name are laid out in the eleven-column directory
 * form before matching, and only a "?" column in the pattern skips a comparison.
 */
#include "host/dos_name.h"

#include <cstring>

namespace {

bool IsForbidden(unsigned char c) {
  // Control bytes below 0x20 are refused along with the listed punctuation. strchr also matches
  // the terminating NUL, but a NUL byte is below 0x20 anyway.
  return c < 0x20 || std::strchr(" \"*+,/:;<=>?[\\]|", c) != nullptr;
}

// Lays a name or pattern out as DOS keeps it in a directory entry: 8
// characters of name and 3 of extension, padded with blanks, upper case.
// "*" fills the rest of its part with "?".
std::string ElevenChars(const std::string& text) {
  std::string out(11, ' ');
  const size_t dot = text.find('.');
  const std::string base = text.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
  auto fill = [&out](const std::string& part, size_t start, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      // Characters beyond a part's width are dropped, so "LONGNAMEXX" fills only LONGNAME. In
      // "A*B" the "*" turns columns 1 to 7 into "?", so the B is never placed.
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[start + j] = '?';
        return;
      }
      if (part[i] == '.') return;  // a second "." ends the extension
      out[start + i] = part[i];
    }
  };
  fill(DosUpperCase(base), 0, 8);
  fill(DosUpperCase(ext), 8, 3);
  return out;
}

}  // namespace

bool IsDosShortName(const std::string& name) {
  const size_t dot = name.find('.');
  const size_t base_len = dot == std::string::npos ? name.size() : dot;
  if (base_len < 1 || base_len > 8) return false;
  if (dot != std::string::npos) {
    const size_t ext_len = name.size() - dot - 1;
    if (ext_len < 1 || ext_len > 3) return false;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (i == dot) continue;
    if (c == '.' || IsForbidden(c)) return false;
  }
  return true;
}

std::string DosUpperCase(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool HasDosWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

bool DosWildcardMatch(const std::string& pattern, const std::string& name) {
  const std::string p = ElevenChars(pattern);
  const std::string n = ElevenChars(name);
  for (size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}
