/*
 * Checks TrimTrailing case by case: only the trailing run of codes 0 to 32 is removed, so embedded
 * zeros, leading blanks, 127, 33 and high code-page letters stay.
 */
#include "bbs/board_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TrimTrailingTest, RemovesTrailingCodesUpTo32Only) {
  // Cases built with an explicit length keep embedded zero bytes, where a plain literal would end
  // at the first one.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {std::string("\0\0\0", 3), ""},
      {"MAIN BOARD    ", "MAIN BOARD"},
      {std::string("DIR1\0\0\0\0", 8), "DIR1"},
      {std::string("DIR1 \0 \t\r\n\x1A\x1F", 12), "DIR1"},
      {"  LEAD", "  LEAD"},                                // leading blanks stay
      {std::string("A\0B\0", 4), std::string("A\0B", 3)},  // only the tail goes
      {"X\x7F", "X\x7F"},                                  // 127 is no padding
      {"NAME\x21", "NAME\x21"},                            // 33 ("!") stays
      {"CAF\x82  ", "CAF\x82"},                            // code page 437 letters stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimTrailing(c.in), c.out) << testing::PrintToString(c.in);
  }
}

}  // namespace
