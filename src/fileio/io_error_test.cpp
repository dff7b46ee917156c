/*
 * Checks IoErrorText on the edges of each class range, on codes with and without a table message,
 * and on values that wrap when they are stored as int16_t.
 */
#include "fileio/io_error.h"

#include <gtest/gtest.h>

namespace {

TEST(IoErrorTextTest, ClassAndMessage) {
  struct Case {
    int16_t code;
    const char* expected;
  };
  // 40000 wraps to 40000 - 65536 = -25536, which lies outside every class, like 0, 250 and -1.
  const Case cases[] = {
      {0, "UNKNOWN ERROR: 0"},
      {1, "DOS ERROR: 1"},
      {2, "DOS ERROR: File not found"},
      {17, "DOS ERROR: Can't rename across drives"},
      {18, "DOS ERROR: 18"},
      {99, "DOS ERROR: 99"},
      {100, "I/O ERROR: Disk read error"},
      {103, "I/O ERROR: File not open"},
      {106, "I/O ERROR: Bad numeric format"},
      {149, "I/O ERROR: 149"},
      {152, "CRITICAL ERROR: Drive not ready"},
      {155, "CRITICAL ERROR: Bad drive request structure length"},
      {199, "CRITICAL ERROR: 199"},
      {207, "FATAL ERROR: Bad floating point operation"},
      {249, "FATAL ERROR: 249"},
      {250, "UNKNOWN ERROR: 250"},
      {-1, "UNKNOWN ERROR: -1"},
      {static_cast<int16_t>(65535), "UNKNOWN ERROR: -1"},
      {static_cast<int16_t>(40000), "UNKNOWN ERROR: -25536"},
  };
  for (const Case& c : cases) EXPECT_EQ(IoErrorText(c.code), c.expected) << c.code;
}

}  // namespace
