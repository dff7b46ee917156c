/*
 * Holds the current conference's fields and DIR files as shared globals, trims the padding off
 * fixed-width fields, and empties both.
 */
#include "bbs/board_layout.h"

ConferenceFields ConferenceInfo;
std::vector<DirListEntry> DirectoryList;

std::string TrimTrailing(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return std::string(text);
}

void ResetBoardLayout() {
  ConferenceInfo = ConferenceFields{};
  DirectoryList.clear();
}
