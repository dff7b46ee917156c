/*
 * Tests the DIR file pass end to end: each test writes a download database and DIR files through
 * the DirPassTest fixture, lists them, sets globals such as RunConfig, DirPass and RunTally
 * directly, runs RewriteDirFiles and compares the files' bytes, the counters, the log and the
 * screen cells with exact expectations. The parameterized RewriteTest cases cover how lines are
 * split into blocks and where tags go, and the separate tests cover kept files, list order, the
 * run summary tallies and the records marked as found. Screen tests check DirLineForScreen, the
 * matched block rows and each row of the status display. The last group drives every way the pass
 * ends the run (ESC, stop signals, failed opens and creates) and checks the exit code, the log and
 * which files are left behind.
 */
#include "dirfiles/dir_rewrite.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/run_summary.h"
#include "base/text.h"
#include "console/console.h"
#include "dirfiles/dir_database.h"
#include "dirfiles/dir_pass_fixture.h"
#include "dirfiles/finish_dir_file.h"
#include "host/stop_signal.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

// Every line the pass writes ends with CR LF, so expected outputs are built with it and compared
// byte for byte.
const std::string kCrLf = "\r\n";

// Lines joined with CR LF after each, as the pass writes them.
std::string Lines(const std::vector<std::string>& lines) {
  // For example {"A", "B"} gives "A\r\nB\r\n"; an empty vector gives "".
  std::string out;
  for (const std::string& l : lines) out += l + kCrLf;
  return out;
}

// Continuation lines " part 1" .. " part n" (no letter of theirs is in the
// default tag, so none is taken for a tag line).
std::vector<std::string> Parts(int n) {
  std::vector<std::string> out;
  // Parts(2) gives " part 1" and " part 2"; the leading space keeps each one inside the current
  // block, because the rewrite loop ends a block only at a line that is empty or does not start
  // with a space.
  for (int i = 1; i <= n; ++i) out.push_back(" part " + std::to_string(i));
  return out;
}

// `a` is taken by value, so the caller's vector is left as it was; the tests nest Join calls to
// build blocks of 150 continuation lines.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// kLong150 is 27 + 123 = 150 characters and heads a block for A.ZIP; kLong300 is 1 + 299 = 300
// characters and is a continuation line.
const std::string kLong150 = "A.ZIP     12345  01-02-95  " + std::string(123, 'x');
const std::string kLong300 = " " + std::string(299, 'y');

// `strip` becomes RunConfig.StripCounts; `output` is the whole expected file and `updated` the
// number of blocks that get a tag.
struct RewriteCase {
  const char* what;
  std::string input;
  bool strip;
  std::string output;
  int updated;
};

class RewriteTest : public DirPassTest, public testing::WithParamInterface<RewriteCase> {};

// The database always holds A.ZIP, B.ZIP and C.ZIP, so the count left to match is expected at 3
// minus the matches, the per-file count back at 0, and neither a work file nor a backup file left
// behind.
TEST_P(RewriteTest, DirFileRewritten) {
  const RewriteCase& c = GetParam();
  WriteDatabase({Record("A.ZIP", 5), Record("B.ZIP", 17), Record("C.ZIP", 3)});
  WriteFile("DIR1", c.input);
  ListDir("DIR1");
  RunConfig.StripCounts = c.strip;
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), c.output) << c.what;
  EXPECT_EQ(DirPass.TotalEntriesUpdated, c.updated) << c.what;
  EXPECT_EQ(DirPass.FilesLeftToMatch, 3 - c.updated) << c.what;
  EXPECT_EQ(DirPass.FileEntriesUpdated, 0) << c.what;
  EXPECT_FALSE(Exists("DIR1.$$$")) << c.what;
  EXPECT_FALSE(Exists("DIR1.BAK")) << c.what;
}

// Examples: with strip set, A.ZIP's old tag line goes and none is added, B.ZIP gets none, and the
// unmatched X.ZIP keeps its tag, yet 2 entries count as updated; "A.ZIP\r 1\rB.ZIP 2\r" reads as
// the lines "A.ZIP", " 1" and "B.ZIP 2", so " 1" stays in A.ZIP's block; a tab-led "\tB.ZIP", "==
// New ==" and the lowercase "a.zip" head no matching block.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    testing::Values(
        RewriteCase{"tag added after the block's last line",
                    Lines({"Our files", "-----", "A.ZIP  100 01-01-95 Archiver", " more text",
                           "X.ZIP  200 01-01-95 Other"}),
                    false,
                    Lines({"Our files", "-----", "A.ZIP  100 01-01-95 Archiver", " more text",
                           DefaultTag(5), "X.ZIP  200 01-01-95 Other"}),
                    1},
        RewriteCase{"earlier tag replaced in place",
                    Lines({"B.ZIP  1 01-01-95 Game", "   | Downloaded -> 16 Time(s)", " part 2"}),
                    false, Lines({"B.ZIP  1 01-01-95 Game", DefaultTag(17), " part 2"}), 1},
        RewriteCase{
            "tags stripped, none added",
            Lines({"A.ZIP  1", DefaultTag(4), " part 1", "B.ZIP  2", " part 2", "X.ZIP  3",
                   DefaultTag(9)}),
            true, Lines({"A.ZIP  1", " part 1", "B.ZIP  2", " part 2", "X.ZIP  3", DefaultTag(9)}),
            2},
        RewriteCase{"LF-only lines come out with CR LF", "HEAD\nA.ZIP 1\n part 1\n", false,
                    Lines({"HEAD", "A.ZIP 1", " part 1", DefaultTag(5)}), 1},
        RewriteCase{"Ctrl-Z end mark dropped", "A.ZIP 1\r\n part 1\r\n\x1A", false,
                    Lines({"A.ZIP 1", " part 1", DefaultTag(5)}), 1},
        RewriteCase{"a lone CR ends a line", "A.ZIP\r 1\rB.ZIP 2\r", false,
                    Lines({"A.ZIP", " 1", DefaultTag(5), "B.ZIP 2", DefaultTag(17)}), 2},
        RewriteCase{
            "listings appended after the end mark kept",
            "A.ZIP 1\r\n part 1\r\n\x1A"
            "B.ZIP 2\n part 2\n",
            false,
            Lines({"A.ZIP 1", " part 1", DefaultTag(5), "B.ZIP 2", " part 2", DefaultTag(17)}), 2},
        RewriteCase{"a mark after text ends its line",
                    "A.ZIP 1\x1A"
                    "C.ZIP 3\r\n",
                    false, Lines({"A.ZIP 1", DefaultTag(5), "C.ZIP 3", DefaultTag(3)}), 2},
        RewriteCase{"lines over 100 characters kept whole", Lines({kLong150, kLong300}), false,
                    Lines({kLong150, kLong300, DefaultTag(5)}), 1},
        RewriteCase{"blocks over 99 lines kept whole",
                    Lines(Join(Join({"A.ZIP 1"}, Parts(150)), {"B.ZIP 2"})), false,
                    Lines(Join(Join(Join({"A.ZIP 1"}, Parts(150)), {DefaultTag(5)}),
                               {"B.ZIP 2", DefaultTag(17)})),
                    2},
        RewriteCase{"lines of a long block read again into shorter blocks",
                    Lines({"A.ZIP 1", kLong300, kLong300, " part 1", "X.ZIP 2", " p", "B.ZIP 3",
                           " part 2", "C.ZIP 4"}),
                    false,
                    Lines({"A.ZIP 1", kLong300, kLong300, " part 1", DefaultTag(5), "X.ZIP 2", " p",
                           "B.ZIP 3", " part 2", DefaultTag(17), "C.ZIP 4", DefaultTag(3)}),
                    3},
        RewriteCase{"last line a one-line block", Lines({"X.ZIP 1", " part 1", "C.ZIP 2"}), false,
                    Lines({"X.ZIP 1", " part 1", "C.ZIP 2", DefaultTag(3)}), 1},
        RewriteCase{"last line without a line end", "X.ZIP 1\r\nC.ZIP 2", false,
                    Lines({"X.ZIP 1", "C.ZIP 2", DefaultTag(3)}), 1},
        RewriteCase{"continuation lines at the end stay in the last block",
                    Lines({"X.ZIP 1", "C.ZIP 2", " part 1", " part 2"}), false,
                    Lines({"X.ZIP 1", "C.ZIP 2", " part 1", " part 2", DefaultTag(3)}), 1},
        RewriteCase{"sub-headings and empty lines are blocks of their own",
                    Lines({"", "- header -", "A.ZIP 1", "", "== New ==", "\tB.ZIP", "B.ZIP 2",
                           "a.zip 3", " part 1"}),
                    false,
                    Lines({"", "- header -", "A.ZIP 1", DefaultTag(5), "", "== New ==", "\tB.ZIP",
                           "B.ZIP 2", DefaultTag(17), "a.zip 3", " part 1"}),
                    2}));

// With no block matching, the file is kept as it was: its LF-only line ends, the old time
// SetOldTime gave it, and no work file. "a.zip", "A.zip" and "AA.ZIP" do not match A.ZIP, so the
// one record stays left to match.
TEST_F(DirPassTest, UnmatchedDirFileKeepsBytesAndDate) {
  WriteDatabase({Record("A.ZIP", 5)});
  // LF-only lines: a rewrite would have changed them to CR LF.
  const std::string text = "Header\nX.ZIP 1\n part 1\na.zip 2\nA.zip 3\nAA.ZIP 4\n";
  WriteFile("DIR1", text);
  SetOldTime("DIR1");
  ListDir("DIR1");
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), text);
  EXPECT_EQ(ModTime("DIR1"), 1000000000);
  EXPECT_FALSE(Exists("DIR1.$$$"));
  EXPECT_EQ(DirPass.FilesLeftToMatch, 1);
  EXPECT_TRUE(LogHas(Path("DIR1") + ": no entries updated, kept"));
}

// What the pass reports for the run summary: the DIR files rewritten, kept
// and backed up; the names listed in several DIR files, where one DIR file read
// twice under two spellings stays one; the records no listing matched.
TEST_F(DirPassTest, PassTalliesTheRunSummary) {
  WriteDatabase({Record("A.ZIP", 5), Record("B.ZIP", 6), Record("C.ZIP", 7)});
  RunConfig.Backups = "YES";
  WriteFile("DIR1", Lines({"A.ZIP 1", "X.ZIP 2"}));
  WriteFile("DIR2", Lines({"X.ZIP 1", "Y.ZIP 2"}));
  ListDir("DIR1");
  ListDir("DIR2");
  // The same DIR1 listed again under a second spelling, "/./DIR1": by the second read its tag is
  // already there, so it is kept. This gives 1 rewritten, 2 kept (DIR2 and the second read), X.ZIP
  // counted once in several files, and B.ZIP and C.ZIP as the records not found.
  DirectoryList.push_back(DirListEntry{root_ + "/./DIR1", "The same files again"});
  RewriteDirFiles();
  // DIR1 is rewritten once; read again, its tags are there already and no
  // byte would change, so it is kept with DIR2.
  EXPECT_EQ(RunTally.DirFilesRewritten, 1);
  EXPECT_EQ(RunTally.DirFilesKept, 2);
  EXPECT_EQ(RunTally.DirFilesBackedUp, 1);
  EXPECT_EQ(RunTally.DirFilesFailed, 0);
  EXPECT_EQ(RunTally.ListedNameTally.in_several, 1);  // X.ZIP
  const RunSummaryFigures f = GatherRunSummary();
  EXPECT_TRUE(f.records_searched);
  EXPECT_EQ(f.records_not_found, 2);
  EXPECT_EQ(f.first_records_not_found, (std::vector<std::string>{"B.ZIP", "C.ZIP"}));
}

// Neither line is taken as the head of a block, so every line is copied as header text, nothing
// matches, and the file stays byte for byte with no work file left.
TEST_F(DirPassTest, AllHeaderFileIsKept) {
  WriteDatabase({Record("A.ZIP", 5)});
  const std::string text = "no listing here\r\n-- A.ZIP\r\n";
  WriteFile("DIR1", text);
  ListDir("DIR1");
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), text);
  EXPECT_FALSE(Exists("DIR1.$$$"));
}

// One concise log line is expected per DIR file, in list order, whether the file was rewritten or
// kept.
TEST_F(DirPassTest, EveryDirFileOfTheListInOrder) {
  WriteDatabase({Record("A.ZIP", 5), Record("B.ZIP", 17)});
  WriteFile("DIR1", "A.ZIP 1\r\n");
  WriteFile("DIR2", "X.ZIP 1\r\n");
  WriteFile("DIR3", "B.ZIP 1\r\n");
  ListDir("DIR1");
  ListDir("DIR2");
  ListDir("DIR3");
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), Lines({"A.ZIP 1", DefaultTag(5)}));
  EXPECT_EQ(ReadFile("DIR2"), "X.ZIP 1\r\n");
  EXPECT_EQ(ReadFile("DIR3"), Lines({"B.ZIP 1", DefaultTag(17)}));
  const std::vector<std::string>& log = ConsoleLogLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], Path("DIR1") + ": 1 entry updated, rewritten");
  EXPECT_EQ(log[1], Path("DIR2") + ": no entries updated, kept");
  EXPECT_EQ(log[2], Path("DIR3") + ": 1 entry updated, rewritten");
}

// The tag comes from RunConfig.UserString: the expected line puts the pipe at column 3, after two
// spaces, and fills @DLDATE@ and @DLTIME@ from the found record's date and time.
TEST_F(DirPassTest, UserStringTagFromTheFoundRecord) {
  WriteDatabase({Record("A.ZIP", 12345, "12-10-93", "23:59")});
  RunConfig.UserString = "Hits @USERCOUNT@ last @DLDATE@ @DLTIME@";
  RunConfig.PipeColumn = 3;
  WriteFile("DIR1", "A.ZIP 1\r\n");
  ListDir("DIR1");
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), Lines({"A.ZIP 1", "  | Hits 1234 last 12-10-93 23:59"}));
}

// `rewritten[i]` says whether DIR file i's bytes are expected to change; `left_after` is
// FilesLeftToMatch after the pass.
struct StopCase {
  const char* what;
  int16_t left;  // FilesLeftToMatch before the pass
  std::vector<std::string> dirs;
  std::vector<bool> rewritten;
  int16_t left_after;
};

class FilesLeftTest : public DirPassTest, public testing::WithParamInterface<StopCase> {};

// The count of records left to match goes down with every match, below 0
// when a file is listed more than once; it never stops the pass.
TEST_P(FilesLeftTest, EveryDirFileIsReadWhateverTheCountSays) {
  // Since each match takes 1 from the count, TotalEntriesUpdated must equal left minus left_after.
  // For example, A.ZIP listed in three files with left 2 gives 2 − 3 = −1 and 3 updates.
  const StopCase& c = GetParam();
  WriteDatabase({Record("A.ZIP", 5), Record("B.ZIP", 6)});
  DirPass.FilesLeftToMatch = c.left;
  for (size_t i = 0; i < c.dirs.size(); ++i) {
    const std::string name = "DIR" + std::to_string(i + 1);
    WriteFile(name, c.dirs[i]);
    ListDir(name);
  }
  RewriteDirFiles();
  for (size_t i = 0; i < c.dirs.size(); ++i) {
    const std::string name = "DIR" + std::to_string(i + 1);
    EXPECT_EQ(ReadFile(name) != c.dirs[i], c.rewritten[i]) << c.what << " " << name;
  }
  EXPECT_EQ(DirPass.FilesLeftToMatch, c.left_after) << c.what;
  EXPECT_EQ(DirPass.TotalEntriesUpdated, c.left - c.left_after) << c.what;
}

// "zero reached early" starts at 1: A, B and B each match, giving 1 − 3 = −2. "unmatched DIR files
// do not count": X.ZIP leaves DIR1 unchanged, then the two B.ZIP matches give 1 − 2 = −1.
INSTANTIATE_TEST_SUITE_P(Cases, FilesLeftTest,
                         testing::Values(StopCase{"a file listed in three DIR files",
                                                  2,
                                                  {"A.ZIP 1\r\n", "A.ZIP 1\r\n", "A.ZIP 1\r\n"},
                                                  {true, true, true},
                                                  -1},
                                         StopCase{"zero reached early skips nothing",
                                                  1,
                                                  {"A.ZIP 1\r\n", "B.ZIP 1\r\n", "B.ZIP 1\r\n"},
                                                  {true, true, true},
                                                  -2},
                                         StopCase{"below zero never stops again",
                                                  1,
                                                  {"A.ZIP 1\r\nA.ZIP 2\r\n", "B.ZIP 1\r\n",
                                                   "A.ZIP 1\r\n"},
                                                  {true, true, true},
                                                  -3},
                                         StopCase{"unmatched DIR files do not count",
                                                  1,
                                                  {"X.ZIP 1\r\n", "B.ZIP 1\r\n", "B.ZIP 1\r\n"},
                                                  {false, true, true},
                                                  -1}));

// RewriteDirFiles returns at once when RunTally.DatabaseRecords is 0, so no database is loaded, no
// work file is created and DIR1 keeps its bytes.
TEST_F(DirPassTest, DatabaseWithoutRecordsIsNeverSearched) {
  // No database file at all: a lookup would stop the run.
  WriteFile("DIR1", "A.ZIP 1\r\n");
  ListDir("DIR1");
  DirPass.FilesLeftToMatch = 0;
  RunTally.DatabaseRecords = 0;
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), "A.ZIP 1\r\n");
  EXPECT_FALSE(Exists("DIR1.$$$"));
  EXPECT_FALSE(DirDatabase.loaded);
}

// The entry without a path comes before DIR1, so skipping it must not stop the pass. A work file
// named from an empty path would be ".$$$" in the current folder, and none may appear.
TEST_F(DirPassTest, EntryWithoutPathIsSkipped) {
  WriteDatabase({Record("A.ZIP", 5)});
  DirectoryList.push_back(DirListEntry{"", "Nowhere"});
  WriteFile("DIR1", "A.ZIP 1\r\n");
  ListDir("DIR1");
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), Lines({"A.ZIP 1", DefaultTag(5)}));
  EXPECT_FALSE(std::filesystem::exists(".$$$"));
  EXPECT_TRUE(LogHas("Directory \"Nowhere\" has no DIR file path: skipped"));
}

// With MarkFoundRecords set, the database file is expected to hold every record in its order, with
// Mark '*' on the two that a listing matched (C.ZIP and A.ZIP) and B.ZIP unchanged. `r` is a copy,
// so `records` keeps its marks unset.
TEST_F(DirPassTest, MarksOfFoundRecordsUnderDb) {
  const std::vector<DownloadRecord> records = {Record("A.ZIP", 5), Record("B.ZIP", 6),
                                               Record("C.ZIP", 7)};
  WriteDatabase(records);
  RunConfig.MarkFoundRecords = true;
  WriteFile("DIR1", "C.ZIP 1\r\nX.ZIP 2\r\nA.ZIP 3\r\n");
  ListDir("DIR1");
  RewriteDirFiles();
  std::string want;
  for (DownloadRecord r : records) {
    if (r.FileName != "B.ZIP") r.Mark = '*';
    const DownloadRecordBytes b = EncodeDownloadRecord(r);
    want.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  EXPECT_EQ(ReadFile("QUIBO.DAT"), want);
}

// DirLineForScreen turns the head line into "A.ZIP 1 Bright file". Rows 5 to 10 are cleared first,
// so rows 7 to 10 lose "old", and the added tag line is not shown. The attribute 0x0F is the
// colour the status drawing last set (TextColor(15) in DrawSearchedName).
TEST_F(DirPassTest, MatchedBlockIsShownWithoutColourCodesAndAddedTag) {
  WriteDatabase({Record("A.ZIP", 5)});
  WriteFile("DIR1", Lines({"A.ZIP 1 @X0FBright file@X07", " part 1"}));
  ListDir("DIR1");
  for (int row = 5; row <= 10; ++row) WriteAt(1, row, "old", 7, 0);
  RewriteDirFiles();
  EXPECT_EQ(RowText(5), PadRight("A.ZIP 1 Bright file", 80));
  EXPECT_EQ(RowText(6), PadRight(" part 1", 80));
  for (int row = 7; row <= 10; ++row) EXPECT_EQ(RowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(CellAt(1, 5).attribute, 0x0F);
}

// The block is 41 lines from row 5: " part i" lands on row 5 + i, so row 23 holds part 18 and
// parts 19 to 40 go only to the work file. Rows 24 and 25 must keep what was written there.
TEST_F(DirPassTest, LongMatchedBlockNeverScrollsTheScreen) {
  WriteDatabase({Record("A.ZIP", 5)});
  WriteFile("DIR1", Lines(Join({"A.ZIP 1"}, Parts(40))));
  ListDir("DIR1");
  WriteAt(1, 24, "Board - Dir File Processing.", 12, 0);
  WriteAt(1, 25, "banner", 15, 1);
  RewriteDirFiles();
  // Shown lines do not clear the rest of their row.
  EXPECT_EQ(RowText(22).substr(0, 8), " part 17");
  EXPECT_EQ(RowText(23).substr(0, 8), " part 18");
  EXPECT_EQ(RowText(24), PadRight("Board - Dir File Processing.", 80));
  EXPECT_EQ(RowText(25), PadRight("banner", 80));
}

struct ScreenCutCase {
  std::string line;
  std::string shown;
};

class ScreenCutTest : public testing::TestWithParam<ScreenCutCase> {};

// A reused buffer that held 300 characters must come back holding exactly the shown text, because
// assign replaces all of it.
TEST_P(ScreenCutTest, ColourCodesCut) {
  EXPECT_EQ(DirLineForScreen(GetParam().line), GetParam().shown);
  // Into a buffer that held a longer line before: nothing of it is left.
  std::string reused = kLong300;
  DirLineForScreen(GetParam().line, &reused);
  EXPECT_EQ(reused, GetParam().shown);
}

// "@X1Ehi@X07 tail" loses "@X1E" to give 11 characters, then its last 4, leaving "hi@X07 ". In
// "abcdef@X" the erase removes only the 2 characters left, then 4 go from "abcdef" to leave "ab".
// "@X0Fab" becomes "ab", which is 4 characters or fewer, so the result is "".
INSTANTIATE_TEST_SUITE_P(Cases, ScreenCutTest,
                         testing::Values(ScreenCutCase{"A.ZIP plain text", "A.ZIP plain text"},
                                         ScreenCutCase{"A @X0Ftext@X07", "A text"},
                                         ScreenCutCase{"@X1Ehi@X07 tail", "hi@X07 "},
                                         ScreenCutCase{"abcdef@X", "ab"},
                                         ScreenCutCase{"@X0Fab", ""}, ScreenCutCase{"", ""}));

// The status display.

TEST_F(DirPassTest, StatusRuleHasBlanksUnderTheHeadings) {
  // The rule's blanks at string indexes 13, 22 and 31 are screen columns 14, 23 and 32; every
  // other column holds 0xDF.
  ShowDirPassStatus();
  EXPECT_EQ(RowText(3), PadRight("Filename      Size     Date     File Description", 80));
  EXPECT_EQ(CellAt(1, 3).attribute, 0x06);
  for (int column = 1; column <= 80; ++column) {
    const bool gap = column == 14 || column == 23 || column == 32;
    EXPECT_EQ(CellAt(column, 4).character, gap ? ' ' : 0xDF) << column;
    EXPECT_EQ(CellAt(column, 4).attribute, 0x0F) << column;
  }
}

// "Press " takes columns 1 to 6 and "<ESC>" columns 7 to 11 in its own attribute; column 12 onward
// is back in 0x0F.
TEST_F(DirPassTest, StatusEscapeLine) {
  ShowDirPassStatus();
  EXPECT_EQ(RowText(21).substr(0, 20), "Press <ESC> to Abort");
  struct Want {
    int column;
    uint8_t attribute;
  };
  for (const Want& w : {Want{1, 0x0F}, Want{6, 0x0F}, Want{7, 0x9C}, Want{11, 0x9C}, Want{12, 0x0F},
                        Want{20, 0x0F}}) {
    EXPECT_EQ(CellAt(w.column, 21).attribute, w.attribute) << w.column;
  }
}

struct ElapsedCase {
  int64_t start_ms;    // time of day the run started
  int64_t elapsed_ms;  // clock advance before the update
  std::string shown;
};

class ElapsedTest : public DirPassTest, public testing::WithParamInterface<ElapsedCase> {};

// The fake clock starts at midnight. start_ms moves it to the run's start, for example 36000000 ms
// is 10:00, then elapsed_ms moves it on before UpdateElapsedTime.
TEST_P(ElapsedTest, ElapsedTimeLine) {
  const ElapsedCase& c = GetParam();
  HostUseFakeClock(LocalDateTime{2024, 3, 14, 0, 0, 0, 0});
  HostAdvanceFakeClock(c.start_ms);
  DriverProgress.RunStartSeconds = DaySeconds();
  HostAdvanceFakeClock(c.elapsed_ms);
  UpdateElapsedTime();
  ShowDirPassStatus();
  EXPECT_EQ(RowText(22), PadRight("Elapsed Time : " + c.shown, 80));
  EXPECT_EQ(CellAt(1, 22).attribute, 0x0A);
  EXPECT_EQ(CellAt(16, 22).attribute, 0x0F);
}

// 42.5 s rounds to "43". At exactly 59 s seconds are still shown, since minutes start only past
// 59. 59.6 s is 0.9933 minutes, shown " 0.99" at width 5. 6000 s is 100 minutes, which needs
// "100.00". Starting at 86390 s, 30 s later the day's seconds read 20: 20 − 86390 + 86400 = 30.
INSTANTIATE_TEST_SUITE_P(Cases, ElapsedTest,
                         testing::Values(ElapsedCase{36000000, 0, "0 Seconds"},
                                         ElapsedCase{36000000, 59000, "59 Seconds"},
                                         ElapsedCase{36000000, 42500, "43 Seconds"},
                                         ElapsedCase{36000000, 59600, " 0.99 Min(s)"},
                                         ElapsedCase{36000000, 125000, " 2.08 Min(s)"},
                                         ElapsedCase{36000000, 6000000, "100.00 Min(s)"},
                                         // Past midnight the day's seconds start again at 0.
                                         ElapsedCase{86390000, 30000, "30 Seconds"},
                                         ElapsedCase{86390000, 90000, " 1.50 Min(s)"}));

// At 30 s elapsed the minutes are not touched, so 3.25 stays. After 60 s more, 90 s is past 59, so
// minutes become 90 / 60 = 1.5.
TEST_F(DirPassTest, MinutesKeepTheirLastValueBelowAMinute) {
  DirPass.ElapsedMinutes = 3.25;
  HostAdvanceFakeClock(30000);
  UpdateElapsedTime();
  EXPECT_EQ(DirPass.ElapsedMinutes, 3.25);
  HostAdvanceFakeClock(60000);
  UpdateElapsedTime();
  EXPECT_DOUBLE_EQ(DirPass.ElapsedMinutes, 1.5);
}

struct CountersCase {
  std::string path;
  uint16_t file_updated, total_updated;
  int16_t left;
  std::string row23_left;  // columns 1 to 45
  std::string total;       // columns 74 to 77
  std::string row13;
};

class CountersTest : public DirPassTest, public testing::WithParamInterface<CountersCase> {};

// Row 23's left part is padded to 45 characters because the total's label starts at column 46, and
// the total's 4 digits fill columns 74 to 77.
TEST_P(CountersTest, CounterLines) {
  const CountersCase& c = GetParam();
  CurrentDirFile.dir_path = c.path;
  DirPass.FileEntriesUpdated = c.file_updated;
  DirPass.TotalEntriesUpdated = c.total_updated;
  DirPass.FilesLeftToMatch = c.left;
  ShowDirPassStatus();
  EXPECT_EQ(RowText(23),
            PadRight(PadRight(c.row23_left, 45) + "Total Dir Entries Updated : " + c.total, 80));
  EXPECT_EQ(RowText(13), PadRight(c.row13, 80));
  EXPECT_EQ(RowText(12), PadRight("Reading  : " + c.path, 80));
  EXPECT_EQ(CellAt(1, 23).attribute, 0x0B);
  EXPECT_EQ(CellAt(10, 23).attribute, 0x0D);  // the file's count
  EXPECT_EQ(CellAt(32, 23).attribute, 0x0F);  // the DIR file's name
  EXPECT_EQ(CellAt(46, 23).attribute, 0x0B);
  EXPECT_EQ(CellAt(73, 23).attribute, 0x0B);
  for (int column = 74; column <= 77; ++column) {
    EXPECT_EQ(CellAt(column, 23).attribute, 0x0D) << column;
  }
}

// "LONGNAME.DIRS" is cut to its first 12 characters, "LONGNAME.DIR". Totals are padded on the left
// to 4 ("  42", "   0"), and a negative count left is shown as it is.
INSTANTIATE_TEST_SUITE_P(Cases, CountersTest,
                         testing::Values(CountersCase{"C:\\PCB\\MAIN\\DIR1", 3, 42, 7,
                                                      "Updated (3) Entries in file -> DIR1", "  42",
                                                      "# of Files Left to Match: 7"},
                                         CountersCase{"/srv/bbs/dirs/LONGNAME.DIRS", 0, 1234, -3,
                                                      "Updated (0) Entries in file -> LONGNAME.DIR",
                                                      "1234", "# of Files Left to Match: -3"},
                                         CountersCase{"DIR7", 1, 0, 0,
                                                      "Updated (1) Entries in file -> DIR7", "   0",
                                                      "# of Files Left to Match: 0"}));

// Rows 16 to 18 start with "stale" and must come out blank. The cursor is hidden once the searched
// name is written on row 1, and the conference name is whatever the fixture set.
TEST_F(DirPassTest, StatusNamesTheFileTheDirectoryAndTheConference) {
  CurrentDirFile.dir_path = Path("DIR1");
  CurrentDirFile.description = "Games and fun";
  CurrentDirFile.current_name = "PKZ204G.EXE";
  for (int row = 16; row <= 18; ++row) WriteAt(1, row, "stale", 7, 0);
  ShowDirPassStatus();
  EXPECT_EQ(RowText(1), PadRight("Scanning work file for Match to: PKZ204G.EXE", 80));
  EXPECT_EQ(CellAt(1, 1).attribute, 0x0A);
  EXPECT_EQ(CellAt(34, 1).attribute, 0x0F);
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(RowText(14), PadRight("Current Dir File: Games and fun", 80));
  EXPECT_EQ(CellAt(1, 14).attribute, 0x04);
  EXPECT_EQ(CellAt(19, 14).attribute, 0x0F);
  EXPECT_EQ(RowText(15), PadRight("Current Conference: Main Board", 80));
  EXPECT_EQ(RowText(11), PadRight("Last File Action", 80));
  EXPECT_EQ(CellAt(1, 11).attribute, 0x02);
  for (int row = 16; row <= 18; ++row) EXPECT_EQ(RowText(row), std::string(80, ' ')) << row;
}

// A DIR file's path of any length is shown on row 12 up to column 79; the
// rows below keep what the status drew there, drawing after drawing.
TEST_F(DirPassTest, LongDirPathIsCutOnItsRowOnly) {
  // "Reading  : " takes 11 columns, so 68 characters of the 209-character path reach column 79.
  // The second drawing goes through the shortened redraw, which must leave rows 13 and 14 as the
  // first drawing did.
  CurrentDirFile.dir_path = "/srv/bbs/" + std::string(200, 'd') + "/DIR1";
  CurrentDirFile.description = "Games and fun";
  CurrentDirFile.current_name = "PKZ204G.EXE";
  DirPass.FilesLeftToMatch = 7;
  for (int drawing = 1; drawing <= 2; ++drawing) {
    SCOPED_TRACE(drawing);
    ShowDirPassStatus();
    EXPECT_EQ(RowText(12), PadRight("Reading  : " + CurrentDirFile.dir_path.substr(0, 68), 80));
    EXPECT_EQ(RowText(13), PadRight("# of Files Left to Match: 7", 80));
    EXPECT_EQ(RowText(14), PadRight("Current Dir File: Games and fun", 80));
  }
}

// Ends of the run.

TEST_F(DirPassTest, EscBeforeADirFileEndsWith85) {
  // The one ESC is read by the check before the first DIR file, so the run ends with 85 before any
  // work file exists.
  WriteDatabase({Record("A.ZIP", 5)});
  WriteFile("DIR1", "A.ZIP 1\r\n");
  ListDir("DIR1");
  PushKey(27);
  EXPECT_EQ(CatchRunEnd(RewriteDirFiles), 85);
  EXPECT_TRUE(LogHas("Program Ended abnormally... Error code 85 returned.")) << LogText();
  EXPECT_EQ(ReadFile("DIR1"), "A.ZIP 1\r\n");
  EXPECT_FALSE(Exists("DIR1.$$$"));
}

TEST_F(DirPassTest, EscBeforeABlockEndsWith82AndDeletesTheWorkFile) {
  // 'x' is read and dropped by the check before DIR1, so ESC is read by the check before the first
  // block. HEAD was already copied into the work file, which the abort deletes, and DIR1 is
  // untouched.
  WriteDatabase({Record("A.ZIP", 5)});
  WriteFile("DIR1", "HEAD\r\nA.ZIP 1\r\n");
  ListDir("DIR1");
  PushKey('x');  // taken and dropped before the DIR file
  PushKey(27);
  EXPECT_EQ(CatchRunEnd(RewriteDirFiles), 82);
  EXPECT_TRUE(LogHas("Program Ended abnormally... Error code 82 returned.")) << LogText();
  EXPECT_EQ(ReadFile("DIR1"), "HEAD\r\nA.ZIP 1\r\n");
  EXPECT_FALSE(Exists("DIR1.$$$"));
}

TEST_F(DirPassTest, OtherKeysAreDropped) {
  // One key is read by the check before DIR1 and one by each of the two blocks. None is ESC, so
  // all three are dropped, none is left waiting, and the pass finishes normally.
  WriteDatabase({Record("A.ZIP", 5)});
  WriteFile("DIR1", "A.ZIP 1\r\nX.ZIP 1\r\n");
  ListDir("DIR1");
  for (int key : {int{'a'}, 13, int{' '}}) PushKey(key);  // one per DIR file and block
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), Lines({"A.ZIP 1", DefaultTag(5), "X.ZIP 1"}));
  EXPECT_FALSE(KeyPressed());
}

// A stop signal arriving while the second DIR file is begun: the first stays
// rewritten, the second untouched, its work file deleted, and the code tells
// the signal (128 + its number).
TEST_F(DirPassTest, StopSignalEndsThePassAsEscDoesThere) {
  struct Case {
    int signal;
    int exit_code;
  };
  // The exit code is 128 plus the signal's number: SIGTERM 15, SIGINT 2 and SIGHUP 1 give 143, 130
  // and 129. Each round resets the signal state and the list so the next starts fresh.
  for (const Case c : {Case{SIGTERM, 143}, Case{SIGINT, 130}, Case{SIGHUP, 129}}) {
    SCOPED_TRACE(StopSignalName(c.signal));
    ResetStopSignal();
    DirectoryList.clear();
    WriteDatabase({Record("A.ZIP", 5)});
    WriteFile("DIR1", "A.ZIP 1\r\n");
    WriteFile("DIR2", "A.ZIP 2\r\nX.ZIP 3\r\n");
    ListDir("DIR1");
    ListDir("DIR2");
    InstallStopSignals();
    const int signal = c.signal;
    // The signal is raised just before the second file create, that is, DIR2's work file, after
    // DIR1 was fully rewritten.
    HostRunBefore(HostOp::kCreate, 2, [signal]() { raise(signal); });
    const int code = CatchRunEnd(RewriteDirFiles);
    RestoreStopSignals();
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(ReadFile("DIR1"), Lines({"A.ZIP 1", DefaultTag(5)}));
    EXPECT_EQ(ReadFile("DIR2"), "A.ZIP 2\r\nX.ZIP 3\r\n");
    EXPECT_FALSE(Exists("DIR2.$$$"));
    EXPECT_TRUE(LogHas(StopSignalName(c.signal) + " received: the run stops here")) << LogText();
    EXPECT_TRUE(LogHas("Program Ended abnormally... Error code " + std::to_string(c.exit_code) +
                       " returned."))
        << LogText();
  }
  ResetStopSignal();
}

TEST_F(DirPassTest, MissingDirFileEndsWith83AndLeavesTheEmptyWorkFile) {
  // DIR1 has nothing to tag and is kept. For NODIR the work file is created, then opening the DIR
  // file fails, ending with 83 and leaving the empty "NODIR.$$$".
  WriteDatabase({Record("A.ZIP", 5)});
  WriteFile("DIR1", "X.ZIP 1\r\n");
  ListDir("DIR1");
  ListDir("NODIR");
  EXPECT_EQ(CatchRunEnd(RewriteDirFiles), 83);
  EXPECT_TRUE(LogHas("Program Ended abnormally... Error code 83 returned.")) << LogText();
  EXPECT_EQ(ReadFile("DIR1"), "X.ZIP 1\r\n");  // the first DIR file had nothing to tag
  EXPECT_EQ(ReadFile("NODIR.$$$"), "");
}

TEST_F(DirPassTest, WorkFileNotCreatedKeepsTheDirFileAndTheNextIsRewritten) {
  // Only the first create fails (DIR1's work file). DIR1 exists, so it is kept with a log line
  // naming the work file and the error, the pass goes on, and DIR2 gets its tag.
  WriteDatabase({Record("A.ZIP", 5)});
  WriteFile("DIR1", "A.ZIP 1\r\n");
  WriteFile("DIR2", "A.ZIP 2\r\n");
  ListDir("DIR1");
  ListDir("DIR2");
  HostFailNth(HostOp::kCreate, 1, 5);
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), "A.ZIP 1\r\n");
  EXPECT_FALSE(Exists("DIR1.$$$"));
  EXPECT_EQ(ReadFile("DIR2"), Lines({"A.ZIP 2", DefaultTag(5)}));
  EXPECT_TRUE(AnyDirFileKept());
  EXPECT_TRUE(LogHas(Path("DIR1") + ": its work file " + Path("DIR1.$$$") +
                     " could not be created (ACCESS DENIED), kept as it was"))
      << LogText();
}

TEST_F(DirPassTest, WorkFileNotCreatedForAMissingDirFileEndsWith84) {
  // Here the create fails and the DIR file does not exist either, so the run ends with 84 and no
  // work file is left.
  WriteDatabase({Record("A.ZIP", 5)});
  ListDir("NODIR");
  HostFailNth(HostOp::kCreate, 1, 5);
  EXPECT_EQ(CatchRunEnd(RewriteDirFiles), 84);
  EXPECT_TRUE(LogHas("Program Ended abnormally... Error code 84 returned.")) << LogText();
  EXPECT_FALSE(Exists("NODIR.$$$"));
}

}  // namespace
