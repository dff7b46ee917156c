#include "host/host_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_test_util.h"

namespace {

class HostFileTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    MakeFolder("c");
    MakeFolder("c/Files");
    WriteFile("c/Files/data.txt", "0123456789");
    MapDrive('C', "c");
  }

  // Reads up to `count` bytes from `h` as a string (or "error N").
  static std::string ReadText(int h, int32_t count) {
    std::string buf(static_cast<size_t>(count), '\0');
    int32_t got = -1;
    const int rc = HostRead(h, buf.data(), count, &got);
    if (rc != kDosOk) return "error " + std::to_string(rc);
    return buf.substr(0, static_cast<size_t>(got));
  }
};

TEST_F(HostFileTest, AccessCodesDecideWhatAHandleMayDo) {
  struct Case {
    int access;
    int open_rc;
    const char* read_want;  // what reading three bytes gives
    bool can_write;
  };
  // The cases run in order on one file: the write-only open puts a "W" at
  // offset 0, which the read-write open then reads.
  const Case cases[] = {
      {0, kDosOk, "012", false},          {1, kDosOk, "error 6", true},
      {2, kDosOk, "W12", true},           {3, kDosBadAccessCode, "", false},
      {-1, kDosBadAccessCode, "", false}, {0x40, kDosBadAccessCode, "", false},
  };
  for (const Case& c : cases) {
    int h = 99;
    ASSERT_EQ(HostOpen("C:\\FILES\\DATA.TXT", c.access, &h), c.open_rc) << c.access;
    if (c.open_rc != kDosOk) {
      EXPECT_EQ(h, -1);
      continue;
    }
    EXPECT_EQ(ReadText(h, 3), c.read_want) << c.access;
    int32_t written = -1;
    EXPECT_EQ(HostWrite(h, "W", 1, &written), c.can_write ? kDosOk : kDosBadHandle) << c.access;
    EXPECT_EQ(written, c.can_write ? 1 : 0);
    EXPECT_EQ(HostClose(h), kDosOk);
  }
  EXPECT_EQ(ReadFile("c/Files/data.txt"), "W12W456789");
}

TEST_F(HostFileTest, OpenFailuresGiveDosErrors) {
  struct Case {
    const char* name;
    int access;
    int want;
  };
  const Case cases[] = {
      {"C:\\FILES\\MISSING.TXT", 0, kDosFileNotFound},
      {"C:\\NOPE\\DATA.TXT", 0, kDosPathNotFound},
      {"C:\\FILES", 0, kDosAccessDenied},  // folders do not open as files
      {"C:\\FILES\\", 2, kDosAccessDenied},
      {"C:\\", 0, kDosAccessDenied},
      {"", 0, kDosFileNotFound},
      {"Q:\\DATA.TXT", 0, kDosPathNotFound},
  };
  UnsetEnv("QUIBO_DRIVE_Q");
  for (const Case& c : cases) {
    int h = 99;
    EXPECT_EQ(HostOpen(c.name, c.access, &h), c.want) << c.name;
    EXPECT_EQ(h, -1) << c.name;
  }
}

TEST_F(HostFileTest, CreateMakesOrEmptiesTheFileItResolvesTo) {
  int h = -1;
  // An existing file is found in any letter case and emptied.
  ASSERT_EQ(HostCreate("c:\\files\\DATA.TXT", &h), kDosOk);
  int32_t written = 0;
  ASSERT_EQ(HostWrite(h, "new", 3, &written), kDosOk);
  EXPECT_EQ(written, 3);
  int64_t pos = -1;
  ASSERT_EQ(HostSeek(h, 0, 0, &pos), kDosOk);
  EXPECT_EQ(ReadText(h, 10), "new");  // created for reading too
  ASSERT_EQ(HostClose(h), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/data.txt"), "new");
  EXPECT_FALSE(Exists("c/Files/DATA.TXT"));

  // A new file keeps the spelling it was given.
  ASSERT_EQ(HostCreate("C:\\FILES\\Fresh.Dat", &h), kDosOk);
  ASSERT_EQ(HostClose(h), kDosOk);
  EXPECT_TRUE(Exists("c/Files/Fresh.Dat"));
  EXPECT_EQ(ReadFile("c/Files/Fresh.Dat"), "");

  EXPECT_EQ(HostCreate("C:\\NOPE\\X.DAT", &h), kDosPathNotFound);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(HostCreate("C:\\FILES", &h), kDosAccessDenied);
}

TEST_F(HostFileTest, ReadStopsAtTheEndOfTheFile) {
  int h = -1;
  ASSERT_EQ(HostOpen("C:\\FILES\\DATA.TXT", 0, &h), kDosOk);
  EXPECT_EQ(ReadText(h, 4), "0123");
  EXPECT_EQ(ReadText(h, 100), "456789");
  EXPECT_EQ(ReadText(h, 100), "");
  EXPECT_EQ(ReadText(h, 0), "");
  EXPECT_EQ(HostClose(h), kDosOk);
}

TEST_F(HostFileTest, SeekMovesByMethod) {
  int h = -1;
  ASSERT_EQ(HostOpen("C:\\FILES\\DATA.TXT", 0, &h), kDosOk);
  struct Case {
    int64_t offset;
    int method;
    int want_rc;
    int64_t want_pos;  // also the position after a failed seek
  };
  const Case cases[] = {
      {3, 0, kDosOk, 3},
      {2, 1, kDosOk, 5},
      {-1, 2, kDosOk, 9},
      {0, 2, kDosOk, 10},
      {-4, 1, kDosOk, 6},
      {-1, 0, kDosAccessDenied, 6},
      {0, 3, kDosInvalidFunction, 6},
      {20, 0, kDosOk, 20},
  };
  for (const Case& c : cases) {
    int64_t pos = -7;
    EXPECT_EQ(HostSeek(h, c.offset, c.method, &pos), c.want_rc) << c.offset << "/" << c.method;
    EXPECT_EQ(pos, c.want_rc == kDosOk ? c.want_pos : -7);  // untouched on failure
    int64_t now = -1;
    ASSERT_EQ(HostSeek(h, 0, 1, &now), kDosOk);
    EXPECT_EQ(now, c.want_pos);
  }
  EXPECT_EQ(ReadText(h, 5), "");  // past the end reads nothing
  EXPECT_EQ(HostClose(h), kDosOk);
}

TEST_F(HostFileTest, BadHandlesAnswerError6) {
  int closed = -1;
  ASSERT_EQ(HostOpen("C:\\FILES\\DATA.TXT", 2, &closed), kDosOk);
  ASSERT_EQ(HostClose(closed), kDosOk);
  for (int h : {-1, -5, closed}) {
    char buf[4];
    int32_t n = 9;
    int64_t pos = 0;
    EXPECT_EQ(HostRead(h, buf, 4, &n), kDosBadHandle) << h;
    EXPECT_EQ(n, 0);
    EXPECT_EQ(HostWrite(h, "x", 1, &n), kDosBadHandle) << h;
    EXPECT_EQ(n, 0);
    EXPECT_EQ(HostSeek(h, 0, 0, &pos), kDosBadHandle) << h;
    EXPECT_EQ(HostSync(h), kDosBadHandle) << h;
    EXPECT_EQ(HostTruncate(h, 0), kDosBadHandle) << h;
    EXPECT_EQ(HostSetFileTime(h, 0x21, 0), kDosBadHandle) << h;
    EXPECT_EQ(HostClose(h), kDosBadHandle) << h;
  }
}

TEST_F(HostFileTest, OnlyRegularFilesAreOpened) {
  // A FIFO without a writer would hold an open for reading for ever, and one
  // without a reader refuses an open for writing; devices never end.
  const std::string fifo = Path("PIPE");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string zero_link = Path("ZERO");
  ASSERT_EQ(symlink("/dev/zero", zero_link.c_str()), 0);
  for (const std::string& name : {fifo, zero_link, std::string("/dev/null")}) {
    for (int access : {0, 1, 2}) {
      int h = 7;
      EXPECT_EQ(HostOpen(name, access, &h), kDosNotRegularFile) << name << " " << access;
      EXPECT_EQ(h, -1) << name;
    }
    EXPECT_TRUE(HostIsSpecialFile(name)) << name;
  }
  // A folder keeps its access-denied answer; a regular file opens and reads
  // as before (the non-blocking open leaves no trace on the handle).
  const std::string folder = Path("SUB");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  int h = -1;
  EXPECT_EQ(HostOpen(folder, 0, &h), kDosAccessDenied);
  EXPECT_FALSE(HostIsSpecialFile(folder));
  const std::string file = Path("FILE.TXT");
  WriteFile("FILE.TXT", "abc");
  EXPECT_FALSE(HostIsSpecialFile(file));
  EXPECT_FALSE(HostIsSpecialFile(Path("NONE.TXT")));
  ASSERT_EQ(HostOpen(file, 2, &h), kDosOk);
  EXPECT_EQ(fcntl(h, F_GETFL) & O_NONBLOCK, 0);
  char buffer[4] = {};
  int32_t got = 0;
  EXPECT_EQ(HostRead(h, buffer, 4, &got), kDosOk);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(HostClose(h), kDosOk);
}

TEST_F(HostFileTest, AFullDiskIsAShortWriteWithoutError) {
  // /dev/full refuses every byte with ENOSPC, as a full disk does. HostOpen
  // opens no device, so the handle comes straight from the system.
  const int h = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(h, 0);
  int32_t written = -1;
  EXPECT_EQ(HostWrite(h, "abc", 3, &written), kDosOk);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(HostClose(h), kDosOk);
}

// Writes under a file-size limit of 10 bytes in a child process: the write
// that crosses the limit stores the bytes up to it, the next stores none;
// neither answers an error, as on a full disk. The child's exit code tells
// which step went wrong.
int WriteUnderSizeLimit(const std::string& name) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
  limit.rlim_cur = 10;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
  int h = -1;
  if (HostCreate(name, &h) != kDosOk) return 12;
  int32_t written = -1;
  if (HostWrite(h, "0123456789abcdef", 16, &written) != kDosOk) return 1;
  if (written != 10) return 2;
  if (HostWrite(h, "ghij", 4, &written) != kDosOk) return 3;
  if (written != 0) return 4;
  HostClose(h);
  limit.rlim_cur = limit.rlim_max;  // room again for the report
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 13;
  std::fprintf(stderr, "10 of 16 bytes stored, then 0 of 4, no error\n");
  return 0;
}

// A forked child, as the file-size limit holds for the whole process.
TEST_F(HostFileTest, AFileSizeLimitIsAFullDisk) {
  EXPECT_EXIT(std::_Exit(WriteUnderSizeLimit("C:\\FILES\\LIMITED.TXT")), testing::ExitedWithCode(0),
              "10 of 16 bytes stored, then 0 of 4, no error");
}

TEST_F(HostFileTest, AppendAtEndNeverWritesOverLinesOthersAppended) {
  int ours = -1;
  int other = -1;
  ASSERT_EQ(HostOpen("C:\\FILES\\DATA.TXT", 2, &ours), kDosOk);
  ASSERT_EQ(HostOpen("C:\\FILES\\DATA.TXT", 1, &other), kDosOk);
  int64_t position = 0;
  ASSERT_EQ(HostSeek(ours, 0, 2, &position), kDosOk);
  ASSERT_EQ(HostAppendAtEnd(ours), kDosOk);
  // Another process appends after our pointer was placed at the end.
  ASSERT_EQ(HostSeek(other, 0, 2, &position), kDosOk);
  int32_t written = 0;
  ASSERT_EQ(HostWrite(other, "OTHER", 5, &written), kDosOk);
  ASSERT_EQ(HostWrite(ours, "ours", 4, &written), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/data.txt"), "0123456789OTHERours");
  // Seeking still moves the pointer for reading; writes stay at the end.
  ASSERT_EQ(HostSeek(ours, 2, 0, &position), kDosOk);
  EXPECT_EQ(ReadText(ours, 3), "234");
  ASSERT_EQ(HostWrite(ours, "!", 1, &written), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/data.txt"), "0123456789OTHERours!");
  HostFailNth(HostOp::kSeek, 1, kDosAccessDenied);
  EXPECT_EQ(HostAppendAtEnd(ours), kDosAccessDenied);
  EXPECT_EQ(HostAppendAtEnd(-1), kDosBadHandle);
  EXPECT_EQ(HostClose(ours), kDosOk);
  EXPECT_EQ(HostClose(other), kDosOk);
}

TEST_F(HostFileTest, SyncAndTruncateWorkOnTheHandle) {
  int h = -1;
  ASSERT_EQ(HostOpen("C:\\FILES\\DATA.TXT", 2, &h), kDosOk);
  EXPECT_EQ(HostTruncate(h, 4), kDosOk);
  EXPECT_EQ(HostSync(h), kDosOk);
  EXPECT_EQ(ReadFile("c/Files/data.txt"), "0123");
  EXPECT_EQ(HostTruncate(h, 6), kDosOk);  // growing fills with zero bytes
  EXPECT_EQ(ReadFile("c/Files/data.txt"), std::string("0123\0\0", 6));
  EXPECT_EQ(HostTruncate(h, -1), kDosAccessDenied);
  HostFailNth(HostOp::kSync, 1, kDosAccessDenied);
  EXPECT_EQ(HostSync(h), kDosAccessDenied);
  HostFailNth(HostOp::kTruncate, 1, kDosAccessDenied);
  EXPECT_EQ(HostTruncate(h, 0), kDosAccessDenied);
  EXPECT_EQ(ReadFile("c/Files/data.txt").size(), 6u);
  EXPECT_EQ(HostClose(h), kDosOk);
}

}  // namespace
