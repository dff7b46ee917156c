// The lines of the configuration file: each one's keyword and value, the
// keywords a line may start with, and the message for one that is unknown.
// A run and the database export read the file through these alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fileio/text_file.h"

// One line of the file: its keyword (upper-cased, "" for a line that holds
// none) and its value, with the line's number (1 for the first).
struct ConfigLine {
  std::string keyword;
  std::string value;
  int number = 0;
};

// Splits one line, of any length: ";" starts a comment anywhere, "#" at the
// start of the line (after blanks) makes it a comment; a blank or a tab ends
// the keyword; the value loses the blanks and tabs around it.
ConfigLine SplitConfigLine(std::string line, int number);

// Reads the file open for input in `file` to its end (or to its Ctrl-Z mark)
// and answers the lines that hold a keyword, in file order.
std::vector<ConfigLine> ReadConfigLines(TextFileRecord* file);

// True when `keyword` (upper case) is one the configuration knows.
bool KnownConfigKeyword(std::string_view keyword);

// The first line of `lines` whose keyword is unknown; nullptr when every one
// is known.
const ConfigLine* FirstUnknownKeyword(const std::vector<ConfigLine>& lines);

// The message for a line whose keyword is unknown, one element per line of
// text (the empty element is the gap a run leaves on its screen): it names
// the keyword, the value, the line's number and `config_path`, and lists the
// keywords that are known.
std::vector<std::string> UnknownKeywordMessage(const ConfigLine& line,
                                               const std::string& config_path);
