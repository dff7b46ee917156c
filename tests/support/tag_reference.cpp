/*
 * Delegates to MatchRatio and counts a ratio of zero or less as a tag line.
 */
#include "support/tag_reference.h"

#include "support/letters.h"

bool IsTagLine(std::string_view line, std::string_view tag_line) {
  return MatchRatio(line, tag_line) <= 0;
}
