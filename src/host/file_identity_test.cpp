/*
 * Tests HostSameFile on drive C, mapped to a scratch folder holding PCB and GEN. The cases cover
 * DOS spellings, symbolic and hard links, names not yet created, an empty name and an unmapped
 * drive.
 */
#include "host/file_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/host_test_util.h"

namespace {

class FileIdentityTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    MakeFolder("c");
    MakeFolder("c/PCB");
    MakeFolder("c/GEN");
    WriteFile("c/PCB/DOWNLOAD.TXT", "log");
    WriteFile("c/PCB/OTHER.TXT", "log");
    MapDrive('C', "c");
  }
};

TEST_F(FileIdentityTest, OneFileUnderAnyNameAndOnlyThatFile) {
  // The link target is relative to c/GEN, so it points at c/PCB/DOWNLOAD.TXT. The hard link shares
  // that file's inode.
  ASSERT_EQ(symlink("../PCB/DOWNLOAD.TXT", Path("c/GEN/SOFT").c_str()), 0);
  ASSERT_EQ(link(Path("c/PCB/DOWNLOAD.TXT").c_str(), Path("c/GEN/HARD").c_str()), 0);
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\PCB\\DOWNLOAD.TXT", "c:/pcb/download.txt", true},  // DOS spellings
      {"C:\\PCB\\DOWNLOAD.TXT", "C:\\GEN\\SOFT", true},        // a symbolic link
      {"C:\\PCB\\DOWNLOAD.TXT", "C:\\GEN\\HARD", true},        // a hard link
      {"C:\\PCB\\DOWNLOAD.TXT", "C:\\PCB\\OTHER.TXT", false},  // equal bytes, two files
      {"C:\\PCB\\NEW.DB", "c:\\pcb\\new.db", true},            // not there yet
      {"C:\\PCB\\NEW.DB", "C:\\GEN\\NEW.DB", false},           // not there, two folders
      {"C:\\PCB\\NEW.DB", "C:\\PCB\\DOWNLOAD.TXT", false},     // one there, one not
      {"C:\\PCB\\DOWNLOAD.TXT", "", false},
      {"Q:\\PCB\\DOWNLOAD.TXT", "Q:\\PCB\\DOWNLOAD.TXT", false},  // an unmapped drive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostSameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    // Each pair is checked in both orders, so the answer must not depend on which name comes
    // first.
    EXPECT_EQ(HostSameFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

}  // namespace
