// The whole board decided in memory before anything is written: download
// folders and their files, conferences, DIR files and their listings, the
// callers. Every random choice is made here, in a fixed order, so the same
// seed and options give the same board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkboard/board_layout.h"
#include "mkboard/civil_date.h"
#include "mkboard/options.h"

// A file name the board knows: on disk in a download folder, or (folder -1)
// listed in a DIR file although it is in no download folder.
struct BoardFile {
  std::string name;
  int folder = -1;
  CivilDate date;                       // upload date, also its file date
  int64_t size = 0;                     // as listings show it
  bool tiny = false;                    // gets a few bytes on disk instead of none
  std::string description;              // first description line
  std::vector<std::string> more_lines;  // further description lines
};

// One file's entry in one DIR file.
struct Listing {
  int file = 0;                  // index into BoardPlan::files
  int old_tag_count = 0;         // a tag line of an earlier run with this count; 0 for none
  bool tag_before_last = false;  // the old tag stands before the last description line
  std::string uploader;          // upload DIR files: who sent it
  bool long_line = false;        // carries a description line over 100 characters
};

struct DirFile {
  int conference = 0;
  Location location;
  std::string topic;      // the directory list's description
  int home_folder = 0;    // the download folder its files mostly come from
  bool upload = false;    // the conference's upload DIR file
  bool by_name = true;    // sorted by name, else by upload date
  bool eof_mark = false;  // ends with a Ctrl-Z
  bool long_header = false;
  std::vector<Listing> listings;
};

struct DownloadFolder {
  Location location;
  bool trailing_backslash = false;  // written so in the configuration file
  bool lower_case = false;          // written in lower case in the configuration file
};

struct Conference {
  int number = 0;
  std::string name;
  Location folder;
  std::vector<int> dir_files;  // indices into BoardPlan::dir_files, directory-list order
  int upload_dir = 0;
};

struct BoardPlan {
  std::string board_name;
  std::string sysop;
  std::vector<DownloadFolder> folders;
  std::vector<BoardFile> files;         // files on disk first, then the ones only listed
  size_t disk_files = 0;                // files[0 .. disk_files-1] are on disk
  std::vector<int> listed_on_disk;      // on-disk files that some DIR file lists
  std::vector<int> unlisted;            // on-disk files that no DIR file lists
  std::vector<int> not_on_disk;         // listed files that no download folder holds
  std::vector<std::string> gone_names;  // names only the download log knows
  std::vector<DirFile> dir_files;
  std::vector<Conference> conferences;
  std::vector<std::string> callers;
  // Fixed locations of the board's files.
  Location config_file;      // QUIBO.CFG
  Location pcboard_dat;      // PCBOARD.DAT
  Location conference_base;  // CNAMES (the binary file adds ".@@@")
  Location caller_log;       // CALLER
  Location download_log;     // DOWNLOAD.TXT
  Location database;         // QUIBO.DB
  Location bulletin;         // HOTFILES
  Location recent_bulletin;  // RECENT
  Location web_page;         // DOWNLOADS.HTM
  Location dir_header;       // the file the DIR headers include
};

// Decides the board for the options. Needs only the layout's style and folder.
BoardPlan BuildBoardPlan(const BoardOptions& options, const BoardLayout& layout);

// The directory-list file of a conference.
Location DirListLocation(const Conference& conference);

// Checks that every path and name of the plan fits the fixed-width field that
// will hold it (paths in text files have no limit); returns an empty text
// when all fit, else what does not.
std::string CheckPlanFits(const BoardPlan& plan, const BoardLayout& layout);

// The value of a DLFILE line for a download folder, as the configuration
// file writes it (some in lower case, some with a trailing backslash).
std::string DownloadFolderValue(const DownloadFolder& folder, const BoardLayout& layout);
