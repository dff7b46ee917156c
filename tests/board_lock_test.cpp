// Whole runs of the built quibo binary on a board another run is working on:
// the board's lock keeps the second run off until the first has finished,
// and a run that finds the board busy for longer names the lock file and the
// other run and changes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

constexpr int kBoardBusyExit = 93;

class BoardLockRunTest : public testing::Test {
 protected:
  bool Make(const std::vector<std::string>& options, TestBoard* board, ModelBoard* model) {
    return boards_.Make(options, board, model);
  }
  TestBoards boards_;
};

// The lock file beside the database, held by this test process as another
// run would hold it, with `pid_text` as the holder's process id.
struct HeldLock {
  int fd = -1;
  explicit HeldLock(const std::string& path, const std::string& pid_text) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ADD_FAILURE() << "cannot lock " << path;
      return;
    }
    if (write(fd, pid_text.data(), pid_text.size()) != static_cast<ssize_t>(pid_text.size())) {
      ADD_FAILURE() << "cannot write " << path;
    }
  }
  ~HeldLock() {
    if (fd >= 0) close(fd);
  }
};

TEST_F(BoardLockRunTest, BusyBoardEndsTheRunNamingTheLockAndChangingNothing) {
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "131"}, &board, &model));
  const std::string lock_path = board.Host(model.config.outfile) + ".LCK";
  HeldLock held(lock_path, "4321\n");
  const std::map<std::string, std::string> before = SnapshotFiles(board.root);

  const TimedRun run = RunQuibo(board, {"/NEW"});
  EXPECT_EQ(run.result.exit_code, kBoardBusyExit) << run.result.output;
  EXPECT_NE(run.result.output.find("Another run (process 4321) is working on this board: "
                                   "lock file " +
                                   lock_path),
            std::string::npos)
      << run.result.output;
  EXPECT_EQ(SnapshotFiles(board.root), before) << "a run that found the board busy changed it";

  // A preview writes nothing and takes no lock.
  const TimedRun preview = RunQuibo(board, {"/NEW", "/PREVIEW"});
  EXPECT_EQ(preview.result.exit_code, 0) << preview.result.output;
}

// Two runs started together, again and again: the second waits for the
// first, so the board ends as one run leaves it (the second run, with the
// download pass done, retags the DIR files with the same database) and no
// DIR file is ever emptied or mixed.
TEST_F(BoardLockRunTest, TwoRunsStartedTogetherLeaveTheBoardAsOneRunDoes) {
  TestBoard original;
  ModelBoard model;
  ASSERT_TRUE(Make({"--size", "small", "--seed", "132", "--paths", "dos"}, &original, &model));

  auto copy = [&](TestBoard* board) {
    char pattern[] = "/tmp/qlXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string error;
    ASSERT_TRUE(CopyBoard(original, pattern, board, &error)) << error;
    boards_.Keep(*board);
  };
  // What the board holds after a run, but for the file every run adds to
  // (the caller log), with the minute the run started masked.
  auto outputs = [&](const TestBoard& board) {
    std::map<std::string, std::string> files = SnapshotFiles(board.root);
    for (auto it = files.begin(); it != files.end();) {
      if (board.root + "/" + it->first == board.Host(model.caller_log_path)) {
        it = files.erase(it);
      } else {
        it->second = MaskTimesOfDay(it->second);
        ++it;
      }
    }
    return files;
  };

  TestBoard single;
  copy(&single);
  const TimedRun reference = RunQuibo(single);
  ASSERT_EQ(reference.result.exit_code, 0) << reference.result.output;
  const std::map<std::string, std::string> expected = outputs(single);

  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    TestBoard board;
    copy(&board);
    StartedProcess runs[2];
    for (StartedProcess& run : runs) {
      ASSERT_TRUE(StartProcess({QuiboBinary(), board.config_arg}, board.env, "", -1, &run));
    }
    const LocalMoment before = Now();
    ProcessResult results[2];
    for (int i = 0; i < 2; ++i) results[i] = FinishProcess(&runs[i]);
    for (const ProcessResult& result : results) {
      EXPECT_TRUE(result.exit_code == 0 || result.exit_code == kBoardBusyExit)
          << "round " << round << ": " << result.output;
    }
    EXPECT_TRUE(results[0].exit_code == 0 || results[1].exit_code == 0) << "round " << round;
    // Date-bearing texts differ across midnight: such a round is not compared.
    auto same_day = [](const ModelDate& a, const ModelDate& b) { return !(a < b) && !(b < a); };
    if (!same_day(Now().date, before.date) || !same_day(before.date, reference.after.date))
      continue;
    const std::map<std::string, std::string> actual = outputs(board);
    ASSERT_EQ(actual.size(), expected.size()) << "round " << round;
    for (const auto& [name, bytes] : expected) {
      const auto found = actual.find(name);
      ASSERT_NE(found, actual.end()) << "round " << round << ": " << name << " is missing";
      EXPECT_TRUE(SameBytes("round " + std::to_string(round) + ": " + name, bytes, found->second));
    }
  }
}

}  // namespace
