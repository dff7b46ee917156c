/*
 * Tests CopyFileSynced in a scratch folder. A 200000-byte file, which needs four 64 KiB reads,
 * must arrive with its bytes, permission bits and modification time. Failing copies must leave any
 * existing target as it was.
 */
#include "host/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "host/host_file.h"
#include "host/host_test_util.h"

namespace {

class FileCopyTest : public HostScratchTest {};

TEST_F(FileCopyTest, CopiesBytesModeAndDate) {
  // Every byte value, and more than one buffer's worth.
  std::string content;
  for (int i = 0; i < 200000; ++i) content += static_cast<char>((i * 7 + i / 256) & 0xFF);
  WriteFile("src.dat", content);
  ASSERT_EQ(chmod(Path("src.dat").c_str(), 0640), 0);
  const struct timespec times[2] = {{700669806, 0}, {700669806, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("src.dat").c_str(), times, 0), 0);

  // With umask 022 the creation mode 0640 is kept whole (0640 & ~022 = 0640), so the test sees the
  // bits the copy asked for.
  const mode_t old_mask = umask(022);
  const int rc = CopyFileSynced(Path("src.dat"), Path("dst.dat"));
  umask(old_mask);
  ASSERT_EQ(rc, kDosOk);
  EXPECT_EQ(ReadFile("dst.dat"), content);
  struct stat st;
  ASSERT_EQ(stat(Path("dst.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_mtime, 700669806);
}

TEST_F(FileCopyTest, FailuresLeaveNothingBehind) {
  WriteFile("src.dat", "abc");
  WriteFile("taken.dat", "keep");
  MakeFolder("folder");
  struct Case {
    const char* from;
    const char* to;
    int want;
  };
  // An existing target fails on O_EXCL and keeps its content. A folder opens but is not a regular
  // file. A missing parent folder fails the create.
  const Case cases[] = {
      {"src.dat", "taken.dat", kDosAccessDenied},
      {"missing.dat", "new1.dat", kDosFileNotFound},
      {"folder", "new2.dat", kDosAccessDenied},
      {"src.dat", "nope/new3.dat", kDosFileNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyFileSynced(Path(c.from), Path(c.to)), c.want) << c.from;
  }
  EXPECT_EQ(ReadFile("taken.dat"), "keep");
  EXPECT_FALSE(Exists("new1.dat"));
  EXPECT_FALSE(Exists("new2.dat"));
}

}  // namespace
