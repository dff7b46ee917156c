// The download pass: DOWNLOAD.TXT read into the count tree, the bulletin and
// the database written from it, and the configuration file stamped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The fields of one log line that the count tree takes, as views into the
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

// Screen counters of the pass; they start with the run.
struct DownloadPassState {
  double RecordsEstimate = 0;  // the log's size / 57.65
  long R = 0;                  // RecordsEstimate rounded
  long TrackStep = 0;
  long RecordsRead = 1;
  long BarColumn = 14;
  int FilesWritten = 0;
  bool window_shown = false;
};
extern DownloadPassState DownloadPassCounters;
void ResetDownloadPass();

// Runs the pass (once per run, in the first conference when the database is
// due). Ends the run itself on ESC (86), a log that cannot be opened (88, 87),
// exhausted memory (89) and when no record qualifies (0).
void DownloadPass();

// The framed "[ Status ]" window the log is read under, with its track and
// scale; closing it puts back the screen it covered. (Exposed for tests.)
void OpenDownloadStatusWindow();
void CloseDownloadStatusWindow();
// Draws the per-line update of the status window: memory, records read, the
// percent text and the progress bar.
void UpdateStatusWindow();
