/*
 * Tests the preview report. The helpers BulletinLineAsSeen, SharpDropLines and DatabaseTableLines
 * are checked on tables of cases. The fixture writes DIR files, a database and a caller log into a
 * scratch folder, points RunConfig and DriverProgress at them, and only then starts the preview
 * overlay, so those files are the state the report compares against. Each test then changes files
 * through the host calls, as a run would. Report captures PrintPreviewReport in memory and splits
 * it into lines, so each test compares the whole report, headings and order included.
 */
#include "app/preview_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bbs/download_record.h"
#include "host/host_file.h"
#include "host/host_test_util.h"
#include "host/preview_overlay.h"
#include "run/run_state.h"

namespace {

// The dates, time and disk date are fixed, so only name, count and mark differ between records,
// and the expected table lines can spell out the other columns.
std::string RecordBytes(const std::string& name, uint16_t count, uint8_t mark) {
  DownloadRecord record;
  record.FileName = name;
  record.Count = count;
  record.LastDate = "03-14-1995";
  record.LastTime = "21:07";
  record.DiskDate = "95/03/01";
  record.Mark = mark;
  const DownloadRecordBytes bytes = EncodeDownloadRecord(record);
  return std::string(bytes.begin(), bytes.end());
}

// A bulletin line as a caller sees it: colour codes as terminal colours on a
// terminal (PC colour 1, blue, is the terminal's 4), or left out.
TEST(BulletinLineTest, ColourCodesBecomeTerminalColoursOrGo) {
  // Each input line has two expected results: one with colours off and one with colours on.
  struct Case {
    std::string line;
    std::string plain;
    std::string coloured;
  };
  // Traced: "@X0A" is background 0 and foreground A, giving bold (1), green (32) on black (40); in
  // "@X14" blue becomes 44 and red 31. A lowercase "@x" is taken too. A bad hex pair or a cut-off
  // code stays as text in both modes. The final reset is added only when some code was turned into
  // a colour.
  const Case cases[] = {
      {"no codes", "no codes", "no codes"},
      {"@X0AHot@X07", "Hot", "\x1b[0;1;32;40mHot\x1b[0;37;40m\x1b[0m"},
      {"@X14blue on red?", "blue on red?", "\x1b[0;31;44mblue on red?\x1b[0m"},
      {"@x1fx", "x", "\x1b[0;1;37;44mx\x1b[0m"},
      {"@XZZ not a code @X", "@XZZ not a code @X", "@XZZ not a code @X"},
      {"a@X0", "a@X0", "a@X0"},
  };
  // The streamed line names the failing case, because one loop covers every row.
  for (const Case& c : cases) {
    EXPECT_EQ(BulletinLineAsSeen(c.line, false), c.plain) << c.line;
    EXPECT_EQ(BulletinLineAsSeen(c.line, true), c.coloured) << c.line;
  }
}

// The counts that would fall below half are named; a count that stays at
// half or more, a new name and a name that goes are not.
TEST(SharpDropTest, CountsFallingBelowHalfAreListed) {
  // A falls from 10 to 4, below half of 10, so it is listed. B reaches exactly 5, which is half
  // and not below it. C rises. GONE.ZIP is missing from after and NEW.ZIP from before, so neither
  // is listed.
  const std::string before = RecordBytes("A.ZIP", 10, 0) + RecordBytes("B.ZIP", 10, 0) +
                             RecordBytes("C.ZIP", 9, 0) + RecordBytes("GONE.ZIP", 50, 0);
  const std::string after = RecordBytes("A.ZIP", 4, 0) + RecordBytes("B.ZIP", 5, 0) +
                            RecordBytes("C.ZIP", 40, 0) + RecordBytes("NEW.ZIP", 1, 0);
  EXPECT_EQ(SharpDropLines(before, after), std::vector<std::string>{"A.ZIP         10 -> 4"});
  // With an empty before, no name appears in both databases, so nothing can drop.
  EXPECT_TRUE(SharpDropLines("", after).empty());
}

TEST(DatabaseTableTest, OneLinePerRecordInFixedColumns) {
  // The count 12345 fills the five-digit count column. The 3 trailing bytes make no whole record
  // and are reported on the last line. The record with mark 0 has its trailing blanks dropped.
  const std::string bytes = RecordBytes("PKZ204G.EXE", 12345, '*') + RecordBytes("A", 7, 0) + "xyz";
  const std::vector<std::string> expected = {
      "Name          Count  Last date   Last time  Disk date  Mark",
      "PKZ204G.EXE   12345  03-14-1995  21:07      95/03/01   *",
      "A                 7  03-14-1995  21:07      95/03/01",
      "(3 bytes after the last record)",
  };
  EXPECT_EQ(DatabaseTableLines(bytes), expected);
  // Empty input still gives the heading line.
  EXPECT_EQ(DatabaseTableLines("").size(), 1u);
}

class PreviewReportTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    // The byte after DIR1's last line end is a Ctrl-Z. It shows up in a later diff as a removed
    // last line with no line end.
    WriteFile("DIR1", "HEAD\r\nA.ZIP  one\r\nB.ZIP  two\r\n\x1A");
    WriteFile("DIR2", "C.ZIP  three\r\n");
    WriteFile("QUIBO.DB", RecordBytes("A.ZIP", 3, 0));
    WriteFile("CALLER", "old line\r\n");
    // No BLT file exists yet, so the bulletin section reads "not written" unless a test creates
    // it.
    RunConfig.OutFile = Path("QUIBO.DB");
    RunConfig.BulletinPath = Path("BLT");
    RunConfig.CallerLog = true;
    RunConfig.CallerLogPath = Path("CALLER");
    // DIR1 is given twice, but the expected reports show one section for it.
    DriverProgress.DirFilePaths = {Path("DIR1"), Path("DIR2"), Path("DIR1")};
    // Started last, so everything written above stays as the disk state and later host writes
    // count as the run's.
    PreviewOverlayStart();
  }

  // The report's lines (without their line ends).
  static std::vector<std::string> Report(int code) {
    // open_memstream sets buffer and size only when the stream is closed, and the caller must free
    // the buffer.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    PrintPreviewReport(out, code);
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    std::vector<std::string> lines;
    size_t at = 0;
    // Each '\n' ends a line. Text after the last '\n' is never added, and the check below reports
    // it.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', at)) {
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    EXPECT_EQ(at, text.size()) << "the report ends with a line end";
    return lines;
  }

  // Writes `bytes` to a work file and puts it in place of `name`, as the
  // passes do.
  void Install(const std::string& name, const std::string& bytes) {
    // As the passes do, the work file is named NAME.$$$ and is then replaced onto NAME. The report
    // leaves out the .$$$ file itself.
    int h = -1;
    ASSERT_EQ(HostCreate(Path(name + ".$$$"), &h), kDosOk);
    int32_t written = 0;
    ASSERT_EQ(HostWrite(h, bytes.data(), static_cast<int32_t>(bytes.size()), &written), kDosOk);
    ASSERT_EQ(HostClose(h), kDosOk);
    ASSERT_EQ(HostReplace(Path(name + ".$$$"), Path(name)), kDosOk);
  }
};

// Nothing was written after the overlay started: the FILES count is 0, there are no DIR sections,
// and the given exit code appears in the first heading.
TEST_F(PreviewReportTest, ARunThatWritesNothingSaysSo) {
  const std::vector<std::string> expected = {
      "==== QUIBO PREVIEW: nothing was written, exit code 90 ====",
      "==== FILES: 0 would change ====",
      "==== BULLETIN " + Path("BLT") + ": not written ====",
      "==== DATABASE " + Path("QUIBO.DB") + ": not written ====",
      "==== SHARP DROPS: 0 counts would fall below half ====",
      "==== CALLER LOG " + Path("CALLER") + ": not written ====",
      "==== END OF PREVIEW ====",
  };
  EXPECT_EQ(Report(90), expected);
}

TEST_F(PreviewReportTest, EverySectionShowsWhatTheRunWouldWrite) {
  // DIR1 gains a line and loses the Ctrl-Z line, so the hunk covers 4 old lines and 4 new ones:
  // HEAD, A.ZIP, the added line, B.ZIP. DIR2 is rewritten with the same bytes. It still counts as
  // changed, but its section has no diff.
  Install("DIR1", "HEAD\r\nA.ZIP  one\r\n  | Downloaded -> 3\r\nB.ZIP  two\r\n");
  Install("DIR2", "C.ZIP  three\r\n");
  // The escape byte is shown as the glyph "←" and never sent. @X0F is dropped because the memory
  // stream is not a terminal. 0xFE is shown as "■".
  Install("BLT", "\x1B[2J\r\n@X0F\xFE the end\r\n");
  // The count stays at 3 and only the mark changes, so no sharp drop is listed.
  Install("QUIBO.DB", RecordBytes("A.ZIP", 3, '*'));
  int h = -1;
  ASSERT_EQ(HostOpen(Path("CALLER"), 2, &h), kDosOk);
  int64_t end = 0;
  ASSERT_EQ(HostSeek(h, 0, 2, &end), kDosOk);
  int32_t written = 0;
  ASSERT_EQ(HostWrite(h, "new line\r\n", 10, &written), kDosOk);
  HostClose(h);

  const std::string d1 = Path("DIR1");
  const std::string d2 = Path("DIR2");
  const std::string blt = Path("BLT");
  const std::string db = Path("QUIBO.DB");
  const std::string log = Path("CALLER");
  // The work files, created and put in place, are not listed.
  const std::vector<std::string> expected = {
      "==== QUIBO PREVIEW: nothing was written, exit code 0 ====",
      "==== FILES: 5 would change ====",
      "created  " + blt,
      "changed  " + log,
      "changed  " + d1,
      "changed  " + d2,
      "changed  " + db,
      "==== DIR FILE " + d1 + ": 1 line removed, 1 added ====",
      "--- " + d1,
      "+++ " + d1 + " (after the run)",
      "@@ -1,4 +1,4 @@",
      " HEAD",
      " A.ZIP  one",
      "+  | Downloaded -> 3",
      " B.ZIP  two",
      "-\xE2\x86\x92",  // Ctrl-Z as the PC shows it
      "\\ No newline at end of file",
      "==== DIR FILE " + d2 + ": rewritten with the same lines ====",
      "==== BULLETIN " + blt + ": 2 lines ====",
      "\xE2\x86\x90[2J",       // the escape byte as a glyph, never sent to the terminal
      "\xE2\x96\xA0 the end",  // as a caller sees it: no colour codes in a file
      "==== DATABASE " + db + ": 1 record ====",
      "Name          Count  Last date   Last time  Disk date  Mark",
      "A.ZIP             3  03-14-1995  21:07      95/03/01   *",
      "==== SHARP DROPS: 0 counts would fall below half ====",
      "==== CALLER LOG " + log + ": 1 line added ====",
      "--- " + log,
      "+++ " + log + " (after the run)",
      "@@ -1,0 +2 @@",
      "+new line",
      "==== END OF PREVIEW ====",
  };
  EXPECT_EQ(Report(0), expected);
}

// The DOS date packs (year - 1980) * 512 + month * 32 + day, and a time of 0 is midnight. That
// gives 2024-03-12 00:00:00 in the "dated" line.
TEST_F(PreviewReportTest, ADeletedDatabaseAndANewDateAreNamed) {
  int h = -1;
  ASSERT_EQ(HostOpen(Path("DIR2"), 0, &h), kDosOk);
  ASSERT_EQ(HostSetFileTime(h, static_cast<uint16_t>((2024 - 1980) * 512 + 3 * 32 + 12), 0),
            kDosOk);
  HostClose(h);
  // Deleting the database shows up in both places: as "deleted" in FILES and as ": deleted" in its
  // own heading.
  ASSERT_EQ(HostDelete(Path("QUIBO.DB")), kDosOk);
  // A DIR file whose date alone would change has no section of its own.
  const std::vector<std::string> expected = {
      "==== QUIBO PREVIEW: nothing was written, exit code 0 ====",
      "==== FILES: 2 would change ====",
      "dated    2024-03-12 00:00:00  " + Path("DIR2"),
      "deleted  " + Path("QUIBO.DB"),
      "==== BULLETIN " + Path("BLT") + ": not written ====",
      "==== DATABASE " + Path("QUIBO.DB") + ": deleted ====",
      "==== SHARP DROPS: 0 counts would fall below half ====",
      "==== CALLER LOG " + Path("CALLER") + ": not written ====",
      "==== END OF PREVIEW ====",
  };
  EXPECT_EQ(Report(0), expected);
}

}  // namespace
