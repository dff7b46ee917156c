/*
 * Tests the host name operations against a scratch tree mapped as drive C:. Most tests run a table
 * of DOS names with the DOS code each must give, in order, then check that the files they must not
 * touch still hold their text. HostFailNth makes an operation answer an injected code before
 * touching the disk. Tests that give files to other owners skip unless run as root, and the
 * cross-file-system copy skips when no second file system is found.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "host/host_file.h"
#include "host/host_test_util.h"

namespace {

// Drive C: at c/, with c/Files holding dir1.txt "old" and other.txt "other".
class NameOpsTest : public HostScratchTest {
 protected:
  // The folders must exist before any name is resolved, since resolution checks that the drive
  // root is a folder.
  void SetUp() override {
    HostScratchTest::SetUp();
    MakeFolder("c");
    MakeFolder("c/Files");
    MakeFolder("c/Files/Sub");
    WriteFile("c/Files/dir1.txt", "old");
    WriteFile("c/Files/other.txt", "other");
    // Only sets QUIBO_DRIVE_C to the scratch folder c; HostScratchTest puts the variable back
    // after the test.
    MapDrive('C', "c");
  }

  // A failed stat is recorded as a test failure and gives a zeroed struct, so later comparisons
  // fail instead of reading leftover values.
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
  // Rows run in order: the second relies on the first having deleted dir1.txt, so the same name
  // then gives kDosFileNotFound; an empty name fails in resolution.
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
  // The next delete answers kDosAccessDenied from HostFaultCheck before resolving, so other.txt
  // stays.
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
  // Every row must fail: the target resolves in any case to an existing entry (even the source
  // itself), or a folder on the way or the source is missing.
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
  // The lower-case source name resolves to dir1.txt; the target has no entry, so it keeps the
  // spelling Dir1.Bak.
  EXPECT_FALSE(Exists("c/Files/dir1.txt"));
  EXPECT_EQ(ReadFile("c/Files/Dir1.Bak"), "old");
  // Folders rename too, as under DOS 3 and later.
  EXPECT_EQ(HostRename("C:\\FILES\\SUB", "C:\\FILES\\SUB2"), kDosOk);
  // A folder goes through the no-replace rename without the hard-link step, which is used for
  // files only.
  EXPECT_TRUE(Exists("c/Files/SUB2"));

  // An injected kDosPathNotFound is answered as is, and other.txt is not moved.
  HostFailNth(HostOp::kRename, 1, kDosPathNotFound);
  EXPECT_EQ(HostRename("C:\\FILES\\OTHER.TXT", "C:\\FILES\\X.TXT"), kDosPathNotFound);
  EXPECT_TRUE(Exists("c/Files/other.txt"));
}

TEST_F(NameOpsTest, ReplaceTakesTheOldFilesNameAndMode) {
  WriteFile("c/Files/DIR1.TXT.$$$", "new");
  // The two modes differ so that the check below tells the old file's 0640 from the work file's
  // 0600.
  ASSERT_EQ(chmod(Path("c/Files/dir1.txt").c_str(), 0640), 0);
  ASSERT_EQ(chmod(Path("c/Files/DIR1.TXT.$$$").c_str(), 0600), 0);
  // The target is named in another case: the old file keeps its spelling.
  EXPECT_EQ(HostReplace("C:\\FILES\\dir1.txt.$$$", "C:\\FILES\\DIR1.TXT"), kDosOk);
  // DIR1.TXT resolves to the existing dir1.txt, so the rename lands on the old spelling and no
  // upper-case file appears.
  EXPECT_EQ(ReadFile("c/Files/dir1.txt"), "new");
  EXPECT_FALSE(Exists("c/Files/DIR1.TXT"));
  EXPECT_FALSE(Exists("c/Files/DIR1.TXT.$$$"));
  EXPECT_EQ(Stat("c/Files/dir1.txt").st_mode & 07777, 0640u);

  // With no old file it is a plain rename.
  WriteFile("c/Files/work.$$$", "w");
  // With no old file the stat fails, no owner or mode is copied, and the work file is just renamed
  // to the given spelling.
  EXPECT_EQ(HostReplace("C:\\FILES\\WORK.$$$", "C:\\FILES\\Fresh.Txt"), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/Fresh.Txt"), "w");

  EXPECT_EQ(HostReplace("C:\\FILES\\MISSING.$$$", "C:\\FILES\\OTHER.TXT"), kDosFileNotFound);
  WriteFile("c/Files/x.$$$", "x");
  // A folder at the target is not a regular file, so the replace is refused and x.$$$ stays for
  // the next rows.
  EXPECT_EQ(HostReplace("C:\\FILES\\X.$$$", "C:\\FILES\\SUB"), kDosAccessDenied);
  EXPECT_EQ(HostReplace("C:\\FILES\\X.$$$", "C:\\NOPE\\OTHER.TXT"), kDosPathNotFound);
  // The injected failure leaves both x.$$$ and other.txt as they were.
  HostFailNth(HostOp::kReplace, 1, kDosAccessDenied);
  EXPECT_EQ(HostReplace("C:\\FILES\\X.$$$", "C:\\FILES\\OTHER.TXT"), kDosAccessDenied);
  EXPECT_EQ(ReadFile("c/Files/other.txt"), "other");
  EXPECT_EQ(ReadFile("c/Files/x.$$$"), "x");
}

TEST_F(NameOpsTest, ReplaceTakesTheOldFilesOwnerWhereAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  // Numeric IDs are used directly; they need no user or group entries to exist.
  ASSERT_EQ(chown(Path("c/Files/dir1.txt").c_str(), 1234, 5678), 0);
  WriteFile("c/Files/work.$$$", "new");
  // The new file's owner and group are set from the old file's before the rename.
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
  // A missing file fails to open, a folder is not a regular file, and a file already matching its
  // folder is left unchanged.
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
  // The link is opened with O_NOFOLLOW, so any failing code is accepted; the file it points at
  // stays unchanged.
  EXPECT_NE(HostTakeFolderOwner("C:\\FILES\\LINK.TXT"), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/other.txt"), "other");
}

TEST_F(NameOpsTest, LinkOrCopyMakesASecondName) {
  EXPECT_EQ(HostLinkOrCopy("C:\\FILES\\DIR1.TXT", "C:\\FILES\\DIR1.BAK"), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/DIR1.BAK"), "old");
  // A hard link, not a copy: both names share one inode.
  EXPECT_EQ(Stat("c/Files/DIR1.BAK").st_ino, Stat("c/Files/dir1.txt").st_ino);

  struct Case {
    const char* from;
    const char* to;
    int want;
  };
  // A target that exists in either letter case is refused before any link is tried.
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
  // /dev/shm is used as a likely second file system; the test skips when it cannot make a folder
  // there.
  if (mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no second file system";
  const std::string other = tmpl;
  struct stat a;
  struct stat b;
  // The same st_dev means one file system, where a link would succeed and the copy path would not
  // run.
  if (stat(other.c_str(), &a) != 0 || stat(root_.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    rmdir(other.c_str());
    GTEST_SKIP() << "no second file system";
  }
  // SetEnv puts the variable back after the test, but the folder and the copy are removed by hand
  // below.
  SetEnv("QUIBO_DRIVE_D", other);
  // link fails with EXDEV across file systems, so CopyFileSynced makes the second name.
  EXPECT_EQ(HostLinkOrCopy("C:\\FILES\\DIR1.TXT", "D:\\DIR1.BAK"), kDosOk);
  FILE* f = fopen((other + "/DIR1.BAK").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  // The zeroed 8-byte buffer holds the 3 bytes read with a terminating zero after them, for the
  // string comparison.
  EXPECT_EQ(fread(buf, 1, sizeof buf, f), 3u);
  fclose(f);
  EXPECT_EQ(std::string(buf), "old");
  unlink((other + "/DIR1.BAK").c_str());
  rmdir(other.c_str());
}

}  // namespace

namespace {

// Creates c/Files/dir1.txt.$$$ as a work file holding `text`; its identity in *id.
void MakeWork(const std::string& text, HostFileId* id) {
  int h = -1;
  // ASSERT_ in a void helper only returns from the helper; the calling test goes on, so callers
  // see a failure but not an early stop.
  ASSERT_EQ(HostCreateWork("C:\\FILES\\dir1.txt.$$$", &h, id), kDosOk);
  int32_t written = 0;
  ASSERT_EQ(HostWrite(h, text.data(), static_cast<int32_t>(text.size()), &written), kDosOk);
  ASSERT_EQ(HostClose(h), kDosOk);
}

TEST_F(NameOpsTest, CreateWorkRefusesAnythingButAStaleFileAtItsName) {
  WriteFile("outside", "private");
  ASSERT_EQ(chmod(Path("outside").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::function<void()> plant;  // puts something at c/Files/dir1.txt.$$$
    int want;
  };
  const std::string work = Path("c/Files/dir1.txt.$$$");
  // Each row plants something at the work name, then cleanup at the end of the loop removes it
  // before the next row.
  const Case cases[] = {
      {"nothing there", [] {}, kDosOk},
      {"a stale work file", [this] { WriteFile("c/Files/dir1.txt.$$$", "stale"); }, kDosOk},
      {"a link to a private file",
       [&] { ASSERT_EQ(symlink(Path("outside").c_str(), work.c_str()), 0); }, kDosAccessDenied},
      {"a link that leads nowhere",
       [&] { ASSERT_EQ(symlink(Path("nowhere").c_str(), work.c_str()), 0); }, kDosAccessDenied},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(work.c_str(), 0644), 0); }, kDosAccessDenied},
      {"a folder", [&] { ASSERT_EQ(mkdir(work.c_str(), 0755), 0); }, kDosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    int h = -1;
    HostFileId id;
    EXPECT_EQ(HostCreateWork("C:\\FILES\\dir1.txt.$$$", &h, &id), c.want);
    struct stat st = {};
    // lstat inspects the link itself, not what it points at.
    ASSERT_EQ(lstat(work.c_str(), &st), 0);
    if (c.want == kDosOk) {
      EXPECT_GE(h, 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_size, 0);
      EXPECT_EQ(id.device, static_cast<uint64_t>(st.st_dev));
      EXPECT_EQ(id.inode, static_cast<uint64_t>(st.st_ino));
      HostClose(h);
    } else {
      EXPECT_EQ(h, -1);
      // A refused create leaves the planted link, FIFO or folder in place.
      EXPECT_FALSE(S_ISREG(st.st_mode)) << "the thing at the name stays";
    }
    // The private file is neither written through a link nor given another mode.
    EXPECT_EQ(ReadFile("outside"), "private");
    EXPECT_EQ(Stat("outside").st_mode & 07777, 0600u);
    if (S_ISDIR(st.st_mode)) {
      rmdir(work.c_str());
    } else {
      unlink(work.c_str());
    }
  }
}

TEST_F(NameOpsTest, ReplaceWorkRenamesOnlyTheFileThisRunCreated) {
  WriteFile("outside", "private");
  const std::string work = Path("c/Files/dir1.txt.$$$");
  struct Case {
    const char* what;
    std::function<void()> swap;  // what happens between the write and the rename
    int want;
  };
  // Each row makes a fresh dir1.txt and work file, changes the work name, then asks to replace
  // with the identity recorded at creation.
  const Case cases[] = {
      {"left alone", [] {}, kDosOk},
      // Ours is moved aside (a deleted file's inode number may be given
      // to the next new file).
      {"another file put in its place",
       [&] {
         // Keeping the moved file alive holds its inode, so the planted file cannot get the same
         // inode number and match the recorded identity.
         ASSERT_EQ(rename(work.c_str(), (work + ".moved").c_str()), 0);
         WriteFile("c/Files/dir1.txt.$$$", "planted");
       },
       kDosAccessDenied},
      {"a link put in its place",
       [&] {
         ASSERT_EQ(rename(work.c_str(), (work + ".moved").c_str()), 0);
         // A link at the work name makes the O_NOFOLLOW open fail, which the replace answers with
         // kDosAccessDenied.
         ASSERT_EQ(symlink(Path("outside").c_str(), work.c_str()), 0);
       },
       kDosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("c/Files/dir1.txt", "old");
    HostFileId id;
    MakeWork("new", &id);
    c.swap();
    EXPECT_EQ(HostReplaceWork("C:\\FILES\\dir1.txt.$$$", "C:\\FILES\\DIR1.TXT", id), c.want);
    struct stat st = {};
    ASSERT_EQ(lstat(Path("c/Files/dir1.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A refused replace leaves the old text in dir1.txt.
    EXPECT_EQ(ReadFile("c/Files/dir1.txt"), c.want == kDosOk ? "new" : "old");
    EXPECT_EQ(ReadFile("outside"), "private");
    unlink(work.c_str());
    unlink((work + ".moved").c_str());
  }
}

TEST_F(NameOpsTest, LinkTargetFollowsALinkToItsFinalFile) {
  MakeFolder("c/Shared");
  WriteFile("c/Shared/list", "shared");
  // linked leads to second, which leads to ../Shared/list; dangling leads to a file that does not
  // exist.
  ASSERT_EQ(symlink("../Shared/list", Path("c/Files/second").c_str()), 0);
  ASSERT_EQ(symlink("second", Path("c/Files/linked").c_str()), 0);
  ASSERT_EQ(symlink("../Shared/gone", Path("c/Files/dangling").c_str()), 0);
  // The expected target comes from realpath so that any links in the scratch root's own path are
  // resolved the same way.
  char* real = realpath(Path("c/Shared/list").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string shared = real;
  free(real);
  struct Case {
    const char* name;
    int want;
    std::string target;
  };
  // The target starts as the given name, so a plain file, a dangling link and a resolution failure
  // all leave the DOS name.
  const Case cases[] = {
      {"C:\\FILES\\DIR1.TXT", kDosOk, "C:\\FILES\\DIR1.TXT"},  // a plain file keeps its name
      {"C:\\FILES\\LINKED", kDosOk, shared},
      {"C:\\FILES\\SECOND", kDosOk, shared},
      {"C:\\FILES\\DANGLING", kDosFileNotFound, "C:\\FILES\\DANGLING"},
      {"C:\\NOPE\\X", kDosPathNotFound, "C:\\NOPE\\X"},
  };
  for (const Case& c : cases) {
    std::string target;
    EXPECT_EQ(HostLinkTarget(c.name, &target), c.want) << c.name;
    EXPECT_EQ(target, c.target) << c.name;
  }
}

}  // namespace
