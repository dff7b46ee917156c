/*
 * Tests the HOT FILES bulletin at two levels. The text pieces (centring, ratings, name and count
 * fields, closing notices, the cell writer) are called directly. Whole bulletins are written into
 * a scratch folder with a fixed clock and known download counts and compared byte for byte with
 * the expected header, cells and closing line. Further cases cover the work-file replacement:
 * permissions kept, owners taken or kept, the work file gone afterwards, failures at each stage
 * leaving the old bulletin, a work file that cannot be created, and the caller-log line written
 * with or without a bulletin.
 */
#include "bulletin/bulletin.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bbs/caller_log.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "fileio/dos_file.h"
#include "fileio/text_file.h"
#include "host/clock.h"
#include "host/host_fault.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"
#include "support/scratch_test.h"

namespace {

const std::string kClear = "\x1B[2J";
// The fixed date and the 08:05 start give 77 characters of text; centred in 86 they get (86 - 77)
// div 2 = 4 blanks in front and the other 5 behind.
const std::string kLine2 =
    "    @X0AThis HOT FILES list was last updated on @X0F03-05-1992@X0A at@X0F (08:05)     ";
const std::string kHeading =
    "@X0DRank    FileName   Cnt  Rank    FileName   Cnt Rank    FileName    Cnt@X07";
// The same 78 copies of one byte between colour codes that BulletinHeaderLines builds for the
// underline.
const std::string kUnderline = "@X0F" + std::string(78, '\xDF') + "@X07";
// The version macro is joined to the neighbouring literals, so the expected line follows whatever
// version the build defines.
const std::string kClosing =
    "@X0F\xFE QUIBO Ver " QUIBO_VERSION_STRING "\xE1 (c) The QUIBO developers, MIT licence@X07";
const std::string kClosingShort = "@X0F\xFE QUIBO Ver " QUIBO_VERSION_STRING "\xE1 (c) QUIBO@X07";

// Line 3 for a MIN_DOWNLOAD text, centred by hand: 64 characters with one
// digit (11 blanks on each side), 63 with none (11 in front, 12 behind).
std::string Line3(const std::string& min_download) {
  // With one digit the text is 64 characters: 39 before the value and 24 after it.
  const std::string text =
      "@X0Aand includes files downloaded (@X0F" + min_download + "@X0A) times or more.@X07";
  if (min_download.size() == 1) return std::string(11, ' ') + text + std::string(11, ' ');
  if (min_download.empty()) return std::string(11, ' ') + text + std::string(12, ' ');
  // Any other length gives a text no real line equals, so a test using it fails.
  return "<no hand-made centring>";
}

std::string Header(const std::string& min_download) {
  return kClear + "\r\n" + kLine2 + "\r\n" + Line3(min_download) + "\r\n\r\n" + kHeading + "\r\n" +
         kUnderline + "\r\n";
}

class BulletinTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    HostUseFakeClock(LocalDateTime{1992, 3, 5, 8, 5, 0, 0});
    StartCallerLog();  // StartTimeText (08:05); CALLERLOG is not set
    RunConfig.TodayText = "03-05-1992";
    RunConfig.MinDownload = "5";
    RunConfig.BulletinPath = Path("HOTFILES.BLT");
  }

  // Files on disk with their download counts.
  static void AddFiles(const std::vector<std::pair<std::string, int>>& files) {
    for (const auto& [name, count] : files) {
      AddDiskFile(name, "92/03/01");
      // One download record per count, so each file's total matches the number given.
      for (int i = 0; i < count; ++i) AddDownload("03-04-92", "12:00", name, 1);
    }
  }
};

TEST(BulletinTextTest, CentringCutsTo90AndCentresIn86) {
  struct Case {
    std::string text;
    std::string centred;
  };
  // 85 characters leave (86 - 85) div 2 = 0 blanks in front and 1 behind; 95 characters are cut to
  // 90 and not padded.
  const Case cases[] = {
      {"", std::string(86, ' ')},
      {"ab", std::string(42, ' ') + "ab" + std::string(42, ' ')},
      {"abc", std::string(41, ' ') + "abc" + std::string(42, ' ')},
      {std::string(85, 'x'), std::string(85, 'x') + " "},
      {std::string(86, 'x'), std::string(86, 'x')},
      {std::string(90, 'x'), std::string(90, 'x')},
      {std::string(95, 'x'), std::string(90, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredBulletinText(c.text), c.centred) << c.text.size();
  }
}

TEST(BulletinTextTest, HeaderLine2HasFourBlanksInFrontAndFiveBehind) {
  // This test has no fixture, so it resets the shared state and sets the date and clock itself;
  // the resets at its end keep later tests unaffected.
  ResetRunState();
  ResetDiskFiles();
  RunConfig.TodayText = "03-05-1992";
  HostUseFakeClock(LocalDateTime{1992, 3, 5, 8, 5, 0, 0});
  StartCallerLog();
  const std::vector<std::string> lines = BulletinHeaderLines();
  ASSERT_EQ(lines.size(), 6u);
  // 77 characters of text with 4 blanks in front and 5 behind.
  ASSERT_EQ(kLine2.size(), 4u + 77u + 5u);
  EXPECT_EQ(lines[1], kLine2);
  ResetCallerLog();
  ResetRunState();
  ResetDiskFiles();
  HostUseRealClock();
}

TEST(BulletinTextTest, CellsByCountOverMinDownloadFive) {
  struct Case {
    uint16_t count;
    const char* code;
    const char* rating;
    const char* count_field;
  };
  // At threshold 5 the rating follows count minus 5: 7 gives 2 and no star, 8 gives 3 and one
  // star, 12 gives 7 and two, 18 gives 13 and three, 30 gives 25 and four.
  const Case cases[] = {
      {5, "@X0B", "     ", "    5"},
      {7, "@X0B", "     ", "    7"},
      {8, "@X0A", "   * ", "    8"},
      {11, "@X0A", "   * ", "   11"},
      {12, "@X0C", "  ** ", "   12"},
      {17, "@X0C", "  ** ", "   17"},
      {18, "@X0E", " *** ", "   18"},
      {29, "@X0E", " *** ", "   29"},
      {30, "@X0F", "**** ", "   30"},
      {9999, "@X0F", "**** ", " 9999"},
      // Far above the threshold the rating stays at four stars.
      {40000, "@X0F", "**** ", "40000"},
      {65535, "@X0F", "**** ", "65535"},
  };
  for (const Case& c : cases) {
    CountNode node;
    node.FileName = "FILE.ZIP";
    node.Count = c.count;
    node.OnDisk = true;
    // 40000 minus 5 is taken in 32 bits, so it stays positive and keeps four stars.
    EXPECT_EQ(BulletinCellText(node, 5),
              std::string(c.code) + c.rating + "    FILE.ZIP" + c.count_field)
        << c.count;
  }
}

TEST(BulletinTextTest, NamesAreRightAlignedInTwelve) {
  struct Case {
    std::string name;
    std::string name_field;
  };
  const Case cases[] = {
      {"ABCDEFGH", "    ABCDEFGH"},
      {"PKZ204G.EXE", " PKZ204G.EXE"},
      {"ABCDEFGH.ZIP", "ABCDEFGH.ZIP"},
      {"A", "           A"},
  };
  for (const Case& c : cases) {
    CountNode node;
    node.FileName = c.name;
    node.Count = 7;
    node.OnDisk = true;
    // Count 7 at threshold 7 is 0 over, so every cell starts with the no-star rating.
    EXPECT_EQ(BulletinCellText(node, 7), "@X0B     " + c.name_field + "    7") << c.name;
  }
}

TEST(BulletinTextTest, ClosingLineNotices) {
  EXPECT_EQ(BulletinClosingLine(false), kClosing);
  EXPECT_EQ(BulletinClosingLine(true), kClosingShort);
}

TEST_F(BulletinTest, RatingsOfAllBandsByteForByte) {
  // F04 lies below 5 and takes no cell, so nine cells fill three lines and the log reports 9 files
  // listed.
  AddFiles({{"F04.ZIP", 4},
            {"F05.ZIP", 5},
            {"F07.ZIP", 7},
            {"F08.ZIP", 8},
            {"F11.ZIP", 11},
            {"F12.ZIP", 12},
            {"F17.ZIP", 17},
            {"F18.ZIP", 18},
            {"F29.ZIP", 29},
            {"F30.ZIP", 30}});
  WriteHotFilesBulletin();
  // Each cell: colour code and rating, the name in 12, the count in 5.
  // clang-format off
  const std::string cells =
      "@X0B     " "     F05.ZIP" "    5" "  "
      "@X0B     " "     F07.ZIP" "    7" "  "
      "@X0A   * " "     F08.ZIP" "    8" "\r\n"
      "@X0A   * " "     F11.ZIP" "   11" "  "
      "@X0C  ** " "     F12.ZIP" "   12" "  "
      "@X0C  ** " "     F17.ZIP" "   17" "\r\n"
      "@X0E *** " "     F18.ZIP" "   18" "  "
      "@X0E *** " "     F29.ZIP" "   29" "  "
      "@X0F**** " "     F30.ZIP" "   30" "\r\n";
  // clang-format on
  EXPECT_EQ(ReadFile("HOTFILES.BLT"), Header("5") + cells + "\r\n\r\n" + kClosing + "\r\n");
  // The work file has been renamed into place, so none is left beside the bulletin.
  EXPECT_FALSE(std::filesystem::exists(Path("HOTFILES.BLT.$$$")));
  ASSERT_FALSE(ConsoleLogLines().empty());
  EXPECT_EQ(ConsoleLogLines().back(),
            "Bulletin written: " + Path("HOTFILES.BLT") + ", 9 files listed");
}

TEST_F(BulletinTest, LastLineOfCellsAndTheEmptyLines) {
  // Cells of count 5 at MIN_DOWNLOAD 5: no stars, the name in 12, the count in 5.
  // clang-format off
  const std::string a = "@X0B     " "       A.ZIP" "    5";
  const std::string b = "@X0B     " "       B.ZIP" "    5";
  const std::string c = "@X0B     " "       C.ZIP" "    5";
  const std::string d = "@X0B     " "       D.ZIP" "    5";
  // clang-format on
  struct Case {
    std::vector<std::pair<std::string, int>> files;
    std::string cells;
  };
  // The D, C, B, A case shows cells in name order whatever order the files were added in; a fourth
  // cell starts a new line and ends in two blanks, since only every third cell ends its line.
  const Case cases[] = {
      {{}, ""},
      {{{"A.ZIP", 5}}, a + "  "},
      {{{"A.ZIP", 5}, {"B.ZIP", 5}, {"C.ZIP", 5}}, a + "  " + b + "  " + c + "\r\n"},
      {{{"D.ZIP", 5}, {"C.ZIP", 5}, {"B.ZIP", 5}, {"A.ZIP", 5}},
       a + "  " + b + "  " + c + "\r\n" + d + "  "},
      // Files below the threshold take no cell number.
      {{{"A.ZIP", 5}, {"AA.ZIP", 4}, {"B.ZIP", 5}, {"BB.ZIP", 1}, {"C.ZIP", 5}, {"D.ZIP", 5}},
       a + "  " + b + "  " + c + "\r\n" + d + "  "},
      {{{"A.ZIP", 4}, {"B.ZIP", 1}}, ""},
  };
  for (const Case& cs : cases) {
    // The store, state and disk list are reset each pass so one case's files do not carry into the
    // next.
    ResetCountStore();
    ResetRunState();
    ResetDiskFiles();
    RunConfig.TodayText = "03-05-1992";
    RunConfig.MinDownload = "5";
    RunConfig.BulletinPath = Path("HOTFILES.BLT");
    AddFiles(cs.files);
    WriteHotFilesBulletin();
    EXPECT_EQ(ReadFile("HOTFILES.BLT"), Header("5") + cs.cells + "\r\n\r\n" + kClosing + "\r\n")
        << cs.files.size() << " files";
  }
}

TEST_F(BulletinTest, NoTagGivesTheShortNotice) {
  RunConfig.OmitCredit = true;
  WriteHotFilesBulletin();
  // No files give no cells: the header, the two empty lines, then the short notice.
  EXPECT_EQ(ReadFile("HOTFILES.BLT"), Header("5") + "\r\n\r\n" + kClosingShort + "\r\n");
}

TEST_F(BulletinTest, EmptyMinDownloadListsEveryFile) {
  RunConfig.MinDownload = "";
  AddFiles({{"ONCE.ZIP", 1}, {"TWICE.ZIP", 2}, {"MANY.ZIP", 25}});
  WriteHotFilesBulletin();
  // clang-format off
  const std::string cells =
      "@X0F**** " "    MANY.ZIP" "   25" "  "
      "@X0B     " "    ONCE.ZIP" "    1" "  "
      "@X0B     " "   TWICE.ZIP" "    2" "\r\n";
  // clang-format on
  EXPECT_EQ(ReadFile("HOTFILES.BLT"), Header("") + cells + "\r\n\r\n" + kClosing + "\r\n");
}

TEST_F(BulletinTest, ProgressLineOnTheScreen) {
  AddFiles({{"A.ZIP", 5}});
  WriteHotFilesBulletin();
  const std::string text = "Writing out the Popular Files Report....";
  // The progress line is drawn at row 7 in attribute 11 for each cell written.
  EXPECT_EQ(RowText(7).substr(0, text.size()), text);
  EXPECT_EQ(CellAt(1, 7).attribute, 11);
}

TEST_F(BulletinTest, ReplacesTheOldBulletinKeepingItsPermissions) {
  WriteFile("HOTFILES.BLT", "old bulletin\r\n");
  // An unusual mode, so a replaced file that took default permissions would show.
  ASSERT_EQ(chmod(Path("HOTFILES.BLT").c_str(), 0640), 0);
  AddFiles({{"A.ZIP", 5}});
  WriteHotFilesBulletin();
  const std::string cell = "@X0B            A.ZIP    5";
  EXPECT_EQ(ReadFile("HOTFILES.BLT"), Header("5") + cell + "  \r\n\r\n" + kClosing + "\r\n");
  struct stat st;
  ASSERT_EQ(stat(Path("HOTFILES.BLT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(Path("HOTFILES.BLT.$$$")));
}

TEST_F(BulletinTest, NewBulletinTakesItsFoldersOwnerAReplacedOneKeepsItsOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  // The board's folder belongs to another user, as when root runs QUIBO.
  ASSERT_EQ(chown(root_.c_str(), 65534, 65533), 0);
  struct Case {
    const char* what;
    bool old_bulletin;
    uid_t want_uid;
    gid_t want_gid;
  };
  const Case cases[] = {
      {"new bulletin", false, 65534, 65533},
      {"replaced bulletin", true, 1234, 5678},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Path("HOTFILES.BLT"));
    if (c.old_bulletin) {
      WriteFile("HOTFILES.BLT", "old bulletin\r\n");
      ASSERT_EQ(chown(Path("HOTFILES.BLT").c_str(), 1234, 5678), 0);
    }
    WriteHotFilesBulletin();
    struct stat st;
    ASSERT_EQ(stat(Path("HOTFILES.BLT").c_str(), &st), 0) << c.what;
    EXPECT_EQ(st.st_uid, c.want_uid) << c.what;
    EXPECT_EQ(st.st_gid, c.want_gid) << c.what;
    // The old contents must be gone, so the file checked is the new bulletin and not the one
    // written beforehand.
    EXPECT_NE(ReadFile("HOTFILES.BLT"), "old bulletin\r\n") << c.what;
  }
}

TEST_F(BulletinTest, CellsOnlyForFilesOnDiskWithASharedCellNumber) {
  CountNode on_disk;
  on_disk.FileName = "A.ZIP";
  on_disk.Count = 6;
  on_disk.OnDisk = true;
  CountNode gone = on_disk;
  gone.FileName = "B.ZIP";
  gone.OnDisk = false;
  CountNode below = on_disk;
  below.FileName = "C.ZIP";
  below.Count = 4;
  CountNode last = on_disk;
  last.FileName = "D.ZIP";
  TextFileRecord file;
  AssignStandard(&file, Path("CELLS"));
  TextRewrite(&file);
  ASSERT_EQ(TextResult(&file), 0);
  // Starting at 2 stands for one cell already written before this call.
  int cell_number = 2;
  // A is cell 2 and gets two blanks; B is not on disk and C is below 5, so neither takes a number;
  // D is cell 3 and ends the line, leaving the number at 4.
  WriteBulletinCells(&file, {&on_disk, &gone, &below, &last}, 5, &cell_number);
  TextClose(&file);
  EXPECT_EQ(cell_number, 4);
  // Cell 2 is followed by two blanks, cell 3 ends its line.
  EXPECT_EQ(ReadFile("CELLS"), "@X0B            A.ZIP    6  @X0B            D.ZIP    6\r\n");
}

TEST_F(BulletinTest, FailedWriteKeepsTheOldBulletin) {
  struct Case {
    const char* what;
    void (*arm)();
    int exit_code;
  };
  const Case cases[] = {
      {"disk full", [] { HostDiskFullAfter(1); }, 101},
      {"write error", [] { HostFailNth(HostOp::kWrite, 2, 5); }, 101},
      {"sync error", [] { HostFailNth(HostOp::kSync, 1, 5); }, 5},
      {"replace error", [] { HostFailNth(HostOp::kReplace, 1, 5); }, 5},
  };
  for (const Case& c : cases) {
    WriteFile("HOTFILES.BLT", "old bulletin\r\n");
    AddFiles({{"A.ZIP", 5}, {"B.ZIP", 6}});
    c.arm();
    // Each stage fails with the old bulletin in place, to show that the failure leaves it
    // unchanged.
    EXPECT_EQ(CatchRunEnd(WriteHotFilesBulletin), c.exit_code) << c.what;
    EXPECT_TRUE(LogHasRunTimeError(c.exit_code,
                                   c.exit_code == 5 ? "File access denied" : "Disk write error"))
        << c.what << "\n"
        << LogText();
    ResetScreen();  // the next case's log starts empty
    HostResetFaults();
    // Read only after the faults are reset, so the check itself is not hit by them.
    EXPECT_EQ(ReadFile("HOTFILES.BLT"), "old bulletin\r\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(Path("HOTFILES.BLT.$$$"))) << c.what;
  }
}

TEST_F(BulletinTest, WorkFileThatCannotBeCreatedIsARunTimeError) {
  RunConfig.BulletinPath = Path("NOFOLDER/HOTFILES.BLT");
  // A work file inside a missing folder cannot be created, which stops the run with DOS error 3.
  EXPECT_EQ(CatchRunEnd(WriteHotFilesBulletin), 3);
  EXPECT_TRUE(LogHasRunTimeError(3, "Path not found")) << LogText();
  // The failed create makes no folder on its way.
  EXPECT_FALSE(std::filesystem::exists(Path("NOFOLDER")));
}

TEST_F(BulletinTest, CallerLogLineWithOrWithoutABulletin) {
  struct Case {
    std::string bulletin;
    bool written;
  };
  // Without a bulletin path no file is written, but the caller-log line is still added.
  const Case cases[] = {{"", false}, {"HOTFILES.BLT", true}};
  for (const Case& c : cases) {
    std::filesystem::remove(Path("CALLER1"));
    std::filesystem::remove(Path("HOTFILES.BLT"));
    RunConfig.CallerLog = true;
    RunConfig.CallerLogPath = Path("CALLER1");
    RunConfig.BulletinPath = c.bulletin.empty() ? "" : Path(c.bulletin);
    StartCallerLog();
    WriteHotFilesBulletin();
    const std::string line = "      Popular Files Bulletin Updated.";
    const std::string log = ReadFile("CALLER1");
    // Two 64-byte lines: the first written when the caller log starts, the second the bulletin's.
    ASSERT_EQ(log.size(), 2u * 64u) << c.bulletin;
    // The 37-character line is padded with 25 blanks to 62, and CR LF makes 64.
    EXPECT_EQ(log.substr(64), line + std::string(62 - line.size(), ' ') + "\r\n");
    EXPECT_EQ(std::filesystem::exists(Path("HOTFILES.BLT")), c.written);
    // Reset so the next pass starts its log again from an empty file.
    ResetCallerLog();
  }
}

}  // namespace
