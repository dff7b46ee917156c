/*
 * Runs the caller log in a scratch directory under a fake clock fixed at 09:07 on 5 March 1992, so
 * each opening line is known in advance. The tests start the log, write to it or finish it, and
 * read the file back, often while it is still open, to show that every line was flushed. Others
 * turn CALLERLOG off, fill the file beforehand, or inject host faults and catch the run's end to
 * check its code and console report.
 */
#include "bbs/caller_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/console.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_fault.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"
#include "support/scratch_test.h"

namespace {

// A line as the caller log holds it: the text brought to 62 characters, CR LF.
std::string LogLine(const std::string& text) {
  // Callers pass at most 62 characters; "progress", for example, gets 54 blanks before CR LF.
  return text + std::string(62 - text.size(), ' ') + "\r\n";
}

// The opening line that StartCallerLog writes at the SetUp clock: the date 03-05-92, the time
// (09:07), the version text, then the fixed words.
const std::string kOpening0907 =
    "03-05-92 (09:07) QUIBO Ver " QUIBO_VERSION_STRING "\xE1 DL/Count Processing.";

class CallerLogTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The 30 seconds never show, because the log texts carry only hours and minutes.
    HostUseFakeClock(LocalDateTime{1992, 3, 5, 9, 7, 30, 0});
    RunConfig.CallerLog = true;
    RunConfig.CallerLogPath = Path("CALLER1");
  }
};

TEST_F(CallerLogTest, OpeningLineReachesTheDiskAtOnce) {
  StartCallerLog();
  EXPECT_TRUE(CallerLogOpen());
  EXPECT_EQ(StartTimeText, "(09:07)");
  // Read while the log is still open: the line has been flushed.
  EXPECT_EQ(ReadFile("CALLER1"), LogLine(kOpening0907));
}

TEST_F(CallerLogTest, DateAndTimeTexts) {
  struct Case {
    LocalDateTime now;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {{1992, 3, 5, 9, 7, 0, 0}, "03-05-92", "(09:07)"},
      {{2005, 12, 31, 23, 59, 59, 99}, "12-31-05", "(23:59)"},
      {{2000, 1, 1, 0, 0, 0, 0}, "01-01-00", "(00:00)"},
      {{2024, 10, 9, 14, 30, 0, 0}, "10-09-24", "(14:30)"},
  };
  for (const Case& c : cases) {
    HostUseFakeClock(c.now);
    EXPECT_EQ(CallerLogDateText(), c.date);
    EXPECT_EQ(CallerLogTimeText(), c.time);
    // With CALLERLOG off, StartCallerLog only forms StartTimeText, so the loop opens no file and
    // each clock is checked on its own.
    RunConfig.CallerLog = false;
    StartCallerLog();
    EXPECT_EQ(StartTimeText, c.time) << c.date;
  }
}

TEST_F(CallerLogTest, YearIsWrittenWithTwoDigits) {
  HostUseFakeClock(LocalDateTime{2005, 7, 4, 18, 2, 0, 0});
  StartCallerLog();
  EXPECT_EQ(ReadFile("CALLER1"), LogLine("07-04-05 (18:02) QUIBO Ver " QUIBO_VERSION_STRING
                                         "\xE1 DL/Count Processing."));
}

TEST_F(CallerLogTest, AppendsAfterTheTextInFrontOfACtrlZ) {
  // The Ctrl-Z end mark after the old text is written over, so the new lines follow "Earlier
  // caller" directly.
  WriteFile("CALLER1", "Earlier caller\r\n\x1A");
  StartCallerLog();
  WriteCallerLogLine("progress");
  EXPECT_EQ(ReadFile("CALLER1"),
            "Earlier caller\r\n" + LogLine(kOpening0907) + LogLine("progress"));
}

TEST_F(CallerLogTest, LinesAfterAMarkAreKeptAndNewLinesGoAtTheEnd) {
  // Here the Ctrl-Z is not the last byte: the mark and the LF-ended text after it are kept, and
  // the new lines go after all of it.
  const std::string old_text =
      "Earlier caller\r\n\x1A"
      "appended by a Linux tool\n";
  WriteFile("CALLER1", old_text);
  StartCallerLog();
  WriteCallerLogLine("progress");
  EXPECT_EQ(ReadFile("CALLER1"), old_text + LogLine(kOpening0907) + LogLine("progress"));
}

TEST_F(CallerLogTest, LinesArePaddedOrCutTo62) {
  struct Case {
    std::string text;
    std::string stored;
  };
  const std::string sixty_two(62, 'x');
  const Case cases[] = {
      {"", std::string(62, ' ')},
      {"short", "short" + std::string(57, ' ')},
      {sixty_two, sixty_two},
      {sixty_two + "TAIL", sixty_two},
      {std::string(100, 'y'), std::string(62, 'y')},
  };
  StartCallerLog();
  std::string expected = LogLine(kOpening0907);
  for (const Case& c : cases) {
    WriteCallerLogLine(c.text);
    expected += c.stored + "\r\n";
    // The file is read after every write, so each line is already on disk while the log stays
    // open.
    EXPECT_EQ(ReadFile("CALLER1"), expected) << c.text;
  }
}

TEST_F(CallerLogTest, WithoutCallerLogNothingIsOpenedOrWritten) {
  RunConfig.CallerLog = false;
  StartCallerLog();
  WriteCallerLogLine("      Popular Files Bulletin Updated.");
  FinishCallerLog(3);
  EXPECT_EQ(StartTimeText, "(09:07)");
  EXPECT_FALSE(CallerLogOpen());
  EXPECT_FALSE(std::filesystem::exists(Path("CALLER1")));
}

TEST_F(CallerLogTest, ClosingLines) {
  struct Case {
    uint16_t total;
    std::string first;
  };
  const Case cases[] = {
      {0, "      0 Total Records Updated."},
      {17, "      17 Total Records Updated."},
      // The count is unsigned 16-bit and is shown as such.
      {40000, "      40000 Total Records Updated."},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Path("CALLER1"));
    HostUseFakeClock(LocalDateTime{1992, 3, 5, 9, 7, 0, 0});
    StartCallerLog();
    // 23 minutes in milliseconds: the closing line's time moves from (09:07) to (09:30) while its
    // date stays the same.
    HostAdvanceFakeClock(23 * 60 * 1000);
    FinishCallerLog(c.total);
    EXPECT_FALSE(CallerLogOpen());
    EXPECT_EQ(ReadFile("CALLER1"), LogLine(kOpening0907) + LogLine(c.first) +
                                       LogLine("03-05-92 (09:30) QUIBO Ver " QUIBO_VERSION_STRING
                                               "\xE1 Processing Completed") +
                                       LogLine(std::string(62, '*')))
        << c.total;
  }
}

TEST_F(CallerLogTest, FailedOpenShowsTheErrorAndEndsTheRun) {
  // The folder does not exist, so creating the log fails before any line is written.
  RunConfig.CallerLogPath = Path("NOFOLDER/CALLER1");
  // The DOS layer has reported the failed create; the code is its DOS error.
  EXPECT_EQ(CatchRunEnd(StartCallerLog), 3);
  EXPECT_TRUE(LogMentions("Path not found " + Path("NOFOLDER/CALLER1"))) << LogText();
  EXPECT_FALSE(CallerLogOpen());
}

TEST_F(CallerLogTest, ShortWriteIsTheDiskWriteRunTimeError) {
  WriteFile("CALLER1", "kept\r\n");
  StartCallerLog();
  // The fault takes effect once the opening line is already on disk; "lost" then cannot be stored
  // whole.
  HostDiskFullAfter(1);
  // WriteCallerLogLine turns the short write into run-time error 101, and the run ends with that
  // code.
  EXPECT_EQ(CatchRunEnd([] { WriteCallerLogLine("lost"); }), 101);
  EXPECT_TRUE(LogHasRunTimeError(101, "Disk write error")) << LogText();
  HostResetFaults();
  // The lines written before the failure stay on disk.
  EXPECT_EQ(ReadFile("CALLER1"), "kept\r\n" + LogLine(kOpening0907));
}

TEST_F(CallerLogTest, FailedWriteIsTheDiskWriteRunTimeError) {
  StartCallerLog();
  // An injected write failure: the shared driver reports it and goes on, and the record's
  // write_failed flag turns it into error 101.
  HostFailNth(HostOp::kWrite, 1, 5);
  EXPECT_EQ(CatchRunEnd([] { WriteCallerLogLine("lost"); }), 101);
  EXPECT_TRUE(LogHasRunTimeError(101, "Disk write error")) << LogText();
  EXPECT_EQ(ReadFile("CALLER1"), LogLine(kOpening0907));  // the line was not half written
}

}  // namespace
