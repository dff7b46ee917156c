// Reading the console's concise log in tests, for what a run reported before
// it ended.
#pragma once

#include <string>
#include <string_view>

// True when a line of the concise log contains `piece`.
bool LogMentions(std::string_view piece);
// True when the concise log holds the run-time error report of `code`: the
// "Runtime error" line naming the code (right-aligned in three columns) and
// a line with the error's text `text` after it.
bool LogHasRunTimeError(int code, std::string_view text);
// The whole concise log, one line after another, for failure messages.
std::string LogText();
