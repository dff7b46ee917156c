#include "dirfiles/finish_dir_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/text.h"
#include "console/console.h"
#include "dirfiles/dir_database.h"
#include "dirfiles/dir_pass_fixture.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

const std::string kOld = "Header\r\nA.ZIP 1\r\n part 1\r\n";
const std::string kNew = "Header\r\nA.ZIP 1\r\n part 1\r\n" + DefaultTag(5) + "\r\n";

class FinishTest : public DirPassTest {
 protected:
  // One DIR file whose A.ZIP block gets a tag.
  void Board(const std::string& dir = "DIR1") {
    WriteDatabase({Record("A.ZIP", 5), Record("B.ZIP", 6)});
    WriteFile(dir, kOld);
    ListDir(dir);
  }
};

struct BackupCase {
  std::string backups;
  std::string dir;
  std::string backup;  // "" when none is made
};

class BackupTest : public FinishTest, public testing::WithParamInterface<BackupCase> {};

TEST_P(BackupTest, DirFileReplaced) {
  const BackupCase& c = GetParam();
  RunConfig.Backups = c.backups;
  Board(c.dir);
  ASSERT_EQ(chmod(Path(c.dir).c_str(), 0640), 0);
  RewriteDirFiles();
  EXPECT_EQ(ReadFile(c.dir), kNew);
  EXPECT_FALSE(Exists(c.dir + ".$$$"));
  struct stat st {};
  ASSERT_EQ(stat(Path(c.dir).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(AnyDirFileKept());
  if (c.backup.empty()) {
    EXPECT_FALSE(Exists("DIR1.BAK"));
    EXPECT_TRUE(LogHas(Path(c.dir) + ": 1 entry updated, rewritten"));
  } else {
    EXPECT_EQ(ReadFile(c.backup), kOld);
    EXPECT_TRUE(
        LogHas(Path(c.dir) + ": 1 entry updated, rewritten (backup " + Path(c.backup) + ")"));
  }
  EXPECT_EQ(RowText(12), PadRight("Rewriting: " + Path(c.dir + ".$$$"), 80));
  EXPECT_EQ(CellAt(1, 12).attribute, 0x09);
  EXPECT_EQ(CellAt(12, 12).attribute, 0x0F);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupTest,
                         testing::Values(BackupCase{"NO", "DIR1", ""},
                                         BackupCase{"YES", "DIR1", "DIR1.BAK"},
                                         BackupCase{"YES", "DIR1.LST", "DIR1.BAK"}));

TEST_F(FinishTest, SecondBackupHoldsTheFirstRunsResult) {
  RunConfig.Backups = "YES";
  Board();
  WriteFile("DIR1.BAK", "stale backup");
  RewriteDirFiles();
  ASSERT_EQ(ReadFile("DIR1.BAK"), kOld);

  // The next run: a new database with a new count.
  ResetDirPass();
  DirPass = DirPassCounters{};
  WriteDatabase({Record("A.ZIP", 9)});
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), "Header\r\nA.ZIP 1\r\n part 1\r\n" + DefaultTag(9) + "\r\n");
  EXPECT_EQ(ReadFile("DIR1.BAK"), kNew);
}

// A second run on the same day tags every listing as it already is: the DIR
// file keeps its date and the backup keeps the listing before the first run.
TEST_F(FinishTest, RewriteThatChangesNoByteLeavesTheFileAndItsBackup) {
  RunConfig.Backups = "YES";
  Board();
  RewriteDirFiles();
  ASSERT_EQ(ReadFile("DIR1"), kNew);
  ASSERT_EQ(ReadFile("DIR1.BAK"), kOld);
  SetOldTime("DIR1");
  const time_t first_date = ModTime("DIR1");
  const int64_t kept_before = RunTally.DirFilesKept;
  const int64_t rewritten_before = RunTally.DirFilesRewritten;

  ResetDirPass();
  DirPass = DirPassCounters{};
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), kNew);
  EXPECT_EQ(ModTime("DIR1"), first_date);
  EXPECT_EQ(ReadFile("DIR1.BAK"), kOld);
  EXPECT_FALSE(Exists("DIR1.$$$"));
  EXPECT_FALSE(AnyDirFileKept());
  EXPECT_EQ(DirPass.TotalEntriesUpdated, 1);
  EXPECT_EQ(RunTally.DirFilesKept, kept_before + 1);
  EXPECT_EQ(RunTally.DirFilesRewritten, rewritten_before);
  EXPECT_TRUE(LogHas(Path("DIR1") + ": 1 entry updated, no byte changed, kept")) << LogText();
}

TEST_F(FinishTest, NothingTaggedDeletesTheWorkFile) {
  WriteDatabase({Record("B.ZIP", 6)});
  WriteFile("DIR1", kOld);
  ListDir("DIR1");
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), kOld);
  EXPECT_FALSE(Exists("DIR1.$$$"));
  EXPECT_EQ(RowText(12), PadRight("Deleting : " + Path("DIR1.$$$"), 80));
  EXPECT_EQ(CellAt(1, 12).attribute, 0x0C);
}

TEST_F(FinishTest, OtherBackupsValueStopsWithError5AndKeepsBothFiles) {
  RunConfig.Backups = "Y";
  Board();
  EXPECT_EQ(CatchRunEnd(RewriteDirFiles), 5);
  EXPECT_TRUE(LogHasRunTimeError(5, "File access denied")) << LogText();
  EXPECT_EQ(ReadFile("DIR1"), kOld);
  EXPECT_EQ(ReadFile("DIR1.$$$"), kNew);
  EXPECT_FALSE(Exists("DIR1.BAK"));
}

struct StopCase {
  const char* what;
  std::string backups;
  HostOp op;
};

class ReplaceFailTest : public FinishTest, public testing::WithParamInterface<StopCase> {};

// A backup or a rename that fails keeps the DIR file as it was, names it with
// the reason, and the pass goes on with the next DIR file.
TEST_P(ReplaceFailTest, FailedStepKeepsTheDirFileAndThePassGoesOn) {
  const StopCase& c = GetParam();
  RunConfig.Backups = c.backups;
  Board();
  WriteFile("DIR2", "B.ZIP 1\r\n");
  ListDir("DIR2");
  HostFailNth(c.op, 1, 5);
  RewriteDirFiles();
  HostResetFaults();
  EXPECT_EQ(ReadFile("DIR1"), kOld) << c.what;
  EXPECT_FALSE(Exists("DIR1.$$$")) << c.what;
  EXPECT_TRUE(AnyDirFileKept()) << c.what;
  const std::string failed = c.op == HostOp::kLink ? "backup " + Path("DIR1.BAK") + " failed"
                                                   : std::string("replacing it failed");
  EXPECT_TRUE(
      LogHas(Path("DIR1") + ": " + failed + " (DOS ERROR: File access denied), kept as it was"))
      << c.what << "\n"
      << LogText();
  EXPECT_EQ(ReadFile("DIR2"), "B.ZIP 1\r\n" + DefaultTag(6) + "\r\n") << c.what;
  EXPECT_FALSE(Exists("DIR2.$$$")) << c.what;
  EXPECT_EQ(RunTally.DirFilesRewritten, 1) << c.what;
  EXPECT_EQ(RunTally.DirFilesKept, 1) << c.what;
  EXPECT_EQ(RunTally.DirFilesFailed, 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceFailTest,
                         testing::Values(StopCase{"rename over, no backup", "NO", HostOp::kReplace},
                                         StopCase{"rename over, backup made", "YES",
                                                  HostOp::kReplace},
                                         StopCase{"backup link", "YES", HostOp::kLink}));

struct WriteFailCase {
  const char* what;
  std::function<void()> arm;
  bool dir2_rewritten;  // the pass went on and the next file succeeded
};

class WriteFailTest : public FinishTest, public testing::WithParamInterface<WriteFailCase> {};

TEST_P(WriteFailTest, IncompleteWorkFileNeverReplacesTheDirFile) {
  const WriteFailCase& c = GetParam();
  Board();
  WriteFile("DIR2", "B.ZIP 1\r\n");
  ListDir("DIR2");
  SetOldTime("DIR1");
  c.arm();
  RewriteDirFiles();
  HostResetFaults();
  EXPECT_EQ(ReadFile("DIR1"), kOld) << c.what;
  EXPECT_EQ(ModTime("DIR1"), 1000000000) << c.what;
  EXPECT_FALSE(Exists("DIR1.$$$")) << c.what;
  EXPECT_TRUE(AnyDirFileKept()) << c.what;
  EXPECT_TRUE(LogHas(Path("DIR1") + ": write failed, kept as it was")) << c.what;
  EXPECT_EQ(ReadFile("DIR2") == "B.ZIP 1\r\n" + DefaultTag(6) + "\r\n", c.dir2_rewritten) << c.what;
  EXPECT_FALSE(Exists("DIR2.$$$")) << c.what;
  // Every DIR file not rewritten was kept after its failure.
  EXPECT_EQ(RunTally.DirFilesRewritten, c.dir2_rewritten ? 1 : 0) << c.what;
  EXPECT_EQ(RunTally.DirFilesFailed, 2 - RunTally.DirFilesRewritten) << c.what;
  EXPECT_EQ(RunTally.DirFilesKept, RunTally.DirFilesFailed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailTest,
    testing::Values(
        WriteFailCase{"a failed write", [] { HostFailNth(HostOp::kWrite, 1, 5); }, true},
        WriteFailCase{"a full disk", [] { HostDiskFullAfter(1); }, false},
        WriteFailCase{"a failed sync", [] { HostFailNth(HostOp::kSync, 1, 5); }, true}));

TEST_F(FinishTest, FailedReadOfTheDirFileKeepsIt) {
  WriteDatabase({Record("A.ZIP", 5)});
  std::string text = "A.ZIP 1\r\n";
  for (int i = 0; i < 200; ++i) text += "X.ZIP " + std::to_string(i) + "\r\n";
  ASSERT_GT(text.size(), 2048u);
  WriteFile("DIR1", text);
  ListDir("DIR1");
  ASSERT_FALSE(FindDownloadRecord("none"));  // the database is read before the fault
  HostFailNth(HostOp::kRead, 2, 6, -1);
  RewriteDirFiles();
  HostResetFaults();
  EXPECT_EQ(ReadFile("DIR1"), text);
  EXPECT_FALSE(Exists("DIR1.$$$"));
  EXPECT_TRUE(AnyDirFileKept());
  EXPECT_TRUE(LogHas(Path("DIR1") + ": read failed, kept as it was"));
}

TEST_F(FinishTest, WriteFailureWithoutATagKeepsNoFlag) {
  WriteDatabase({Record("B.ZIP", 6)});
  WriteFile("DIR1", kOld);
  ListDir("DIR1");
  HostFailNth(HostOp::kWrite, 1, 5);
  RewriteDirFiles();
  EXPECT_EQ(ReadFile("DIR1"), kOld);
  EXPECT_FALSE(Exists("DIR1.$$$"));
  EXPECT_FALSE(AnyDirFileKept());
}

// The board appends an upload's listing to the DIR file after the pass read
// it and before the work file takes its place: the listing must not be lost.
TEST_F(FinishTest, ListingAppendedWhileTheFileWasReadIsKept) {
  struct Case {
    const char* what;
    int appends;  // how many of the checks before replacing find a new listing
    bool kept;    // the DIR file is kept as it is (exit 91)
  };
  const Case cases[] = {
      {"appended once: read again and rewritten", 1, false},
      {"appended before every check: kept with every listing", kDirFileReadTries, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* backups : {"NO", "YES"}) {
      SCOPED_TRACE(backups);
      RunConfig.Backups = backups;
      DirectoryList.clear();
      ResetDirFileKept();
      DirPass.TotalEntriesUpdated = 0;
      std::filesystem::remove(Path("DIR1.BAK"));
      Board();
      std::string expected_old = kOld;
      int appended = 0;
      std::function<void()> append = [&]() {
        const std::string listing = "B.ZIP " + std::to_string(++appended) + "\r\n";
        expected_old += listing;
        WriteFile("DIR1", ReadFile("DIR1") + listing);
        if (appended < c.appends) HostRunBefore(HostOp::kStat, 1, append);
      };
      HostRunBefore(HostOp::kStat, 1, append);
      RewriteDirFiles();
      HostResetFaults();
      EXPECT_EQ(appended, c.appends);
      EXPECT_FALSE(Exists("DIR1.$$$"));
      EXPECT_EQ(AnyDirFileKept(), c.kept);
      if (c.kept) {
        EXPECT_EQ(ReadFile("DIR1"), expected_old);
        EXPECT_FALSE(Exists("DIR1.BAK"));
        EXPECT_TRUE(LogHas(Path("DIR1") +
                           ": changed by another program while it was read, kept as it was"));
      } else {
        // Both blocks tagged, each counted once.
        std::string expected = kNew;
        for (int i = 1; i <= appended; ++i) {
          expected += "B.ZIP " + std::to_string(i) + "\r\n" + DefaultTag(6) + "\r\n";
        }
        EXPECT_EQ(ReadFile("DIR1"), expected);
        EXPECT_EQ(DirPass.TotalEntriesUpdated, 1 + appended);
        if (std::string(backups) == "YES") {
          EXPECT_EQ(ReadFile("DIR1.BAK"), expected_old);
        }
      }
      EXPECT_TRUE(
          LogHas(Path("DIR1") + ": changed by another program while it was read, read again"));
    }
  }
}

struct LongPathCase {
  const char* what;
  size_t length;     // of the file the work file goes beside
  bool linked;       // DIR1 is a link to that file, which lies in a long folder
  std::string baks;  // BAKS
};

class LongPathTest : public FinishTest, public testing::WithParamInterface<LongPathCase> {};

// Names of any length: the work file and the backup go beside the file they
// belong to by its whole name, and a linked DIR file stays a link, however
// long its target's name. Row 12 shows as much of a name as it holds without
// reaching the next row; the log names every file whole.
TEST_P(LongPathTest, WorkFileAndBackupBesideTheWholeName) {
  const LongPathCase& c = GetParam();
  RunConfig.Backups = c.baks;
  const std::string folder = MakeLongFolder(c.length - 5);
  const std::string target = folder + "/DIR1";
  ASSERT_EQ(Path(target).size(), c.length);
  const std::string listed = c.linked ? "DIR1" : target;
  Board(target);
  if (c.linked) {
    DirectoryList.clear();
    ASSERT_EQ(symlink(Path(target).c_str(), Path("DIR1").c_str()), 0);
    ListDir("DIR1");
  }
  RewriteDirFiles();

  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_FALSE(Exists(target + ".$$$"));
  EXPECT_FALSE(AnyDirFileKept());
  if (c.linked) {
    struct stat st {};
    ASSERT_EQ(lstat(Path("DIR1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_FALSE(Exists("DIR1.$$$"));
    EXPECT_FALSE(Exists("DIR1.BAK"));
  }
  const std::string backup = c.baks == "YES" ? " (backup " + Path(target) + ".BAK)" : "";
  EXPECT_TRUE(LogHas(Path(listed) + ": 1 entry updated, rewritten" + backup)) << LogText();
  EXPECT_EQ(c.baks == "YES", Exists(target + ".BAK"));
  if (c.baks == "YES") {
    EXPECT_EQ(ReadFile(target + ".BAK"), kOld);
  }

  // Row 12 holds the work file's name up to column 79; row 13 is the status
  // row it was before the step was shown (the count as the block was read).
  const std::string work = Path(target) + ".$$$";
  EXPECT_EQ(RowText(12), PadRight("Rewriting: " + work.substr(0, 68), 80));
  EXPECT_EQ(RowText(12).back(), ' ');
  EXPECT_EQ(RowText(13), PadRight("# of Files Left to Match: 2", 80));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongPathTest,
    testing::Values(LongPathCase{"a DIR file's name past the 80 of a work name", 90, false, "NO"},
                    LongPathCase{"with its backup", 300, false, "YES"},
                    LongPathCase{"a link to a name past 64", 70, true, "NO"},
                    LongPathCase{"a link to a name past 80", 120, true, "YES"},
                    LongPathCase{"a link to a long name", 1500, true, "NO"}));

struct BackupNameCase {
  std::string path;
  std::string backup;
};

class BackupNameTest : public testing::TestWithParam<BackupNameCase> {};

TEST_P(BackupNameTest, Name) {
  EXPECT_EQ(DirBackupName(GetParam().path), GetParam().backup);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupNameTest,
                         testing::Values(BackupNameCase{"C:\\PCB\\DIR1", "C:\\PCB\\DIR1.BAK"},
                                         BackupNameCase{"C:\\PCB\\DIR1.LST", "C:\\PCB\\DIR1.BAK"},
                                         BackupNameCase{"DIR1.A.B", "DIR1.A.BAK"},
                                         BackupNameCase{"C:DIR1.TXT", "C:DIR1.BAK"},
                                         // A point in a folder name is no extension of the file.
                                         BackupNameCase{"C:\\PCB.X\\DIR1", "C:\\PCB.X\\DIR1.BAK"},
                                         BackupNameCase{"/srv/.bbs/dir1", "/srv/.bbs/dir1.BAK"},
                                         BackupNameCase{
                                             "/srv/" + std::string(300, 'b') + "/DIR1.LST",
                                             "/srv/" + std::string(300, 'b') + "/DIR1.BAK"}));

}  // namespace
