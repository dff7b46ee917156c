/*
 * Tests the run summary. A table feeds built figures to RunSummaryLines and compares every line. A
 * width test sets every figure to 9,999,999. Fixture tests reset the run state, then check the
 * tally helpers for names missing from disk, and check that LogRunSummary writes only to the
 * concise log and leaves the screen alone.
 */
#include "app/run_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "dirfiles/dir_database.h"
#include "run/run_state.h"

namespace {

// name labels a failing row, because one loop checks every case.
struct LinesCase {
  const char* name;
  RunSummaryFigures figures;
  std::vector<std::string> lines;
};

RunSummaryFigures NoPass() {
  return RunSummaryFigures{};
}

// dir_files_kept is 1 so that the DIR file lines appear. With rewritten plus kept at 0, the
// summary would stop at "no DIR file read".
RunSummaryFigures ZeroOfEach() {
  RunSummaryFigures f;
  f.log_read = true;
  f.records_searched = true;
  f.dir_files_kept = 1;
  return f;
}

RunSummaryFigures OneOfEach() {
  RunSummaryFigures f;
  f.log_read = true;
  f.log_lines = 1;
  f.downloads = 1;
  f.names_not_on_disk = 1;
  f.first_names_not_on_disk = {"gone.zip"};
  f.records_searched = true;
  f.records_not_found = 1;
  f.first_records_not_found = {"A.ZIP"};
  f.files_in_several = 1;
  f.dir_files_rewritten = 1;
  f.dir_files_kept = 1;
  f.dir_files_failed = 1;
  f.dir_files_backed_up = 1;
  return f;
}

// Ten names of 12 characters each.
std::vector<std::string> LongNames(char first) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i)
    names.push_back(std::string(1, static_cast<char>(first + i)) + "ILENAME.ZIP");
  return names;
}

// The counts exceed the ten names given (12,345 and 11), so both headings read "; the first 10:".
// The figures check grouping at 1,000 and 1,234,567.
RunSummaryFigures Large() {
  RunSummaryFigures f;
  f.log_read = true;
  f.log_lines = 1234567;
  f.downloads = 1000;
  f.names_not_on_disk = 12345;
  f.first_names_not_on_disk = LongNames('A');
  f.records_searched = true;
  f.records_not_found = 11;
  f.first_records_not_found = LongNames('K');
  f.files_in_several = 999;
  f.dir_files_rewritten = 1001;
  f.dir_files_kept = 22;
  f.dir_files_failed = 2;
  f.dir_files_backed_up = 1001;
  return f;
}

// The log is not read and records_searched is false, so the 42 unfound records get "(no listing
// read)" in place of names.
RunSummaryFigures NothingListed() {
  RunSummaryFigures f;
  f.records_searched = false;
  f.records_not_found = 42;
  f.dir_files_kept = 3;
  return f;
}

// One expected line per row.
// clang-format off
const LinesCase kLinesCases[] = {
    {"no download pass and no DIR file",
     NoPass(),
     {"Summary: download log not read (no download pass in this run)",
      "Summary: no DIR file read"}},
    {"zero of each",
     ZeroOfEach(),
     {"Summary: 0 log lines read, 0 downloads counted",
      "Summary: 0 log names in no download folder",
      "Summary: 0 database records found in no DIR file",
      "Summary: 0 files listed in more than one DIR file",
      "Summary: 0 DIR files rewritten, 1 kept, 0 backed up"}},
    {"one of each, in the singular",
     OneOfEach(),
     {"Summary: 1 log line read, 1 download counted",
      "Summary: 1 log name in no download folder:",
      "Summary:   gone.zip",
      "Summary: 1 database record found in no DIR file:",
      "Summary:   A.ZIP",
      "Summary: 1 file listed in more than one DIR file",
      "Summary: 1 DIR file rewritten, 1 kept, 1 backed up",
      "Summary: 1 DIR file kept as it was after a failed read or write"}},
    {"more than ten names, thousands separators",
     Large(),
     {"Summary: 1,234,567 log lines read, 1,000 downloads counted",
      "Summary: 12,345 log names in no download folder; the first 10:",
      "Summary:   AILENAME.ZIP BILENAME.ZIP CILENAME.ZIP DILENAME.ZIP EILENAME.ZIP",
      "Summary:   FILENAME.ZIP GILENAME.ZIP HILENAME.ZIP IILENAME.ZIP JILENAME.ZIP",
      "Summary: 11 database records found in no DIR file; the first 10:",
      "Summary:   KILENAME.ZIP LILENAME.ZIP MILENAME.ZIP NILENAME.ZIP OILENAME.ZIP",
      "Summary:   PILENAME.ZIP QILENAME.ZIP RILENAME.ZIP SILENAME.ZIP TILENAME.ZIP",
      "Summary: 999 files listed in more than one DIR file",
      "Summary: 1,001 DIR files rewritten, 22 kept, 1,001 backed up",
      "Summary: 2 DIR files kept as they were after a failed read or write"}},
    {"DIR files without a listing: the database was never searched",
     NothingListed(),
     {"Summary: download log not read (no download pass in this run)",
      "Summary: 42 database records found in no DIR file (no listing read)",
      "Summary: 0 files listed in more than one DIR file",
      "Summary: 0 DIR files rewritten, 3 kept, 0 backed up"}},
};
// clang-format on

TEST(RunSummaryLinesTest, Lines) {
  for (const LinesCase& c : kLinesCases) {
    EXPECT_EQ(RunSummaryLines(c.figures), c.lines) << c.name;
  }
}

// Worst case: "Summary: " plus three 9-character figures on the rewritten line comes to 75
// characters.
TEST(RunSummaryLinesTest, EveryLineStaysUnder80CharactersWithSevenDigitFigures) {
  RunSummaryFigures f = Large();
  for (int64_t* figure :
       {&f.log_lines, &f.downloads, &f.names_not_on_disk, &f.records_not_found, &f.files_in_several,
        &f.dir_files_rewritten, &f.dir_files_kept, &f.dir_files_failed, &f.dir_files_backed_up}) {
    *figure = 9999999;
  }
  for (const bool searched : {true, false}) {
    f.records_searched = searched;
    // Clears the names as GatherRunSummary would when nothing was searched.
    if (!searched) f.first_records_not_found.clear();
    const std::vector<std::string> lines = RunSummaryLines(f);
    // Eight is the count without search: log, names heading, two name lines, records, several,
    // rewritten, failed. With search there are two more name lines.
    ASSERT_GE(lines.size(), 8u);
    for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;
  }
}

class RunSummaryTallyTest : public ConsoleTest {
 protected:
  // The tests below rely on empty tallies and on no database being loaded; the summary test
  // expects every record to be reported unfound.
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetRunState();
    ForgetDownloadDatabase();
  }
  void TearDown() override {
    ResetRunState();
    ConsoleTest::TearDown();
  }
};

TEST_F(RunSummaryTallyTest, NamesNotOnDiskKeepTheFirstTenInLogOrder) {
  // An empty name is not counted, so twelve calls give a count of 12. Only N0 to N9 are kept as
  // names.
  TallyNameNotOnDisk("");  // not a name
  for (int i = 0; i < 12; ++i) TallyNameNotOnDisk("N" + std::to_string(i));
  EXPECT_EQ(RunTally.NamesNotOnDisk, 12);
  ASSERT_EQ(RunTally.FirstNamesNotOnDisk.size(), 10u);
  EXPECT_EQ(RunTally.FirstNamesNotOnDisk.front(), "N0");
  EXPECT_EQ(RunTally.FirstNamesNotOnDisk.back(), "N9");

  // A name taken back leaves the count and the names shown.
  UntallyNameNotOnDisk("N3");
  // N11 was never among the names kept, so only the count drops. N3 leaves both the count and the
  // list, so the count goes from 12 to 10.
  UntallyNameNotOnDisk("N11");
  EXPECT_EQ(RunTally.NamesNotOnDisk, 10);
  EXPECT_EQ(RunTally.FirstNamesNotOnDisk,
            (std::vector<std::string>{"N0", "N1", "N2", "N4", "N5", "N6", "N7", "N8", "N9"}));
}

TEST_F(RunSummaryTallyTest, SummaryGoesToTheConciseLogOnly) {
  RunTally.LogRead = true;
  RunTally.LogLinesRead = 3;
  RunTally.DownloadsCounted = 2;
  RunTally.DatabaseRecords = 5;
  RunTally.DirFilesKept = 1;
  // Row 1 is saved before logging, so the check after it proves nothing was drawn on the screen.
  const std::string row1 = RowText(1);
  LogRunSummary();
  // No listing was looked up, so all five records went unfound.
  EXPECT_EQ(ConsoleLogLines(),
            (std::vector<std::string>{"Summary: 3 log lines read, 2 downloads counted",
                                      "Summary: 0 log names in no download folder",
                                      "Summary: 5 database records found in no DIR file (no "
                                      "listing read)",
                                      "Summary: 0 files listed in more than one DIR file",
                                      "Summary: 0 DIR files rewritten, 1 kept, 0 backed up"}));
  EXPECT_EQ(RowText(1), row1);
  EXPECT_EQ(Screen().cursor_row, 1);
  EXPECT_EQ(Screen().cursor_column, 1);
}

}  // namespace
