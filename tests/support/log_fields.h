// Download log lines as tests, fuzz targets and benchmarks take them apart:
// a plain split into every field, and the values of one line as the program
// reads them (its own SplitLogLine and LogLineCount, cut as the count store
// keeps them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What one log line hands to the count store.
struct LogLine {
  std::string date;  // third field, at most 16 characters
  std::string time;  // fourth field, at most 5
  std::string name;  // fifth field, at most 12
  int count = 0;     // 1 when the first field's second character is "D"
};

// Splits a line at commas: leading commas are skipped, a run of commas
// separates like one, and a comma at the end gives a final empty field. At
// most nine fields are kept.
std::vector<std::string> SplitLogFields(std::string_view line);
// The values of one log line.
LogLine ParseLogLine(std::string_view line);
