// The log counted in two halves: the memory reader against the file reader,
// and the store the halves leave against the store of the lines added one by
// one, for every place the log can be split.
#include "counting/log_halves.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "counting/download_pass.h"
#include "fileio/text_file.h"
#include "host/host_fault.h"
#include "host/host_file.h"
#include "run/run_state.h"
#include "support/scratch_folder.h"

namespace {

// The lines the download pass's file reader gives for `bytes`, through a
// buffer of 7 bytes so that lines cross refills.
std::vector<std::string> FileReaderLines(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  TextFileRecord file;
  char buffer[7];
  AssignShared(&file, path);
  TextSetBuffer(&file, buffer, sizeof buffer);
  TextReset(&file);
  std::vector<std::string> lines;
  std::string line;
  while (!TextEof(&file)) {
    if (!ReadLineCapped(&file, &line, 80)) break;
    lines.push_back(line);
  }
  TextClose(&file);
  return lines;
}

// An open handle of a file holding `bytes`, closed with the object.
class LogFile {
 public:
  LogFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    if (HostOpen(path, 0, &handle_) != 0) handle_ = -1;
  }
  ~LogFile() {
    if (handle_ >= 0) HostClose(handle_);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  int handle() const { return handle_; }

 private:
  int handle_ = -1;
};

std::vector<std::string> RangeReaderLines(int handle, size_t buffer_size) {
  LogRangeReader reader(handle, 0, LogRangeReader::kToTheEnd, buffer_size);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(&line)) lines.emplace_back(line);
  return lines;
}

class LogHalvesTest : public ConsoleTest {
 protected:
  void TearDown() override {
    ResetCountStore();
    ResetDiskFiles();
    ConsoleTest::TearDown();
  }
  ScratchFolder scratch_{"quibo-log-halves"};
};

TEST_F(LogHalvesTest, RangeReaderReadsLinesAsTheFileReader) {
  const std::string long_line(100, 'L');
  const std::string cases[] = {
      "",
      "A\r\nB\r\n",
      "A\nB",                // no line feed at the end
      "A\r\n\r\n\r\nB\r\n",  // empty lines
      "A\r\r\nB\rC\r\n",     // carriage returns inside a line
      "A\r\n\r\r",           // nothing but carriage returns at the end
      "A\r\n\x1A"
      "B\r\n",  // Ctrl-Z where a line starts: the end
      "A\x1A"
      "B\r\nC\r\n",  // Ctrl-Z within a line ends the line
      "A\r\n\r\x1A"
      "B\r\n",                                // carriage return, then Ctrl-Z: the end
      long_line + "\r\nB\r\n",                // cut to 80
      std::string(79, 'x') + "\r\r\ryz\r\n",  // carriage returns around the 80th
      long_line +
          "\x1A"
          "B\r\n",                       // a long line ended by Ctrl-Z
      std::string(200, '\r') + "A\r\n",  // carriage returns longer than a buffer
      std::string(200, '\r') +
          "\x1A"
          "A\r\n",
      "\n\n\n",
      long_line,  // one long line, no end
  };
  const std::string path = scratch_.root() + "/LOG.TXT";
  for (const std::string& bytes : cases) {
    const std::vector<std::string> expected = FileReaderLines(path, bytes);
    LogFile file(path, bytes);
    // Buffers smaller than a line take the long-line path.
    for (const size_t buffer : {size_t{1}, size_t{7}, size_t{64}, LogRangeReader::kBufferSize}) {
      EXPECT_EQ(RangeReaderLines(file.handle(), buffer), expected)
          << testing::PrintToString(bytes) << " through a buffer of " << buffer;
    }
  }
}

// The counter takes lines sixteen at a time: a line that ends the log in
// the middle of them (carriage returns alone, then a Ctrl-Z) must end the
// count for good, not let the lines after it in.
TEST_F(LogHalvesTest, AnEndWithinABatchEndsTheCount) {
  const std::string line = "(D),U,12-01-2026,10:00,A.ZIP\r\n";
  const std::string cases[] = {
      line + "\r\x1A" + line + line,
      line + std::string(300, '\r') + "\x1A" + line,
      line + line + "\x1A" + line,
  };
  const std::string path = scratch_.root() + "/LOG.TXT";
  for (const std::string& bytes : cases) {
    const std::vector<std::string> expected = FileReaderLines(path, bytes);
    LogFile file(path, bytes);
    for (const size_t buffer : {size_t{7}, size_t{64}, LogRangeReader::kBufferSize}) {
      HalfTally tally;
      LogRangeReader reader(file.handle(), 0, LogRangeReader::kToTheEnd, buffer);
      HalfCounter counter(&reader, RecentWindowBounds{}, &tally);
      while (counter.Step() > 0) {
      }
      EXPECT_EQ(tally.lines, static_cast<long>(expected.size())) << buffer;
      EXPECT_TRUE(tally.ended_early) << buffer;
    }
  }
}

// A read that fails ends the data there, and a first part that ends so
// drops the second, as the one-thread reader stops at it.
TEST_F(LogHalvesTest, AFailedReadEndsThePart) {
  std::string log;
  for (int i = 0; i < 50; ++i) log += "(D),U,12-01-2026,10:00,A" + std::to_string(i) + ".ZIP\r\n";
  LogFile file(scratch_.root() + "/LOG.TXT", log);
  HalfTally tally;
  LogRangeReader reader(file.handle(), 0, LogRangeReader::kToTheEnd, 256);
  HalfCounter counter(&reader, RecentWindowBounds{}, &tally);
  HostFailNth(HostOp::kRead, 2, 5, -1);  // every read after the first
  while (counter.Step() > 0) {
  }
  HostResetFaults();
  EXPECT_GT(tally.lines, 0);
  EXPECT_LT(tally.lines, 50);
  EXPECT_TRUE(tally.ended_early);
}

TEST_F(LogHalvesTest, SplitPointIsTheStartOfALine) {
  const std::string long_line(200000, 'L');
  struct Case {
    std::string bytes;
    int64_t split;
  };
  const Case cases[] = {
      {"", 0},
      {"A\r\n", 3},                                 // the middle within the only line
      {"AAAA\r\nBBBB\r\n", 6},                      // the middle at a line start
      {"A\r\n" + long_line + "\r\nB\r\n", 200005},  // within a line longer than a read
      {long_line, 200000},                          // no line feed at all
      {"A\r\nB\r\nC\r\nD\r\n", 6},
  };
  const std::string path = scratch_.root() + "/LOG.TXT";
  for (const Case& c : cases) {
    LogFile file(path, c.bytes);
    const int64_t size = static_cast<int64_t>(c.bytes.size());
    EXPECT_EQ(LogSplitPoint(file.handle(), size, size / 2), c.split) << c.bytes.substr(0, 20);
  }
}

// What the store holds, for comparing two ways of filling it.
struct StoreView {
  std::vector<std::string> nodes;
  int64_t downloads_counted = 0;
  int64_t names_not_on_disk = 0;
  std::vector<std::string> first_not_on_disk;
  std::vector<uint64_t> months;
  bool operator==(const StoreView&) const = default;
};

StoreView ViewOfStore() {
  StoreView v;
  for (const CountNode* n : CountStoreInNameOrder()) {
    v.nodes.push_back(n->FileName + "|" + std::to_string(n->Count) + "|" + n->LastDate + "|" +
                      n->LastTime + "|" + n->DiskDate + "|" + std::to_string(n->RecentCount));
  }
  v.downloads_counted = RunTally.DownloadsCounted;
  v.names_not_on_disk = RunTally.NamesNotOnDisk;
  v.first_not_on_disk = RunTally.FirstNamesNotOnDisk;
  for (const MonthTotal& m : RecentMonthTotals()) v.months.push_back(m.downloads);
  return v;
}

void StartStore(int window_days) {
  ResetCountStore();
  ResetDiskFiles();
  RunTally = RunTallies{};
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "SAT.ZIP", "LATE.ZIP"}) {
    AddDiskFile(name, "26/01/02");
  }
  SetRecentWindow(20261213, window_days);
}

StoreView OneByOne(int handle, int window_days) {
  StartStore(window_days);
  LogRangeReader reader(handle, 0, LogRangeReader::kToTheEnd);
  std::string_view line;
  while (reader.Next(&line)) {
    const LogLineFields f = SplitLogLine(line);
    AddDownload(f.date, f.time, f.name, LogLineCount(f.first));
  }
  return ViewOfStore();
}

// As the download pass counts on two threads (here on one): the second half
// counts only when the log did not end within the first. Small buffers make
// lines cross the readers' refills.
StoreView InHalves(int handle, int64_t split, int window_days, size_t buffer) {
  StartStore(window_days);
  const RecentWindowBounds window = CurrentRecentWindow();
  HalfTally first;
  HalfTally second;
  LogRangeReader one_reader(handle, 0, split, buffer);
  HalfCounter one(&one_reader, window, &first);
  while (one.Step()) {
  }
  if (!first.ended_early) {
    LogRangeReader two_reader(handle, split, LogRangeReader::kToTheEnd, buffer + 4);
    HalfCounter two(&two_reader, window, &second);
    while (two.Step()) {
    }
  }
  for (const std::vector<DiskFileEntry*>& dates :
       {DatesToRead(first, nullptr), DatesToRead(second, &first)}) {
    ReadDiskDates(dates.data(), dates.size());
  }
  AddHalvesToStore(first, &second);
  return ViewOfStore();
}

std::string Line(const char* kind, const char* date, const char* time, const char* name) {
  return std::string(kind) + ",USER," + date + "," + time + "," + name + ",X,0,2280\r\n";
}

TEST_F(LogHalvesTest, EverySplitLeavesTheStoreOfTheLinesOneByOne) {
  std::string log;
  log += Line("(D)", "12-01-2026", "10:00", "A.ZIP");
  log += Line("(U)", "12-01-2026", "10:01", "B.ZIP");  // counts 0, still a node
  log += Line("(D)", "11-02-2026", "10:02", "GONE.ZIP");
  log += Line("(D)", "12-02-2026", "10:03", "A.ZIP");
  log += std::string(120, 'x') + "\r\n";  // a long line of no use
  log += Line("(D)", "01-05-2025", "10:04", "C.ZIP");
  log += Line("(D)", "12-10-2026", "11:00", "ONLYLATE.ZIP");
  log += "\r\n";
  log += Line("(D)", "12-13-2026", "11:01", "B.ZIP");
  log += Line("(D)", "12-14-2026", "11:02", "LATE.ZIP");  // after today
  log += Line("(D)", "bad date", "11:03", "A.ZIP");
  log += Line("(D)", "12-12-2026", "11:04", "THIRD.ZIP");
  log += Line("(D)", "12-12-2026", "23:59", "A.ZIP");  // the last line
  LogFile file(scratch_.root() + "/LOG.TXT", log);
  for (const int window : {0, 30, 3650}) {
    const StoreView expected = OneByOne(file.handle(), window);
    ASSERT_EQ(expected.nodes.size(), 4u);  // A, B, C and LATE
    for (size_t split = 0; split <= log.size(); ++split) {
      // The reader's halves start at line starts only.
      if (split != 0 && split != log.size() && log[split - 1] != '\n') continue;
      EXPECT_TRUE(InHalves(file.handle(), static_cast<int64_t>(split), window, 5) == expected)
          << "window " << window << ", split at " << split;
    }
  }
}

TEST_F(LogHalvesTest, CountsSaturateAcrossTheHalves) {
  std::string log;
  for (int i = 0; i < 40000; ++i) log += Line("(D)", "12-12-2026", "10:00", "SAT.ZIP");
  const size_t split = log.size();
  for (int i = 0; i < 30000; ++i) log += Line("(D)", "12-13-2026", "10:01", "SAT.ZIP");
  LogFile file(scratch_.root() + "/LOG.TXT", log);
  const StoreView expected = OneByOne(file.handle(), 30);
  ASSERT_EQ(expected.nodes,
            std::vector<std::string>{"SAT.ZIP|65535|12-13-2026|10:01|26/01/02|65535"});
  EXPECT_EQ(expected.downloads_counted, 70000);
  EXPECT_TRUE(InHalves(file.handle(), static_cast<int64_t>(split), 30, 4096) == expected);
}

TEST_F(LogHalvesTest, AnEndWithinTheFirstHalfDropsTheSecond) {
  const std::string first = Line("(D)", "12-01-2026", "10:00", "A.ZIP") + "\x1A";
  const std::string second = Line("(D)", "12-02-2026", "10:00", "B.ZIP");
  const std::string log = first + "\r\n" + second;
  LogFile file(scratch_.root() + "/LOG.TXT", log);
  const StoreView expected = OneByOne(file.handle(), 0);
  ASSERT_EQ(expected.nodes.size(), 1u);
  EXPECT_TRUE(InHalves(file.handle(), static_cast<int64_t>(first.size() + 2), 0, 5) == expected);
}

}  // namespace
