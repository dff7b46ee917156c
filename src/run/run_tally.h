// What the passes report for the run summary: they note here what they meet,
// into RunTally (run/run_state.h), and the summary is made from it at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most this many names are kept (and shown) after a count of names.
constexpr size_t kSummaryNamesShown = 10;

// A distinct log name found in no download folder, at its first line. Empty
// names are not names and are not counted.
void TallyNameNotOnDisk(std::string_view name);
// Takes back a name noted above that a later line found in a download folder
// (possible only when the list of download folder files changed in between).
void UntallyNameNotOnDisk(std::string_view name);
// The DIR file `dir_path` (as the directory list gives it) is being read. DIR
// files are told apart by the host path they resolve to, so one file read
// twice (a DIR file shared by two conferences) stays one DIR file.
void TallyDirFileStart(const std::string& dir_path);
// The file name of one listing block of the DIR file being read.
void TallyListedName(std::string_view name);
// Readies the memory a TallyListedName of `name` reads (a block read ahead);
// counts nothing.
void PrefetchListedNameTally(std::string_view name);
