// The plain form of tag-line recognition, written with letter sets, that the
// program's TagMatcher form is checked against by tests and fuzz targets.
#pragma once

#include <string_view>

// True when `line` is a tag line for `tag_line`: the line has at least one
// letter and all of its letters occur in the tag line (MatchRatio of the line
// against the tag line is not above 0). Lines of any length.
bool IsTagLine(std::string_view line, std::string_view tag_line);
