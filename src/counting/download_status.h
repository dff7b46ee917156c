// The screen of the download pass while the log is read: its frame, the
// framed "[ Status ]" window with the track, scale and progress bar, and the
// per-line counters (memory available, records read, the percent left).
#pragma once

// Screen counters of the pass; they start with the run.
struct DownloadPassState {
  double RecordsEstimate = 0;  // the log's size / 57.65
  long RoundedEstimate = 0;    // RecordsEstimate rounded
  long TrackStep = 0;
  long RecordsRead = 1;
  long BarColumn = 14;
  int FilesWritten = 0;
  bool WindowShown = false;
};
extern DownloadPassState DownloadPassCounters;

// Back to the counters of a fresh run; forgets what the status window drew.
void ResetDownloadStatus();

// The screen the log is read under: the rules, the "Press <ESC> to Abort"
// line, the board's processing line, the configuration path and the heading
// saying whether the database is recreated or updated.
void DrawDownloadPassFrame();

// The framed "[ Status ]" window the log is read under, with its track and
// scale; closing it puts back the screen it covered.
void OpenDownloadStatusWindow();
void CloseDownloadStatusWindow();
// Draws the per-line update of the status window: memory, records read, the
// percent text and the progress bar.
void UpdateStatusWindow();
// The status window after `lines` more lines, exactly as that many calls of
// UpdateStatusWindow leave it (the screen, the counters, the chimes), with
// the counter rows drawn once.
void AdvanceStatusWindow(long lines);
