#include "host/board_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/clock.h"
#include "host/host_file.h"

namespace {

class BoardLockTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qbl_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Waits pass on the fake clock: a busy lock is given up at once.
    HostUseFakeClock(LocalDateTime{2026, 12, 13, 4, 0, 0, 0});
  }
  void TearDown() override {
    HostUseRealClock();
    std::filesystem::remove_all(root_);
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string root_;
};

TEST_F(BoardLockTest, SecondHolderWaitsThenGetsBusyWithTheFirstHoldersPid) {
  BoardLock first;
  long holder = -1;
  ASSERT_EQ(HostLockBoard(Path("Q.DB.LCK"), 3000, &first, &holder), kDosOk);
  EXPECT_EQ(Read(Path("Q.DB.LCK")), std::to_string(getpid()) + "\n");

  // flock locks belong to open files: a second open in this process is
  // refused as another process would be.
  BoardLock second;
  const int64_t slept_before = HostFakeSleptMs();
  EXPECT_EQ(HostLockBoard(Path("Q.DB.LCK"), 3000, &second, &holder), kDosLockViolation);
  EXPECT_EQ(holder, static_cast<long>(getpid()));
  EXPECT_EQ(second.fd, -1);
  const int64_t waited = HostFakeSleptMs() - slept_before;
  EXPECT_GE(waited, 3000);
  EXPECT_LE(waited, 3100);

  // Once the first lets go, the lock is free again.
  HostUnlockBoard(&first);
  EXPECT_EQ(first.fd, -1);
  EXPECT_EQ(HostLockBoard(Path("Q.DB.LCK"), 0, &second, &holder), kDosOk);
  HostUnlockBoard(&second);
}

// A lock file that says nothing (a run killed before writing its id, or a
// file made by hand) still locks; the busy answer then names no process.
TEST_F(BoardLockTest, StaleTextIsReplacedAndAnEmptyFileNamesNoHolder) {
  { std::ofstream(Path("STALE.LCK")) << "999999\n"; }
  BoardLock lock;
  long holder = -1;
  ASSERT_EQ(HostLockBoard(Path("STALE.LCK"), 0, &lock, &holder), kDosOk);
  EXPECT_EQ(Read(Path("STALE.LCK")), std::to_string(getpid()) + "\n");
  ASSERT_EQ(truncate(Path("STALE.LCK").c_str(), 0), 0);
  BoardLock other;
  EXPECT_EQ(HostLockBoard(Path("STALE.LCK"), 0, &other, &holder), kDosLockViolation);
  EXPECT_EQ(holder, 0);
  HostUnlockBoard(&lock);
}

// Anything but a regular file of its own at the name is refused at once: no
// write through a link, no hang on a FIFO.
TEST_F(BoardLockTest, LinksAndSpecialFilesAreRefused) {
  { std::ofstream(Path("OUTSIDE")) << "keep me\n"; }
  ASSERT_EQ(symlink(Path("OUTSIDE").c_str(), Path("SYM.LCK").c_str()), 0);
  ASSERT_EQ(link(Path("OUTSIDE").c_str(), Path("HARD.LCK").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("FIFO.LCK").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(Path("DIR.LCK").c_str(), 0755), 0);
  for (const char* name : {"SYM.LCK", "HARD.LCK", "FIFO.LCK", "DIR.LCK"}) {
    BoardLock lock;
    long holder = -1;
    EXPECT_EQ(HostLockBoard(Path(name), 0, &lock, &holder), kDosAccessDenied) << name;
    EXPECT_EQ(lock.fd, -1) << name;
  }
  EXPECT_EQ(Read(Path("OUTSIDE")), "keep me\n");
  BoardLock lock;
  long holder = -1;
  EXPECT_EQ(HostLockBoard(Path("NOFOLDER/Q.LCK"), 0, &lock, &holder), kDosPathNotFound);
}

}  // namespace
