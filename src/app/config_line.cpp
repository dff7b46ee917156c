/*
 * Turns the configuration file into numbered keyword and value pairs and checks each keyword
 * against a fixed list. ReadConfigLines numbers every line it reads, splits it with
 * SplitConfigLine and keeps only lines that hold a keyword. FirstUnknownKeyword then checks them
 * in file order, and UnknownKeywordMessage builds the text for the first one that fails.
 */
#include "app/config_line.h"

#include "base/text.h"

namespace {

// Compared exactly, so a keyword must already be upper case; SplitConfigLine upper-cases it.
constexpr std::string_view kKeywords[] = {
    "DLFILE",  "CONFS",       "PCB",        "CALLERLOG",  "MAINBOARD",    "DISKFILEDATE",
    "OUTFILE", "USERSTRING",  "PIPE",       "BLT",        "MIN_DOWNLOAD", "MIN_DLCOUNT",
    "BAKS",    "RECENT_DAYS", "RECENT_TOP", "RECENT_BLT", "HTML"};

// Blanks and tabs off both ends.
void TrimBlanksAndTabs(std::string* text) {
  const size_t first = text->find_first_not_of(" \t");
  // A text of only blanks and tabs has no first character to keep, so it becomes empty.
  if (first == std::string::npos) {
    text->clear();
    return;
  }
  *text = text->substr(first, text->find_last_not_of(" \t") - first + 1);
}

}  // namespace

ConfigLine SplitConfigLine(std::string line, int number) {
  ConfigLine split;
  split.number = number;
  const size_t comment = line.find(';');
  // The comment is cut before trimming, so "OUTFILE x ; c" gives the value "x".
  if (comment != std::string::npos) line.erase(comment);
  TrimBlanksAndTabs(&line);
  // The check comes after trimming, so an indented "#" still makes a comment, while a "#" inside a
  // value stays.
  if (!line.empty() && line[0] == '#') return split;
  const size_t blank = line.find_first_of(" \t");
  // With no blank or tab, the whole line is the keyword and the value stays empty, as for
  // "CALLERLOG".
  split.keyword = line.substr(0, blank);
  if (blank != std::string::npos) {
    split.value = line.substr(blank + 1);
    TrimBlanksAndTabs(&split.value);
  }
  UpperCase(split.keyword);
  return split;
}

std::vector<ConfigLine> ReadConfigLines(TextFileRecord* file) {
  std::vector<ConfigLine> lines;
  std::string line;
  // The number grows for skipped comment and blank lines too, so it matches the line's place in
  // the file.
  for (int number = 1; !TextEof(file); ++number) {
    // A false answer means the data ended (say, a lone CR before a Ctrl-Z).
    if (!ReadLineWhole(file, &line)) break;
    ConfigLine split = SplitConfigLine(line, number);
    if (!split.keyword.empty()) lines.push_back(std::move(split));
  }
  return lines;
}

bool KnownConfigKeyword(std::string_view keyword) {
  for (const std::string_view known : kKeywords) {
    if (keyword == known) return true;
  }
  return false;
}

const ConfigLine* FirstUnknownKeyword(const std::vector<ConfigLine>& lines) {
  for (const ConfigLine& line : lines) {
    if (!KnownConfigKeyword(line.keyword)) return &line;
  }
  return nullptr;
}

std::vector<std::string> UnknownKeywordMessage(const ConfigLine& line,
                                               const std::string& config_path) {
  return {
      "Invalid config keyword: " + line.keyword + " " + line.value,
      "(line " + std::to_string(line.number) + " of " + config_path + ")",
      "",
      "Each Config line must start with one of these Keywords: ",
      "PCB, CALLERLOG, BLT, DLFILE, CONFS, BAKS, PIPE",
      "MAINBOARD, OUTFILE, USERSTRING",
      "DISKFILEDATE, MIN_DLCOUNT, MIN_DOWNLOAD,",
      "RECENT_DAYS, RECENT_TOP, RECENT_BLT, HTML.",
      "Please correct, and run again.",
  };
}
