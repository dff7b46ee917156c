// A run killed while finishing its download pass, between the steps that
// change the database and the configuration file's stamp: the next run must
// leave the board exactly as an uninterrupted run leaves it. The killed
// states are laid out by hand (a kill at a random moment rarely lands between
// two renames): the ready database beside the old one, with the configuration
// file stamped or not yet stamped.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

namespace fs = std::filesystem;

const char kDatabase[] = "PCB/QUIBO.DB";
const char kBulletin[] = "PCB/GEN/HOTFILES";
const char kConfig[] = "PCB/QUIBO.CFG";
const char kCallerLog[] = "PCB/MAIN/CALLER";

// Every file of the board (SnapshotFiles) but the caller log (relative path
// -> bytes), the time of day in the bulletin's second line masked.
std::map<std::string, std::string> BoardFiles(const TestBoard& board) {
  std::map<std::string, std::string> files = SnapshotFiles(board.drive_c);
  files.erase(kCallerLog);
  files.erase("board.env");  // the env names its own folder
  const auto bulletin = files.find(kBulletin);
  if (bulletin != files.end()) bulletin->second = MaskTimesOfDay(bulletin->second);
  return files;
}

std::string File(const TestBoard& board, const std::string& relative) {
  return board.drive_c + "/" + relative;
}

struct InterruptCase {
  const char* name;
  bool second_night;  // the database already holds a first night's records
  bool stamped;       // the killed run had stamped the configuration file
};

class InterruptedPassTest : public testing::TestWithParam<InterruptCase> {
 protected:
  bool Make(TestBoard* board) {
    return boards_.Make(
        {"--paths", "dos", "--size", "small", "--seed", "5", "--config-date", "yesterday"}, board);
  }

  TestBoards boards_;
};

TEST_P(InterruptedPassTest, NextRunEndsAsAnUninterruptedRun) {
  const InterruptCase& c = GetParam();
  TestBoard reference;
  TestBoard killed;
  ASSERT_TRUE(Make(&reference));
  ASSERT_TRUE(Make(&killed));
  const time_t yesterday = time(nullptr) - 24 * 60 * 60;
  if (c.second_night) {
    for (const TestBoard* board : {&reference, &killed}) {
      const TimedRun first = RunQuibo(*board);
      ASSERT_EQ(first.result.exit_code, 0) << first.result.output;
      ASSERT_TRUE(SetModTime(File(*board, kConfig), yesterday));
    }
  }

  const TimedRun night = RunQuibo(reference);
  ASSERT_EQ(night.result.exit_code, 0) << night.result.output;
  if (!night.SameDay()) GTEST_SKIP() << "the run crossed midnight";

  // The killed run had written its bulletin and its complete database under
  // the ready name, with the time it gives the configuration file's stamp.
  const time_t stamp = static_cast<time_t>(ModTimeNs(File(reference, kDatabase)) / 1000000000);
  ASSERT_EQ(ModTimeNs(File(reference, kConfig)) / 1000000000, stamp);
  const std::string ready = File(killed, kDatabase) + ".NEW";
  ASSERT_TRUE(WriteFileBytes(ready, ReadFileBytes(File(reference, kDatabase))));
  ASSERT_TRUE(SetModTime(ready, stamp));
  ASSERT_TRUE(WriteFileBytes(File(killed, kBulletin), ReadFileBytes(File(reference, kBulletin))));
  if (c.stamped) {
    ASSERT_TRUE(SetModTime(File(killed, kConfig), stamp));
  }

  const TimedRun next = RunQuibo(killed);
  ASSERT_EQ(next.result.exit_code, 0) << next.result.output;
  EXPECT_NE(next.result.output.find(c.stamped ? "Installed " : "Deleted "), std::string::npos)
      << next.result.output;

  const std::map<std::string, std::string> expected = BoardFiles(reference);
  const std::map<std::string, std::string> actual = BoardFiles(killed);
  for (const auto& [name, bytes] : expected) {
    ASSERT_EQ(actual.count(name), 1u) << name << " is missing";
    EXPECT_TRUE(SameBytes(name, bytes, actual.at(name)));
  }
  for (const auto& [name, bytes] : actual) {
    EXPECT_EQ(expected.count(name), 1u) << name << " was left";
  }
}

INSTANTIATE_TEST_SUITE_P(Kills, InterruptedPassTest,
                         testing::Values(InterruptCase{"FirstNightBeforeTheStamp", false, false},
                                         InterruptCase{"FirstNightAfterTheStamp", false, true},
                                         InterruptCase{"SecondNightBeforeTheStamp", true, false},
                                         InterruptCase{"SecondNightAfterTheStamp", true, true}),
                         [](const testing::TestParamInfo<InterruptCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
