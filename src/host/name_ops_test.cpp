#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/host_file.h"
#include "host/host_test_util.h"

namespace {

// Drive C: at c/, with c/Files holding dir1.txt "old" and other.txt "other".
class NameOpsTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    MakeFolder("c");
    MakeFolder("c/Files");
    MakeFolder("c/Files/Sub");
    WriteFile("c/Files/dir1.txt", "old");
    WriteFile("c/Files/other.txt", "other");
    MapDrive('C', "c");
  }

  struct stat Stat(const std::string& rel) const {
    struct stat st = {};
    EXPECT_EQ(stat(Path(rel).c_str(), &st), 0) << rel;
    return st;
  }
};

TEST_F(NameOpsTest, DeleteRemovesFilesOnly) {
  struct Case {
    const char* name;
    int want;
    const char* gone;  // scratch path that no longer exists afterwards
  };
  const Case cases[] = {
      {"C:\\FILES\\DIR1.TXT", kDosOk, "c/Files/dir1.txt"},
      {"C:\\FILES\\DIR1.TXT", kDosFileNotFound, nullptr},
      {"C:\\FILES\\SUB", kDosAccessDenied, nullptr},
      {"C:\\NOPE\\OTHER.TXT", kDosPathNotFound, nullptr},
      {"", kDosFileNotFound, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostDelete(c.name), c.want) << c.name;
    if (c.gone != nullptr) {
      EXPECT_FALSE(Exists(c.gone)) << c.name;
    }
  }
  EXPECT_TRUE(Exists("c/Files/Sub"));
  EXPECT_EQ(ReadFile("c/Files/other.txt"), "other");
  HostFailNth(HostOp::kDelete, 1, kDosAccessDenied);
  EXPECT_EQ(HostDelete("C:\\FILES\\OTHER.TXT"), kDosAccessDenied);
  EXPECT_TRUE(Exists("c/Files/other.txt"));
}

TEST_F(NameOpsTest, RenameNeverReplacesAFile) {
  struct Case {
    const char* from;
    const char* to;
    int want;
  };
  const Case cases[] = {
      {"C:\\FILES\\DIR1.TXT", "C:\\FILES\\OTHER.TXT", kDosAccessDenied},
      {"C:\\FILES\\DIR1.TXT", "C:\\FILES\\other.TXT", kDosAccessDenied},  // any case
      {"C:\\FILES\\DIR1.TXT", "C:\\FILES\\dir1.txt", kDosAccessDenied},   // itself
      {"C:\\FILES\\DIR1.TXT", "C:\\FILES\\SUB", kDosAccessDenied},
      {"C:\\FILES\\MISSING.TXT", "C:\\FILES\\NEW.TXT", kDosFileNotFound},
      {"C:\\FILES\\DIR1.TXT", "C:\\NOPE\\NEW.TXT", kDosPathNotFound},
      {"C:\\NOPE\\DIR1.TXT", "C:\\FILES\\NEW.TXT", kDosPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(HostRename(c.from, c.to), c.want) << c.from << c.to;
  EXPECT_EQ(ReadFile("c/Files/dir1.txt"), "old");
  EXPECT_EQ(ReadFile("c/Files/other.txt"), "other");

  // A successful rename: the source is found in any case, the new name is
  // spelled as given.
  EXPECT_EQ(HostRename("c:\\files\\DIR1.TXT", "C:\\FILES\\Dir1.Bak"), kDosOk);
  EXPECT_FALSE(Exists("c/Files/dir1.txt"));
  EXPECT_EQ(ReadFile("c/Files/Dir1.Bak"), "old");
  // Folders rename too, as under DOS 3 and later.
  EXPECT_EQ(HostRename("C:\\FILES\\SUB", "C:\\FILES\\SUB2"), kDosOk);
  EXPECT_TRUE(Exists("c/Files/SUB2"));

  HostFailNth(HostOp::kRename, 1, kDosPathNotFound);
  EXPECT_EQ(HostRename("C:\\FILES\\OTHER.TXT", "C:\\FILES\\X.TXT"), kDosPathNotFound);
  EXPECT_TRUE(Exists("c/Files/other.txt"));
}

TEST_F(NameOpsTest, ReplaceTakesTheOldFilesNameAndMode) {
  WriteFile("c/Files/DIR1.TXT.$$$", "new");
  ASSERT_EQ(chmod(Path("c/Files/dir1.txt").c_str(), 0640), 0);
  ASSERT_EQ(chmod(Path("c/Files/DIR1.TXT.$$$").c_str(), 0600), 0);
  // The target is named in another case: the old file keeps its spelling.
  EXPECT_EQ(HostReplace("C:\\FILES\\DIR1.TXT.$$$", "C:\\FILES\\DIR1.TXT"), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/dir1.txt"), "new");
  EXPECT_FALSE(Exists("c/Files/DIR1.TXT"));
  EXPECT_FALSE(Exists("c/Files/DIR1.TXT.$$$"));
  EXPECT_EQ(Stat("c/Files/dir1.txt").st_mode & 07777, 0640u);

  // With no old file it is a plain rename.
  WriteFile("c/Files/work.$$$", "w");
  EXPECT_EQ(HostReplace("C:\\FILES\\WORK.$$$", "C:\\FILES\\Fresh.Txt"), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/Fresh.Txt"), "w");

  EXPECT_EQ(HostReplace("C:\\FILES\\MISSING.$$$", "C:\\FILES\\OTHER.TXT"), kDosFileNotFound);
  WriteFile("c/Files/x.$$$", "x");
  EXPECT_EQ(HostReplace("C:\\FILES\\X.$$$", "C:\\FILES\\SUB"), kDosAccessDenied);
  EXPECT_EQ(HostReplace("C:\\FILES\\X.$$$", "C:\\NOPE\\OTHER.TXT"), kDosPathNotFound);
  HostFailNth(HostOp::kReplace, 1, kDosAccessDenied);
  EXPECT_EQ(HostReplace("C:\\FILES\\X.$$$", "C:\\FILES\\OTHER.TXT"), kDosAccessDenied);
  EXPECT_EQ(ReadFile("c/Files/other.txt"), "other");
  EXPECT_EQ(ReadFile("c/Files/x.$$$"), "x");
}

TEST_F(NameOpsTest, ReplaceTakesTheOldFilesOwnerWhereAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  ASSERT_EQ(chown(Path("c/Files/dir1.txt").c_str(), 1234, 5678), 0);
  WriteFile("c/Files/work.$$$", "new");
  EXPECT_EQ(HostReplace("C:\\FILES\\WORK.$$$", "C:\\FILES\\DIR1.TXT"), kDosOk);
  const struct stat st = Stat("c/Files/dir1.txt");
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
}

TEST_F(NameOpsTest, TakeFolderOwnerGivesAFileItsFoldersOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  // The folder belongs to another user and group than the process.
  ASSERT_EQ(chown(Path("c/Files").c_str(), 65534, 65533), 0);
  ASSERT_EQ(chmod(Path("c/Files/dir1.txt").c_str(), 0640), 0);
  EXPECT_EQ(HostTakeFolderOwner("C:\\FILES\\DIR1.TXT"), kDosOk);
  const struct stat st = Stat("c/Files/dir1.txt");
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65533u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Other files of the folder are left alone.
  EXPECT_EQ(Stat("c/Files/other.txt").st_uid, geteuid());
  // A file at the drive's root takes the root folder's owner.
  ASSERT_EQ(chown(Path("c").c_str(), 1234, 5678), 0);
  WriteFile("c/top.txt", "t");
  EXPECT_EQ(HostTakeFolderOwner("C:\\TOP.TXT"), kDosOk);
  EXPECT_EQ(Stat("c/top.txt").st_uid, 1234u);
  EXPECT_EQ(Stat("c/top.txt").st_gid, 5678u);
}

TEST_F(NameOpsTest, TakeFolderOwnerLeavesEverythingElseAlone) {
  struct Case {
    const char* name;
    int want;
  };
  const Case cases[] = {
      {"C:\\FILES\\MISSING.TXT", kDosFileNotFound},
      {"C:\\NOPE\\OTHER.TXT", kDosPathNotFound},
      {"C:\\FILES\\SUB", kDosAccessDenied},
      // Already the folder's (the process made both): nothing to change.
      {"C:\\FILES\\OTHER.TXT", kDosOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostTakeFolderOwner(c.name), c.want) << c.name;
  }
  ASSERT_EQ(symlink("other.txt", Path("c/Files/link.txt").c_str()), 0);
  EXPECT_NE(HostTakeFolderOwner("C:\\FILES\\LINK.TXT"), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/other.txt"), "other");
}

TEST_F(NameOpsTest, LinkOrCopyMakesASecondName) {
  EXPECT_EQ(HostLinkOrCopy("C:\\FILES\\DIR1.TXT", "C:\\FILES\\DIR1.BAK"), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/DIR1.BAK"), "old");
  EXPECT_EQ(Stat("c/Files/DIR1.BAK").st_ino, Stat("c/Files/dir1.txt").st_ino);

  struct Case {
    const char* from;
    const char* to;
    int want;
  };
  const Case cases[] = {
      {"C:\\FILES\\DIR1.TXT", "C:\\FILES\\other.txt", kDosAccessDenied},
      {"C:\\FILES\\DIR1.TXT", "C:\\FILES\\OTHER.TXT", kDosAccessDenied},
      {"C:\\FILES\\MISSING.TXT", "C:\\FILES\\NEW.TXT", kDosFileNotFound},
      {"C:\\FILES\\SUB", "C:\\FILES\\NEW.TXT", kDosAccessDenied},
      {"C:\\FILES\\DIR1.TXT", "C:\\NOPE\\NEW.TXT", kDosPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(HostLinkOrCopy(c.from, c.to), c.want) << c.from << c.to;
  EXPECT_EQ(ReadFile("c/Files/other.txt"), "other");
  EXPECT_FALSE(Exists("c/Files/NEW.TXT"));
  HostFailNth(HostOp::kLink, 1, kDosAccessDenied);
  EXPECT_EQ(HostLinkOrCopy("C:\\FILES\\DIR1.TXT", "C:\\FILES\\DIR1.OLD"), kDosAccessDenied);
  EXPECT_FALSE(Exists("c/Files/DIR1.OLD"));
}

TEST_F(NameOpsTest, LinkOrCopyCopiesAcrossFileSystems) {
  char tmpl[] = "/dev/shm/quibo-host-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no second file system";
  const std::string other = tmpl;
  struct stat a;
  struct stat b;
  if (stat(other.c_str(), &a) != 0 || stat(root_.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    rmdir(other.c_str());
    GTEST_SKIP() << "no second file system";
  }
  SetEnv("QUIBO_DRIVE_D", other);
  EXPECT_EQ(HostLinkOrCopy("C:\\FILES\\DIR1.TXT", "D:\\DIR1.BAK"), kDosOk);
  FILE* f = fopen((other + "/DIR1.BAK").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(fread(buf, 1, sizeof buf, f), 3u);
  fclose(f);
  EXPECT_EQ(std::string(buf), "old");
  unlink((other + "/DIR1.BAK").c_str());
  rmdir(other.c_str());
}

}  // namespace
