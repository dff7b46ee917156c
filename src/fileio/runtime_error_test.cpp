/*
 * Tests the run-time error report: the four box lines built by RunTimeErrorLines, their drawing on
 * the console and its log by RunTimeErrorBox, the location taken from a source position, the
 * mapping of error codes to exit codes, and RunTimeError, which shows the box, names the file
 * involved and ends the run. CatchRunEnd lets that ending be checked inside the test process,
 * while the death test checks a real exit. Tests that draw call ResetScreen before and after, so
 * each starts on an empty console and leaves one behind.
 */
#include "fileio/runtime_error.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/log_check.h"
#include "support/run_end.h"
#include "support/scratch_folder.h"

namespace {

// The full-width frame row; the inner rows keep five of the same character at each edge, leaving
// 50 columns between them.
const std::string kShades60(60, '\xB1');
const std::string kShades5(5, '\xB1');

TEST(RunTimeErrorTest, BoxLinesAreSixtyColumnsAsTheScreenShowsThem) {
  const std::vector<std::string> lines = RunTimeErrorLines(2, ErrorLocation{0x1A2B, 0x00C3});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], kShades60);
  // Worked width: six spaces, "Runtime error" and the code right-aligned in three columns ("  2"),
  // " at location " and the location as four uppercase hex digits each side of the colon make 45
  // characters; five spaces pad it to 50.
  EXPECT_EQ(lines[1], kShades5 + "      Runtime error   2 at location 1A2B:00C3     " + kShades5);
  // The message row is padded the same way: 6 + 25 characters of text + 19 spaces = 50.
  EXPECT_EQ(lines[2],
            kShades5 + "      DOS ERROR: File not found" + std::string(19, ' ') + kShades5);
  EXPECT_EQ(lines[3], kShades60);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 60u);
}

TEST(RunTimeErrorTest, CodeWidthAndLongMessages) {
  const auto lines155 = RunTimeErrorLines(155, ErrorLocation{0xFFFF, 0});
  EXPECT_EQ(lines155[1],
            kShades5 + "      Runtime error 155 at location FFFF:0000     " + kShades5);
  // A message longer than the frame leaves covers the frame's right edge.
  EXPECT_EQ(lines155[2], kShades5 + "      CRITICAL ERROR: Bad drive request structure length");
  // A code wider than three digits is not cut: the heading row grows two columns past the frame.
  const auto lines65535 = RunTimeErrorLines(65535, ErrorLocation{1, 2});
  EXPECT_EQ(lines65535[1],
            kShades5 + "      Runtime error 65535 at location 0001:0002     " + kShades5);
  // An unknown code names -1; 6 + 17 + 27 spaces fill the 50 inner columns.
  EXPECT_EQ(lines65535[2], kShades5 + "      UNKNOWN ERROR: -1" + std::string(27, ' ') + kShades5);
}

TEST(RunTimeErrorTest, BoxIsWrittenOnTheConsoleAndLogged) {
  ResetScreen();
  RunTimeErrorBox(5, ErrorLocation{0x0BAD, 0x0042});
  const std::vector<std::string> lines = RunTimeErrorLines(5, ErrorLocation{0x0BAD, 0x0042});
  EXPECT_EQ(ConsoleLogLines(), lines);
  // Row 1 holds the line end after the bell; the box follows.
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(RowText(2 + i), lines[i] + std::string(20, ' ')) << i;
  }
  // Row 4 is the message row; code 5 gives the access-denied text.
  EXPECT_EQ(RowText(4).substr(0, 40), kShades5 + "      DOS ERROR: File access denied");
  ResetScreen();
}

TEST(RunTimeErrorTest, LocationIsStableAndCarriesTheLine) {
  const SourceLocation a = SourceLocation::current();
  const SourceLocation b = SourceLocation::current();
  EXPECT_EQ(ErrorLocationOf(a).segment, ErrorLocationOf(b).segment);
  EXPECT_EQ(ErrorLocationOf(a).offset, a.line());
  // Holds only because b is taken on the line right after a: the offset is the source line and the
  // segment is the same for both.
  EXPECT_EQ(ErrorLocationOf(b).offset, a.line() + 1);
}

TEST(RunTimeErrorTest, ExitCodeIsNeverZeroForAnError) {
  struct Case {
    int code;
    int exit_code;
  };
  // The table fits taking the low byte of the code, with a nonzero code whose low byte is 0 turned
  // into 255: 258 gives 2, 256 and 65535 give 255, -1 gives 255, and only 0 gives 0.
  const Case cases[] = {{2, 2},       {5, 5},   {101, 101}, {255, 255}, {256, 255},
                        {65535, 255}, {258, 2}, {-1, 255},  {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(RunTimeExitCode(c.code), c.exit_code) << c.code;
}

TEST(RunTimeErrorTest, ReportsTheBoxThenEndsWithTheExitCode) {
  const struct {
    int code;
    int exit_code;
    const char* heading;
  } cases[] = {
      {2, 2, "Runtime error   2 at location "},
      {65535, 255, "Runtime error 65535 at location "},
      {512, 255, "Runtime error 512 at location "},
  };
  for (const auto& c : cases) {
    ResetScreen();
    // An empty file name must produce no "File: " line after the box.
    EXPECT_EQ(CatchRunEnd([&] { RunTimeError(c.code, ""); }), c.exit_code) << c.code;
    EXPECT_TRUE(LogMentions(c.heading)) << c.code << "\n" << LogText();
    EXPECT_FALSE(LogMentions("File: ")) << LogText();
  }
  ResetScreen();
}

// After the box, the file the failed operation worked on: as written, with
// the Linux path it resolved to when that differs, and the remedy for a drive
// that is not mapped.
TEST(RunTimeErrorTest, NamesTheFileAfterTheBox) {
  ScratchFolder scratch("quibo-runtime-error");
  // Drive C is mapped to the scratch folder and Q is left unmapped, so the three cases cover a
  // host path, a mapped DOS path and an unmapped one.
  setenv("QUIBO_DRIVE_C", scratch.root().c_str(), 1);
  unsetenv("QUIBO_DRIVE_Q");
  const struct {
    std::string file;
    std::vector<std::string> lines;
  } cases[] = {
      {scratch.root() + "/QUIBO.DB", {"File: " + scratch.root() + "/QUIBO.DB"}},
      {"C:\\QUIBO.DB", {"File: C:\\QUIBO.DB (" + scratch.root() + "/QUIBO.DB)"}},
      {"Q:\\PCB\\QUIBO.DB",
       {"File: Q:\\PCB\\QUIBO.DB",
        "drive Q: is not mapped: set QUIBO_DRIVE_Q to the folder of drive Q:"}},
  };
  for (const auto& c : cases) {
    ResetScreen();
    EXPECT_EQ(CatchRunEnd([&] { RunTimeError(2, c.file); }), 2);
    const std::vector<std::string>& log = ConsoleLogLines();
    // The file lines follow the four box lines in the log, hence the offset of 4.
    ASSERT_GE(log.size(), 4 + c.lines.size()) << LogText();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 4, log.begin() + 4 + c.lines.size()), c.lines)
        << LogText();
  }
  // The mapping is removed so later tests do not see drive C.
  unsetenv("QUIBO_DRIVE_C");
  ResetScreen();
}

// The real end of the process: the report reaches the output before the
// process exits with the code.
TEST(RunTimeErrorDeathTest, EndsTheProcessWithTheExitCode) {
  // The child writes plain text to stderr so the expected pattern can match what it printed before
  // exiting.
  EXPECT_EXIT(
      {
        ConsoleSetMode(ConsoleMode::kPlain);
        ConsoleSetOutput(stderr);
        RunTimeError(2, "");
      },
      testing::ExitedWithCode(2), "Runtime error   2 at location [0-9A-F]{4}:[0-9A-F]{4}");
}

}  // namespace
