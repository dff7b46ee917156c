// The download pass: DOWNLOAD.TXT read into the count store, the bulletin and
// the database written from it, and the configuration file stamped.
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
