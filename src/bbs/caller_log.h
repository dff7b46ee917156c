// The board's caller log: the run's opening line, progress lines from the
// passes, and the closing lines of a completed run.
//
// Every line is exactly 62 characters followed by CR LF and reaches the disk
// as soon as it is written, so the lines stay even when a run stops early.
// Each line goes to the end of the log in one write, wherever the end is by
// then: lines the board appends to the same log during the run are neither
// written over nor split, and a line that does not fit on the disk is taken
// back whole.
// Without CALLERLOG in the configuration nothing is opened or written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The run's start time as "(HH:MM)", e.g. "(08:05)"; formed by StartCallerLog
// in every run, whether or not the caller log is kept.
extern std::string StartTimeText;

// "MM-DD-YY" and "(HH:MM)" of the current system date and time (two digits
// each, leading zeros, 24-hour clock, the year's last two digits).
std::string CallerLogDateText();
std::string CallerLogTimeText();

// Start-up: forms StartTimeText; with CALLERLOG opens the caller log
// (RunConfig.CallerLogPath) for appending -- after the text, in front of a
// Ctrl-Z end mark; a missing file is created -- and writes the opening line
// "MM-DD-YY (HH:MM) <VersionText> DL/Count Processing.". A failed open shows
// IoErrorText of the code, a blank and the path, restores the cursor and ends
// the run with that code. An open log is finished (FinishCallerLog) by the
// end of a completed run: StartCallerLog registers that with EndRun.
void StartCallerLog();

// With CALLERLOG and the log open: writes `text` padded with blanks or cut to
// 62 characters, then CR LF, and flushes it to the file at once. A line that
// cannot be written completely stops the program with run-time error 101
// (disk write error). Otherwise does nothing.
void WriteCallerLogLine(std::string_view text);

// End of a completed run: the three closing lines -- six blanks, the number
// of updated directory entries and " Total Records Updated."; the date, time,
// VersionText and " Processing Completed"; 62 asterisks -- then closes the
// log. Does nothing when the log is not open.
void FinishCallerLog(uint16_t total_entries_updated);

// True while the caller log is open.
bool CallerLogOpen();

// Closes the log without writing (when open) and clears StartTimeText. For tests.
void ResetCallerLog();
