/*
 * Searches the lines ConsoleLogLines returns, the concise log, for pieces of text.
 */
#include "support/log_check.h"

#include <cstdio>

#include "console/console.h"

bool LogMentions(std::string_view piece) {
  for (const std::string& line : ConsoleLogLines()) {
    if (line.find(piece) != std::string::npos) return true;
  }
  return false;
}

bool LogHasRunTimeError(int code, std::string_view text) {
  char heading[32];
  // %3d pads the code to three columns, e.g. code 2 gives "Runtime error   2 at location".
  std::snprintf(heading, sizeof heading, "Runtime error %3d at location", code);
  const std::vector<std::string>& lines = ConsoleLogLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(heading) == std::string::npos) continue;
    // The text may be on any later line, not just the next, and each matching heading is tried.
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].find(text) != std::string::npos) return true;
    }
  }
  return false;
}

std::string LogText() {
  std::string text;
  for (const std::string& line : ConsoleLogLines()) text += line + "\n";
  return text;
}
