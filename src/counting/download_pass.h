// The download pass: DOWNLOAD.TXT read into the count store, then (after the
// driver has had the bulletin written from the counts) the database written
// from it and the configuration file stamped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "counting/database.h"
#include "counting/download_status.h"

// The fields of one log line that the count store takes, as views into the
// line: split at commas (leading commas skipped, a run of commas separating
// like one, a comma at the end giving a final empty field), stopping after
// the fifth field; a field the line lacks is empty.
struct LogLineFields {
  std::string_view first, date, time, name;  // the first, third, fourth and fifth
};
LogLineFields SplitLogLine(std::string_view line);
// The count of a line with this first field: 1 when its second character is
// "D", otherwise 0.
int LogLineCount(std::string_view first_field);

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
