/*
 * Tests the fault seam directly through HostFaultCheck and through the file operations it guards.
 * Each case arms a fault and records what the following calls answer.
 */
#include "host/host_fault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_file.h"
#include "host/host_test_util.h"

namespace {

// The seam state is global, so it is reset on both sides of each test to keep armed faults from
// carrying over.
class HostFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { HostResetFaults(); }
  void TearDown() override { HostResetFaults(); }
};

TEST_F(HostFaultTest, ArmedFaultFailsTheChosenCalls) {
  struct Case {
    int calls_before;  // calls made before arming
    int nth;
    int times;
    std::vector<int> want;  // answers of the calls after arming
  };
  // Arming when the count is c makes call c + nth the first to fail. With 4 calls before and nth
  // 2, calls 5, 6 and 7 answer 0, 5 and 0.
  const Case cases[] = {
      {0, 1, 1, {5, 0, 0}},           {0, 3, 1, {0, 0, 5, 0, 0}}, {0, 2, 2, {0, 5, 5, 0, 0}},
      {0, 2, -1, {0, 5, 5, 5, 5, 5}}, {0, 0, 1, {5, 0}},  // nth below 1 means the next call
      {0, 1, 0, {0, 0, 0}},                               // zero times arms nothing
      {4, 2, 1, {0, 5, 0}},  // counting starts at the arming, not at the reset
  };
  for (const Case& c : cases) {
    HostResetFaults();
    for (int i = 0; i < c.calls_before; ++i) EXPECT_EQ(HostFaultCheck(HostOp::kRead), 0);
    HostFailNth(HostOp::kRead, c.nth, 5, c.times);
    std::vector<int> got;
    for (size_t i = 0; i < c.want.size(); ++i) got.push_back(HostFaultCheck(HostOp::kRead));
    EXPECT_EQ(got, c.want) << "nth " << c.nth << " times " << c.times;
  }
}

TEST_F(HostFaultTest, FaultsAndCountsAreKeptPerOperation) {
  HostFailNth(HostOp::kOpen, 1, kDosPathNotFound);
  EXPECT_EQ(HostFaultCheck(HostOp::kCreate), 0);
  EXPECT_EQ(HostFaultCheck(HostOp::kCreate), 0);
  EXPECT_EQ(HostFaultCheck(HostOp::kOpen), kDosPathNotFound);
  EXPECT_EQ(HostCallCount(HostOp::kCreate), 2);
  EXPECT_EQ(HostCallCount(HostOp::kOpen), 1);
  EXPECT_EQ(HostCallCount(HostOp::kRead), 0);
}

TEST_F(HostFaultTest, ReArmingReplacesAndResetDisarms) {
  HostFailNth(HostOp::kSeek, 1, 5, -1);
  // Re-arming replaces the earlier fault: the forever fault from call 1 is gone, so call 1 passes
  // and only call 2 fails, with 6.
  HostFailNth(HostOp::kSeek, 2, 6, 1);
  EXPECT_EQ(HostFaultCheck(HostOp::kSeek), 0);
  EXPECT_EQ(HostFaultCheck(HostOp::kSeek), 6);
  HostFailNth(HostOp::kSeek, 1, 5, -1);
  HostDiskFullAfter(1);
  HostResetFaults();
  EXPECT_EQ(HostCallCount(HostOp::kSeek), 0);
  EXPECT_EQ(HostFaultCheck(HostOp::kSeek), 0);
  EXPECT_EQ(HostFaultCheck(HostOp::kWrite), 0);
  EXPECT_FALSE(HostDiskFull());
}

class HostFaultFileTest : public HostScratchTest {};

TEST_F(HostFaultFileTest, OperationsAnswerTheArmedError) {
  WriteFile("a.txt", "abc");
  int h = 7;
  HostFailNth(HostOp::kOpen, 1, kDosAccessDenied);
  EXPECT_EQ(HostOpen(Path("a.txt"), 0, &h), kDosAccessDenied);
  // HostOpen sets the handle to -1 before its fault check, so the 7 placed here is overwritten.
  EXPECT_EQ(h, -1);
  ASSERT_EQ(HostOpen(Path("a.txt"), 2, &h), kDosOk);  // the fault was for one call only

  char buf[8];
  int32_t got = 9;
  HostFailNth(HostOp::kRead, 1, kDosAccessDenied, 2);
  EXPECT_EQ(HostRead(h, buf, 3, &got), kDosAccessDenied);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(HostRead(h, buf, 3, &got), kDosAccessDenied);
  EXPECT_EQ(HostRead(h, buf, 3, &got), kDosOk);
  EXPECT_EQ(got, 3);
  // Failed calls are counted too: two failed reads and one good one make 3.
  EXPECT_EQ(HostCallCount(HostOp::kRead), 3);

  int32_t written = 9;
  HostFailNth(HostOp::kWrite, 1, kDosBadHandle);
  EXPECT_EQ(HostWrite(h, "xyz", 3, &written), kDosBadHandle);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(HostClose(h), kDosOk);
  EXPECT_EQ(ReadFile("a.txt"), "abc");  // the failed write stored nothing
}

TEST_F(HostFaultFileTest, DiskFullWritesStoreNothingFromTheNthWriteOn) {
  int h = -1;
  ASSERT_EQ(HostCreate(Path("out.dat"), &h), kDosOk);
  int32_t written = -1;
  ASSERT_EQ(HostWrite(h, "ab", 2, &written), kDosOk);
  // The first write was call 1, so HostDiskFullAfter(2) cuts writes from call 3 on. "cd" is still
  // stored, while "ef" and "gh" report success with 0 bytes.
  HostDiskFullAfter(2);
  EXPECT_EQ(HostWrite(h, "cd", 2, &written), kDosOk);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(HostWrite(h, "ef", 2, &written), kDosOk);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(HostWrite(h, "gh", 2, &written), kDosOk);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(HostClose(h), kDosOk);
  EXPECT_EQ(ReadFile("out.dat"), "abcd");
}

}  // namespace
