#include "counting/count_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "console/console.h"
#include "console/console_fixture.h"
#include "counting/disk_files.h"
#include "host/memory.h"
#include "run/run_state.h"
#include "support/log_check.h"
#include "support/run_end.h"

namespace {

class CountStoreTest : public ConsoleTest {
 protected:
  static std::vector<std::string> OrderedNames() {
    std::vector<std::string> names;
    for (const CountNode* node : CountStoreInNameOrder()) names.push_back(node->FileName);
    return names;
  }
};

// One log line as the download pass hands it over.
struct Line {
  std::string date, time, name;
  int count;
};

// What a node should hold after the lines; an empty date means "no node".
struct Expect {
  std::string name;
  bool exists;
  uint16_t count;
  std::string date, time, disk_date;
};

struct AddCase {
  std::string what;
  std::vector<Line> lines;
  std::vector<Expect> expect;
  size_t size;
};

TEST_F(CountStoreTest, AddDownloadCountsFilesOnDisk) {
  const AddCase cases[] = {
      {"two lines: the sum, the second line's date and time",
       {{"03-14-95", "21:07", "A.ZIP", 1}, {"03-15-95", "08:00", "A.ZIP", 1}},
       {{"A.ZIP", true, 2, "03-15-95", "08:00", "95/03/01"}},
       1},
      {"a name in no download folder: no node, even on later lines",
       {{"03-14-95", "21:07", "GONE.ZIP", 1}, {"03-15-95", "21:08", "GONE.ZIP", 1}},
       {{"GONE.ZIP", false, 0, "", "", ""}},
       0},
      {"letter case differs from the file on disk: not counted",
       {{"03-14-95", "21:07", "readme.txt", 1}},
       {{"readme.txt", false, 0, "", "", ""}, {"README.TXT", false, 0, "", "", ""}},
       0},
      {"count 0 lines make a node of count 0 and still set date and time",
       {{"03-14-95", "21:07", "A.ZIP", 0}, {"03-16-95", "09:09", "A.ZIP", 0}},
       {{"A.ZIP", true, 0, "03-16-95", "09:09", "95/03/01"}},
       1},
      {"a count 0 line after downloads keeps the count",
       {{"03-14-95", "21:07", "A.ZIP", 1}, {"03-16-95", "09:09", "A.ZIP", 0}},
       {{"A.ZIP", true, 1, "03-16-95", "09:09", "95/03/01"}},
       1},
      {"texts cut: date 16, time 5, name 12",
       {{"03-14-1995 21:07:33 extra", "21:07:33", "LONGNAME.ZIPX", 1}},
       {{"LONGNAME.ZIP", true, 1, "03-14-1995 21:07", "21:07", "94/12/31"}},
       1},
      {"the file of the folder scanned last gives the disk date",
       {{"03-14-95", "21:07", "TWICE.ZIP", 1}},
       {{"TWICE.ZIP", true, 1, "03-14-95", "21:07", "96/02/02"}},
       1},
  };
  for (const AddCase& c : cases) {
    ResetRunState();
    ResetDiskFiles();
    ResetCountStore();
    AddDiskFile("A.ZIP", "95/03/01");
    AddDiskFile("README.TXT", "95/03/01");
    AddDiskFile("LONGNAME.ZIP", "94/12/31");
    AddDiskFile("TWICE.ZIP", "95/01/01");
    AddDiskFile("TWICE.ZIP", "96/02/02");
    for (const Line& l : c.lines) AddDownload(l.date, l.time, l.name, l.count);
    EXPECT_EQ(CountStoreSize(), c.size) << c.what;
    for (const Expect& e : c.expect) {
      const CountNode* node = FindCountNode(e.name);
      ASSERT_EQ(node != nullptr, e.exists) << c.what << ": " << e.name;
      if (node == nullptr) continue;
      EXPECT_EQ(node->FileName, e.name) << c.what;
      EXPECT_EQ(node->Count, e.count) << c.what;
      EXPECT_EQ(node->LastDate, e.date) << c.what;
      EXPECT_EQ(node->LastTime, e.time) << c.what;
      EXPECT_EQ(node->DiskDate, e.disk_date) << c.what;
      EXPECT_TRUE(node->OnDisk) << c.what;
    }
  }
}

TEST_F(CountStoreTest, CountStopsAt65535) {
  AddDiskFile("HOT.ZIP", "95/03/01");
  for (int i = 0; i < 65535 + 5; ++i) AddDownload("03-14-95", "21:07", "HOT.ZIP", 1);
  ASSERT_NE(FindCountNode("HOT.ZIP"), nullptr);
  EXPECT_EQ(FindCountNode("HOT.ZIP")->Count, 65535);
}

TEST_F(CountStoreTest, InOrderIsByteOrderWithPrefixesFirst) {
  const std::vector<std::string> arrival = {"a.zip",
                                            "ABC",
                                            "Z.ZIP",
                                            "\x82"
                                            "T.ZIP",
                                            "AB",
                                            "B",
                                            "A",
                                            "zz"};
  for (const std::string& name : arrival) AddDiskFile(name, "95/03/01");
  for (const std::string& name : arrival) AddDownload("03-14-95", "21:07", name, 1);
  const std::vector<std::string> expected = {"A",
                                             "AB",
                                             "ABC",
                                             "B",
                                             "Z.ZIP",
                                             "a.zip",
                                             "zz",
                                             "\x82"
                                             "T.ZIP"};
  EXPECT_EQ(OrderedNames(), expected);
}

TEST_F(CountStoreTest, InOrderSeesNodesAddedAfterAnEarlierWalk) {
  AddDiskFile("M.ZIP", "95/03/01");
  AddDiskFile("C.ZIP", "95/03/01");
  AddDiskFile("X.ZIP", "95/03/01");
  AddDownload("03-14-95", "21:07", "M.ZIP", 1);
  EXPECT_EQ(OrderedNames(), std::vector<std::string>{"M.ZIP"});
  AddDownload("03-14-95", "21:07", "X.ZIP", 1);
  AddDownload("03-14-95", "21:07", "C.ZIP", 1);
  EXPECT_EQ(OrderedNames(), (std::vector<std::string>{"C.ZIP", "M.ZIP", "X.ZIP"}));
  // A known name changes its node, not the order; the walk shows the change.
  AddDownload("03-20-95", "10:00", "M.ZIP", 1);
  const std::vector<const CountNode*> nodes = CountStoreInNameOrder();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1]->Count, 2);
  EXPECT_EQ(nodes[1]->LastDate, "03-20-95");
}

TEST_F(CountStoreTest, NameOrderIsTheOrderOfTheBytes) {
  // Prefixes, NULs and bytes above 127: the order std::string gives.
  const std::vector<std::string> names = {
      std::string("A"),
      std::string("A\0", 2),
      std::string("A\0B", 3),
      std::string("A\x01"),
      std::string("AB"),
      std::string("\xE9T\xC9.ZIP"),
      std::string("Z"),
      std::string("ZZZZZZZZ.ZIP"),
      std::string("ZZZZZZZZ.ZI"),
      std::string("ZZZZZZZZ.ZIQ"),
      std::string("a"),
      std::string(""),
      std::string("ZZZZZZZZ\0ZI", 11),
  };
  // Added from the last: a name that only its length tells from another
  // comes before it.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    AddDiskFile(*name, "95/03/01");
    AddDownload("03-14-95", "21:07", *name, 1);
  }
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(OrderedNames(), expected);
}

TEST_F(CountStoreTest, SortedAndReverseSortedLogsOfManyNames) {
  // Names arriving in order would make a plain search tree a chain as deep
  // as the log; the store must take them as easily as any other order.
  constexpr int kNames = 200000;
  std::vector<std::string> names;
  names.reserve(kNames);
  char buffer[16];
  for (int i = 0; i < kNames; ++i) {
    std::snprintf(buffer, sizeof(buffer), "F%07d.ZIP", i);
    names.emplace_back(buffer);
    AddDiskFile(names.back(), "95/03/01");
  }
  for (const std::string& name : names) AddDownload("03-14-95", "21:07", name, 1);
  for (auto it = names.rbegin(); it != names.rend(); ++it) AddDownload("03-15-95", "22:00", *it, 1);
  ASSERT_EQ(CountStoreSize(), static_cast<size_t>(kNames));
  const std::vector<const CountNode*> nodes = CountStoreInNameOrder();
  ASSERT_EQ(nodes.size(), static_cast<size_t>(kNames));
  for (int i = 0; i < kNames; ++i) {
    ASSERT_EQ(nodes[i]->FileName, names[i]);
    ASSERT_EQ(nodes[i]->Count, 2);
  }
}

TEST_F(CountStoreTest, NewFileOnDiskShowsMemoryAvailableInTheWindow) {
  AddDiskFile("A.ZIP", "95/03/01");
  SetWindow(2, 11, 76, 19);  // the status window's interior
  AddDownload("03-14-95", "21:07", "NOTHERE.ZIP", 1);
  EXPECT_EQ(RowText(12), std::string(80, ' ')) << "a name in no folder shows nothing";

  AddDownload("03-14-95", "21:07", "A.ZIP", 1);
  // Row 2, column 2 of the window is screen row 12, column 3.
  const std::string row = RowText(12);
  EXPECT_EQ(row.substr(0, 2), "  ");
  EXPECT_EQ(row.substr(2, 18), "Memory Available: ");
  const size_t bytes_at = row.find(" Bytes", 20);
  ASSERT_NE(bytes_at, std::string::npos) << row;
  const std::string number = row.substr(20, bytes_at - 20);
  EXPECT_GE(number.size(), 7u) << row;  // right-aligned in at least 7 columns
  EXPECT_EQ(number.find_first_not_of(" 0123456789,"), std::string::npos) << row;
  EXPECT_EQ(row.find_first_not_of(' ', bytes_at + 6), std::string::npos) << row;
  EXPECT_EQ(CellAt(3, 12).attribute & 0x0F, 10);
  const size_t number_at = row.find_first_of("0123456789");
  ASSERT_NE(number_at, std::string::npos);
  EXPECT_EQ(CellAt(static_cast<int>(number_at) + 1, 12).attribute & 0x0F, 15);
  EXPECT_EQ(WhereX(), 1);  // the start of the next line
  EXPECT_EQ(WhereY(), 3);

  // A name already counted does not write the line again.
  GoToXY(2, 2);
  ClearToEndOfLine();
  AddDownload("03-15-95", "21:07", "A.ZIP", 1);
  EXPECT_EQ(RowText(12).find("Memory"), std::string::npos);
}

TEST_F(CountStoreTest, SeamEndsTheRunWithTheMemoryMessage) {
  AddDiskFile("A.ZIP", "95/03/01");
  AddDiskFile("B.ZIP", "95/03/01");
  AddDiskFile("C.ZIP", "95/03/01");
  CountStoreFailAfterNodes(2);
  AddDownload("03-14-95", "21:07", "A.ZIP", 1);
  AddDownload("03-14-95", "21:07", "B.ZIP", 1);
  AddDownload("03-14-95", "21:07", "B.ZIP", 1);     // a known name needs no node
  AddDownload("03-14-95", "21:07", "NONE.ZIP", 1);  // nor does a name in no folder
  EXPECT_EQ(CountStoreSize(), 2u);
  EXPECT_EQ(CatchRunEnd([] { AddDownload("03-14-95", "21:07", "C.ZIP", 1); }), 89);
  EXPECT_TRUE(LogMentions("Need more memory to process your DOWNLOAD.TXT file!")) << LogText();
  EXPECT_TRUE(LogMentions("Error code 89 returned")) << LogText();
  EXPECT_EQ(CountStoreSize(), 2u);
  EXPECT_EQ(FindCountNode("C.ZIP"), nullptr);
}

TEST_F(CountStoreTest, NewHandlerEndsTheRunWithTheMemoryMessage) {
  EXPECT_EQ(std::get_new_handler(), nullptr);
  InstallOutOfMemoryHandler();
  ASSERT_NE(std::get_new_handler(), nullptr);
  // What operator new does when memory runs out.
  EXPECT_EQ(CatchRunEnd([] { std::get_new_handler()(); }), 89);
  EXPECT_TRUE(LogMentions("Need more memory to process your DOWNLOAD.TXT file!")) << LogText();
  RemoveOutOfMemoryHandler();
  EXPECT_EQ(std::get_new_handler(), nullptr);
}

TEST_F(CountStoreTest, MemoryMessageLinesBellAndCursor) {
  HideCursor();
  EXPECT_EQ(CatchRunEnd(CountStoreOutOfMemory), 89);
  // The screen the run ended with: rows 1 to 5 (trailing blanks dropped).
  const std::vector<std::string> expected = {
      "", "Need more memory to process your DOWNLOAD.TXT file!", "At:",
      "", "Program Ended abnormally... Error code 89 returned.",
  };
  for (int row = 1; row <= 5; ++row) {
    std::string text = RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, expected[static_cast<size_t>(row - 1)]) << "row " << row;
  }
  EXPECT_EQ(ConsoleBellCount(), 1);
  EXPECT_TRUE(CursorVisible());
}

}  // namespace

namespace {

// A log line cut short can carry no file name at all, and lookups may ask for
// names longer than a node holds: neither may touch memory it does not own.
TEST_F(CountStoreTest, EmptyAndOverlongNamesAreHandledSafely) {
  AddDiskFile("A.ZIP", "95/03/01");
  AddDownload("03-14-95", "10:00", "", 1);
  AddDownload("03-14-95", "10:00", "A.ZIP", 1);
  EXPECT_EQ(FindCountNode(""), nullptr);
  EXPECT_EQ(FindCountNode(std::string(40, 'A')), nullptr);
  ASSERT_NE(FindCountNode("A.ZIP"), nullptr);
  EXPECT_EQ(CountStoreSize(), 1u);
}

// The run summary's figures: download lines of files on disk, and the
// distinct names in no download folder in the order of their first line.
TEST_F(CountStoreTest, TalliesDownloadsAndNamesInNoDownloadFolder) {
  AddDiskFile("A.ZIP", "95/03/01");
  const Line lines[] = {
      {"03-14-95", "21:07", "A.ZIP", 1},
      {"03-14-95", "21:08", "A.ZIP", 0},  // an upload line: no download
      {"03-14-95", "21:09", "GONE.ZIP", 1},
      {"03-14-95", "21:10", "", 1},  // no name at all
      {"03-14-95", "21:11", "GONE.ZIP", 1},
      {"03-14-95", "21:12", "LONGNAME.ZIPXX", 1},
      {"03-14-95", "21:13", "LONGNAME.ZIPYY", 1},  // the same name when cut to 12
      {"03-14-95", "21:14", "a.zip", 1},
      {"03-14-95", "21:15", "A.ZIP", 1},
  };
  for (const Line& l : lines) AddDownload(l.date, l.time, l.name, l.count);
  EXPECT_EQ(RunTally.DownloadsCounted, 2);
  EXPECT_EQ(RunTally.NamesNotOnDisk, 3);
  EXPECT_EQ(RunTally.FirstNamesNotOnDisk,
            (std::vector<std::string>{"GONE.ZIP", "LONGNAME.ZIP", "a.zip"}));

  // A name found on disk once the list of download folder files has grown is
  // counted from then on and no longer reported.
  AddDiskFile("GONE.ZIP", "95/03/01");
  AddDownload("03-14-95", "21:16", "GONE.ZIP", 1);
  EXPECT_EQ(RunTally.DownloadsCounted, 3);
  EXPECT_EQ(RunTally.NamesNotOnDisk, 2);
  EXPECT_EQ(RunTally.FirstNamesNotOnDisk, (std::vector<std::string>{"LONGNAME.ZIP", "a.zip"}));
}

// A name found in no download folder is remembered as such only while the
// list of download folder files stays as it was: once a file is added, the
// name is looked up again, whatever other names were looked up in between.
TEST_F(CountStoreTest, NameNotOnDiskIsLookedUpAgainAfterTheListGrew) {
  AddDownload("03-14-95", "10:00", "A.ZIP", 1);  // not on disk yet
  AddDiskFile("A.ZIP", "95/03/01");
  AddDownload("03-14-95", "10:01", "B.ZIP", 1);  // another name, not on disk
  AddDownload("03-14-95", "10:02", "A.ZIP", 1);
  const CountNode* node = FindCountNode("A.ZIP");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Count, 1);
  EXPECT_EQ(node->LastTime, "10:02");
  EXPECT_EQ(FindCountNode("B.ZIP"), nullptr);
  // The empty name, which a damaged log line gives, is no exception.
  AddDownload("03-14-95", "10:03", "", 1);
  AddDiskFile("", "95/03/02");
  AddDownload("03-14-95", "10:04", "K.ZIP", 1);
  AddDownload("03-14-95", "10:05", "", 1);
  ASSERT_NE(FindCountNode(""), nullptr);
  EXPECT_EQ(CountStoreSize(), 2u);
}

}  // namespace

namespace {

// The read-ahead hints touch nothing a lookup answers: not on an empty store,
// not for names the store lacks or longer than a name, not for present ones.
TEST_F(CountStoreTest, HintsChangeNothing) {
  const std::string names[] = {"", "A.ZIP", "GONE.ZIP", "A-NAME-LONGER-THAN-TWELVE.ZIP"};
  for (const std::string& name : names) CountEntryHint(CountSlotHint(name));
  EXPECT_EQ(CountStoreSize(), 0u);
  AddDiskFile("A.ZIP", "95/03/01");
  AddDownload("03-14-95", "21:07", "A.ZIP", 1);
  AddDownload("03-14-95", "21:07", "GONE.ZIP", 1);
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : names) CountEntryHint(CountSlotHint(name));
  }
  EXPECT_EQ(CountStoreSize(), 1u);
  ASSERT_NE(FindCountNode("A.ZIP"), nullptr);
  EXPECT_EQ(FindCountNode("A.ZIP")->Count, 1);
  EXPECT_EQ(FindCountNode("GONE.ZIP"), nullptr);
  // The hint answers the hash a lookup of the name (cut to 12) starts from.
  EXPECT_EQ(CountSlotHint("A-NAME-LONGER-THAN-TWELVE.ZIP"), CountSlotHint("A-NAME-LONGE"));
}

}  // namespace

namespace {

// The "Memory Available" line drawn for each new name skips its writing while
// the screen still shows it: after every name the screen (cells, cursor,
// colour) must be the one a full drawing gives, whatever came between.
TEST_F(CountStoreTest, MemoryLineLeavesTheScreenOfAFullDrawing) {
  struct Step {
    const char* what;
    void (*between)();
  };
  const Step steps[] = {
      {"nothing", [] {}},
      {"nothing again", [] {}},
      {"a cell of the row written over", [] { WriteAt(9, 12, "#", 14, 1); }},
      {"the cursor moved", [] { GoToXY(5, 6); }},
      {"a blue background", [] { TextBackground(1); }},
      {"back to black", [] { TextBackground(0); }},
      {"another figure", [] { HostFakeMemoryAvailable(123456789); }},
      {"the same figure", [] {}},
      {"another window", [] { SetWindow(3, 12, 70, 18); }},
      {"a window too narrow for the line", [] { SetWindow(3, 12, 30, 18); }},
      {"a window of one row", [] { SetWindow(3, 12, 70, 12); }},
      {"the first window again", [] { SetWindow(2, 11, 76, 19); }},
  };
  SetWindow(2, 11, 76, 19);
  HostFakeMemoryAvailable(5000000);
  int i = 0;
  for (const Step& step : steps) {
    const std::string name = "N" + std::to_string(i++) + ".ZIP";
    AddDiskFile(name, "26/01/02");
    step.between();
    const ScreenState before = Screen();
    AddDownload("01-01-2026", "10:00", name, 1);
    const ScreenState got = Screen();
    Screen() = before;
    GoToXY(2, 2);
    TextColor(10);
    ConsoleWrite("Memory Available: ");
    TextColor(15);
    ConsoleWrite(GroupedNumber(static_cast<double>(HostMemoryAvailable()), 7, 0));
    ConsoleWriteLine(" Bytes");
    const ScreenState& full = Screen();
    EXPECT_EQ(std::memcmp(got.cells, full.cells, sizeof got.cells), 0) << step.what;
    EXPECT_EQ(got.cursor_column, full.cursor_column) << step.what;
    EXPECT_EQ(got.cursor_row, full.cursor_row) << step.what;
    EXPECT_EQ(got.text_attr, full.text_attr) << step.what;
    Screen() = got;
  }
  HostFakeMemoryAvailable(-1);
}

}  // namespace
