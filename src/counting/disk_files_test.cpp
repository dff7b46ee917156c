#include "counting/disk_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DiskFileTableTest : public testing::Test {
 protected:
  void SetUp() override { ResetDiskFiles(); }
  void TearDown() override { ResetDiskFiles(); }
};

// Enough names to make the index grow several times; every name added again
// later (as a folder scanned later lists it) must answer with its last entry.
TEST_F(DiskFileTableTest, ManyNamesLatestEntryWinsAcrossGrowth) {
  constexpr int kNames = 5000;
  auto name = [](int i) { return "F" + std::to_string(i) + ".ZIP"; };
  for (int i = 0; i < kNames / 2; ++i) AddDiskFile(name(i), "01/01/01");
  ReserveDiskFiles(kNames);  // room made in the middle: nothing found so far is lost
  const DiskFileEntry* first = &DiskFileList.entries.front();
  for (int i = kNames / 2; i < kNames; ++i) AddDiskFile(name(i), "01/01/01");
  for (int i = 0; i < kNames; i += 7) AddDiskFile(name(i), "02/02/02");
  EXPECT_NE(FindDiskFile(name(1)), nullptr);
  EXPECT_EQ(first, &DiskFileList.entries.front()) << "the reserved room was not used";
  for (int i = 0; i < kNames; ++i) {
    const DiskFileEntry* entry = FindDiskFile(name(i));
    ASSERT_NE(entry, nullptr) << name(i);
    EXPECT_EQ(entry->Name, name(i));
    EXPECT_EQ(entry->DiskDate, i % 7 == 0 ? "02/02/02" : "01/01/01") << name(i);
  }
  EXPECT_EQ(DiskFileList.entries.size(), static_cast<size_t>(kNames + (kNames + 6) / 7));
  for (const char* absent : {"F5000.ZIP", "f1.zip", "F1.ZI", "", "F1.ZIP "}) {
    EXPECT_EQ(FindDiskFile(absent), nullptr) << absent;
  }
}

TEST_F(DiskFileTableTest, EmptyTableFindsNothing) {
  EXPECT_EQ(FindDiskFile("A.ZIP"), nullptr);
  EXPECT_EQ(FindDiskFile(""), nullptr);
}

}  // namespace
