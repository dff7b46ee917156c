/*
 * Exercises the record layer on real scratch files. The Try forms are checked with 43- and 96-byte
 * records, partial records, closed files, and failures injected through the host's fault hooks.
 * The plain forms are checked by catching their run-time error end as an exit code, with the
 * console log checked for messages.
 */
#include "fileio/record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "fileio/fileio_test_util.h"
#include "host/host_fault.h"
#include "host/host_file.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

using RecordFileTest = FileioTest;

std::string Record(char fill, int32_t size) {
  return std::string(static_cast<size_t>(size), fill);
}

TEST_F(RecordFileTest, RoundTripOfFixedSizeRecords) {
  for (const int32_t size : {43, 96}) {
    SCOPED_TRACE(size);
    RecordFile file;
    ASSERT_EQ(RecordFileTryCreate(&file, Path("DB.DAT"), size), 0);
    for (const char fill : {'A', 'B', 'C'}) {
      ASSERT_EQ(RecordFileTryWrite(&file, Record(fill, size).data()), 0);
    }
    int64_t records = 0;
    ASSERT_EQ(RecordFileTrySize(&file, &records), 0);
    EXPECT_EQ(records, 3);
    ASSERT_EQ(RecordFileTryClose(&file), 0);
    // The three records lie one after the other with no padding.
    EXPECT_EQ(ReadFile("DB.DAT"), Record('A', size) + Record('B', size) + Record('C', size));

    ASSERT_EQ(RecordFileTryOpen(&file, Path("DB.DAT"), size), 0);
    std::string got(static_cast<size_t>(size), '\0');
    // Record 1 starts at byte size, so the read gets the 'B' record.
    ASSERT_EQ(RecordFileTrySeek(&file, 1), 0);
    ASSERT_EQ(RecordFileTryRead(&file, got.data()), 0);
    EXPECT_EQ(got, Record('B', size));
    // Size keeps the position: the next read is record 2.
    ASSERT_EQ(RecordFileTrySize(&file, &records), 0);
    ASSERT_EQ(RecordFileTryRead(&file, got.data()), 0);
    EXPECT_EQ(got, Record('C', size));
    // After record 2 nothing is left, so one more read gives 100.
    EXPECT_EQ(RecordFileTryRead(&file, got.data()), kRecordReadError);
    // Overwrite record 0, cut after record 1.
    ASSERT_EQ(RecordFileTrySeek(&file, 0), 0);
    ASSERT_EQ(RecordFileTryWrite(&file, Record('Z', size).data()), 0);
    // Seeking to record 2 and truncating keeps records 0 and 1: the overwritten 'Z' and 'B'.
    ASSERT_EQ(RecordFileTrySeek(&file, 2), 0);
    ASSERT_EQ(RecordFileTryTruncate(&file), 0);
    ASSERT_EQ(RecordFileTrySize(&file, &records), 0);
    EXPECT_EQ(records, 2);
    ASSERT_EQ(RecordFileTryClose(&file), 0);
    EXPECT_EQ(ReadFile("DB.DAT"), Record('Z', size) + Record('B', size));
  }
}

TEST_F(RecordFileTest, PartialRecordsAndFailuresGiveCodes) {
  WriteFile("DIR.LST", std::string(100, 'x'));
  RecordFile file;
  ASSERT_EQ(RecordFileTryOpen(&file, Path("DIR.LST"), 43, 0), 0);
  int64_t records = 0;
  ASSERT_EQ(RecordFileTrySize(&file, &records), 0);
  EXPECT_EQ(records, 2);  // the 14 bytes after two records do not count
  char record[43];
  ASSERT_EQ(RecordFileTrySeek(&file, 2), 0);
  // Record 2 starts at byte 86, where no full 43 bytes follow.
  EXPECT_EQ(RecordFileTryRead(&file, record), kRecordReadError);
  EXPECT_NE(RecordFileTryWrite(&file, record), 0);  // opened read only
  ASSERT_EQ(RecordFileTryClose(&file), 0);
  // The second close finds the handle already at -1.
  EXPECT_EQ(RecordFileTryClose(&file), kRecordNotOpen);
  EXPECT_EQ(RecordFileTryRead(&file, record), kRecordNotOpen);

  EXPECT_EQ(RecordFileTryOpen(&file, Path("NONE.DAT"), 43), kDosFileNotFound);
  // A failed open leaves the struct closed.
  EXPECT_EQ(file.handle, -1);

  ASSERT_EQ(RecordFileTryCreate(&file, Path("FULL.DAT"), 43), 0);
  HostDiskFullAfter(1);
  // With the disk full, the write stores less than a record, and the layer answers 101.
  EXPECT_EQ(RecordFileTryWrite(&file, record), kRecordWriteError);
  HostResetFaults();
  HostFailNth(HostOp::kWrite, 1, 29);
  // The first write fails with an injected code, which the Try form returns unchanged.
  EXPECT_EQ(RecordFileTryWrite(&file, record), 29);
  RecordFileClose(&file);
  EXPECT_TRUE(Log().empty());  // no messages: the caller or the run-time error reports
}

// Reading many records at once: the whole span in large reads (a file larger
// than one read), and the codes of a short file, a failed read, a closed file.
TEST_F(RecordFileTest, ReadManyReadsEveryRecordOrGivesTheCode) {
  constexpr int32_t kSize = 43;
  constexpr int64_t kCount = 30000;  // 1.3 MB: more than one read
  std::string bytes;
  // The records cycle through the letters A to Z, so a misplaced piece would compare unequal.
  for (int64_t i = 0; i < kCount; ++i) bytes += Record(static_cast<char>('A' + i % 26), kSize);
  WriteFile("MANY.DAT", bytes + "partial");

  RecordFile file;
  ASSERT_EQ(RecordFileTryOpen(&file, Path("MANY.DAT"), kSize, 0), 0);
  std::string got(bytes.size(), '\0');
  ASSERT_EQ(RecordFileTryReadMany(&file, got.data(), kCount), 0);
  EXPECT_TRUE(got == bytes);
  // After all the records, only the 7 bytes of "partial" remain, fewer than 43.
  EXPECT_EQ(RecordFileTryReadMany(&file, got.data(), 1), kRecordReadError) << "partial record";
  ASSERT_EQ(RecordFileTrySeek(&file, kCount - 2), 0);
  // From record 29998 only two records remain, so asking for three fails.
  EXPECT_EQ(RecordFileTryReadMany(&file, got.data(), 3), kRecordReadError) << "past the end";
  ASSERT_EQ(RecordFileTrySeek(&file, 0), 0);
  HostFailNth(HostOp::kRead, 1, 5);
  // The first read fails with code 5, which is returned unchanged.
  EXPECT_EQ(RecordFileTryReadMany(&file, got.data(), kCount), 5) << "failed read";
  ASSERT_EQ(RecordFileTryClose(&file), 0);
  EXPECT_EQ(RecordFileTryReadMany(&file, got.data(), 1), kRecordNotOpen);
}

TEST_F(RecordFileTest, StoppingFormsEndWithTheErrorAsExitCode) {
  RecordFile file;
  // Each of these codes fits in 8 bits, so the exit code equals the error code.
  EXPECT_EQ(CatchRunEnd([&] { RecordFileOpen(&file, Path("NONE.DAT"), 43); }), 2);
  EXPECT_TRUE(LogHasRunTimeError(2, "File not found")) << LogText();
  // A missing folder gives 3 rather than 2.
  EXPECT_EQ(CatchRunEnd([&] { RecordFileOpen(&file, Path("NODIR/NONE.DAT"), 96); }), 3);
  EXPECT_TRUE(LogHasRunTimeError(3, "Path not found")) << LogText();
  WriteFile("SHORT.DAT", "abc");
  RecordFileOpen(&file, Path("SHORT.DAT"), 43);
  char record[43];
  EXPECT_EQ(CatchRunEnd([&] { RecordFileRead(&file, record); }), 100);
  EXPECT_TRUE(LogHasRunTimeError(100, "Disk read error")) << LogText();
  // The caught read failure left the file open, and its 3 bytes hold no whole record, so the size
  // is 0 and the run does not stop.
  EXPECT_EQ(RecordFileSize(&file), 0);
  RecordFileClose(&file);
  EXPECT_EQ(CatchRunEnd([&] { RecordFileClose(&file); }), 103);
  EXPECT_TRUE(LogHasRunTimeError(103, "File not open")) << LogText();
}

}  // namespace
