/*
 * Tests the DOS file layer through the host layer's fault injection, call counters and fake clock.
 * It covers the parsing of RETRY_COUNT, the report line format, which open and read errors are
 * retried with 3000 ms pauses, empty and very long names, and create, write and seek failures. It
 * also covers the append point found by DosSeekEofMark, DosFileExists matching and SetFileStamp.
 * The fixture tests use the FileioTest helpers (Path, WriteFile, Log, RowText), and the retry
 * tables set faults, screen and clock afresh for each case, so the counts checked belong to that
 * case alone.
 */
#include "fileio/dos_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "fileio/file_info.h"
#include "fileio/fileio_test_util.h"
#include "host/host_file.h"

namespace {

// The exact report line the layer should write, built from the code text, file name and operation
// name as the messages should show them.
std::string Line(const std::string& code, const std::string& name, const std::string& op) {
  return " DOS error [" + code + "] on file [" + name + "] during [" + op + "]";
}

TEST(RetryCountTest, ParsesTheEnvironmentValue) {
  struct Case {
    const char* text;
    int16_t expected;
  };
  // Leading blanks and tabs are skipped, but nothing may follow the digits, so "7 " and "1 2" give
  // 5. "-0" gives 5 just as 0 does. 32767 and $7FFF are the highest accepted values, and 32768 or
  // $8000 fall back to 5.
  const Case cases[] = {
      {nullptr, 5}, {"", 5},    {"0", 5},     {"abc", 5},       {"9x", 5},    {"7 ", 5},
      {"  7", 7},   {"\t7", 7}, {"$A", 10},   {"$a", 10},       {"+4", 4},    {"12", 12},
      {"-3", 5},    {"-0", 5},  {"70000", 5}, {"32767", 32767}, {"32768", 5}, {"$7FFF", 32767},
      {"$8000", 5}, {"$", 5},   {"+", 5},     {" ", 5},         {"$G", 5},    {"1 2", 5},
  };
  for (const Case& c : cases) {
    // A null text cannot be streamed, so the failing case is shown as "(unset)".
    EXPECT_EQ(ParseRetryCount(c.text), c.expected) << (c.text ? c.text : "(unset)");
  }
}

TEST(RetryCountTest, InitFileLayerReadsRetryCount) {
  // The process's own RETRY_COUNT is saved and put back (or left unset) afterwards, so later tests
  // run unchanged. "  $C" is hexadecimal C after leading blanks, which is 12.
  const char* old = getenv("RETRY_COUNT");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("RETRY_COUNT", "  $C", 1);
  InitFileLayer();
  EXPECT_EQ(DosRetryCount(), 12);
  unsetenv("RETRY_COUNT");
  InitFileLayer();
  EXPECT_EQ(DosRetryCount(), 5);
  if (saved) setenv("RETRY_COUNT", saved->c_str(), 1);
  ResetFileLayer();
}

// DosErrorLine shows DosCurrentName rather than a name passed in, so the name is set first. Codes
// 6, 19 and 1 have no text and appear as decimals, while 32, 33 and kDosIsFolder have texts.
TEST(DosErrorLineTest, NamesCodeFileAndOperation) {
  ResetFileLayer();
  SetDosCurrentName("C:\\PCB\\DIR1");
  struct Case {
    int error;
    int op;
    std::string expected;
  };
  const Case cases[] = {
      {2, kDosOpOpen, Line("FILE NOT FOUND", "C:\\PCB\\DIR1", "OPEN")},
      {3, kDosOpOpen, Line("DIR NOT FOUND", "C:\\PCB\\DIR1", "OPEN")},
      {5, kDosOpRead, Line("ACCESS DENIED", "C:\\PCB\\DIR1", "READ")},
      {32, kDosOpCreate, Line("SHARING VIOLATION", "C:\\PCB\\DIR1", "CREAT")},
      {33, kDosOpOpen, Line("LOCK VIOLATION", "C:\\PCB\\DIR1", "OPEN")},
      {kDosIsFolder, kDosOpOpen, Line("IS A FOLDER", "C:\\PCB\\DIR1", "OPEN")},
      {6, kDosOpWrite, Line("6", "C:\\PCB\\DIR1", "WRITE")},
      {19, kDosOpSeek, Line("19", "C:\\PCB\\DIR1", "LSEEK")},
      {1, kDosOpUnlock, Line("1", "C:\\PCB\\DIR1", "UNLCK")},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorLine(c.error, c.op), c.expected);
  ResetFileLayer();
}

using DosFileTest = FileioTest;

// An open is tried again, three seconds later, only after a failure another
// process causes and clears (a sharing or lock violation); anything else is
// reported once, at once.
TEST_F(DosFileTest, OpenRetryRulesByError) {
  // attempts is the expected number of host opens and messages the number of report lines.
  // last_result is 2 after a missing file, which is not reported so the DOS code stays, and -1
  // after any reported failure.
  struct Case {
    int error;
    int times;  // consecutive failing opens (-1: for ever)
    int16_t retries;
    int attempts;
    int messages;
    bool opened;
    int32_t last_result;  // after a failure
    std::string code_text;
  };
  // Trace for a sharing violation for ever with 3 retries: 3 opens, 3 reports and 2 pauses of 3000
  // ms (6000 ms). A lock violation failing twice with 5 retries: opens 1 and 2 fail and are
  // reported, and the third succeeds. A retry count of 1 gives a single attempt with no pause.
  const Case cases[] = {
      {kDosFileNotFound, -1, 5, 1, 0, false, 2, ""},
      {kDosPathNotFound, -1, 5, 1, 1, false, -1, "DIR NOT FOUND"},
      {kDosAccessDenied, -1, 3, 1, 1, false, -1, "ACCESS DENIED"},
      {kDosTooManyOpenFiles, -1, 2, 1, 1, false, -1, "4"},
      {kDosSharingViolation, -1, 3, 3, 3, false, -1, "SHARING VIOLATION"},
      {kDosLockViolation, 2, 5, 3, 2, true, 0, "LOCK VIOLATION"},
      {kDosSharingViolation, -1, 1, 1, 1, false, -1, "SHARING VIOLATION"},
  };
  WriteFile("HELD.DAT", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "error " << c.error << " retries " << c.retries);
    HostResetFaults();
    ResetScreen();
    HostUseFakeClock(LocalDateTime{2024, 3, 14, 10, 0, 0, 0});
    SetDosRetryCount(c.retries);
    // From the first open on, `times` opens fail with the case's error; -1 makes every open fail.
    HostFailNth(HostOp::kOpen, 1, c.error, c.times);
    const int handle = DosOpen(Path("HELD.DAT"), 2);
    EXPECT_EQ(HostCallCount(HostOp::kOpen), c.attempts);
    // A pause only before each try again.
    EXPECT_EQ(HostFakeSleepCalls(), c.attempts - 1);
    EXPECT_EQ(HostFakeSleptMs(), (c.attempts - 1) * 3000);
    ASSERT_EQ(Log().size(), static_cast<size_t>(c.messages));
    for (const std::string& line : Log()) {
      EXPECT_EQ(line, Line(c.code_text, Path("HELD.DAT"), "OPEN"));
    }
    if (c.opened) {
      EXPECT_GE(handle, 0);
      DosClose(handle);
    } else {
      EXPECT_EQ(handle, -1);
      EXPECT_EQ(DosLastResult(), c.last_result);
      // The error code survives even where the last result has become -1.
      EXPECT_EQ(DosLastError(), c.error);
    }
  }
}

// A folder given where a file belongs is named as one, once, without a wait;
// a name on a drive that is not mapped gets the remedy on a line of its own.
TEST_F(DosFileTest, FolderAndUnmappedDriveAreSaidAtOnce) {
  // Opening a folder fails at once with access denied as the last error, but the report shows "IS
  // A FOLDER", and there is no pause because no retry follows.
  HostUseFakeClock(LocalDateTime{2024, 3, 14, 10, 0, 0, 0});
  std::filesystem::create_directory(Path("SUB"));
  EXPECT_EQ(DosOpen(Path("SUB"), 0), -1);
  EXPECT_EQ(DosLastError(), kDosAccessDenied);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], Line("IS A FOLDER", Path("SUB"), "OPEN"));
  EXPECT_EQ(HostFakeSleepCalls(), 0);

  // With the variable unset, drive Q: has no folder, so the open fails as a missing path, and a
  // second line names the variable that would map it.
  unsetenv("QUIBO_DRIVE_Q");
  EXPECT_EQ(DosOpen("Q:\\PCB\\DIR1", 0), -1);
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[1], Line("DIR NOT FOUND", "Q:\\PCB\\DIR1", "OPEN"));
  EXPECT_EQ(Log()[2], " drive Q: is not mapped: set QUIBO_DRIVE_Q to the folder of drive Q:");
  EXPECT_EQ(HostFakeSleepCalls(), 0);
}

// On the real disk, a missing file gives no message and leaves the last result at 2. A missing
// folder is reported once, is not retried, and leaves -1. Each name makes one open call, so the
// count is 2.
TEST_F(DosFileTest, MissingFileAndMissingFolderOnRealDisk) {
  EXPECT_EQ(DosOpen(Path("NOPE.TXT"), 0), -1);
  EXPECT_EQ(DosLastResult(), 2);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(HostFakeSleepCalls(), 0);

  EXPECT_EQ(DosOpen(Path("NODIR/NOPE.TXT"), 0), -1);
  EXPECT_EQ(HostCallCount(HostOp::kOpen), 2);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], Line("DIR NOT FOUND", Path("NODIR/NOPE.TXT"), "OPEN"));
  EXPECT_EQ(HostFakeSleptMs(), 0);  // waiting would not bring the folder
  EXPECT_EQ(DosLastResult(), -1);
  // The report is also on the screen (wrapped at column 80).
  EXPECT_EQ((RowText(1) + RowText(2)).substr(0, Log()[0].size()), Log()[0]);
}

// Blanks, CR, LF and tab all have codes of 32 or less, so these names trim to empty. No host call
// is made, the last result is the operation's function word (15680 open read, 15682 open
// read-write, 15360 create), and DosCurrentName is empty.
TEST_F(DosFileTest, EmptyNamesMakeNoCallAndLeaveTheFunctionWord) {
  struct Case {
    const char* name;
    int kind;  // 0 open read, 1 open read-write, 2 create
    int32_t word;
  };
  const Case cases[] = {
      {"", 0, 15680}, {"   ", 0, 15680}, {" \r\n\t", 1, 15682}, {"", 2, 15360}, {"  ", 2, 15360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int handle = c.kind == 2 ? DosCreate(c.name) : DosOpen(c.name, c.kind == 0 ? 0 : 2);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(DosLastResult(), c.word);
    EXPECT_EQ(DosCurrentName(), "");
  }
  EXPECT_FALSE(DosFileExists("  "));
  EXPECT_EQ(HostCallCount(HostOp::kOpen), 0);
  EXPECT_EQ(HostCallCount(HostOp::kCreate), 0);
  EXPECT_EQ(HostCallCount(HostOp::kFind), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(DosFileTest, NamesAreUsedWholeAndTrailingControlsRemoved) {
  // Paths of any length, far past the 64 characters once kept: every
  // operation finds, creates and reports the file by its whole name.
  for (const size_t length : {65u, 80u, 129u, 300u, 1000u}) {
    SCOPED_TRACE(length);
    ResetScreen();
    // The folder gets the length minus the nine characters of "/LONG.TXT", so the whole name is
    // exactly `length` long, as the assert checks.
    const std::string folder = Path(MakeLongFolder(length - 9));
    const std::string name = folder + "/LONG.TXT";
    ASSERT_EQ(name.size(), length);

    // The trailing blank and CR are trimmed, so the file is created and named under the bare name.
    // The "\x1A " added in the exists check below is trimmed the same way.
    const int created = DosCreate(name + " \r");
    ASSERT_GE(created, 0);
    DosClose(created);
    EXPECT_EQ(DosCurrentName(), name);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_TRUE(DosFileExists(name + "\x1A "));
    const int opened = DosOpen(name, 0);
    ASSERT_GE(opened, 0);
    DosClose(opened);
    EXPECT_EQ(DosCurrentName(), name);
    HostFileId id;
    const int work = DosCreateWork(name + ".$$$", &id);
    ASSERT_GE(work, 0);
    DosClose(work);
    EXPECT_TRUE(std::filesystem::exists(name + ".$$$"));

    // A failure names the whole file in its report.
    EXPECT_EQ(DosOpen(folder + "/NOFOLDER/X.TXT", 0), -1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], Line("DIR NOT FOUND", folder + "/NOFOLDER/X.TXT", "OPEN"));
  }

  struct TrimCase {
    std::string name;
    std::string trimmed;
  };
  // A 400-character component checks that nothing is cut. The 70+1+70 case keeps its inner blank,
  // and the first case loses its trailing \x01, \x1F and blank but keeps its leading blanks.
  const std::string long_name = "/srv/bbs/" + std::string(400, 'n') + "/DIR1";
  const TrimCase trims[] = {
      {"  A B \x01\x1F ", "  A B"},
      {long_name + "  \r", long_name},
      {long_name, long_name},
      {std::string(70, 'x') + " " + std::string(70, 'y'),
       std::string(70, 'x') + " " + std::string(70, 'y')},
  };
  for (const TrimCase& t : trims) EXPECT_EQ(TrimDosName(t.name), t.trimmed) << t.name.size();
  SetDosCurrentName(long_name);
  EXPECT_EQ(DosCurrentName(), long_name);
}

// Even with a retry count of 4, a refused create makes one call and no pause. Once the fault is
// removed, the last result is the new handle.
TEST_F(DosFileTest, CreateIsTriedOnceAndReported) {
  HostFailNth(HostOp::kCreate, 1, kDosAccessDenied, -1);
  SetDosRetryCount(4);
  EXPECT_EQ(DosCreate(Path("NEW.TXT")), -1);
  EXPECT_EQ(HostCallCount(HostOp::kCreate), 1);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], Line("ACCESS DENIED", Path("NEW.TXT"), "CREAT"));
  EXPECT_EQ(HostFakeSleepCalls(), 0);  // nothing is tried again: no wait
  EXPECT_EQ(DosLastResult(), -1);
  HostResetFaults();
  const int handle = DosCreate(Path("NEW.TXT"));
  ASSERT_GE(handle, 0);
  EXPECT_EQ(DosLastResult(), handle);
  DosClose(handle);
  EXPECT_TRUE(Exists("NEW.TXT"));
}

// A sharing violation with 3 retries gives 3 reads, 3 reports and 2 pauses. Access denied, a bad
// handle and code 30 give one read and one report each.
TEST_F(DosFileTest, ReadRetriesOnlySharingAndLockViolations) {
  struct Case {
    int error;
    int16_t retries;
    int attempts;
    std::string code_text;
  };
  const Case cases[] = {
      {kDosSharingViolation, 3, 3, "SHARING VIOLATION"},
      {kDosLockViolation, 2, 2, "LOCK VIOLATION"},
      {kDosAccessDenied, 3, 1, "ACCESS DENIED"},
      {kDosBadHandle, 3, 1, "6"},
      {30, 5, 1, "30"},
  };
  WriteFile("DATA.TXT", "0123456789");
  WriteFile("OTHER.TXT", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ResetScreen();
    HostResetFaults();
    HostUseFakeClock(LocalDateTime{2024, 3, 14, 10, 0, 0, 0});
    SetDosRetryCount(c.retries);
    const int handle = DosOpen(Path("DATA.TXT"), 0);
    ASSERT_GE(handle, 0);
    // The report names the file named last, not the one read.
    ASSERT_TRUE(DosFileExists(Path("OTHER.TXT")));
    // The fault is set only after the open, so only the reads fail.
    HostFailNth(HostOp::kRead, 1, c.error, -1);
    char buffer[16];
    EXPECT_EQ(DosRead(handle, buffer, sizeof buffer), -1);
    EXPECT_EQ(HostCallCount(HostOp::kRead), c.attempts);
    EXPECT_EQ(HostFakeSleepCalls(), c.attempts - 1);
    ASSERT_EQ(Log().size(), static_cast<size_t>(c.attempts));
    EXPECT_EQ(Log().back(), Line(c.code_text, Path("OTHER.TXT"), "READ"));
    HostResetFaults();
    DosClose(handle);
  }
}

// The single lock violation is reported once, the second attempt reads all 10 bytes, and the next
// read answers 0 at the end of the file.
TEST_F(DosFileTest, ReadSucceedsAfterALockClears) {
  WriteFile("DATA.TXT", "0123456789");
  const int handle = DosOpen(Path("DATA.TXT"), 0);
  ASSERT_GE(handle, 0);
  HostFailNth(HostOp::kRead, 1, kDosLockViolation, 1);
  char buffer[16];
  EXPECT_EQ(DosRead(handle, buffer, sizeof buffer), 10);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(Log().size(), 1u);
  EXPECT_EQ(DosRead(handle, buffer, sizeof buffer), 0);
  DosClose(handle);
}

TEST_F(DosFileTest, WriteFailureIsReportedAndShortWriteIsCounted) {
  const int handle = DosCreate(Path("OUT.TXT"));
  ASSERT_GE(handle, 0);
  EXPECT_EQ(DosWrite(handle, "abc", 3), 3);
  HostFailNth(HostOp::kWrite, 1, kDosAccessDenied);
  EXPECT_EQ(DosWrite(handle, "def", 3), -1);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], Line("ACCESS DENIED", Path("OUT.TXT"), "WRITE"));
  // The disk-full condition makes the write answer 0 bytes without a report. The file keeps only
  // "abc", since the refused "def" wrote nothing.
  HostDiskFullAfter(1);
  EXPECT_EQ(DosWrite(handle, "ghi", 3), 0);
  EXPECT_EQ(Log().size(), 1u);  // a full disk gives no message
  EXPECT_EQ(HostCallCount(HostOp::kWrite), 3);
  DosClose(handle);
  EXPECT_EQ(ReadFile("OUT.TXT"), "abc");
}

// Seeking 0 from the end gives 1000; 10 from the start and then -4 from the current position gives
// 6. Code 25 has no text, so it appears as "25" with operation LSEEK.
TEST_F(DosFileTest, SeekGivesPositionOrReportsFailure) {
  WriteFile("SEEK.TXT", std::string(1000, 'x'));
  const int handle = DosOpen(Path("SEEK.TXT"), 0);
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(DosSeek(handle, 0, 2));
  EXPECT_EQ(DosSeekPosition(), 1000);
  ASSERT_TRUE(DosSeek(handle, 10, 0));
  ASSERT_TRUE(DosSeek(handle, -4, 1));
  EXPECT_EQ(DosSeekPosition(), 6);
  HostFailNth(HostOp::kSeek, 1, 25);
  EXPECT_FALSE(DosSeek(handle, 0, 0));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], Line("25", Path("SEEK.TXT"), "LSEEK"));
  EXPECT_EQ(DosLastResult(), -1);
  DosClose(handle);
}

// DosSeekEofMark answers size minus append point. 128 'a', Ctrl-Z and "tail" (133 bytes) has text
// after the mark, so appending starts at the end: 133, answer 0. 130 'a' and two Ctrl-Z (132
// bytes) has only marks after the first, so appending starts at 130, answer 2. In the last case
// (16 bytes) "appended" follows the first mark, so appending starts at 16.
TEST_F(DosFileTest, SeekEofMarkFindsTheAppendPoint) {
  struct Case {
    std::string content;
    int64_t expected;
  };
  const Case cases[] = {
      {"", 0},
      {std::string(299, 'a') + "\x1A", 299},
      {std::string(256, 'a'), 256},
      {std::string(257, 'a'), 257},
      {std::string(256, 'a') + "\x1A", 256},
      {std::string(255, 'a') + "\x1A", 255},  // the mark is the last byte of a whole block
      {std::string(100, 'a') + "\x1A" + std::string(199, 'b'), 300},  // mark not in last block
      {std::string(128, 'a') + "\x1A" + "tail", 133},                 // text after the mark is kept
      {std::string(130, 'a') + "\x1A\x1A", 130},  // marks as padding are written over
      {"log\r\n\x1A"
       "appended\n\x1A",
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.size());
    WriteFile("EOF.TXT", c.content);
    const int handle = DosOpen(Path("EOF.TXT"), 2);
    ASSERT_GE(handle, 0);
    const int64_t reads_before = HostCallCount(HostOp::kRead);
    EXPECT_EQ(DosSeekEofMark(handle), static_cast<int64_t>(c.content.size()) - c.expected);
    ASSERT_TRUE(DosSeek(handle, 0, 1));
    EXPECT_EQ(DosSeekPosition(), c.expected);
    // A nonempty file needs exactly one read of its last block; an empty one needs none.
    EXPECT_EQ(HostCallCount(HostOp::kRead) - reads_before, c.content.empty() ? 0 : 1);
    DosClose(handle);
  }
  EXPECT_TRUE(Log().empty());
}

// Reads fail for ever, so the block read makes 2 attempts with 2 reports. The pointer stays at the
// end (10+1+5 = 16) and the answer is 0, so the five bytes after the mark are not overwritten.
TEST_F(DosFileTest, SeekEofMarkAppendsAtEndWhenTheBlockCannotBeRead) {
  WriteFile("EOF.TXT", std::string(10, 'a') + "\x1A" + std::string(5, 'b'));
  SetDosRetryCount(2);
  const int handle = DosOpen(Path("EOF.TXT"), 2);
  ASSERT_GE(handle, 0);
  HostFailNth(HostOp::kRead, 1, kDosLockViolation, -1);
  EXPECT_EQ(DosSeekEofMark(handle), 0);
  ASSERT_TRUE(DosSeek(handle, 0, 1));
  EXPECT_EQ(DosSeekPosition(), 16);
  EXPECT_EQ(Log().size(), 2u);
  DosClose(handle);
}

// Matching ignores case, accepts wildcards and sees folders. A failed lookup still makes the name
// current and writes no message.
TEST_F(DosFileTest, FileExistsSeesFilesFoldersAndWildcards) {
  WriteFile("ABC.TXT", "x");
  std::filesystem::create_directory(Path("SUB"));
  EXPECT_TRUE(DosFileExists(Path("ABC.TXT")));
  EXPECT_TRUE(DosFileExists(Path("abc.txt")));
  EXPECT_TRUE(DosFileExists(Path("*.TXT")));
  EXPECT_TRUE(DosFileExists(Path("SUB")));
  EXPECT_FALSE(DosFileExists(Path("NONE.TXT")));
  EXPECT_FALSE(DosFileExists(Path("*.DAT")));
  EXPECT_EQ(DosCurrentName(), Path("*.DAT"));
  EXPECT_TRUE(Log().empty());
}

TEST_F(DosFileTest, SetFileStampWritesTheDosDateAndTime) {
  WriteFile("CFG.CFG", "x");
  // DOS time keeps seconds in two-second steps, so 11 reads back as 10 (20030105.070410). The text
  // shows only the year's last two digits, 03. The one close is that of the file opened for
  // stamping.
  SetFileStamp(Path("CFG.CFG"), 1, 5, 2003, 7, 4, 11);
  EXPECT_EQ(FileDateText(Path("CFG.CFG")), "03/01/05 07:04");
  EXPECT_DOUBLE_EQ(FileDateNumber(Path("CFG.CFG")), 20030105.070410);
  EXPECT_EQ(HostCallCount(HostOp::kClose), 1);

  // A missing file makes the open fail with file not found, which is not reported. No set-time
  // call follows, so the count stays at 1 from the first stamp.
  SetFileStamp(Path("MISSING.CFG"), 1, 5, 2003, 7, 4, 10);
  EXPECT_FALSE(Exists("MISSING.CFG"));
  EXPECT_EQ(HostCallCount(HostOp::kSetTime), 1);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
