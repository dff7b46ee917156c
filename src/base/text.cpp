/*
 * Text helpers over byte strings: trimming, ASCII and code-page-437 upper-casing, padding,
 * extension stripping and macro replacement. Most of them cut their input first: 80 for short
 * texts, 128 for macro parts and 255 for replacement results. FoldedCopy, StripExtension and the
 * trims take texts whole.
 */
#include "base/text.h"

#include <array>

namespace {

constexpr size_t kShortText = 80;
constexpr size_t kMacroLimit = 128;
constexpr size_t kTextLimit = 255;
constexpr int kMaxReplacements = 10;

// Capital forms of the accented characters 81h..A7h; 0 means unchanged.
constexpr std::array<uint8_t, 0xA8 - 0x81> kAccentFold = {
    0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45,  // 81h..88h
    0x45, 0x45, 0x49, 0x49, 0x49, 0x8E, 0x8F, 0x90,  // 89h..90h
    0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59,  // 91h..98h
    0x99, 0x9A, 0,    0,    0,    0,    0,    0x41,  // 99h..A0h
    0x49, 0x4F, 0x55, 0xA5, 0xA5, 0x41, 0x4F,        // A1h..A7h
};

}  // namespace

std::string Cut(std::string_view text, size_t n) {
  return std::string(text.substr(0, n));
}

std::string& TrimBlanks(std::string& text) {
  // Trailing blanks go first, so an all-blank text is already empty before the leading scan.
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  text.erase(end);
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text.erase(0, start);
  return text;
}

std::string& TrimTrailingBlanks(std::string& text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  text.erase(end);
  return text;
}

std::string& UpperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

uint8_t FoldCp437(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= 0x81 && c <= 0xA7) {
    // kAccentFold has one entry per byte of 81h..A7h, indexed by c - 0x81. An entry of 0 leaves
    // the byte as it is.
    const uint8_t folded = kAccentFold[c - 0x81];
    return folded != 0 ? folded : c;
  }
  return c;
}

std::string UpperCaseCopy(std::string_view text) {
  return FoldedCopy(text.substr(0, kShortText));
}

std::string FoldedCopy(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(FoldCp437(static_cast<uint8_t>(c)));
  return s;
}

std::string PadRight(std::string_view text, int16_t width) {
  if (width <= 0) return std::string();
  const size_t w =
      width > static_cast<int16_t>(kShortText) ? kShortText : static_cast<size_t>(width);
  std::string s = Cut(text, kShortText);
  if (s.size() < w) s.append(w - s.size(), ' ');
  // resize cuts a text longer than the width; a shorter one was already padded just above.
  s.resize(w);
  return s;
}

std::string PadLeft(std::string_view text, int16_t width) {
  std::string s = Cut(text, kShortText);
  if (width <= 0) return s;
  const size_t w =
      width > static_cast<int16_t>(kShortText) ? kShortText : static_cast<size_t>(width);
  // A text longer than the width is kept whole, up to its 80-character cut.
  if (s.size() < w) s.insert(0, w - s.size(), ' ');
  return s;
}

std::string StripExtension(std::string_view text) {
  std::string s(text);
  const size_t dot = s.rfind('.');
  // rfind also finds a point inside a directory name, so "C:\PCB.DIR\DIR1" gives "C:\PCB".
  if (dot != std::string::npos) s.erase(dot);
  return s;
}

void ReplaceAll(std::string& text, std::string_view macro, std::string_view value) {
  const std::string_view m = macro.substr(0, kMacroLimit);
  const std::string_view v = value.substr(0, kMacroLimit);
  if (m.empty()) return;
  for (int i = 0; i < kMaxReplacements; ++i) {
    // Every search starts at position 0, so a value that holds the macro is found again. The limit
    // of 10 ends such loops.
    const size_t at = text.find(m);
    if (at == std::string::npos) return;
    text.replace(at, m.size(), v);
    // The length cut follows every replacement, not only the last one.
    if (text.size() > kTextLimit) text.resize(kTextLimit);
  }
}
