/*
 * Checks FindDownloadRecord against SearchFile, a binary search that reads the database file
 * itself, so every answer and record buffer matches the probes of that search. Each test writes
 * the file through the fixture's WriteDatabase and then looks names up. The tests cover sorted and
 * unsorted files, large files that get the hash index, a repeated name that turns the index off,
 * queries longer than the indexed names, blank trimming, the Mark byte written back, reloading
 * after ForgetDownloadDatabase, and run-time errors.
 */
#include "dirfiles/dir_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dirfiles/dir_pass_fixture.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

// What a search of the file itself finds: each probe opens the file, reads the
// record at (lo + hi) div 2 and compares its trimmed name. Answers whether the
// last probed name equals `name`, and that record's index (-1 without records).
struct ProbeResult {
  bool matched = false;
  int index = -1;
};

ProbeResult SearchFile(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // Opened at the end, so tellg is the file size; a missing file gives -1, which integer division
  // turns into a count of 0, and the result keeps index -1.
  const int count = static_cast<int>(in.tellg()) / kDownloadRecordSize;
  ProbeResult result;
  int lo = 0;
  int hi = count - 1;
  while (count > 0) {
    const int mid = (lo + hi) / 2;
    char raw[kDownloadRecordSize];
    in.seekg(static_cast<std::streamoff>(mid) * kDownloadRecordSize);
    in.read(raw, kDownloadRecordSize);
    // The name field is read as a length byte followed by that many name bytes.
    std::string probed(raw + 1, static_cast<unsigned char>(raw[0]));
    // A name of only blanks becomes empty: find_first_not_of gives npos, which erases everything,
    // and npos + 1 wraps to 0 on the next line.
    probed.erase(0, probed.find_first_not_of(' '));
    probed.erase(probed.find_last_not_of(' ') + 1);
    result.index = mid;
    result.matched = probed == name;
    if (result.matched) break;
    if (name < probed) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
    // The range is checked after it is narrowed, as in FindDownloadRecord's do-while, so the
    // record probed last stays in result.index.
    if (hi < lo) break;
  }
  return result;
}

// Counts start at 1 and rise, so no two records are alike even when their names are.
std::vector<DownloadRecord> Records(const std::vector<std::string>& names) {
  std::vector<DownloadRecord> records;
  uint16_t count = 1;
  for (const std::string& n : names) records.push_back(Record(n, count++));
  return records;
}

class DirDatabaseTest : public DirPassTest {
 protected:
  // Every stored name and a few absent ones, each looked up both ways.
  void ExpectSameAsFileSearch(const std::vector<std::string>& names,
                              const std::vector<std::string>& absent) {
    // Absent names come first, then each stored name trimmed the way the database compares them.
    std::vector<std::string> queries = absent;
    for (const std::string& n : names) {
      std::string trimmed = n;
      trimmed.erase(0, trimmed.find_first_not_of(' '));
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      queries.push_back(trimmed);
    }
    for (const std::string& q : queries) {
      const ProbeResult want = SearchFile(RunConfig.OutFile, q);
      // Readying the memory of a lookup changes none of its answers.
      PrefetchDownloadRecord(q);
      PrefetchFoundRecord(q);
      EXPECT_EQ(FindDownloadRecord(q), want.matched) << q;
      // Every caller writes at least one record, so the file search always probes at least once.
      ASSERT_GE(want.index, 0);
      // The record buffer holds the record probed last, found or not.
      EXPECT_EQ(DirDatabase.record_buffer.FileName, names[static_cast<size_t>(want.index)]) << q;
    }
  }
};

TEST_F(DirDatabaseTest, SortedDatabaseFindsExactlyTheStoredNames) {
  // Byte order: digits, capitals, lower case, then codes from 80h; a prefix
  // sorts before the longer name.
  std::vector<std::string> names = {"0DAY.ZIP",    "A.ZIP", "AB",    "ABC",       "B.ZIP",
                                    "PKZ204G.EXE", "Z.ZIP", "a.zip", "\x80XY.ZIP"};
  // std::string compares bytes as unsigned char, so "\x80XY.ZIP" sorts last.
  ASSERT_TRUE(std::is_sorted(names.begin(), names.end()));
  WriteDatabase(Records(names));
  const std::vector<std::string> absent = {"",      "0",     "AA",    "ABCD", "A.ZI",
                                           "a.ZIP", "b.zip", "ZZZZZ", "\x81"};
  ExpectSameAsFileSearch(names, absent);
  for (const std::string& n : names) {
    EXPECT_TRUE(FindDownloadRecord(n)) << n;
    EXPECT_EQ(DirDatabase.record_buffer.FileName, n);
  }
  for (const std::string& n : absent) EXPECT_FALSE(FindDownloadRecord(n)) << n;
}

// Large sorted databases are looked up through a hash index, which must give
// the search's answers; a repeated name turns the index off.
TEST_F(DirDatabaseTest, LargeAndRepeatedNamesGiveTheAnswersOfASearchOfTheFile) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.%s", i * 7, i % 3 == 0 ? "ZIP" : "A");
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::string> absent = {"F00001.ZIP",  "F00007.ZI",   "F",
                                           "F00000.ZIPX", "F00000.ZIP ", "123456789012345678"};
  WriteDatabase(Records(names));
  ExpectSameAsFileSearch(names, absent);
  EXPECT_TRUE(DirDatabase.indexed);

  // Without this the loaded copy stays in use and the rewritten file is never read.
  ForgetDownloadDatabase();
  std::vector<std::string> repeated = names;
  // The duplicate breaks the strict ascent that BuildIndex needs, so it returns without an index.
  repeated.insert(repeated.begin() + 1500, repeated[1500]);
  WriteDatabase(Records(repeated));
  ExpectSameAsFileSearch(repeated, absent);
  EXPECT_FALSE(DirDatabase.indexed);
}

// The index keeps each record's number in the key bytes a name of 12
// characters leaves free: a longer query whose extra characters equal those
// bytes must still find nothing.
TEST_F(DirDatabaseTest, LongerQueriesNeverMatchThroughTheRecordNumbers) {
  // Each name is "F", 7 digits and ".ZIP", 12 bytes: the longest name that is indexed, leaving key
  // bytes 12..14 for the record number + 1.
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", i);
    names.push_back(name);
  }
  WriteDatabase(Records(names));
  std::vector<std::string> absent;
  // For record i the queries append the low byte, then the high byte, then a zero byte of i + 1;
  // for example record 7 gives "F0000007.ZIP\x08". Their key bytes 12..14 match the slot's stored
  // number, but their length byte (13 to 15) differs from the slot's 12.
  for (size_t i = 0; i < names.size(); i += 7) {
    const uint32_t number = static_cast<uint32_t>(i + 1);
    const std::string low(1, static_cast<char>(number & 0xFF));
    const std::string high(1, static_cast<char>(number >> 8));
    absent.push_back(names[i] + low);
    absent.push_back(names[i] + low + high);
    absent.push_back(names[i] + low + high + std::string(1, '\0'));
  }
  ExpectSameAsFileSearch(names, absent);
  EXPECT_TRUE(DirDatabase.indexed);
  for (const std::string& q : absent) EXPECT_FALSE(FindDownloadRecord(q)) << q.size();
}

TEST_F(DirDatabaseTest, UnsortedDatabaseGivesTheAnswersOfASearchOfTheFile) {
  const std::vector<std::string> names = {"M.ZIP", "B.ZIP", "Z.ZIP", "A.ZIP",
                                          "Q.ZIP", "C.ZIP", "Y.ZIP"};
  WriteDatabase(Records(names));
  ExpectSameAsFileSearch(names, {"D.ZIP", "0", "zz"});
  // Out of order, some stored names are out of the search's reach.
  int missed = 0;
  // With names out of order, some stored names are never probed on the way to them.
  for (const std::string& n : names) missed += FindDownloadRecord(n) ? 0 : 1;
  EXPECT_GT(missed, 0);
}

TEST_F(DirDatabaseTest, StoredNamesAreComparedWithoutOuterBlanks) {
  WriteDatabase(Records({" A.ZIP", "B.ZIP  ", "C.ZIP"}));
  EXPECT_TRUE(FindDownloadRecord("A.ZIP"));
  EXPECT_TRUE(FindDownloadRecord("B.ZIP"));
  // Only the stored names are trimmed; a query's leading blank stays and prevents the match.
  EXPECT_FALSE(FindDownloadRecord(" A.ZIP"));
}

TEST_F(DirDatabaseTest, RecordBufferHoldsTheFoundRecord) {
  WriteDatabase({Record("A.ZIP", 3, "01-02-1995", "10:11"),
                 Record("B.ZIP", 40000, "12-31-1999", "23:59"), Record("C.ZIP", 7)});
  ASSERT_TRUE(FindDownloadRecord("B.ZIP"));
  EXPECT_EQ(DirDatabase.record_buffer.Count, 40000);
  EXPECT_EQ(DirDatabase.record_buffer.LastDate, "12-31-1999");
  EXPECT_EQ(DirDatabase.record_buffer.LastTime, "23:59");
  EXPECT_TRUE(DirDatabase.matched);
  // Case counts, and a miss clears matched left over from the earlier hit.
  EXPECT_FALSE(FindDownloadRecord("b.zip"));
  EXPECT_FALSE(DirDatabase.matched);
}

TEST_F(DirDatabaseTest, EmptyDatabaseFindsNothing) {
  WriteDatabase({});
  EXPECT_FALSE(FindDownloadRecord("A.ZIP"));
  // An empty file returns before any search or index lookup, even for an empty name.
  EXPECT_FALSE(FindDownloadRecord(""));
}

struct MarkCase {
  const char* what;
  bool mark;
  std::vector<std::string> lookups;
  std::vector<size_t> marked;  // records that end with "*"
};

class DirDatabaseMarkTest : public DirDatabaseTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(DirDatabaseMarkTest, MarkByteOfFoundRecords) {
  const MarkCase& c = GetParam();
  const std::vector<DownloadRecord> records = Records({"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"});
  WriteDatabase(records);
  // Set after the database is written and before the first lookup, which is the point where the
  // file is loaded.
  RunConfig.MarkFoundRecords = c.mark;
  for (const std::string& name : c.lookups) FindDownloadRecord(name);

  std::string want;
  for (size_t i = 0; i < records.size(); ++i) {
    DownloadRecord r = records[i];
    // The expected file is every record encoded again, with Mark set to "*" only for the listed
    // records.
    if (std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end()) r.Mark = '*';
    const DownloadRecordBytes b = EncodeDownloadRecord(r);
    want.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // The file is compared byte for byte, so a write to the wrong record or a second write at the
  // wrong place shows up.
  EXPECT_EQ(ReadFile("QUIBO.DAT"), want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirDatabaseMarkTest,
    testing::Values(MarkCase{"marks found", true, {"C.ZIP", "A.ZIP", "X.ZIP"}, {0, 2}},
                    MarkCase{"twice is once", true, {"D.ZIP", "D.ZIP"}, {3}},
                    MarkCase{"nothing found", true, {"c.zip", "E.ZIP"}, {}},
                    MarkCase{"no /DB: file unchanged", false, {"A.ZIP", "B.ZIP"}, {}}));

TEST_F(DirDatabaseTest, MarkIsKeptInTheMemoryCopy) {
  WriteDatabase(Records({"A.ZIP", "B.ZIP"}));
  RunConfig.MarkFoundRecords = true;
  ASSERT_TRUE(FindDownloadRecord("B.ZIP"));
  EXPECT_EQ(DirDatabase.record_buffer.Mark, '*');
  ASSERT_TRUE(FindDownloadRecord("B.ZIP"));
  EXPECT_EQ(DirDatabase.record_buffer.Mark, '*');
  // Byte 42 is the last of the 43 bytes, where the Mark byte is kept, so the second lookup decodes
  // the "*" from memory.
  EXPECT_EQ(DirDatabase.records[1][42], '*');
}

TEST_F(DirDatabaseTest, FileIsReadOnceUntilForgotten) {
  WriteDatabase(Records({"A.ZIP"}));
  ASSERT_TRUE(FindDownloadRecord("A.ZIP"));
  WriteDatabase(Records({"B.ZIP"}));  // a download pass rewrote the file
  // The rewritten file is ignored because the copy loaded by the first lookup is still in use.
  EXPECT_TRUE(FindDownloadRecord("A.ZIP"));
  ForgetDownloadDatabase();
  EXPECT_FALSE(FindDownloadRecord("A.ZIP"));
  EXPECT_TRUE(FindDownloadRecord("B.ZIP"));
}

TEST_F(DirDatabaseTest, MissingDatabaseIsARunTimeError) {
  // No database has been written, so the first lookup's load fails and ends the run with code 2.
  EXPECT_EQ(CatchRunEnd([] { FindDownloadRecord("A.ZIP"); }), 2);
  EXPECT_TRUE(LogHasRunTimeError(2, "File not found")) << LogText();
}

TEST_F(DirDatabaseTest, FailedMarkWriteIsARunTimeError) {
  WriteDatabase(Records({"A.ZIP"}));
  RunConfig.MarkFoundRecords = true;
  // The load happens on this miss, which writes nothing, so the write failure set up next can only
  // hit the mark write-back.
  ASSERT_FALSE(FindDownloadRecord("B.ZIP"));  // loaded
  HostFailNth(HostOp::kWrite, 1, 5);
  EXPECT_EQ(CatchRunEnd([] { FindDownloadRecord("A.ZIP"); }), 5);
  EXPECT_TRUE(LogHasRunTimeError(5, "File access denied")) << LogText();
}

}  // namespace
