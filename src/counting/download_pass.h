// The download pass: DOWNLOAD.TXT read into the count store, then (after the
// driver has had the bulletin written from the counts) the database written
// from it and the configuration file stamped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "counting/database.h"
#include "counting/download_status.h"

// What one log line hands to the count tree.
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

// Forgets the pass (its status counters and the open log). For tests.
void ResetDownloadPass();

// Reads the log into the count store under the status window: the first
// half of the pass (once per run, in the first conference when the database
// is due). Ends the run itself on ESC (86), a log that cannot be opened (88,
// 87) and exhausted memory (89). The log stays open until
// WriteDownloadDatabase.
void DownloadPass();

// The second half of the pass, once the bulletin has been written: writes
// the database from the count store, each progress line showing the tag line
// `tag_text` makes for its record, closes the log and stamps the
// configuration file. Ends the run with 0 when no record qualifies.
void WriteDownloadDatabase(DownloadTagText tag_text);
