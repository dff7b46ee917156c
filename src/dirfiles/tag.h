// DIR-file listings and the download tag: which characters begin a file name,
// the file name of a listing block, building a tag line from a file's count,
// recognising earlier tag lines, and placing the tag into a block.
//
// A tag line is recognised by its letters alone: a line is a tag line when it
// holds at least one letter and every letter in it (after code-page-437
// folding) also occurs in the new tag line. So the tag of an earlier run is
// found again although its count, date or time differ.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One file's lines in a DIR file: the head line first, then its continuation
// lines (those beginning with a blank). Lines are kept whole, of any length.
using ListingBlock = std::vector<std::string>;

// True for the characters that can begin a file name in a listing:
// ! # $ & ( ) *, the digits 0..9, the capitals A..Z and ^.
bool InFileNameStartSet(unsigned char c);

// The file name of a block, from the first 12 characters of its head line:
// when they hold a ".", the text up to and including the (at most three)
// characters after the first "."; otherwise all 12. Blanks are trimmed at both
// ends.
std::string BlockFileName(std::string_view head_line);

// The tag line of a file with `count` downloads, the newest on `last_date`
// (at most 10 characters are used) at `last_time`. Made of (PipeColumn - 1)
// blanks (none when PipeColumn is 0 or less), "| " and the tag text, cut to
// 100 characters. The tag text is "Downloaded -> <count> Time(s)" when
// RunConfig.UserString is empty; otherwise the user string with "@DLTIME@"
// (time cut to 5), "@DLDATE@" (date) and "@USERCOUNT@" (the count as a signed
// 16-bit number, cut to 4 characters) replaced, in that order, at most 10
// times each. Reads RunConfig; no other effect.
std::string BuildDownloadTag(uint16_t count, std::string_view last_date,
                             std::string_view last_time);
// The same into *line (its buffer is used again).
void BuildDownloadTag(uint16_t count, std::string_view last_date, std::string_view last_time,
                      std::string* line);

// The letters of one tag line, worked out once so that every line of every
// matched block can be tested without folding the tag line again.
struct TagMatcher {
  uint32_t tag_letters = 0;  // bit 0 for A .. bit 25 for Z (after folding)
};

// The matcher for `tag_line`.
TagMatcher MakeTagMatcher(std::string_view tag_line);

// True when `line` is a tag line for the tag line the matcher was made from:
// the line has at least one letter (after code-page-437 folding) and all of
// its letters occur in the tag line. Lines of any length; stops soon after
// the first letter the tag line lacks.
bool IsTagLine(const TagMatcher& matcher, std::string_view line);

// Applies the tag to one matched block: every continuation line that is a
// tag line for `tag_line` is replaced by it, or, when `clearing`, taken out;
// the head line, which names the file, is never touched. When no line was a tag line and not
// clearing, the tag line is added as the block's last line and the answer is true; otherwise false.
// Other lines are never changed.
bool PlaceTag(ListingBlock* block, const std::string& tag_line, bool clearing);
