/*
 * Splits log lines: SplitLogFields on its own, ParseLogLine through the program's SplitLogLine and
 * LogLineCount, cutting each field.
 */
#include "support/log_fields.h"

#include "base/text.h"
#include "counting/download_pass.h"

std::vector<std::string> SplitLogFields(std::string_view line) {
  constexpr size_t kMaxFields = 9;
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size() && line[i] == ',') ++i;
  while (i < line.size() && fields.size() < kMaxFields) {
    const size_t comma = line.find(',', i);
    if (comma == std::string_view::npos) {
      fields.emplace_back(line.substr(i));
      break;
    }
    fields.emplace_back(line.substr(i, comma - i));
    // `i` goes to the comma and past the whole run of commas.
    i = comma;
    while (i < line.size() && line[i] == ',') ++i;
    // A run reaching the end adds one empty field if room remains; e.g. "a,b,," gives "a", "b",
    // "".
    if (i == line.size() && fields.size() < kMaxFields) fields.emplace_back();
  }
  return fields;
}

LogLine ParseLogLine(std::string_view line) {
  const LogLineFields f = SplitLogLine(line);
  LogLine out;
  // The widths 16, 5 and 12 match the limits the LogLine fields keep.
  out.date = Cut(f.date, 16);
  out.time = Cut(f.time, 5);
  out.name = Cut(f.name, 12);
  out.count = LogLineCount(f.first);
  return out;
}
