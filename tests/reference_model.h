// An independent model of what a whole run writes, computed straight from the
// board's files and the rules of the utility, for the end-to-end tests.
//
// Nothing here calls the program's own code: the model reads the
// configuration file, the board's layout files, the download log and the
// download folders itself, and builds the expected database bytes, bulletin
// text, caller-log lines and DIR files. Where a value depends on the moment
// of the run (the date and the times of day), the caller passes it in.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A calendar date.
struct ModelDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
bool operator<(const ModelDate& a, const ModelDate& b);

// The settings of the configuration file that shape a run's output.
struct ModelConfig {
  std::string pcb;  // paths whole, however long
  bool caller_log = false;
  std::string outfile;
  std::string user_string;
  int pipe = 32;
  std::string blt;           // upper-cased
  std::string min_download;  // at most 2 characters
  int min_dlcount = 1;
  std::string baks = "NO";
  std::vector<std::string> dlfiles;  // as written
  std::vector<std::string> confs;    // the CONFS words
  int recent_days = 0;               // 0: no line
  int recent_top = 0;                // 0: no line
  std::string recent_blt;            // as written
  std::string html;                  // as written
};

// One conference: its name and its DIR files as the board writes their paths,
// the upload DIR file last.
struct ModelConference {
  int number = 0;
  std::string name;
  std::string dir_list;  // the directory-list file as the record names it
  std::vector<std::string> dir_files;
};

struct ModelBoard {
  std::string drive_c;  // the Linux folder of drive C: ("" when unmapped)
  // The host folder of the configuration file, which relative names start from.
  std::string config_folder;
  ModelConfig config;
  // Lines 30, 31, 46 of the main configuration (whole, trailing blanks
  // removed) and 94 (its first 80 characters).
  std::string caller_log_path;
  std::string conference_base;
  std::string download_log_path;
  std::string board_name;
  std::map<std::string, std::string> disk_dates;  // name -> yy/mm/dd (last folder wins)
  std::vector<ModelConference> conferences;
};

// Resolves a name as the board's files write it to a host path: "X:" drives
// through `drive_c` (only C: is modelled), "\" and "/" both separate, each
// component matched exactly first and then without regard to letter case,
// ".." never above the root, a relative name from `folder`. A missing
// component is kept as written.
std::string ModelHostPath(const std::string& board_path, const std::string& drive_c,
                          const std::string& folder = ".");

// Reads the configuration file (given as the program is given it) and the
// board's files it names. False with `error` when something cannot be read.
bool LoadModelBoard(const std::string& config_path, const std::string& drive_c, ModelBoard* board,
                    std::string* error);

// One file's downloads as the log gives them.
struct ModelNode {
  std::string last_date;  // at most 16 characters
  std::string last_time;  // at most 5 characters
  std::string disk_date;
  uint32_t count = 0;
};

// Names in byte order, which is the order of the database.
using ModelTree = std::map<std::string, ModelNode>;

struct ModelLog {
  ModelTree tree;
  int64_t size = 0;    // bytes of DOWNLOAD.TXT
  long lines = 0;      // lines read
  long downloads = 0;  // download lines of files in the download folders
  // The distinct non-empty names (cut to 12) in no download folder, in the
  // order of their first line.
  std::vector<std::string> not_on_disk;
  // The date fields (at most 16 characters) of the download lines of each
  // counted name, in log order.
  std::map<std::string, std::vector<std::string>> download_dates;
};

// Reads DOWNLOAD.TXT and counts the downloads of files in the download folders.
bool CountModelDownloads(const ModelBoard& board, ModelLog* log, std::string* error);

// Reads the first 10 characters of a log date (month, day, year); false when
// they are no date.
bool ModelReadLogDate(const std::string& text, ModelDate* date);

// One database record.
struct ModelRecord {
  std::string name;
  uint16_t count = 0;
  std::string last_date;
  std::string last_time;
  std::string disk_date;
  uint8_t mark = 0;
};

// The records the download pass writes. With `update_only` a file needs a
// newest log line on or after `reference`.
std::vector<ModelRecord> ModelRecords(const ModelBoard& board, const ModelTree& tree,
                                      bool update_only, const ModelDate& reference);
std::string DatabaseBytes(const std::vector<ModelRecord>& records);
// Splits database bytes into records; false when the size is not a multiple of 43.
bool ParseDatabase(const std::string& bytes, std::vector<ModelRecord>* records);

// The bulletin, all lines but the closing credit line, which the caller checks
// with BulletinClosingPrefix / BulletinClosingSuffix.
std::string ExpectedBulletinBody(const ModelBoard& board, const ModelTree& tree,
                                 const std::string& today_text, const std::string& start_time);
extern const char kBulletinClosingPrefix[];  // "@X0F", FEh, blank, the version text
extern const char kBulletinClosingSuffix[];  // "@X07" and the line end

// Downloads per name whose date (its first 10 characters, blanks at their
// ends dropped, read as the update test reads dates) lies within the `days`
// days ending on `today`; names without any are left out.
std::map<std::string, uint32_t> ModelRecentCounts(const ModelLog& log, const ModelDate& today,
                                                  int days);
// The names of the recent bulletin: most recent downloads first, ties by name,
// at most `top`.
std::vector<std::string> ModelRecentRanking(const ModelLog& log, const ModelDate& today, int days,
                                            int top);
// Downloads per month ("YYYY-MM") of the 24 months ending with today's, oldest
// first; dates after today and unreadable dates are left out.
std::vector<std::pair<std::string, uint64_t>> ModelMonthTotals(const ModelLog& log,
                                                               const ModelDate& today);
// The recent bulletin, all lines but the closing credit line.
std::string ExpectedRecentBulletinBody(const ModelLog& log, const ModelDate& today,
                                       const std::string& today_text, const std::string& start_time,
                                       int days, int top);

// The version text: "QUIBO Ver ", the project version (QUIBO_VERSION_STRING) and E1h.
extern const char kModelVersionText[];

// A caller-log line: padded or cut to 62 characters, with CR LF.
std::string CallerLine(const std::string& text);
// The five blanks, estimate and path line of the download pass.
std::string CallerEstimateLine(const ModelBoard& board, int64_t log_size);

// "MM-DD-YY" and "(HH:MM)".
std::string CallerDateText(const ModelDate& date);

// The download tag line for a record under the board's settings.
std::string ModelTagLine(const ModelConfig& config, uint16_t count, const std::string& last_date,
                         const std::string& last_time);
// True when every letter of `line` (and there is at least one) occurs in `tag`.
bool ModelIsTagLine(const std::string& line, const std::string& tag);

// What the DIR-file pass does with a database and the board's DIR files.
struct ModelDirResult {
  // Host path -> new contents, for every DIR file that is rewritten.
  std::map<std::string, std::string> rewritten;
  // Host paths of the DIR files that are read and left as they were.
  std::set<std::string> untouched;
  unsigned total_updated = 0;
  std::set<std::string> matched_names;
  // DIR files read, and those of them rewritten (a file read twice counts twice).
  unsigned files_read = 0;
  unsigned files_rewritten = 0;
  unsigned blocks_read = 0;  // listing blocks in the DIR files read
  // Listed file names found in two or more different DIR files (host paths).
  std::set<std::string> listed_in_several;
};

// Runs the DIR-file pass over every DIR file of the board's conferences.
// `records` is the database the pass reads; `clearing` strips tags instead of
// placing them.
// `dir_bytes`, when given, holds the DIR files' bytes by host path, for a
// test that runs the model after the run has changed them on the disk.
bool ModelDirPass(const ModelBoard& board, const std::vector<ModelRecord>& records, bool clearing,
                  ModelDirResult* result, std::string* error,
                  const std::map<std::string, std::string>* dir_bytes = nullptr);
