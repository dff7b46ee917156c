// The download pass on one thread and on two: the same board run both ways
// must leave every file with the same bytes (the database, every DIR file and
// its backup, the bulletins, the web page, the caller log), but for the
// clock's minutes in the texts that show when the run was.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "support/scratch_folder.h"

namespace {

// Every "HH:MM" turned into "--:--": the minute a run started, which the
// bulletins, the page and the caller log show, may differ between two runs.
std::string MaskClock(std::string text) {
  auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
  for (size_t i = 0; i + 5 <= text.size(); ++i) {
    if (digit(i) && digit(i + 1) && text[i + 2] == ':' && digit(i + 3) && digit(i + 4)) {
      text.replace(i, 5, "--:--");
    }
  }
  return text;
}

// Files whose texts show the run's clock: the caller log, the bulletins and
// the web page. Every other file is compared as it is.
bool ShowsTheClock(const std::string& path) {
  for (const char* part : {"CALLER", "BLT", "RECENT", ".HTM"}) {
    if (path.find(part) != std::string::npos) return true;
  }
  return false;
}

struct ThreadCase {
  const char* name;
  std::vector<std::string> options;
  std::string one;  // QUIBO_THREADS of the first run ("": the machine's choice)
  std::string two;
};

TEST(TwoThreadsTest, OneAndTwoThreadsWriteTheSameBytes) {
  const ThreadCase cases[] = {
      {"a small board", {"--size", "small", "--seed", "31", "--paths", "dos"}, "1", "2"},
      {"recent lists and page, sorted log",
       {"--seed", "32", "--paths", "dos", "--order", "sorted", "--recent-blt", "--html",
        "--recent-days", "3650"},
       "1",
       "2"},
      {"a log of over 4 MiB, two threads by the machine's choice",
       {"--size", "small", "--seed", "33", "--paths", "dos", "--log-lines", "90000",
        "--recent-blt"},
       "1",
       ""},
  };
  TestBoards boards;
  for (const ThreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard first;
    ASSERT_TRUE(boards.Make(c.options, &first));
    ScratchFolder copy_folder("quibo-threads");
    TestBoard second;
    std::string error;
    ASSERT_TRUE(CopyBoard(first, copy_folder.root(), &second, &error)) << error;
    // Set whatever the tests' own environment says.
    first.env.push_back("QUIBO_THREADS=" + c.one);
    second.env.push_back("QUIBO_THREADS=" + c.two);

    for (int night = 0; night < 2; ++night) {
      const TimedRun a = RunQuibo(first, {"/NEW"});
      const TimedRun b = RunQuibo(second, {"/NEW"});
      ASSERT_EQ(a.result.exit_code, 0) << a.result.output;
      ASSERT_EQ(b.result.exit_code, 0) << b.result.output;
      if (!a.SameDay() || !b.SameDay() || a.before.date < b.after.date) {
        GTEST_SKIP() << "the runs crossed midnight";
      }
      const std::map<std::string, std::string> left = SnapshotFiles(first.drive_c);
      const std::map<std::string, std::string> right = SnapshotFiles(second.drive_c);
      ASSERT_EQ(left.size(), right.size());
      for (const auto& [path, bytes] : left) {
        const auto other = right.find(path);
        ASSERT_NE(other, right.end()) << path;
        if (ShowsTheClock(path)) {
          EXPECT_EQ(MaskClock(bytes), MaskClock(other->second)) << path;
        } else {
          EXPECT_TRUE(bytes == other->second) << path << " differs";
        }
      }
    }
  }
}

}  // namespace
