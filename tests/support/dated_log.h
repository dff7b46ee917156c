// The first and last lines of a run's plain log: when it started, the
// version and the configuration; when it ended, the exit code and its length.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Checks that `output` (lines ending in "\n") starts with
//   "quibo <version> started YYYY-MM-DD HH:MM:SS, configuration <config>"
// and ends with
//   "quibo <version> ended YYYY-MM-DD HH:MM:SS: exit code <code> after S.S s";
// *middle gets the lines between them.
testing::AssertionResult DatedLog(const std::string& output, const std::string& config, int code,
                                  std::string* middle);

// Checks only the last line, as DatedLog does; *before gets every line before it.
testing::AssertionResult DatedLogEnd(const std::string& output, int code, std::string* before);

// `output` without a last line of the closing form above (unchanged when the
// last line is another one).
std::string WithoutClosingLine(const std::string& output);

// `text` with the times of the two lines above masked ("started <time>",
// "ended <time>: ... after <s> s"), so that two runs' logs compare.
std::string MaskDatedLines(const std::string& text);
