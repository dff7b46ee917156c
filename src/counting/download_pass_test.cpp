#include "counting/download_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "base/text.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "counting/log_halves.h"
#include "dirfiles/tag.h"
#include "host/clock.h"
#include "host/memory.h"
#include "run/run_state.h"
#include "support/log_fields.h"
#include "support/run_reset.h"
#include "support/scratch_folder.h"
#include "support/screen_check.h"

namespace {

struct FieldsCase {
  std::string line;
  std::vector<std::string> fields;
};

class LogFieldsTest : public testing::TestWithParam<FieldsCase> {};

TEST_P(LogFieldsTest, Split) {
  EXPECT_EQ(SplitLogFields(GetParam().line), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFieldsTest,
    testing::Values(
        FieldsCase{"(D),JANE DOE,03-14-1995,21:07,PKZ204G.EXE,Z,0,2280",
                   {"(D)", "JANE DOE", "03-14-1995", "21:07", "PKZ204G.EXE", "Z", "0", "2280"}},
        // An empty field between two commas does not exist: the rest moves up.
        FieldsCase{"A,,B,C,D,E", {"A", "B", "C", "D", "E"}},
        FieldsCase{",,A,B", {"A", "B"}},       // leading commas skipped
        FieldsCase{"A,B,", {"A", "B", ""}},    // a final comma: one empty field
        FieldsCase{"A,B,,,", {"A", "B", ""}},  // a final run of commas likewise
        FieldsCase{"", {}}, FieldsCase{",,,", {}},
        FieldsCase{" \"A\" , B", {" \"A\" ", " B"}},  // blanks and quotes stay
        // At most nine fields; nothing past them is kept.
        FieldsCase{"1,2,3,4,5,6,7,8,9,10,11", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        FieldsCase{"1,2,3,4,5,6,7,8,9,", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}}));

struct ParseCase {
  std::string line;
  std::string date, time, name;
  int count;
};

class ParseLogLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLogLineTest, Values) {
  const LogLine got = ParseLogLine(GetParam().line);
  EXPECT_EQ(got.date, GetParam().date);
  EXPECT_EQ(got.time, GetParam().time);
  EXPECT_EQ(got.name, GetParam().name);
  EXPECT_EQ(got.count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLogLineTest,
    testing::Values(
        ParseCase{"(D),JANE DOE,03-14-95,21:07,PKZ204G.EXE,Z,0,2280", "03-14-95", "21:07",
                  "PKZ204G.EXE", 1},
        ParseCase{"(U),JANE DOE,03-14-95,21:07,NEW.ZIP,Z,0,2280", "03-14-95", "21:07", "NEW.ZIP",
                  0},
        ParseCase{"D,X,1-1-95,10:00,A.ZIP", "1-1-95", "10:00", "A.ZIP", 0},    // one character
        ParseCase{"(d),X,1-1-95,10:00,A.ZIP", "1-1-95", "10:00", "A.ZIP", 0},  // lower case
        ParseCase{"XD,X,1-1-95,10:00,A.ZIP", "1-1-95", "10:00", "A.ZIP", 1},
        ParseCase{"A,,B,C,D,E", "C", "D", "E", 0},
        // Fields are cut to 16, 5 and 12 characters.
        ParseCase{"(D),X,01-02-1995 extra text,10:00:59,VERYLONGNAME.ZIP", "01-02-1995 extra",
                  "10:00", "VERYLONGNAME", 1},
        ParseCase{"(D),X", "", "", "", 1}));  // missing fields count as empty

class StatusWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetRunWideState();
    HostUseFakeClock(LocalDateTime{2026, 12, 12, 9, 7, 0, 0});
  }
  void TearDown() override {
    CloseDownloadStatusWindow();
    ResetRunWideState();
  }
  // Sets the estimate as the pass does for a log of `bytes` bytes.
  void Estimate(long bytes) {
    DownloadPassState& s = DownloadPassCounters;
    s.RecordsEstimate = bytes / 57.65;
    s.RoundedEstimate = std::lround(s.RecordsEstimate);
    s.TrackStep = s.RoundedEstimate < 40 ? s.RoundedEstimate : s.RoundedEstimate / 40;
  }
  // Characters of screen row `row` from column `from`, `count` of them.
  static std::string Cells(int row, int from, int count) { return ScreenChars(from, row, count); }
};

TEST_F(StatusWindowTest, LargeEstimateDrawsAYellowCellPerStep) {
  Estimate(5765);  // R = 100, a track of 2, a cell every line
  OpenDownloadStatusWindow();
  // The window's interior starts at screen column 2, row 11.
  EXPECT_EQ(Cells(10, 34, 10), "[ Status ]");
  EXPECT_EQ(Cells(19, 15, 3), "\xFE\xFE ");
  EXPECT_EQ(Cells(18, 15, 52), "100...90...80...70...60...50...40...30...20...10...0");
  EXPECT_EQ(Cells(19, 7, 7), "Percent");
  for (int i = 0; i < 50; ++i) UpdateStatusWindow();
  EXPECT_EQ(Cells(13, 3, 16), "Records Read: 50");
  EXPECT_EQ(Cells(12, 3, 18), "Memory Available: ");
  EXPECT_EQ(Cells(19, 3, 3), " 49");  // R 100, RecordsRead already 51
  EXPECT_EQ(CellAt(3, 19).attribute, 0x0F);
  // Fifty cells from column 14 of the window on; the last one two blocks wide.
  EXPECT_EQ(Cells(19, 15, 51), std::string(51, '\xDB'));
  EXPECT_EQ(CellAt(15, 19).attribute & 0x0F, 14);
  EXPECT_EQ(Cells(19, 66, 1), " ");
  EXPECT_EQ(HostFakeSleptMs(), 0);  // no chime: BarColumn never equals 100
}

TEST_F(StatusWindowTest, SmallEstimateDrawsARedCellPerLineAndChimes) {
  Estimate(1153);  // R = 20
  OpenDownloadStatusWindow();
  EXPECT_EQ(Cells(19, 15, 21), std::string(20, '\xFE') + " ");
  for (int i = 0; i < 5; ++i) UpdateStatusWindow();
  EXPECT_EQ(HostFakeSleptMs(), 0);
  UpdateStatusWindow();  // the sixth line brings the bar to column 20
  EXPECT_EQ(HostFakeSleptMs(), 4 * 30);
  EXPECT_EQ(Cells(19, 15, 6), std::string(6, '\xDB'));
  EXPECT_EQ(CellAt(15, 19).attribute, 0x4F);  // white on red
}

TEST_F(StatusWindowTest, EstimateOf40DrawsNoCellAnd45DrawsOnePerLine) {
  Estimate(40 * 57.65 + 1);
  OpenDownloadStatusWindow();
  for (int i = 0; i < 3; ++i) UpdateStatusWindow();
  EXPECT_EQ(DownloadPassCounters.BarColumn, 14);
  CloseDownloadStatusWindow();

  ResetDownloadPass();
  Estimate(45 * 57.65);  // 45 div 52 is 0: one cell per line instead of a division by zero
  OpenDownloadStatusWindow();
  for (int i = 0; i < 3; ++i) UpdateStatusWindow();
  EXPECT_EQ(DownloadPassCounters.BarColumn, 17);
}

// What a run of the status window leaves at one moment.
struct StatusMoment {
  ScreenState screen;
  long records = 0;
  long bar = 0;
  int64_t slept = 0;
  bool operator==(const StatusMoment& o) const {
    return std::memcmp(screen.cells, o.screen.cells, sizeof screen.cells) == 0 &&
           screen.cursor_column == o.screen.cursor_column &&
           screen.cursor_row == o.screen.cursor_row && screen.text_attr == o.screen.text_attr &&
           records == o.records && bar == o.bar && slept == o.slept;
  }
};

TEST_F(StatusWindowTest, AdvancingByManyLinesLeavesWhatLineByLineLeaves) {
  const long estimates[] = {10, 1153, 40 * 58, 45 * 58, 5765, 576500};
  const long chunks[] = {1, 3, 16, 100};
  for (const long bytes : estimates) {
    for (const long chunk : chunks) {
      // The same lines, first one call a line, then in chunks; the memory
      // figure changes halfway.
      std::vector<StatusMoment> moments[2];
      for (int way = 0; way < 2; ++way) {
        ResetRunWideState();
        HostUseFakeClock(LocalDateTime{2026, 12, 12, 9, 7, 0, 0});
        HostFakeMemoryAvailable(1000000);
        Estimate(bytes);
        OpenDownloadStatusWindow();
        for (long done = 0; done < 300; done += chunk) {
          if (done >= 150) HostFakeMemoryAvailable(2000000);
          if (way == 0) {
            for (long i = 0; i < chunk; ++i) UpdateStatusWindow();
          } else {
            AdvanceStatusWindow(chunk);
          }
          const DownloadPassState& s = DownloadPassCounters;
          moments[way].push_back(
              StatusMoment{Screen(), s.RecordsRead, s.BarColumn, HostFakeSleptMs()});
        }
        CloseDownloadStatusWindow();
        HostFakeMemoryAvailable(-1);
      }
      ASSERT_EQ(moments[0].size(), moments[1].size());
      for (size_t i = 0; i < moments[0].size(); ++i) {
        EXPECT_TRUE(moments[0][i] == moments[1][i])
            << "estimate of " << bytes << " bytes, chunks of " << chunk << ", chunk " << i;
      }
    }
  }
}

TEST_F(StatusWindowTest, TinyLogAndLongLogStayInsideTheWindow) {
  Estimate(10);  // R = 0: no division by zero
  OpenDownloadStatusWindow();
  for (int i = 0; i < 200; ++i) UpdateStatusWindow();  // far more lines than estimated
  // The bar stops at the window's right edge; the frame stays intact.
  EXPECT_EQ(CellAt(77, 19).character, 0xB3);
  EXPECT_EQ(CellAt(75, 19).character, 0xDB);  // the bar ends next to the last cell
  EXPECT_EQ(CellAt(76, 19).character, ' ');
  EXPECT_EQ(RowText(12).substr(2, 18), "Memory Available: ");  // nothing scrolled
  EXPECT_EQ(Cells(20, 1, 1), "\xD4");
}

}  // namespace

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "counting/count_store.h"
#include "counting/database.h"
#include "fileio/dos_file.h"
#include "host/host_fault.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

// A download pass on a small board in a temporary folder.
class DownloadPassRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetRunWideState();
    ASSERT_FALSE(scratch_.root().empty());
    root_ = scratch_.root();
    HostUseFakeClock(LocalDateTime{2026, 12, 12, 9, 7, 0, 0});
    RunConfig.ConfigPath = root_ + "/Q.CFG";
    RunConfig.OutFile = root_ + "/Q.DB";
    RunConfig.DownloadLogPath = root_ + "/DOWNLOAD.TXT";
    RunConfig.RecreateDatabase = true;
    Write("Q.CFG", "OUTFILE x\r\n");
    Write("Q.DB", std::string(43, 'x'));
    // The configuration file dated a day earlier, as on a nightly run.
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimes(RunConfig.ConfigPath.c_str(), times);
    AddDiskFile("A.ZIP", "95/03/14");
  }
  void TearDown() override { ResetRunWideState(); }
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root_ + "/" + rel, std::ios::binary) << text;
  }
  long ModificationTime(const std::string& rel) {
    struct stat st;
    return stat((root_ + "/" + rel).c_str(), &st) == 0 ? st.st_mtime : -1;
  }
  // The download pass on two threads whose tables of names fail as memory
  // does once they hold 100 names; the code the run ends with.
  static int PassOnTwoThreadsFailingAfter100Names() {
    setenv("QUIBO_THREADS", "2", 1);
    HalfCounter::FailAfterNames(100);
    const int code = CatchRunEnd(DownloadPass);
    HalfCounter::FailAfterNames(-1);
    unsetenv("QUIBO_THREADS");
    return code;
  }
  long Size(const std::string& rel) {
    struct stat st;
    return stat((root_ + "/" + rel).c_str(), &st) == 0 ? st.st_size : -1;
  }
  ScratchFolder scratch_{"quibo-download-pass"};
  std::string root_;
};

TEST_F(DownloadPassRunTest, MissingLogEndsWith88) {
  EXPECT_EQ(CatchRunEnd(DownloadPass), 88);
  EXPECT_TRUE(LogMentions("Cant open the file " + root_ + "/DOWNLOAD.TXT: missing")) << LogText();
  EXPECT_TRUE(LogMentions("Error code 88 returned")) << LogText();
  EXPECT_EQ(ModificationTime("Q.CFG"), 1000000000);
}

TEST_F(DownloadPassRunTest, LogThatCannotBeOpenedForReadingEndsWith87) {
  Write("DOWNLOAD.TXT", "(D),X,12-11-2026,10:00,A.ZIP,Z,0,2280\r\n");
  SetDosRetryCount(1);
  HostFailNth(HostOp::kOpen, 2, 5, -1);  // measured, then refused
  EXPECT_EQ(CatchRunEnd(DownloadPass), 87);
  EXPECT_TRUE(LogMentions("Cant open the file " + root_ +
                          "/DOWNLOAD.TXT for reading: DOS ERROR: File access denied"))
      << LogText();
  EXPECT_TRUE(LogMentions("Error code 87 returned")) << LogText();
  EXPECT_EQ(ModificationTime("Q.CFG"), 1000000000);
}

TEST_F(DownloadPassRunTest, EscapeEndsWith86LeavingThePassDue) {
  Write("DOWNLOAD.TXT",
        "(D),X,12-11-2026,10:00,A.ZIP,Z,0,2280\r\n(D),X,12-11-2026,10:00,A.ZIP,Z,0,2280\r\n");
  PushKey('x');  // one key is read before each line; others are dropped
  PushKey(27);
  EXPECT_EQ(CatchRunEnd(DownloadPass), 86);
  EXPECT_TRUE(LogMentions("Program Aborted!")) << LogText();
  EXPECT_TRUE(LogMentions("Error code 86 returned")) << LogText();
  EXPECT_EQ(DownloadPassCounters.RecordsRead, 2);  // one line read before the ESC
  // The configuration file keeps its date, so the next run repeats the
  // pass; the database keeps the earlier records and no work file is left.
  EXPECT_EQ(ModificationTime("Q.CFG"), 1000000000);
  EXPECT_EQ(Size("Q.DB"), 43);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/Q.DB.$$$"));
}

// On two threads, lack of memory on the second (its table of names cannot
// grow) ends the run as on one: exit 89, the memory message, the pass due.
TEST_F(DownloadPassRunTest, SecondThreadOutOfMemoryEndsWith89) {
  std::string log;
  for (int i = 0; i < 300; ++i) log += "(D),X,12-11-2026,10:00,A.ZIP,Z,0,2280\r\n";
  for (int i = 0; i < 300; ++i) {
    log += "(D),X,12-11-2026,10:00,N" + std::to_string(i) + ".ZIP,Z,0,2280\r\n";
  }
  Write("DOWNLOAD.TXT", log);
  // The first part names one file, the second 300.
  const int code = PassOnTwoThreadsFailingAfter100Names();
  EXPECT_EQ(code, 89);
  EXPECT_TRUE(LogMentions("Need more memory to process your DOWNLOAD.TXT file!")) << LogText();
  EXPECT_EQ(ModificationTime("Q.CFG"), 1000000000);
}

// Both threads out of memory, the first one first: the run still ends with
// 89 (the second thread, stopping for good while the first waits for it, is
// left behind instead of waited for).
TEST_F(DownloadPassRunTest, BothThreadsOutOfMemoryEndWith89) {
  std::string log;
  for (int i = 0; i < 200; ++i)
    log += "(D),X,12-11-2026,10:00,F" + std::to_string(i) + ".ZIP,Z,0,2280\r\n";
  for (int i = 0; i < 100; ++i)
    log += "(D),X,12-11-2026,10:00,S" + std::to_string(i) + ".ZIP,Z,0,2280\r\n";
  for (int i = 0; i < 800; ++i) log += "(D),X,12-11-2026,10:00,S0.ZIP,Z,0,2280\r\n";
  for (int i = 100; i < 200; ++i)
    log += "(D),X,12-11-2026,10:00,S" + std::to_string(i) + ".ZIP,Z,0,2280\r\n";
  Write("DOWNLOAD.TXT", log);
  const int code = PassOnTwoThreadsFailingAfter100Names();
  EXPECT_EQ(code, 89);
  EXPECT_TRUE(LogMentions("Need more memory to process your DOWNLOAD.TXT file!")) << LogText();
}

// The log ends (a Ctrl-Z where a line starts) within the first part: what
// the second thread could not count after it is no part of the log, and the
// run goes on as on one thread.
TEST_F(DownloadPassRunTest, LackOfMemoryPastTheLogsEndIsNoFailure) {
  std::string log;
  for (int i = 0; i < 300; ++i) log += "(D),X,12-11-2026,10:00,A.ZIP,Z,0,2280\r\n";
  log += "\x1A\r\n";
  for (int i = 0; i < 900; ++i)
    log += "(D),X,12-11-2026,10:00,N" + std::to_string(i) + ".ZIP,Z,0,2280\r\n";
  Write("DOWNLOAD.TXT", log);
  const int code = PassOnTwoThreadsFailingAfter100Names();
  EXPECT_EQ(code, kRunNotEnded);
  EXPECT_EQ(RunTally.LogLinesRead, 300);
  ASSERT_NE(FindCountNode("A.ZIP"), nullptr);
  EXPECT_EQ(FindCountNode("A.ZIP")->Count, 300);
}

TEST_F(DownloadPassRunTest, NothingToWriteEndsWith0AndStampsTheConfiguration) {
  Write("DOWNLOAD.TXT", "(D),X,12-11-2026,10:00,NOTONDSK.ZIP,Z,0,2280\r\n");
  DownloadPass();
  EXPECT_EQ(CatchRunEnd([] { WriteDownloadDatabase(BuildDownloadTag); }), 0);
  EXPECT_TRUE(LogMentions("No New Records to update!")) << LogText();
  EXPECT_TRUE(LogMentions("Program Completed Normally")) << LogText();
  EXPECT_NE(ModificationTime("Q.CFG"), 1000000000);
  EXPECT_EQ(Size("Q.DB"), 0);
}

TEST_F(DownloadPassRunTest, ReadsTheLogWritesTheDatabaseAndStamps) {
  Write("DOWNLOAD.TXT",
        "(D),X,12-10-2026,10:00,A.ZIP,Z,0,2280\r\n"
        "(U),Y,12-11-2026,11:30,A.ZIP,Z,0,2280\r\n"
        // Longer than 80 characters: one line, of which the first 80 count.
        "(D),Z,12-11-2026,12:00,A.ZIP,Z,0," +
            std::string(60, '9') + ",(D),Q,1,2,A.ZIP\r\n");
  DownloadPass();
  WriteDownloadDatabase(BuildDownloadTag);
  const CountNode* node = FindCountNode("A.ZIP");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Count, 2);
  EXPECT_EQ(node->LastTime, "12:00");
  EXPECT_EQ(DownloadPassCounters.FilesWritten, 1);
  EXPECT_EQ(Size("Q.DB"), 43);
  EXPECT_NE(ModificationTime("Q.CFG"), 1000000000);
  EXPECT_EQ(DownloadPassCounters.RecordsRead, 4);  // three lines read
}

// Paths of any length: the log, the database and the configuration file's
// stamp use them whole; the screen shows each in its field up to column 79
// (80 for the direct write of row 23), and no row runs onto the next.
TEST_F(DownloadPassRunTest, LongPathsAreUsedWholeAndCutOnTheScreenOnly) {
  for (const size_t length : {90u, 300u}) {
    SCOPED_TRACE(length);
    ResetRunWideState();
    HostUseFakeClock(LocalDateTime{2026, 12, 12, 9, 7, 0, 0});
    const std::string folder = scratch_.MakeLongFolder(length);
    ASSERT_FALSE(folder.empty());
    const std::string base = root_ + "/" + folder;
    ASSERT_EQ(base.size(), length);
    RunConfig.ConfigPath = base + "/Q.CFG";
    RunConfig.OutFile = base + "/Q.DB";
    RunConfig.DownloadLogPath = base + "/DOWNLOAD.TXT";
    RunConfig.RecreateDatabase = true;
    Write(folder + "/Q.CFG", "OUTFILE x\r\n");
    Write(folder + "/Q.DB", std::string(43, 'x'));
    Write(folder + "/DOWNLOAD.TXT", "(D),X,12-11-2026,10:00,NOTONDSK.ZIP,Z,0,2280\r\n");
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(RunConfig.ConfigPath.c_str(), times), 0);

    DownloadPass();
    const std::string row2 = RowText(2);
    const size_t at = row2.find(" records in ");
    ASSERT_NE(at, std::string::npos) << row2;
    const size_t start = at + 12;
    EXPECT_EQ(row2.substr(start), PadRight(RunConfig.DownloadLogPath.substr(0, 79 - start),
                                           static_cast<int16_t>(80 - start)));
    EXPECT_EQ(RowText(3), std::string(80, ' '));
    EXPECT_EQ(RowText(23),
              "Configuration File: " + UpperCaseCopy(RunConfig.ConfigPath).substr(0, 60));
    EXPECT_EQ(RowText(24).substr(0, 33), " - Download.txt File Processing. ");
    EXPECT_TRUE(LogMentions(row2.substr(0, start) + RunConfig.DownloadLogPath)) << LogText();

    EXPECT_EQ(CatchRunEnd([] { WriteDownloadDatabase(BuildDownloadTag); }), 0);
    EXPECT_EQ(RowText(7), "Updating " + UpperCaseCopy(RunConfig.OutFile).substr(0, 66) + " ... ");
    EXPECT_EQ(RowText(8), std::string(80, ' '));
    EXPECT_TRUE(LogMentions("No New Records to update!")) << LogText();
    EXPECT_NE(ModificationTime(folder + "/Q.CFG"), 1000000000);
    EXPECT_EQ(Size(folder + "/Q.DB"), 0);
    EXPECT_FALSE(std::filesystem::exists(RunConfig.OutFile + ".$$$"));
  }
}

struct CounterCase {
  const char* what;
  std::function<void()> between;  // runs between two lines
};

class CounterRowsTest : public StatusWindowTest, public testing::WithParamInterface<CounterCase> {
 protected:
  void TearDown() override {
    HostFakeMemoryAvailable(-1);
    ResetCountStore();
    StatusWindowTest::TearDown();
  }
};

// After every line, whatever happened on the screen before it, the screen is
// exactly what drawing the whole status update over the same screen gives.
TEST_P(CounterRowsTest, EveryLineLeavesTheScreenOfAFullDrawing) {
  HostFakeMemoryAvailable(123456789);
  Estimate(57650);  // a bar cell every 19 lines: most lines leave the cursor to the counters
  OpenDownloadStatusWindow();
  for (int i = 0; i < 3; ++i) UpdateStatusWindow();
  GetParam().between();
  for (int line = 0; line < 3; ++line) {
    const ScreenState before = g_console_screen;
    const DownloadPassState counters = DownloadPassCounters;
    UpdateStatusWindow();
    const ScreenState drawn = g_console_screen;

    // The same line over the same screen, with nothing remembered of
    // earlier lines: everything is drawn.
    g_console_screen = before;
    ResetDownloadPass();
    DownloadPassCounters = counters;
    UpdateStatusWindow();
    EXPECT_EQ(ScreenDifference(g_console_screen, drawn), "")
        << GetParam().what << ", line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CounterRowsTest,
    testing::Values(
        CounterCase{"nothing", [] {}},
        CounterCase{"the record number gains a digit",
                    [] { DownloadPassCounters.RecordsRead = 9; }},
        CounterCase{"the record number starts again, shorter",
                    [] { DownloadPassCounters.RecordsRead = 2; }},
        CounterCase{"a new file counted",
                    [] {
                      AddDiskFile("NEW.ZIP", "24/01/01");
                      AddDownload("01-02-24", "10:00", "NEW.ZIP", 1);
                    }},
        CounterCase{"the memory figure changed, shorter", [] { HostFakeMemoryAvailable(4096); }},
        CounterCase{"text written over the counters",
                    [] {
                      GoToXY(2, 3);
                      ConsoleWrite("Something else entirely");
                    }},
        CounterCase{"a background colour left set", [] { TextBackground(4); }},
        CounterCase{"the whole screen as the window", [] { SetWindow(1, 1, 80, 25); }},
        CounterCase{"a window too narrow for the counters", [] { SetWindow(40, 11, 60, 20); }},
        CounterCase{"a narrow window of four rows, scrolled by the memory row",
                    [] { SetWindow(40, 11, 57, 14); }},
        CounterCase{"a record number reaching the window's edge",
                    [] { DownloadPassCounters.RecordsRead = 999999999999999999; }}),
    [](const testing::TestParamInfo<CounterCase>& param) {
      std::string name;
      for (const char* c = param.param.what; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

// Before the screen is taken over, every line's counters reach standard
// output as the text channel passes them through.
TEST_F(StatusWindowTest, CountersPassThroughBeforeTheTakeOver) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* sink = open_memstream(&buffer, &size);
  ConsoleSetMode(ConsoleMode::kPlain);
  ConsoleSetOutput(sink);
  HostFakeMemoryAvailable(1000);
  Estimate(5765);
  OpenDownloadStatusWindow();
  for (int i = 0; i < 3; ++i) UpdateStatusWindow();
  CloseDownloadStatusWindow();
  ConsoleSetOutput(nullptr);
  ConsoleSetMode(ConsoleMode::kMemory);
  HostFakeMemoryAvailable(-1);
  std::fclose(sink);
  const std::string out(buffer, size);
  std::free(buffer);
  for (const char* line : {"Records Read: 1\n", "Records Read: 2\n", "Records Read: 3\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
}

}  // namespace
