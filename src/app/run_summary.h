// The run summary: a few lines after the closing line of every run that
// completed (exit codes 0 and 91), so that a sysop reading the nightly log
// sees what did not add up. They go to the concise log only: plain mode prints
// them at once, terminal mode on the shell screen after the terminal is given
// back; nothing is drawn on the 80x25 screen and no file is written.
//
// The lines, in this order, each beginning "Summary: " (figures with a ","
// before every group of three digits; one of a kind is said in the singular):
//  - "<n> log lines read, <n> downloads counted", or, when the download pass
//    did not run, "download log not read (no download pass in this run)";
//  - when the log was read: "<n> log names in no download folder" and, when
//    there are any, their names (the first ten in the order of the log);
//  - when no DIR file was read: "no DIR file read", and nothing more;
//  - otherwise "<n> database records found in no DIR file" and their names
//    (the first ten in database order; "(no listing read)" instead when the
//    DIR files held no listing, so the database was never searched);
//    "<n> files listed in more than one DIR file"; "<n> DIR files rewritten,
//    <n> kept, <n> backed up"; and, when a DIR file was kept after a failed
//    read or write, a line saying how many.
// Names follow on lines "Summary:   NAME NAME ...", as many to a line as fit.
// Every line stays under 80 characters while no figure passes 9,999,999.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_tally.h"

// The figures the lines are made from.
struct RunSummaryFigures {
  bool log_read = false;
  int64_t log_lines = 0;
  int64_t downloads = 0;
  int64_t names_not_on_disk = 0;
  std::vector<std::string> first_names_not_on_disk;
  bool records_searched = false;  // a listing was looked up in the database
  int64_t records_not_found = 0;
  std::vector<std::string> first_records_not_found;
  int64_t files_in_several = 0;
  int64_t dir_files_rewritten = 0;
  int64_t dir_files_kept = 0;  // failures included
  int64_t dir_files_failed = 0;
  int64_t dir_files_backed_up = 0;
};

// The summary lines for `figures` (code page 437, without line ends).
std::vector<std::string> RunSummaryLines(const RunSummaryFigures& figures);

// The figures of this run: RunTally, and the database records that the DIR
// pass's copy of the database holds unmatched.
RunSummaryFigures GatherRunSummary();

// Adds the summary lines of this run to the concise log.
void LogRunSummary();
