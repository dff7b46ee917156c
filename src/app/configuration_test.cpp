#include "app/configuration.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>

#include "base/text.h"
#include "console/console.h"
#include "counting/disk_files.h"
#include "fileio/dos_file.h"
#include "host/clock.h"
#include "host/host_test_util.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

class ConfigurationTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    HostUseFakeClock(LocalDateTime{2026, 12, 12, 9, 7, 0, 0});
  }
  // Writes `text` as the configuration file and reads it.
  void ReadText(const std::string& text) {
    WriteFile("QUIBO.CFG", text);
    RunConfig.ConfigPath = Path("QUIBO.CFG");
    ReadConfiguration();
  }
  // Makes an empty file dated `year`-`month`-`day` 12:00 local time.
  void MakeFile(const std::string& rel, int year, int month, int day) {
    WriteFile(rel, "");
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    struct timeval times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    ASSERT_EQ(utimes(Path(rel).c_str(), times), 0);
  }
};

TEST_F(ConfigurationTest, EveryKeywordWithItsCutsAndCase) {
  ReadText(
      "; a comment line\r\n"
      "\r\n"
      "pcb c:\\pcb\\pcboard.dat\r\n"
      "CALLERLOG\r\n"
      "MainBoard yes\r\n"
      "DISKFILEDATE 1\r\n"
      "OUTFILE   C:\\PCB\\QUIBO.DB   ; the database\r\n"
      "USERSTRING Hits @USERCOUNT@ last @DLDATE@\r\n"
      "PIPE 3a2\r\n"
      "BLT c:\\pcb\\gen\\hotfiles\r\n"
      "MIN_DOWNLOAD 100\r\n"
      "MIN_DLCOUNT -5\r\n"
      "BAKS yessir\r\n");
  const RunConfiguration& c = RunConfig;
  EXPECT_EQ(c.BbsConfigPath, "c:\\pcb\\pcboard.dat");  // value keeps its case
  EXPECT_TRUE(c.CallerLog);
  EXPECT_TRUE(c.MainBoard);
  EXPECT_TRUE(c.DiskFileDate);
  EXPECT_EQ(c.OutFile, "C:\\PCB\\QUIBO.DB");
  EXPECT_EQ(c.UserString, "Hits @USERCOUNT@ last @DLDATE@");
  EXPECT_EQ(c.PipeColumn, 32);  // digits of "3a2"
  EXPECT_EQ(c.BulletinPath, "C:\\PCB\\GEN\\HOTFILES");
  EXPECT_EQ(c.MinDownload, "10");
  EXPECT_EQ(c.MinDlCount, 5);  // the sign is not a digit
  EXPECT_EQ(c.Backups, "YES");
  EXPECT_TRUE(ConferenceList.empty());
}

TEST_F(ConfigurationTest, DefaultsWhenOnlyCommentsAndBlankLines) {
  ReadText("; nothing\r\n   \r\n;; more\r\n");
  EXPECT_EQ(RunConfig.PipeColumn, 32);
  EXPECT_EQ(RunConfig.MinDlCount, 1);
  EXPECT_EQ(RunConfig.Backups, "NO");
  EXPECT_EQ(RunConfig.MinDownload, "");
  EXPECT_FALSE(RunConfig.CallerLog);
  EXPECT_TRUE(ConferenceList.empty());
}

TEST_F(ConfigurationTest, ValueCutsAndRepeats) {
  const std::string long_path(70, 'p');
  ReadText("OUTFILE first\nOUTFILE " + long_path.substr(0, 45) + "\nPIPE\nBLT " +
           std::string(35, 'b') + "\nBAKS y\nPCB " + long_path + "\nUSERSTRING " +
           std::string(120, 'u') + "\nMIN_DOWNLOAD 123\n");
  EXPECT_EQ(RunConfig.OutFile, long_path.substr(0, 45));  // the second wins, whole
  EXPECT_EQ(RunConfig.PipeColumn, 0);                     // no value, no digits
  EXPECT_EQ(RunConfig.BulletinPath, std::string(35, 'B'));
  EXPECT_EQ(RunConfig.Backups, "Y");
  EXPECT_EQ(RunConfig.BbsConfigPath, long_path);
  // Values that are not paths keep their widths.
  EXPECT_EQ(RunConfig.UserString, std::string(100, 'u'));
  EXPECT_EQ(RunConfig.MinDownload, "12");

  // A value cut at a blank keeps no blank at its end.
  ReadText("MIN_DOWNLOAD 3\r a record\nBAKS NO x\nUSERSTRING " + std::string(99, 'u') +
           " and more\n");
  EXPECT_EQ(RunConfig.MinDownload, "3");
  EXPECT_EQ(RunConfig.Backups, "NO");
  EXPECT_EQ(RunConfig.UserString, std::string(99, 'u'));
}

// Paths of any length: every path value is taken whole from a line of any
// length (once OUTFILE was cut to 40 characters, BLT to 30, PCB to 65, and
// lines were read in pieces of 80), without the blanks around it.
TEST_F(ConfigurationTest, PathsAreTakenWholeFromLinesOfAnyLength) {
  const std::string path = "/srv/dosemu/drive_c/" + std::string(300, 'x') + "/PCB/";
  struct Case {
    std::string line;
    std::string RunConfiguration::*field;
    std::string want;
  };
  const Case cases[] = {
      {"OUTFILE " + path + "QUIBO.DB", &RunConfiguration::OutFile, path + "QUIBO.DB"},
      {"OUTFILE    " + std::string(41, 'o') + "   ; the database", &RunConfiguration::OutFile,
       std::string(41, 'o')},
      {"PCB " + path + "PCBOARD.DAT  ", &RunConfiguration::BbsConfigPath, path + "PCBOARD.DAT"},
      {"BLT " + path + "gen/hotfiles", &RunConfiguration::BulletinPath,
       "/SRV/DOSEMU/DRIVE_C/" + std::string(300, 'X') + "/PCB/GEN/HOTFILES"},
      {"BLT c:\\pcb\\gen\\" + std::string(20, 'h'), &RunConfiguration::BulletinPath,
       "C:\\PCB\\GEN\\" + std::string(20, 'H')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    ResetRunState();
    // A comment line longer than 80 characters is one line too.
    ReadText("; " + std::string(150, '-') + "\r\n" + c.line + "\r\nBAKS YES\r\n");
    EXPECT_EQ(RunConfig.*c.field, c.want);
    EXPECT_EQ(RunConfig.Backups, "YES");
  }
}

TEST_F(ConfigurationTest, LongDownloadFolderIsScannedAndCutOnTheScreenOnly) {
  for (const size_t length : {72u, 81u, 400u}) {
    SCOPED_TRACE(length);
    ResetRunState();
    ResetScreen();
    const std::string folder = MakeLongFolder(length);
    MakeFile(folder + "/A.ZIP", 1992, 3, 15);
    MakeFile(folder + "/B.ZIP", 1993, 1, 2);
    ASSERT_EQ(Path(folder).size(), length);
    ReadText("DLFILE   " + Path(folder) + "\\   \r\n");
    ASSERT_NE(FindDiskFile("A.ZIP"), nullptr);
    EXPECT_EQ(FindDiskFile("B.ZIP")->DiskDate, "93/01/02");
    // The log names the whole folder; row 3 shows it up to column 79 and
    // row 4 is left blank.
    EXPECT_TRUE(LogHas("Scanned " + Path(folder) + ": 2 files")) << LogText();
    EXPECT_EQ(RowText(3), PadRight("Scanning " + UpperCaseCopy(Path(folder)).substr(0, 70), 80));
    EXPECT_EQ(RowText(4), std::string(80, ' '));
  }
}

// A tab separates keyword and value as a blank does (a tab inside the value
// stays); ";" starts a comment anywhere, "#" at the start of a line.
TEST_F(ConfigurationTest, TabsSeparateAndCommentsStartWithSemicolonOrHash) {
  ReadText(
      "# a comment line\n"
      "   # an indented one\n"
      "USERSTRING a\tb ; c\n"
      "PCB\tC:\\PCB\\PCBOARD.DAT \t;comment\n"
      "OUTFILE \t\tQUIBO#1.DB\t\n"
      "\tBAKS\tyes\n");
  EXPECT_EQ(RunConfig.UserString, "a\tb");
  EXPECT_EQ(RunConfig.BbsConfigPath, "C:\\PCB\\PCBOARD.DAT");
  EXPECT_EQ(RunConfig.OutFile, "QUIBO#1.DB");  // "#" inside a value is the value's
  EXPECT_EQ(RunConfig.Backups, "YES");
}

TEST_F(ConfigurationTest, CtrlZEndsALineOrTheFile) {
  ReadText(
      "OUTFILE a\x1A"
      "PIPE 7\r\n\x1A"
      "BAKS YES\r\n");
  EXPECT_EQ(RunConfig.OutFile, "a");
  EXPECT_EQ(RunConfig.PipeColumn, 7);  // read on after the Ctrl-Z inside the line
  EXPECT_EQ(RunConfig.Backups, "NO");  // not read: a Ctrl-Z at a line start ends the file
}

struct SplitCase {
  std::string value;
  std::vector<std::string> words;
};

class ConferenceSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(ConferenceSplitTest, Words) {
  EXPECT_EQ(SplitConferenceWords(GetParam().value), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConferenceSplitTest,
                         testing::Values(SplitCase{"0 1 2", {"0", "1", "2"}},
                                         SplitCase{"1, 2", {"1", "", "2"}},
                                         SplitCase{"1-3", {"1-3"}}, SplitCase{"", {""}},
                                         SplitCase{",1", {"", "1"}}, SplitCase{"1,", {"1", ""}},
                                         SplitCase{"5", {"5"}}, SplitCase{"1,,2", {"1", "", "2"}}));

TEST_F(ConfigurationTest, ConfsLineReplacesTheList) {
  ReadText("CONFS 4 5\nCONFS 0 1 2\n");
  EXPECT_EQ(ConferenceList, (std::vector<std::string>{"0", "1", "2"}));
}

// The scan reads no file's details: a file's date is read when it is first
// asked for, and a file gone by then is not in the folder any more.
TEST_F(ConfigurationTest, DownloadFileDatesAreReadWhenFirstAskedFor) {
  MakeFolder("ONE");
  MakeFile("ONE/A.ZIP", 1992, 3, 15);
  MakeFile("ONE/b.zip", 1993, 1, 2);
  MakeFile("ONE/GONE.ZIP", 1994, 5, 6);
  ReadText("DLFILE " + Path("ONE") + "\n");
  ASSERT_EQ(DiskFileList.entries.size(), 3u);
  MakeFile("ONE/b.zip", 2001, 6, 7);
  ASSERT_EQ(unlink(Path("ONE/GONE.ZIP").c_str()), 0);
  ASSERT_NE(FindDiskFile("A.ZIP"), nullptr);
  EXPECT_EQ(FindDiskFile("A.ZIP")->DiskDate, "92/03/15");
  ASSERT_NE(FindDiskFile("B.ZIP"), nullptr);
  EXPECT_EQ(FindDiskFile("B.ZIP")->DiskDate, "01/06/07");
  EXPECT_EQ(FindDiskFile("GONE.ZIP"), nullptr);
  MakeFile("ONE/GONE.ZIP", 1994, 5, 6);  // back again: the answer stays
  EXPECT_EQ(FindDiskFile("GONE.ZIP"), nullptr);
  MakeFile("ONE/A.ZIP", 2010, 1, 1);  // a date once read stays
  EXPECT_EQ(FindDiskFile("A.ZIP")->DiskDate, "92/03/15");
}

TEST_F(ConfigurationTest, DownloadFoldersNewestFolderWins) {
  MakeFolder("ONE");
  MakeFolder("two");
  MakeFile("ONE/A.ZIP", 1992, 3, 15);
  MakeFile("ONE/B.ZIP", 1993, 1, 2);
  MakeFile("ONE/SHARED.ZIP", 1994, 5, 6);
  MakeFile("two/C.ZIP", 2003, 1, 5);
  MakeFile("two/d.zip", 2004, 2, 3);  // found upper-cased
  MakeFile("two/SHARED.ZIP", 2005, 7, 8);
  MakeFile("two/LONGFILENAME.TEXT", 2005, 7, 8);  // not an 8.3 name: passed over
  MakeFolder("two/SUB");                          // folders are passed over
  ReadText("DLFILE " + Path("ONE") + "\\\nDLFILE " + Path("TWO") + "\nDLFILE " + Path("MISSING") +
           "\n");
  EXPECT_EQ(DiskFileList.entries.size(), 6u);
  ASSERT_NE(FindDiskFile("SHARED.ZIP"), nullptr);
  EXPECT_EQ(FindDiskFile("SHARED.ZIP")->DiskDate, "05/07/08");  // the later folder's entry
  ASSERT_NE(FindDiskFile("D.ZIP"), nullptr);
  EXPECT_EQ(FindDiskFile("D.ZIP")->DiskDate, "04/02/03");
  EXPECT_EQ(FindDiskFile("A.ZIP")->DiskDate, "92/03/15");
  EXPECT_EQ(FindDiskFile("d.zip"), nullptr);  // names compare exactly
  // Row 2 shows the running count, row 3 the last folder scanned.
  EXPECT_EQ(RowText(2).substr(0, 16), "Found (6) Files.");
  EXPECT_EQ(CellAt(1, 2).attribute, 0x0E);
  EXPECT_EQ(CellAt(8, 2).attribute, 0x0C);
  EXPECT_EQ(CellAt(9, 2).attribute, 0x0E);
  EXPECT_EQ(RowText(3).substr(0, 9), "Scanning ");
  EXPECT_EQ(CellAt(1, 3).attribute, 0x0A);
}

// Every keyword is checked before any line takes effect: a typo on the last
// line stops the run before any download folder is scanned.
TEST_F(ConfigurationTest, UnknownKeywordStopsWith99BeforeAnyLineTakesEffect) {
  std::filesystem::create_directory(Path("FILES"));
  WriteFile("FILES/A.ZIP", "a");
  WriteFile("BAD.CFG", "OUTFILE x\nDLFILE " + Path("FILES") + "\n\nPCB, c:\\pcb\\pcboard.dat\n");
  RunConfig.ConfigPath = Path("BAD.CFG");
  EXPECT_EQ(CatchRunEnd(ReadConfiguration), 99);
  EXPECT_EQ(RunConfig.OutFile, "");
  EXPECT_EQ(DiskFileList.entries.size(), 0u);
  EXPECT_TRUE(LogMentions("Invalid config keyword: PCB,")) << LogText();
  EXPECT_TRUE(LogMentions("(line 4 of " + Path("BAD.CFG") + ")")) << LogText();
  EXPECT_TRUE(LogMentions("Program Ended abnormally... Error code 99 returned.")) << LogText();
}

TEST_F(ConfigurationTest, MissingFileStopsWith90) {
  RunConfig.ConfigPath = Path("NONE.CFG");
  EXPECT_EQ(CatchRunEnd(ReadConfiguration), 90);
  EXPECT_TRUE(LogMentions("Can't find file " + Path("NONE.CFG"))) << LogText();
  EXPECT_TRUE(LogMentions("Program Ended abnormally... Error code 90 returned.")) << LogText();
}

TEST_F(ConfigurationTest, ConfigurationFileOfALongNameIsRead) {
  for (const size_t length : {41u, 65u, 300u}) {
    SCOPED_TRACE(length);
    ResetRunState();
    const std::string rel = MakeLongFolder(length - 8) + "/for.cfg";
    WriteFile(rel, "OUTFILE QUIBO.DB\r\n");
    RunConfig.ConfigPath = Path(rel);
    ASSERT_EQ(RunConfig.ConfigPath.size(), length);
    ReadConfiguration();
    EXPECT_EQ(RunConfig.OutFile, "QUIBO.DB");
    EXPECT_EQ(RunConfig.ConfigFile, Path(rel));
    EXPECT_TRUE(LogHas("Reading configuration file " + Path(rel))) << LogText();
  }
}

}  // namespace

namespace {

TEST_F(ConfigurationTest, RecentKeywordsAndTheirDefaults) {
  ReadText("OUTFILE x\r\nBLT hot\r\n");
  EXPECT_EQ(RunConfig.RecentDays, 0);
  EXPECT_EQ(RunConfig.RecentTop, 20);
  EXPECT_EQ(RecentWindowDays(), 0);  // nothing to show a window in: none is counted

  ReadText("RECENT_DAYS\t3650 ; ten years\r\nRECENT_TOP 1\r\n");
  EXPECT_EQ(RunConfig.RecentDays, 3650);
  EXPECT_EQ(RunConfig.RecentTop, 1);
  EXPECT_EQ(RecentWindowDays(), 0);
  EXPECT_TRUE(LogMentions(
      "RECENT_DAYS on line 1 is set, but neither RECENT_BLT nor HTML names a file to write"))
      << LogText();
  EXPECT_TRUE(LogMentions(
      "RECENT_TOP on line 2 is set, but neither RECENT_BLT nor HTML names a file to write"))
      << LogText();

  ResetRunState();
  RunConfig.ConfigPath = Path("QUIBO.CFG");
  ReadText("RECENT_BLT c:\\pcb\\gen\\Recent\r\nHTML /var/www/board/index.html\r\n");
  EXPECT_EQ(RunConfig.RecentBulletinPath, "c:\\pcb\\gen\\Recent");  // kept as written
  EXPECT_EQ(RunConfig.HtmlPath, "/var/www/board/index.html");
  EXPECT_EQ(RecentWindowDays(), 30);
  ReadText("HTML page.html\r\nRECENT_DAYS 7\r\n");
  EXPECT_EQ(RecentWindowDays(), 7);
}

// A bad value stops the run before any line takes effect, as a bad keyword does.
TEST_F(ConfigurationTest, BadRecentValueStopsWith99BeforeAnyLineTakesEffect) {
  std::filesystem::create_directory(Path("FILES"));
  WriteFile("FILES/A.ZIP", "a");
  WriteFile("BAD.CFG", "OUTFILE x\nDLFILE " + Path("FILES") + "\nRECENT_TOP 5\nRECENT_DAYS 07x\n");
  RunConfig.ConfigPath = Path("BAD.CFG");
  EXPECT_EQ(CatchRunEnd(ReadConfiguration), 99);
  EXPECT_EQ(RunConfig.OutFile, "");
  EXPECT_EQ(RunConfig.RecentTop, 20);
  EXPECT_EQ(DiskFileList.entries.size(), 0u);
  EXPECT_TRUE(LogMentions("Invalid config value: RECENT_DAYS 07x")) << LogText();
  EXPECT_TRUE(LogMentions("(line 4 of " + Path("BAD.CFG") + ")")) << LogText();
}

}  // namespace
