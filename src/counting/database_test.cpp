/*
 * Tests for the download database. Each test fills the disk-file list and the download log through
 * helpers, runs the create, write, close and install sequence, and checks the bytes of OUTFILE,
 * the console rows or the run-time error report. Faults are armed through the host fault hooks,
 * and CatchRunEnd turns a stopped run into its exit code, so failure cases can check the exit code
 * and that OUTFILE still holds the earlier contents. The database, count store and disk files are
 * globals, so table-driven tests reset them at the top of each case.
 */
#include "counting/database.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "dirfiles/tag.h"
#include "fileio/dos_file.h"
#include "fileio/file_info.h"
#include "host/host_fault.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"
#include "support/scratch_folder.h"

namespace {

class DatabaseTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Stops the test when the scratch folder could not be made, so that no test writes OUTFILE
    // anywhere else.
    ASSERT_FALSE(scratch_.root().empty());
    root_ = scratch_.root();
    RunConfig.OutFile = root_ + "/QUIBO.DAT";
    RunConfig.PipeColumn = 32;
    RunConfig.ReferenceDate = "03-14-1995";
  }

  // Puts a file on disk and adds one log line for it.
  static void Download(const std::string& name, int count, const std::string& date = "03-14-95",
                       const std::string& time = "21:07") {
    // The disk entry is added only for a name's first line, so repeated downloads keep the first
    // disk date; a second AddDiskFile would replace it (see
    // DiskDateComesFromTheFolderScannedLast).
    if (FindDiskFile(name) == nullptr) AddDiskFile(name, "95/03/01");
    AddDownload(date, time, name, count);
  }

  // Closes the database and installs it, as the end of a pass does.
  static void CloseAndInstall() {
    // Closing gives the work file kStamp and renames it to the ready name; installing then moves
    // it over OUTFILE.
    CloseDatabase(kStamp);
    InstallDatabase();
  }

  // Creates the database, writes the store into it, installs it; answers the count.
  static int WriteAll() {
    CreateDatabase();
    const int written = WriteDownloadRecords(BuildDownloadTag);
    CloseAndInstall();
    return written;
  }

  // As a FileDateNumber this stamp reads 20261212.043018 (YYYYMMDD.hhmmss), the value the
  // ready-file and recovery checks compare against.
  static constexpr LocalDateTime kStamp{2026, 12, 12, 4, 30, 18, 0};

  std::string FileBytes() const {
    std::ifstream in(RunConfig.OutFile, std::ios::binary);
    // "<missing>" tells an absent file from an empty one, so comparing against "" means the file
    // exists and holds no bytes.
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names of the records in the file, in file order.
  std::vector<std::string> FileNames() const {
    const std::string bytes = FileBytes();
    std::vector<std::string> names;
    // A record's first byte is its name length, with the name right after it, so the name is the
    // bytes from at+1 for that length; a trailing partial record is skipped.
    for (size_t at = 0; at + kDownloadRecordSize <= bytes.size(); at += kDownloadRecordSize) {
      names.emplace_back(bytes.substr(at + 1, static_cast<uint8_t>(bytes[at])));
    }
    return names;
  }

  static std::string RecordText(const DownloadRecord& record) {
    // Expected bytes come from the same encoder the database uses, so most tests check which
    // records appear and in what order; RecordCutsDateToTen... checks the layout itself.
    const DownloadRecordBytes bytes = EncodeDownloadRecord(record);
    return std::string(bytes.begin(), bytes.end());
  }

  ScratchFolder scratch_{"quibo-counting"};
  std::string root_;
};

TEST_F(DatabaseTest, RecordsInNameOrderByteForByte) {
  // The names sort by byte value: "AB" comes before "ABC" as its prefix, and uppercase comes
  // before lowercase, so "a.zip" is last. ABC's two lines merge into count 2 with the later line's
  // date and time.
  Download("a.zip", 1, "03-15-95", "10:00");
  Download("ABC", 1);
  Download("Z.ZIP", 1);
  Download("AB", 1);
  Download("ABC", 1, "03-16-95", "11:11");
  EXPECT_EQ(WriteAll(), 4);
  const std::string expected = RecordText({"AB", 1, "03-14-95", "21:07", "95/03/01", 0}) +
                               RecordText({"ABC", 2, "03-16-95", "11:11", "95/03/01", 0}) +
                               RecordText({"Z.ZIP", 1, "03-14-95", "21:07", "95/03/01", 0}) +
                               RecordText({"a.zip", 1, "03-15-95", "10:00", "95/03/01", 0});
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(DatabaseTest, RecordCutsDateToTenAndKeepsTheFiveCharacterTime) {
  AddDiskFile("PKZ204G.EXE", "93/02/01");
  AddDownload("03-14-1995 21:07", "21:07:59", "PKZ204G.EXE", 1);  // date 16, time cut to 5
  // 0x1233 more lines bring the count to 0x1234, so the two count bytes differ and their order
  // shows in the file.
  for (int i = 0; i < 0x1233; ++i) AddDownload("03-14-1995 21:07", "21:07", "PKZ204G.EXE", 1);
  EXPECT_EQ(WriteAll(), 1);
  std::string expected;
  // Each text field is a length byte, its characters and zero fill: name 1+12, count 2, date 1+10,
  // time 1+6, disk date 1+8, mark 1, which makes 43.
  expected += '\x0B';
  expected += "PKZ204G.EXE";
  expected += '\0';        // name, zero fill
  expected += "\x34\x12";  // count 0x1234, low byte first
  expected += '\x0A';
  expected += "03-14-1995";  // date cut to 10
  expected += '\x05';
  expected += "21:07";
  expected += '\0';  // time 5 of 6
  expected += '\x08';
  expected += "93/02/01";  // disk date
  expected += '\0';        // mark
  ASSERT_EQ(expected.size(), 43u);
  EXPECT_EQ(FileBytes(), expected);
}

struct MinCountCase {
  int16_t min_dl_count;
  std::vector<std::string> names;
};

TEST_F(DatabaseTest, MinDlCountComparedAsSignedNumbers) {
  const MinCountCase cases[] = {
      {-32768, {"C0.ZIP", "C1.ZIP", "C2.ZIP", "CMAX.ZIP"}},
      {-1, {"C0.ZIP", "C1.ZIP", "C2.ZIP", "CMAX.ZIP"}},
      {0, {"C0.ZIP", "C1.ZIP", "C2.ZIP", "CMAX.ZIP"}},
      {1, {"C1.ZIP", "C2.ZIP", "CMAX.ZIP"}},
      {2, {"C2.ZIP", "CMAX.ZIP"}},
      {3, {"CMAX.ZIP"}},
      {32767, {"CMAX.ZIP"}},  // 65535 counts as more, not as -1
  };
  for (const MinCountCase& c : cases) {
    // Every case starts from an empty store and a closed database. RecreateDatabase keeps the date
    // test out, so only MinDlCount decides.
    ResetDatabase();
    ResetCountStore();
    ResetRunState();
    ResetDiskFiles();
    RunConfig.OutFile = root_ + "/QUIBO.DAT";
    RunConfig.MinDlCount = c.min_dl_count;
    RunConfig.RecreateDatabase = true;
    Download("C0.ZIP", 0);
    Download("C1.ZIP", 1);
    Download("C2.ZIP", 1);
    Download("C2.ZIP", 1);
    // CMAX gets count 65535, the largest a 16-bit count holds; it still qualifies at MinDlCount
    // 32767. For example, MinDlCount 1 drops only C0, whose one line added 0.
    for (int i = 0; i < 65535; ++i) Download("CMAX.ZIP", 1);
    EXPECT_EQ(WriteAll(), static_cast<int>(c.names.size())) << c.min_dl_count;
    EXPECT_EQ(FileNames(), c.names) << c.min_dl_count;
  }
}

struct ModeCase {
  bool update, recreate;
  std::vector<std::string> names;
};

TEST_F(DatabaseTest, UpdateRunWritesOnlyFilesDownloadedSinceTheReference) {
  // Only an update run that is not a recreation drops files; the other three cases write all six
  // names.
  const ModeCase cases[] = {
      {true, false, {"AFTER.ZIP", "LATER4.ZIP", "ON.ZIP", "UNREAD.ZIP"}},
      {true, true, {"AFTER.ZIP", "BEFORE.ZIP", "CUT.ZIP", "LATER4.ZIP", "ON.ZIP", "UNREAD.ZIP"}},
      {false, true, {"AFTER.ZIP", "BEFORE.ZIP", "CUT.ZIP", "LATER4.ZIP", "ON.ZIP", "UNREAD.ZIP"}},
      {false, false, {"AFTER.ZIP", "BEFORE.ZIP", "CUT.ZIP", "LATER4.ZIP", "ON.ZIP", "UNREAD.ZIP"}},
  };
  for (const ModeCase& c : cases) {
    ResetDatabase();
    ResetCountStore();
    RunConfig.UpdateDatabase = c.update;
    RunConfig.RecreateDatabase = c.recreate;
    RunConfig.ReferenceDate = "03-14-1995";
    Download("BEFORE.ZIP", 1, "03-13-95");
    Download("ON.ZIP", 1, "03-14-95");
    Download("AFTER.ZIP", 1, "03-15-1995");
    // A four-digit year 1903 is read as 2003, after the reference, so the file stays.
    Download("LATER4.ZIP", 1, "03-15-1903");       // a fixed "19": 2003
    // Only "03-13-1995" is read, the day before the reference, so CUT.ZIP is dropped in an update
    // run.
    Download("CUT.ZIP", 1, "03-13-199512-31-99");  // only the first 10 count
    // An unreadable date counts as on or after the reference, so the file is written rather than
    // lost.
    Download("UNREAD.ZIP", 1, "yesterday");
    // The newest line decides: an old line after a new one makes it old.
    Download("BEFORE.ZIP", 1, "03-20-95");
    // The last logged line sets LastDate even though an earlier line had a later day, so
    // BEFORE.ZIP ends dated 03-13-95 and is dropped.
    Download("BEFORE.ZIP", 1, "03-13-95");
    WriteAll();
    EXPECT_EQ(FileNames(), c.names) << "update " << c.update << " recreate " << c.recreate;
  }
}

TEST_F(DatabaseTest, RecordQualifiesNeedsTheFileOnDisk) {
  CountNode node;
  node.FileName = "A.ZIP";
  node.Count = 5;
  node.LastDate = "03-14-95";
  node.OnDisk = true;
  EXPECT_TRUE(RecordQualifies(node));
  node.OnDisk = false;
  EXPECT_FALSE(RecordQualifies(node));
}

TEST_F(DatabaseTest, EmptyStoreLeavesAnEmptyFile) {
  {
    std::ofstream old(RunConfig.OutFile, std::ios::binary);
    // Three old records in OUTFILE show that an empty pass replaces them with an empty file rather
    // than leaving them in place.
    old << std::string(43 * 3, 'x');  // the previous pass's records
  }
  Download("GONE.ZIP", 1);
  ResetCountStore();  // nothing counted
  // After the reset, the only counted name has no disk file, so no node qualifies.
  AddDownload("03-14-95", "21:07", "NOWHERE.ZIP", 1);
  EXPECT_EQ(WriteAll(), 0);
  EXPECT_EQ(FileBytes(), "");
}

TEST_F(DatabaseTest, NameInNoFolderGetsNoRecordEvenAfterLaterLines) {
  AddDiskFile("HERE.ZIP", "95/03/01");
  AddDownload("03-14-95", "21:07", "GONE.ZIP", 1);
  AddDownload("03-14-95", "21:07", "HERE.ZIP", 1);
  // The later line raises GONE.ZIP's count and date, but the node is still not on disk, so it gets
  // no record.
  AddDownload("03-15-95", "21:07", "GONE.ZIP", 1);
  EXPECT_EQ(WriteAll(), 1);
  EXPECT_EQ(FileNames(), std::vector<std::string>{"HERE.ZIP"});
}

TEST_F(DatabaseTest, DiskDateComesFromTheFolderScannedLast) {
  AddDiskFile("TWICE.ZIP", "95/01/01");
  AddDiskFile("OTHER.ZIP", "95/01/02");
  AddDiskFile("TWICE.ZIP", "96/02/02");
  AddDownload("03-14-95", "21:07", "TWICE.ZIP", 1);
  EXPECT_EQ(WriteAll(), 1);
  EXPECT_EQ(FileBytes(), RecordText({"TWICE.ZIP", 1, "03-14-95", "21:07", "96/02/02", 0}));
}

TEST_F(DatabaseTest, ProgressLinesInTheRecordsWindow) {
  for (int i = 0; i < 5; ++i) Download("A.ZIP", 1);
  Download("B.ZIP", 1);
  ClearScreen();
  // The window covers rows 10..20, so the first progress line goes to row 10 and the cursor
  // position is read relative to the window.
  SetWindow(1, 10, 80, 20);  // the records window
  EXPECT_EQ(WriteAll(), 2);
  const std::string line1 = "File    1: A.ZIP        | Downloaded -> 5 Time(s)";
  const std::string line2 = "File    2: B.ZIP        | Downloaded -> 1 Time(s)";
  EXPECT_EQ(RowText(10), line1 + std::string(80 - line1.size(), ' '));
  EXPECT_EQ(RowText(11), line2 + std::string(80 - line2.size(), ' '));
  // Low nibble 10 is light green and 15 is white; column 10 is the ":" and column 25 is the "|" of
  // the tag.
  EXPECT_EQ(CellAt(1, 10).attribute & 0x0F, 10);   // "File " light green
  EXPECT_EQ(CellAt(10, 10).attribute & 0x0F, 10);  // the ": "
  EXPECT_EQ(CellAt(12, 10).attribute & 0x0F, 15);  // the name in white
  EXPECT_EQ(CellAt(25, 10).attribute & 0x0F, 15);  // the tag in white
  // Each line ends with a line end, so after two lines the cursor is at column 1 of the window's
  // third row.
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(DatabaseTest, ProgressLinesScrollTheWindowAndShowTheUserString) {
  // @USERCOUNT@ and @DLDATE@ are filled in from the record, so the date shows cut to 10
  // characters.
  RunConfig.UserString = "Hits @USERCOUNT@ last @DLDATE@";
  char name[16];
  for (int i = 1; i <= 12; ++i) {
    std::snprintf(name, sizeof(name), "F%02d.ZIP", i);
    Download(name, 1, "03-14-1995 21:07");
  }
  ClearScreen();
  SetWindow(1, 10, 80, 20);
  // Twelve lines plus the empty row the last line end opens need 13 rows; the window has 11, so
  // two lines scroll away.
  EXPECT_EQ(WriteAll(), 12);
  // Eleven rows: after twelve lines the first two have scrolled away and the
  // bottom row is empty for the next line.
  const std::string third = "File    3: F03.ZIP      | Hits 1 last 03-14-1995";
  const std::string twelfth = "File   12: F12.ZIP      | Hits 1 last 03-14-1995";
  EXPECT_EQ(RowText(10), third + std::string(80 - third.size(), ' '));
  EXPECT_EQ(RowText(19), twelfth + std::string(80 - twelfth.size(), ' '));
  EXPECT_EQ(RowText(20), std::string(80, ' '));
  EXPECT_EQ(RowText(9), std::string(80, ' '));  // nothing above the window
}

TEST_F(DatabaseTest, ManySortedNamesWrittenInLargeBlocks) {
  constexpr int kNames = 200000;
  std::string expected;
  expected.reserve(static_cast<size_t>(kNames) * kDownloadRecordSize);
  char name[16];
  for (int i = 0; i < kNames; ++i) {
    std::snprintf(name, sizeof(name), "F%07d.ZIP", i);
    AddDiskFile(name, "95/03/01");
    AddDownload("03-14-95", "21:07", name, 1);
    expected += RecordText({name, 1, "03-14-95", "21:07", "95/03/01", 0});
  }
  // HostResetFaults also clears the call counts, so the count below covers only the database's own
  // writes.
  HostResetFaults();  // count the writes of the database alone
  EXPECT_EQ(WriteAll(), kNames);
  // Fewer than 200 write calls for 200000 records means each write carries more than 1000 records
  // on average.
  EXPECT_LT(HostCallCount(HostOp::kWrite), kNames / 1000);
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), expected.size());
  // EXPECT_TRUE instead of EXPECT_EQ, so a mismatch does not print two strings of about 8.6 MB.
  EXPECT_TRUE(bytes == expected);
}

TEST_F(DatabaseTest, CreateEmptiesAnExistingFileAndStartsAtRecordZero) {
  {
    std::ofstream old(RunConfig.OutFile, std::ios::binary);
    // Two records and a partial one; creating, writing nothing and installing must leave no byte
    // of them.
    old << std::string(43 * 2 + 5, 'x');
  }
  CreateDatabase();
  EXPECT_TRUE(DatabaseWork.open);
  EXPECT_EQ(DatabaseWork.next_record, 0);
  EXPECT_EQ(DatabaseWork.records_written, 0);
  CloseAndInstall();
  EXPECT_FALSE(DatabaseWork.open);
  EXPECT_EQ(FileBytes(), "");
}

struct FailureCase {
  std::string what;
  HostOp op;
  int error;
  int exit_code;
};

TEST_F(DatabaseTest, FileFailuresStopTheRunWithTheRunTimeError) {
  const FailureCase cases[] = {
      {"create", HostOp::kCreate, 5, 5},
      {"seek", HostOp::kSeek, 6, 6},
      {"write", HostOp::kWrite, 5, 5},
  };
  Download("A.ZIP", 1);
  for (const FailureCase& c : cases) {
    // Each case starts from the same state: no database open, no fault armed.
    HostResetFaults();
    ResetDatabase();
    ResetScreen();
    // The fourth seek is the one before the records are written (the first
    // three measure the new file).
    HostFailNth(c.op, c.op == HostOp::kSeek ? 4 : 1, c.error);
    // CatchRunEnd runs WriteAll until the run stops and answers its exit code, which here equals
    // the host error number (5 access denied, 6 bad file handle).
    EXPECT_EQ(CatchRunEnd(WriteAll), c.exit_code) << c.what;
    EXPECT_TRUE(
        LogHasRunTimeError(c.exit_code, c.error == 6 ? "Bad file handle" : "File access denied"))
        << c.what << "\n"
        << LogText();
  }
}

TEST_F(DatabaseTest, FullDiskStopsTheRunWithTheWriteError) {
  Download("A.ZIP", 1);
  // A write that fills the disk is reported as run-time error 101 rather than as a host error
  // number.
  HostDiskFullAfter(1);
  EXPECT_EQ(CatchRunEnd(WriteAll), 101);
  EXPECT_TRUE(LogHasRunTimeError(101, "Disk write error")) << LogText();
}

// The previous pass's database: three records of its own.
const std::string kEarlierDatabase(43 * 3, 'x');

TEST_F(DatabaseTest, OutfileKeepsTheEarlierDatabaseUntilTheNewOneIsComplete) {
  {
    std::ofstream old(RunConfig.OutFile, std::ios::binary);
    old << kEarlierDatabase;
  }
  Download("A.ZIP", 2);
  CreateDatabase();
  // Each check after a step shows that OUTFILE stays the earlier database until InstallDatabase,
  // the last step.
  EXPECT_EQ(FileBytes(), kEarlierDatabase) << "emptied before the log is read";
  EXPECT_EQ(WriteDownloadRecords(BuildDownloadTag), 1);
  EXPECT_EQ(FileBytes(), kEarlierDatabase) << "half-written records installed";
  CloseDatabase(kStamp);
  EXPECT_EQ(FileBytes(), kEarlierDatabase) << "installed before the pass was marked done";
  EXPECT_EQ(FileDateNumber(DatabaseReadyName()), 20261212.043018);
  InstallDatabase();
  EXPECT_EQ(FileBytes(), RecordText({"A.ZIP", 2, "03-14-95", "21:07", "95/03/01", 0}));
  // After installing, neither the work file nor the ready file remains beside OUTFILE.
  EXPECT_FALSE(std::filesystem::exists(RunConfig.OutFile + ".$$$"));
  EXPECT_FALSE(std::filesystem::exists(DatabaseReadyName()));
}

struct RecoveryCase {
  std::string what;
  bool ready;           // a ready file was left
  double config_stamp;  // the configuration file's date and time
  DatabaseRecovery outcome;
  bool installed;  // OUTFILE holds the ready file's records afterwards
};

// A run stopped between closing its database and installing it: the ready
// file is installed only when the configuration file carries its stamp.
TEST_F(DatabaseTest, RecoveryInstallsAReadyDatabaseOnlyWhenThePassWasMarkedDone) {
  const RecoveryCase cases[] = {
      {"no ready file", false, 20261212.043018, DatabaseRecovery::kNothing, false},
      {"stamped: pass done", true, 20261212.043018, DatabaseRecovery::kInstalled, true},
      {"not stamped: pass due", true, 20261211.220000, DatabaseRecovery::kDiscarded, false},
      {"stamped two seconds off", true, 20261212.043020, DatabaseRecovery::kDiscarded, false},
  };
  RunConfig.ConfigPath = root_ + "/QUIBO.CFG";
  const std::string ready_bytes = RecordText({"A.ZIP", 2, "03-14-95", "21:07", "95/03/01", 0});
  for (const RecoveryCase& c : cases) {
    {
      std::ofstream old(RunConfig.OutFile, std::ios::binary);
      old << kEarlierDatabase;
      std::ofstream config(RunConfig.ConfigPath);
      config << "config\n";
    }
    // Splits YYYYMMDD.hhmmss into fields. lround keeps a fraction like 0.043018, which in binary
    // may be just under its value, from turning into 43017 rather than 43018.
    const auto stamp_of = [](double number) {
      const int date = static_cast<int>(number);
      const int time = static_cast<int>(std::lround((number - date) * 1000000));
      return LocalDateTime{date / 10000,     date / 100 % 100, date % 100, time / 10000,
                           time / 100 % 100, time % 100,       0};
    };
    const LocalDateTime config_time = stamp_of(c.config_stamp);
    // SetFileStamp takes month, day, year, then hour, minute and second.
    SetFileStamp(RunConfig.ConfigPath, config_time.month, config_time.day, config_time.year,
                 config_time.hour, config_time.minute, config_time.second);
    if (c.ready) {
      std::ofstream ready(DatabaseReadyName(), std::ios::binary);
      ready << ready_bytes;
      ready.close();
      SetFileStamp(DatabaseReadyName(), kStamp.month, kStamp.day, kStamp.year, kStamp.hour,
                   kStamp.minute, kStamp.second);
    }
    EXPECT_EQ(RecoverDatabase(), c.outcome) << c.what;
    EXPECT_EQ(FileBytes(), c.installed ? ready_bytes : kEarlierDatabase) << c.what;
    // In every case no ready file is left: it is either installed or deleted.
    EXPECT_FALSE(std::filesystem::exists(DatabaseReadyName())) << c.what;
  }
}

TEST_F(DatabaseTest, StoppedPassLeavesTheEarlierDatabaseAndNoWorkFile) {
  {
    std::ofstream old(RunConfig.OutFile, std::ios::binary);
    old << kEarlierDatabase;
  }
  Download("A.ZIP", 1);
  CreateDatabase();
  WriteDownloadRecords(BuildDownloadTag);
  // Stands for a pass stopped after its records were written, as ESC would do.
  DiscardDatabaseWork();
  EXPECT_FALSE(DatabaseWork.open);
  EXPECT_EQ(FileBytes(), kEarlierDatabase);
  EXPECT_FALSE(std::filesystem::exists(RunConfig.OutFile + ".$$$"));
}

struct InstallFailureCase {
  std::string what;
  HostOp op;  // kCount: the disk is full from the first write on
  int nth;    // which call of `op` fails
  int exit_code;
};

TEST_F(DatabaseTest, FailedWriteOrInstallLeavesTheEarlierDatabaseAndNoWorkFile) {
  const InstallFailureCase cases[] = {
      {"write error", HostOp::kWrite, 1, 5},
      {"full disk", HostOp::kCount, 1, 101},
      {"sync", HostOp::kSync, 1, 5},
      {"rename of the complete work file", HostOp::kReplace, 1, 5},
      {"rename into place", HostOp::kReplace, 2, 5},
  };
  Download("A.ZIP", 1);
  for (const InstallFailureCase& c : cases) {
    {
      std::ofstream old(RunConfig.OutFile, std::ios::binary);
      old << kEarlierDatabase;
    }
    HostResetFaults();
    ResetDatabase();
    if (c.op == HostOp::kCount) {
      HostDiskFullAfter(1);
    } else {
      HostFailNth(c.op, c.nth, 5);
    }
    EXPECT_EQ(CatchRunEnd(WriteAll), c.exit_code) << c.what;
    // Faults are cleared before the checks, so the checks read the files with nothing armed.
    HostResetFaults();
    EXPECT_EQ(FileBytes(), kEarlierDatabase) << c.what;
    EXPECT_FALSE(std::filesystem::exists(RunConfig.OutFile + ".$$$")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(DatabaseReadyName())) << c.what;
  }
}

TEST_F(DatabaseTest, CreateInAMissingFolderIsPathNotFound) {
  RunConfig.OutFile = root_ + "/NOFOLDER/QUIBO.DAT";
  // A missing folder stops the run with error 3, and the database is not left marked open.
  EXPECT_EQ(CatchRunEnd(CreateDatabase), 3);
  EXPECT_TRUE(LogHasRunTimeError(3, "Path not found")) << LogText();
  EXPECT_FALSE(DatabaseWork.open);
}

}  // namespace
