/*
 * Tests the directory-search file facts and the backup rename against real files in a scratch
 * folder. Modification times are set through the C library, then the date text, date number and
 * size answers are checked. The backup names, the run-time error stop of a failed rename, and the
 * fixture's console log (whether anything was reported) are checked too.
 */
#include "fileio/file_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>

#include "fileio/fileio_test_util.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

using FileInfoTest = FileioTest;

// Sets the file's modification time to a local date and time.
void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute,
                  int second) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that date, so the local time set is
  // the one read back.
  tm.tm_isdst = -1;
  const time_t t = mktime(&tm);
  // The access time and the modification time both get t.
  struct utimbuf times = {t, t};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST_F(FileInfoTest, DateSizeAndNumberOfAFile) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* text;
    double number;
  };
  // The 1992 case sets 7 seconds yet expects 06 in the number, while the even seconds of the other
  // cases come back unchanged.
  const Case cases[] = {
      {2003, 1, 5, 7, 4, 0, "03/01/05 07:04", 20030105.0704},
      {1992, 3, 15, 14, 30, 7, "92/03/15 14:30", 19920315.143006},  // seconds even
      {2099, 12, 31, 23, 59, 58, "99/12/31 23:59", 20991231.235958},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The file is rewritten on each pass before it is dated, so every case starts from the same
    // 1234-byte file.
    WriteFile("FILE.ZIP", std::string(1234, 'z'));
    SetLocalTime(Path("FILE.ZIP"), c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(FileDateText(Path("FILE.ZIP")), c.text);
    EXPECT_DOUBLE_EQ(FileDateNumber(Path("FILE.ZIP")), c.number);
    EXPECT_EQ(FileByteSize(Path("FILE.ZIP")), 1234);
  }
  // FILE.ZIP is the only .ZIP file here, so the wildcard finds it, with the date of the last case.
  EXPECT_EQ(FileDateText(Path("*.ZIP")), "99/12/31 23:59");
}

TEST_F(FileInfoTest, LongNamesAreFoundByTheirWholeName) {
  // The configuration file's absolute name, its database's ready name: far
  // past the 128 characters a name was cut to.
  for (const size_t length : {129u, 200u, 700u}) {
    SCOPED_TRACE(length);
    // "/QUIBO.CFG" is 10 characters, so the folder part is made 10 shorter, and the assert
    // confirms that the full path has exactly the wanted length.
    const std::string rel = MakeLongFolder(length - 10) + "/QUIBO.CFG";
    ASSERT_EQ(Path(rel).size(), length);
    WriteFile(rel, "12345");
    SetLocalTime(Path(rel), 2024, 6, 14, 12, 0, 0);
    EXPECT_EQ(FileByteSize(Path(rel)), 5);
    EXPECT_EQ(FileDateText(Path(rel)), "24/06/14 12:00");
    EXPECT_DOUBLE_EQ(FileDateNumber(Path(rel)), 20240614.12);
    MakeBackup(Path(rel));
    // The backup name drops the last 4 characters (".CFG") and adds ".BAK".
    EXPECT_EQ(ReadFile(rel.substr(0, rel.size() - 4) + ".BAK"), "12345");
    EXPECT_FALSE(Exists(rel));
  }
}

TEST_F(FileInfoTest, MissingFilesAndFoldersGiveNeutralResults) {
  std::filesystem::create_directory(Path("SUB"));
  // A missing file, a folder (which the search never matches) and a file in a missing folder all
  // give the same neutral answers.
  for (const std::string& name : {Path("NONE.ZIP"), Path("SUB"), Path("NODIR/X.ZIP")}) {
    EXPECT_EQ(FileDateText(name), "No such file") << name;
    EXPECT_EQ(FileDateNumber(name), 0) << name;
    EXPECT_EQ(FileByteSize(name), 0) << name;
  }
}

TEST(BackupNameTest, StripsTheLastPointAndAddsBak) {
  struct Case {
    std::string name;
    std::string backup;
  };
  // The last point is the cut even when it sits in a folder name: in C:\PCB.DIR\DIR1 everything
  // after PCB goes.
  const Case cases[] = {
      {"DIR1", "DIR1.BAK"},
      {"DIR1.LST", "DIR1.BAK"},
      {"C:\\PCB\\DIR1.TXT", "C:\\PCB\\DIR1.BAK"},
      {"C:\\PCB.DIR\\DIR1", "C:\\PCB.BAK"},
      {std::string(46, 'n'), std::string(46, 'n') + ".BAK"},
      // Names of any length are taken whole.
      {std::string(60, 'n'), std::string(60, 'n') + ".BAK"},
      {"/srv/" + std::string(300, 'f') + "/DIR1.LST",
       "/srv/" + std::string(300, 'f') + "/DIR1.BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupName(c.name), c.backup) << c.name;
}

TEST_F(FileInfoTest, MakeBackupRenamesOverAnOldBackup) {
  WriteFile("DIR1.LST", "new");
  WriteFile("DIR1.BAK", "old");
  // The old DIR1.BAK is deleted first, so the rename replaces its "old" content with "new".
  MakeBackup(Path("DIR1.LST"));
  EXPECT_FALSE(Exists("DIR1.LST"));
  EXPECT_EQ(ReadFile("DIR1.BAK"), "new");
  WriteFile("DIR2", "two");
  // A name without a point gets ".BAK" appended.
  MakeBackup(Path("DIR2"));
  EXPECT_EQ(ReadFile("DIR2.BAK"), "two");
  EXPECT_TRUE(Log().empty());
}

TEST_F(FileInfoTest, MakeBackupStopsWhenTheRenameFails) {
  // Renaming a missing file fails with DOS error 2, which becomes both the reported error and the
  // exit code.
  EXPECT_EQ(CatchRunEnd([&] { MakeBackup(Path("MISSING")); }), 2);
  EXPECT_TRUE(LogHasRunTimeError(2, "File not found")) << LogText();
  std::filesystem::create_directory(Path("DIR3.BAK"));  // cannot be deleted as a file
  WriteFile("DIR3", "three");
  // The failed delete of the folder DIR3.BAK is ignored, then the rename fails with 5, and DIR3
  // keeps its content.
  EXPECT_EQ(CatchRunEnd([&] { MakeBackup(Path("DIR3")); }), 5);
  EXPECT_TRUE(LogHasRunTimeError(5, "File access denied")) << LogText();
  EXPECT_EQ(ReadFile("DIR3"), "three");
}

}  // namespace
