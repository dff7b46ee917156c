// The generator's command line: what board to write and where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkboard/civil_date.h"

// How paths inside the board's files are written.
enum class PathStyle {
  kLinux,  // absolute Linux paths into the output folder
  kDos,    // DOS paths on drive C:, the output folder standing for C:\ .
};

// What modification time the configuration file gets.
enum class ConfigDate { kYesterday, kToday, kKeep };

struct BoardOptions {
  std::string out_dir;
  uint64_t seed = 1;
  std::string size_name = "demo";
  PathStyle paths = PathStyle::kLinux;
  int conferences = 0;
  int dirs = 0;  // DIR files named in the directory lists, in all conferences
  int64_t listings = 0;
  int64_t log_lines = 0;
  int64_t names = 0;  // distinct file names in the download folders
  int folders = 0;    // download folders
  bool sorted_log = false;
  bool long_lines = false;
  int record_size = 548;
  ConfigDate config_date = ConfigDate::kYesterday;
  std::string baks = "NO";
  bool caller_log = true;
  std::string min_download;  // written as given
  int min_dlcount = 1;
  bool has_user_string = false;
  std::string user_string;
  int pipe = 32;
  int recent_days = 0;  // 0: no RECENT_DAYS line
  int recent_top = 0;   // 0: no RECENT_TOP line
  bool recent_blt = false;
  bool html = false;
  CivilDate today;  // the day the board is "written" (the real date unless --today)
};

enum class ParseStatus { kRun, kHelp, kError };

struct ParseResult {
  ParseStatus status = ParseStatus::kError;
  BoardOptions options;
  std::string error;  // for kError: what is wrong, one line
};

// Reads the arguments after the program name. Size presets are applied
// first; explicit flags override them whatever their order.
ParseResult ParseOptions(const std::vector<std::string>& args);

// The text that --help prints.
std::string UsageText();
