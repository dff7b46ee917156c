#include "app/config_line.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigLineTest, SplitsKeywordAndValue) {
  struct Case {
    std::string line, keyword, value;
  };
  const Case cases[] = {
      {"OUTFILE C:\\PCB\\QUIBO.DB", "OUTFILE", "C:\\PCB\\QUIBO.DB"},
      // Keywords in any case; the value keeps its own.
      {"outFile quibo.db", "OUTFILE", "quibo.db"},
      // Blanks and tabs around both; a tab separates like a blank.
      {" \t OUTFILE\t \t a b \t", "OUTFILE", "a b"},
      // ";" starts a comment anywhere.
      {"OUTFILE x.db ; the database", "OUTFILE", "x.db"},
      {"OUTFILE;x.db", "OUTFILE", ""},
      {"; OUTFILE x.db", "", ""},
      // "#" makes a comment of a line it starts, not of one it is inside.
      {"  # OUTFILE x.db", "", ""},
      {"OUTFILE a#1.db", "OUTFILE", "a#1.db"},
      {"CALLERLOG", "CALLERLOG", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ConfigLine split = SplitConfigLine(c.line, 7);
    EXPECT_EQ(split.keyword, c.keyword);
    EXPECT_EQ(split.value, c.value);
    EXPECT_EQ(split.number, 7);
  }
}

TEST(ConfigLineTest, FirstUnknownKeywordAndItsMessage) {
  const std::vector<ConfigLine> known = {{"OUTFILE", "a", 1}, {"DLFILE", "b", 2}};
  EXPECT_EQ(FirstUnknownKeyword(known), nullptr);

  const std::vector<ConfigLine> lines = {{"OUTFILE", "a", 1}, {"OUTFIL", "b c", 3}, {"XYZ", "", 4}};
  const ConfigLine* unknown = FirstUnknownKeyword(lines);
  ASSERT_EQ(unknown, &lines[1]);
  const std::vector<std::string> message = UnknownKeywordMessage(*unknown, "/b/Q.CFG");
  ASSERT_GE(message.size(), 2u);
  EXPECT_EQ(message[0], "Invalid config keyword: OUTFIL b c");
  EXPECT_EQ(message[1], "(line 3 of /b/Q.CFG)");
}

}  // namespace
