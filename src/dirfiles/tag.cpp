#include "dirfiles/tag.h"

#include <algorithm>
#include <utility>

#include "base/numbers.h"
#include "base/text.h"
#include "run/run_state.h"

namespace {

constexpr size_t kNameField = 12;      // file name columns of a head line
constexpr size_t kExtensionChars = 3;  // characters kept after the first "."
constexpr size_t kTagLineLimit = 100;
constexpr size_t kUserStringLimit = 100;
constexpr size_t kDateLimit = 10;
constexpr size_t kTimeLimit = 5;
constexpr size_t kCountLimit = 4;

// For every byte, the bit of the letter it folds to (bit 0 for A .. bit 25
// for Z), 0 for a byte that is no letter: FoldCp437 worked out once for all
// 256 bytes, so that testing a line costs one table read and one OR per
// character.
struct LetterTable {
  uint32_t bit[256];
};

LetterTable MakeLetterTable() {
  LetterTable table{};
  for (int c = 0; c < 256; ++c) {
    const uint8_t folded = FoldCp437(static_cast<uint8_t>(c));
    if (folded >= 'A' && folded <= 'Z') table.bit[c] = uint32_t{1} << (folded - 'A');
  }
  return table;
}

const LetterTable& Letters() {
  static const LetterTable table = MakeLetterTable();
  return table;
}

// Characters tested between two looks at the letters found so far.
constexpr size_t kLetterGroup = 16;

}  // namespace

bool InFileNameStartSet(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if (c >= 'A' && c <= 'Z') return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '&':
    case '(':
    case ')':
    case '*':
    case '^':
      return true;
    default:
      return false;
  }
}

std::string BlockFileName(std::string_view head_line) {
  std::string name = Cut(head_line, kNameField);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name = Cut(name, dot + 1 + kExtensionChars);
  return TrimBlanks(name);
}

std::string BuildDownloadTag(uint16_t count, std::string_view last_date,
                             std::string_view last_time) {
  std::string line;
  BuildDownloadTag(count, last_date, last_time, &line);
  return line;
}

void BuildDownloadTag(uint16_t count, std::string_view last_date, std::string_view last_time,
                      std::string* line) {
  // Only the blanks that can still show in a 100-character line are made.
  const int blanks =
      std::clamp(static_cast<int>(RunConfig.PipeColumn) - 1, 0, static_cast<int>(kTagLineLimit));
  line->assign(static_cast<size_t>(blanks), ' ');
  line->append("| ");
  if (RunConfig.UserString.empty()) {
    line->append("Downloaded -> ");
    line->append(WordText(count));
    line->append(" Time(s)");
  } else {
    std::string text = Cut(RunConfig.UserString, kUserStringLimit);
    // The count goes through a signed 16-bit number, so 40000 shows as -255.
    const std::string count_text = Cut(IntText(static_cast<int16_t>(count)), kCountLimit);
    ReplaceAll(text, "@DLTIME@", Cut(last_time, kTimeLimit));
    ReplaceAll(text, "@DLDATE@", Cut(last_date, kDateLimit));
    ReplaceAll(text, "@USERCOUNT@", count_text);
    line->append(text);
  }
  if (line->size() > kTagLineLimit) line->resize(kTagLineLimit);
}

TagMatcher MakeTagMatcher(std::string_view tag_line) {
  const LetterTable& letters = Letters();
  TagMatcher matcher;
  for (char c : tag_line) matcher.tag_letters |= letters.bit[static_cast<uint8_t>(c)];
  return matcher;
}

bool IsTagLine(const TagMatcher& matcher, std::string_view line) {
  const LetterTable& letters = Letters();
  const uint32_t not_in_tag = ~matcher.tag_letters;
  uint32_t seen = 0;
  size_t i = 0;
  while (i < line.size()) {
    const size_t group_end = std::min(line.size(), i + kLetterGroup);
    for (; i < group_end; ++i) seen |= letters.bit[static_cast<uint8_t>(line[i])];
    if ((seen & not_in_tag) != 0) return false;
  }
  return seen != 0;
}

bool PlaceTag(ListingBlock* block, const std::string& tag_line, bool clearing) {
  const TagMatcher matcher = MakeTagMatcher(tag_line);
  bool found = false;
  size_t kept = 0;
  for (size_t i = 0; i < block->size(); ++i) {
    std::string& line = (*block)[i];
    // The head line names the file: it is never taken for a tag line, even
    // when every letter of it occurs in the tag (a listing "MAIL.DAT  Load
    // mail" would otherwise lose its name).
    if (i > 0 && IsTagLine(matcher, line)) {
      found = true;
      if (clearing) continue;
      line = tag_line;
    }
    if (kept != i) (*block)[kept] = std::move(line);
    ++kept;
  }
  block->resize(kept);
  if (found || clearing) return false;
  block->push_back(tag_line);
  return true;
}
