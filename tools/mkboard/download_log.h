// The board's download log, DOWNLOAD.TXT: one line per transfer, eight
// comma-separated fields: "(D)" or "(U)", the caller, the date, the time
// HH:MM, the file name, a protocol letter, an error count and the speed in
// characters per second (or "External").
//
// Dates run forward from the 1990s to today; older lines write MM-DD-YY,
// newer ones MM-DD-YYYY, and most 2000s lines carry the fixed "19" of old
// boards (03-14-1903 for 2003). The last lines fall on yesterday and today.
// Downloads favour a few popular files; some name files in no download
// folder, files the board no longer has, or a name in lower case.
#pragma once

#include <string>

#include "mkboard/board_plan.h"
#include "mkboard/options.h"

std::string DownloadLogText(const BoardPlan& plan, const BoardOptions& options);

// The date field of a log line for a transfer on `date`, in the style of
// its era; `choice` (0 to 99) picks between the styles of the 2000s.
std::string LogDateText(const CivilDate& date, int choice);
