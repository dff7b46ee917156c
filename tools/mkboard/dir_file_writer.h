// The text of one DIR file: a header, then one block of lines per listing,
// with sub-headings and separators between them.
//
// A listing's first line has the file name in columns 1-12, the size
// right-aligned ending in column 21, the date MM-DD-YY from column 24 and the
// description from column 34; further lines start with blanks and carry a
// "|" in column 32, the text from column 34. An earlier run's download tag
// is such a line reading "| Downloaded -> N Time(s)".
#pragma once

#include <string>

#include "mkboard/board_layout.h"
#include "mkboard/board_plan.h"

// The column of the bar in description and tag lines.
constexpr size_t kBarColumn = 32;

// The bytes of the DIR file `dir_index` of the plan (CR LF line ends, and a
// Ctrl-Z at the end when the plan asks for one).
std::string DirFileText(const BoardPlan& plan, const BoardLayout& layout, size_t dir_index);

// The first line of a listing.
std::string ListingHeadLine(const std::string& name, int64_t size, const CivilDate& date,
                            const std::string& description);

// A further line of a listing: blanks, the bar in column 32, a blank, `text`.
std::string ListingMoreLine(const std::string& text);
