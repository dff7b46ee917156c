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

std::vector<std::string> MemoryReaderLines(const std::string& bytes) {
  MemoryLogReader reader(bytes);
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

TEST_F(LogHalvesTest, MemoryReaderReadsLinesAsTheFileReader) {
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
          "B\r\n",  // a long line ended by Ctrl-Z
      std::string(200, '\r') + "A\r\n",
      "\n\n\n",
  };
  const std::string path = scratch_.root() + "/LOG.TXT";
  for (const std::string& bytes : cases) {
    EXPECT_EQ(MemoryReaderLines(bytes), FileReaderLines(path, bytes))
        << testing::PrintToString(bytes);
  }
}

TEST_F(LogHalvesTest, SplitPointIsTheStartOfALine) {
  const std::string long_line(200, 'L');
  struct Case {
    std::string bytes;
    size_t split;
  };
  const Case cases[] = {
      {"", 0},
      {"A\r\n", 3},  // the middle within the only line
      {"AAAA\r\nBBBB\r\n", 6},
      {"A\r\n" + long_line + "\r\nB\r\n", 205},  // the middle within a long line
      {long_line, 200},                          // no line feed at all
      {"A\r\nB\r\nC\r\nD\r\n", 6},               // the middle at a line start
  };
  for (const Case& c : cases) EXPECT_EQ(LogSplitPoint(c.bytes), c.split) << c.bytes;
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

StoreView OneByOne(const std::string& bytes, int window_days) {
  StartStore(window_days);
  MemoryLogReader reader(bytes);
  std::string_view line;
  while (reader.Next(&line)) {
    const LogLineFields f = SplitLogLine(line);
    AddDownload(f.date, f.time, f.name, LogLineCount(f.first));
  }
  return ViewOfStore();
}

// As the download pass counts on two threads (here on one): the second half
// counts only when the log did not end within the first.
StoreView InHalves(const std::string& bytes, size_t split, int window_days) {
  StartStore(window_days);
  const std::string_view all(bytes);
  const RecentWindowBounds window = CurrentRecentWindow();
  HalfTally first;
  HalfTally second;
  HalfCounter one(all.substr(0, split), window, &first);
  while (one.Step()) {
  }
  if (!first.ended_early) {
    HalfCounter two(all.substr(split), window, &second);
    while (two.Step()) {
    }
  }
  std::vector<DiskFileEntry*> dates = DatesToRead(first, second);
  ReadDiskDates(dates.data(), dates.size());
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
  for (const int window : {0, 30, 3650}) {
    const StoreView expected = OneByOne(log, window);
    ASSERT_EQ(expected.nodes.size(), 4u);  // A, B, C and LATE
    for (size_t split = 0; split <= log.size(); ++split) {
      // The reader's halves start at line starts only.
      if (split != 0 && split != log.size() && log[split - 1] != '\n') continue;
      EXPECT_TRUE(InHalves(log, split, window) == expected)
          << "window " << window << ", split at " << split;
    }
  }
}

TEST_F(LogHalvesTest, CountsSaturateAcrossTheHalves) {
  std::string log;
  for (int i = 0; i < 40000; ++i) log += Line("(D)", "12-12-2026", "10:00", "SAT.ZIP");
  const size_t split = log.size();
  for (int i = 0; i < 30000; ++i) log += Line("(D)", "12-13-2026", "10:01", "SAT.ZIP");
  const StoreView expected = OneByOne(log, 30);
  ASSERT_EQ(expected.nodes,
            std::vector<std::string>{"SAT.ZIP|65535|12-13-2026|10:01|26/01/02|65535"});
  EXPECT_EQ(expected.downloads_counted, 70000);
  EXPECT_TRUE(InHalves(log, split, 30) == expected);
}

TEST_F(LogHalvesTest, AnEndWithinTheFirstHalfDropsTheSecond) {
  const std::string first = Line("(D)", "12-01-2026", "10:00", "A.ZIP") + "\x1A";
  const std::string second = Line("(D)", "12-02-2026", "10:00", "B.ZIP");
  const std::string log = first + "\r\n" + second;
  const StoreView expected = OneByOne(log, 0);
  ASSERT_EQ(expected.nodes.size(), 1u);
  EXPECT_TRUE(InHalves(log, first.size() + 2, 0) == expected);
}

}  // namespace
