// The current conference as the board describes it: its name, its upload DIR
// file and its directory-list file (from the conference file), and the DIR
// files of its directories with their descriptions (from the directory list).
//
// Both are replaced for every conference of the CONFS list and stay valid
// until the next conference is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Field widths of the conference's own data.
constexpr size_t kConferenceNameMax = 14;
constexpr size_t kUploadDirFileMax = 30;
constexpr size_t kDirListPathMax = 65;
// Field widths of one directory-list entry.
constexpr size_t kDirListEntryPathMax = 30;
constexpr size_t kDirListDescriptionMax = 35;

// The current conference's fields, each without its trailing padding.
struct ConferenceFields {
  std::string ConferenceName;  // at most 14 characters
  std::string UploadDirFile;   // at most 30 characters
  std::string DirListPath;     // at most 65 characters
};
extern ConferenceFields ConferenceInfo;

// One DIR file of the current conference.
struct DirListEntry {
  std::string Path;         // the DIR file, at most 30 characters
  std::string Description;  // shown on the status screen, at most 35 characters
};
// The current conference's DIR files in directory-list order, the upload
// directory's DIR file last. No fixed limit on the number of entries.
extern std::vector<DirListEntry> DirectoryList;

// `text` without its trailing characters of codes 0 to 32 (blanks, zero bytes
// and other control characters); leading characters stay.
std::string TrimTrailing(std::string_view text);

// Empties ConferenceInfo and DirectoryList (the state before any conference).
void ResetBoardLayout();
