/*
 * Builds and shows the run-time error report. ErrorLocationOf derives a 16-bit pair from the
 * caller's source place, RunTimeErrorLines composes the four 60-column box lines, and
 * RunTimeErrorBox writes them to the console and the log. RunTimeError adds the note and file
 * lines, then ends the run through the end hook set by SetRunTimeErrorEnd or through ConsoleExit.
 */
#include "fileio/runtime_error.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "fileio/file_names.h"
#include "fileio/io_error.h"

namespace {

constexpr int kBoxWidth = 60;
constexpr char kShade = '\xB1';

std::string Shades(int count) {
  return std::string(static_cast<size_t>(count), kShade);
}

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

std::string PadLeftTo(std::string text, size_t width) {
  // Pads on the left only: code 2 becomes "  2", and text at or over the width is kept whole.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The frame of the message line: 55 blanks, then five shades.
std::string MessageFrame() {
  return std::string(kBoxWidth - 5, ' ') + Shades(5);
}

// The message as written over the frame after the carriage return.
std::string MessageText(int code) {
  return Shades(5) + std::string(6, ' ') + IoErrorText(static_cast<int16_t>(code));
}

}  // namespace

ErrorLocation ErrorLocationOf(const SourceLocation& where) {
  std::string_view file = where.file_name();
  const size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  // FNV-1a over the base name, folded to 16 bits.
  uint32_t hash = 2166136261u;
  for (const char c : file) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  ErrorLocation location;
  // XOR of the two halves folds the 32-bit hash into 16 bits.
  location.segment = static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
  location.offset = static_cast<uint16_t>(where.line());
  return location;
}

std::vector<std::string> RunTimeErrorLines(int code, ErrorLocation location) {
  std::vector<std::string> lines;
  lines.push_back(Shades(kBoxWidth));
  // With a 3-column code the line is 5+6+14+3+13+9+5+5 = 60 characters, the box width.
  lines.push_back(Shades(5) + std::string(6, ' ') + "Runtime error " +
                  PadLeftTo(std::to_string(code), 3) + " at location " + Hex4(location.segment) +
                  ":" + Hex4(location.offset) + std::string(5, ' ') + Shades(5));
  // The message overwrites the start of its frame, as the screen shows it.
  std::string message_line = MessageFrame();
  const std::string message = MessageText(code);
  // For code 2, "DOS ERROR: File not found" plus its 11-character lead is 36 characters, which
  // leaves 19 blanks and the 5 shades. A message of 60 or more characters takes the whole line.
  message_line.replace(0, std::min(message.size(), message_line.size()), message);
  lines.push_back(message_line);
  lines.push_back(Shades(kBoxWidth));
  return lines;
}

void RunTimeErrorBox(int code, ErrorLocation location) {
  const std::vector<std::string> lines = RunTimeErrorLines(code, location);
  ConsoleWrite("\a");
  ConsoleWriteLine();
  ConsoleWriteLine(lines[0]);
  ConsoleWriteLine(lines[1]);
  // On the screen the frame is drawn first, and the carriage return lets the message overwrite its
  // start.
  ConsoleWrite(MessageFrame());
  ConsoleWrite("\r");
  ConsoleWriteLine(MessageText(code));
  ConsoleWriteLine(lines[3]);
  // The log gets all four composed lines, including lines[2], which the screen builds from the
  // overwrite.
  for (const std::string& line : lines) ConsoleLog(line);
}

int RunTimeExitCode(int code) {
  const int low = code & 0xFF;
  // 256 gives 255 rather than 0; 300 gives 44; -1 gives 255; 0 stays 0.
  return low == 0 && code != 0 ? 255 : low;
}

namespace {
// nullptr means RunTimeError ends through ConsoleExit alone.
RunTimeErrorEnd g_run_time_error_end = nullptr;
}  // namespace

void SetRunTimeErrorEnd(RunTimeErrorEnd end) {
  g_run_time_error_end = end;
}

void RunTimeError(int code, std::string_view file, SourceLocation where) {
  RunTimeErrorBox(code, ErrorLocationOf(where));
  ConsoleErrorNote("Runtime error " + std::to_string(code) + ": " +
                   IoErrorText(static_cast<int16_t>(code)));
  // An empty name adds no file line and no drive hint.
  if (!file.empty()) {
    ConsoleError("File: " + FileAndPath(file));
    const std::string hint = DriveHint(file);
    if (!hint.empty()) ConsoleError(hint);
  }
  if (g_run_time_error_end != nullptr) g_run_time_error_end(RunTimeExitCode(code));
  // Reached only if the registered end returns.
  ConsoleExit(RunTimeExitCode(code));
}
