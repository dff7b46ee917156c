/*
 * Runs the host file calls against a preview overlay and checks that every change stays in the
 * overlay. The fixture builds a scratch folder `c` mapped as drive C and snapshots it before the
 * overlay starts. Each test then reads, writes, renames, deletes or redates files through the
 * Host* calls and checks what later calls see. It also checks what the overlay reports through
 * PreviewContentsBefore/After, PreviewChanges and OverlayHolds. TearDown resets the overlay and
 * compares a fresh snapshot with the first one, so any byte or modification time that reached the
 * disk fails the test.
 */
#include "host/preview_overlay.h"

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "host/host_fault.h"
#include "host/host_file.h"
#include "host/host_test_util.h"

namespace {

// Every entry under a folder: contents (files) and modification time in ns.
using Snapshot = std::map<std::string, std::pair<std::string, int64_t>>;

// nftw gives its callback no user pointer, so Take points this at the map being filled for the
// length of one walk.
Snapshot* g_snapshot = nullptr;

// Records one walked entry under its full path. Only regular files get their bytes read; folders
// and unreadable files are stored with empty contents, but their modification time still counts.
int AddEntry(const char* path, const struct stat* st, int type, struct FTW*) {
  std::string bytes;
  if (type == FTW_F) {
    FILE* f = fopen(path, "rb");
    if (f != nullptr) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
      fclose(f);
    }
  }
  (*g_snapshot)[path] = {
      bytes, static_cast<int64_t>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec};
  // Zero tells nftw to go on with the walk.
  return 0;
}

// Returns every entry under `root`, the root included, each with its contents and its modification
// time in nanoseconds.
Snapshot Take(const std::string& root) {
  Snapshot snapshot;
  g_snapshot = &snapshot;
  // FTW_PHYS keeps the walk from following symbolic links; 16 caps the folder handles nftw keeps
  // open at once.
  nftw(root.c_str(), AddEntry, 16, FTW_PHYS);
  g_snapshot = nullptr;
  return snapshot;
}

class PreviewOverlayTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    MakeFolder("c");
    MakeFolder("c/sub");
    WriteFile("c/data.txt", "0123456789");
    WriteFile("c/other.txt", "other");
    // An old date, so that any change the disk saw would show.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // The baseline holds this time, so a rewrite that left the bytes unchanged would still show in
    // TearDown's comparison.
    utimensat(AT_FDCWD, Path("c/data.txt").c_str(), old, 0);
    MapDrive('C', "c");
    // Taken before the overlay starts, so this is the disk as the tests began.
    disk_ = Take(root_);
    PreviewOverlayStart();
  }

  void TearDown() override {
    // The overlay is dropped first, so the snapshot after it shows the real disk and no overlay
    // view.
    PreviewOverlayReset();
    // Nothing the test did through the host layer reached the disk.
    EXPECT_EQ(Take(root_), disk_);
    HostScratchTest::TearDown();
  }

  // Returns a file's whole contents through the host layer, or "error N" with the code HostOpen
  // gave.
  static std::string ReadAll(const std::string& name) {
    int h = -1;
    if (const int rc = HostOpen(name, 0, &h)) return "error " + std::to_string(rc);
    std::string out;
    // The 7-byte buffer makes a file span several reads; a 13-byte file takes reads of 7, 6 and
    // then 0, which ends the loop.
    char buf[7];
    int32_t got = 0;
    while (HostRead(h, buf, sizeof buf, &got) == kDosOk && got > 0) out.append(buf, got);
    HostClose(h);
    return out;
  }

  // Seeks from origin 0 and then writes; a failed seek returns its code and skips the write. The
  // count written is not checked.
  static int WriteAt(int h, int64_t offset, const std::string& text) {
    int64_t pos = 0;
    if (const int rc = HostSeek(h, offset, 0, &pos)) return rc;
    int32_t written = 0;
    return HostWrite(h, text.data(), static_cast<int32_t>(text.size()), &written);
  }

  // The names a search finds, joined by blanks.
  static std::string Found(const std::string& pattern) {
    HostFindState state;
    HostFindData data;
    std::string names;
    // The loop ends at the first code other than kDosOk, so a pattern that matches nothing yields
    // an empty string.
    for (int rc = HostFindFirst(pattern, 0, &state, &data); rc == kDosOk;
         rc = HostFindNext(&state, &data)) {
      names += (names.empty() ? "" : " ") + data.name + ":" + std::to_string(data.size);
    }
    return names;
  }

  // The snapshot TearDown compares against.
  Snapshot disk_;
};

// Open modes as these calls use them: 0 reads, 1 writes only, 2 reads and writes. Both handles
// share one overlay copy of the file.
TEST_F(PreviewOverlayTest, EveryHandleReadsWhatAnyHandleWrote) {
  int reader = -1;
  int writer = -1;
  ASSERT_EQ(HostOpen("C:\\DATA.TXT", 0, &reader), kDosOk);
  ASSERT_EQ(HostOpen("C:\\DATA.TXT", 2, &writer), kDosOk);
  EXPECT_TRUE(IsOverlayHandle(reader));
  char two[2];
  int32_t got = 0;
  ASSERT_EQ(HostRead(reader, two, 2, &got), kDosOk);
  EXPECT_EQ(std::string(two, got), "01");

  // A write past the end fills the gap with zero bytes, as a file does.
  EXPECT_EQ(WriteAt(writer, 2, "ab"), kDosOk);
  // The file is "01ab456789" (10 bytes), so "Z" at offset 12 leaves bytes 10 and 11 as zeros and
  // makes the size 13.
  EXPECT_EQ(WriteAt(writer, 12, "Z"), kDosOk);
  ASSERT_EQ(HostRead(reader, two, 2, &got), kDosOk);
  EXPECT_EQ(std::string(two, got), "ab") << "the earlier reader sees the write";
  int64_t end = 0;
  EXPECT_EQ(HostSeek(reader, 0, 2, &end), kDosOk);
  // Seeking 0 from origin 2 lands on the end, so the position is the new size.
  EXPECT_EQ(end, 13);
  EXPECT_EQ(ReadAll("c:\\data.txt"), std::string("01ab456789\0\0Z", 13));
  EXPECT_EQ(Found("C:\\*.TXT"), "DATA.TXT:13 OTHER.TXT:5");

  // Truncating through the writer cuts the shared copy to "01ab" for every handle.
  EXPECT_EQ(HostTruncate(writer, 4), kDosOk);
  EXPECT_EQ(ReadAll("C:\\DATA.TXT"), "01ab");
  // The access a handle was opened with still counts.
  int32_t written = 0;
  // Writing through a read-only handle gives kDosBadHandle, but truncating it gives
  // kDosAccessDenied.
  EXPECT_EQ(HostWrite(reader, "x", 1, &written), kDosBadHandle);
  EXPECT_EQ(HostTruncate(reader, 0), kDosAccessDenied);
  int write_only = -1;
  ASSERT_EQ(HostOpen("C:\\DATA.TXT", 1, &write_only), kDosOk);
  EXPECT_EQ(HostRead(write_only, two, 1, &got), kDosBadHandle);
  for (int h : {reader, writer, write_only}) EXPECT_EQ(HostClose(h), kDosOk);
  // A handle already closed is no longer known, so closing it again or reading from it fails.
  EXPECT_EQ(HostClose(reader), kDosBadHandle);
  EXPECT_EQ(HostRead(reader, two, 1, &got), kDosBadHandle);

  std::string before;
  std::string after;
  // Before is the disk's contents and after is the overlay's, which lets a caller show the change
  // without the disk having one.
  ASSERT_TRUE(PreviewContentsBefore(Path("c/data.txt"), &before));
  ASSERT_TRUE(PreviewContentsAfter(Path("c/data.txt"), &after));
  EXPECT_EQ(before, "0123456789");
  EXPECT_EQ(after, "01ab");
}

// Creating a file that already exists, named in another letter case, empties it for a handle
// opened earlier, and that handle sees what is written next.
TEST_F(PreviewOverlayTest, CreatingEmptiesAFileForItsEarlierReaders) {
  int reader = -1;
  ASSERT_EQ(HostOpen("C:\\OTHER.TXT", 0, &reader), kDosOk);
  int created = -1;
  ASSERT_EQ(HostCreate("C:\\Other.Txt", &created), kDosOk);
  char c;
  // Set to 7 first, so the check proves the read set it to 0.
  int32_t got = 7;
  EXPECT_EQ(HostRead(reader, &c, 1, &got), kDosOk);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(WriteAt(created, 0, "new"), kDosOk);
  EXPECT_EQ(HostRead(reader, &c, 1, &got), kDosOk);
  // The reader's position is still 0, so its next read gets the first byte of "new".
  EXPECT_EQ(std::string(&c, got), "n");
  HostClose(reader);
  HostClose(created);
  EXPECT_EQ(ReadAll("C:\\OTHER.TXT"), "new");
}

struct NameStep {
  const char* what;
  int (*op)();
  int rc;
  const char* listing;  // what "C:\*.*" finds afterwards
};

// Each step builds on the ones before; failed steps must leave the listing as it was.
TEST_F(PreviewOverlayTest, NamesChangeOnlyInTheOverlay) {
  const NameStep steps[] = {
      {"create a work file",
       [] {
         int h = -1;
         const int rc = HostCreate("C:\\work.$$$", &h);
         int32_t n = 0;
         HostWrite(h, "new text", 8, &n);
         HostClose(h);
         return rc;
       },
       kDosOk, "DATA.TXT:10 OTHER.TXT:5 WORK.$$$:8"},
      {"rename onto an existing name", [] { return HostRename("C:\\WORK.$$$", "C:\\OTHER.TXT"); },
       kDosAccessDenied, "DATA.TXT:10 OTHER.TXT:5 WORK.$$$:8"},
      {"rename a missing file", [] { return HostRename("C:\\NONE.$$$", "C:\\NEW.TXT"); },
       kDosFileNotFound, "DATA.TXT:10 OTHER.TXT:5 WORK.$$$:8"},
      {"rename a folder", [] { return HostRename("C:\\SUB", "C:\\SUB2"); }, kDosAccessDenied,
       "DATA.TXT:10 OTHER.TXT:5 WORK.$$$:8"},
      {"rename the work file", [] { return HostRename("C:\\WORK.$$$", "C:\\MOVED.TXT"); }, kDosOk,
       "DATA.TXT:10 MOVED.TXT:8 OTHER.TXT:5"},
      {"link a backup", [] { return HostLinkOrCopy("C:\\DATA.TXT", "C:\\DATA.BAK"); }, kDosOk,
       "DATA.BAK:10 DATA.TXT:10 MOVED.TXT:8 OTHER.TXT:5"},
      {"link onto an existing name", [] { return HostLinkOrCopy("C:\\DATA.TXT", "C:\\OTHER.TXT"); },
       kDosAccessDenied, "DATA.BAK:10 DATA.TXT:10 MOVED.TXT:8 OTHER.TXT:5"},
      {"replace the file", [] { return HostReplace("C:\\MOVED.TXT", "C:\\DATA.TXT"); }, kDosOk,
       "DATA.BAK:10 DATA.TXT:8 OTHER.TXT:5"},
      {"replace from a missing file", [] { return HostReplace("C:\\MOVED.TXT", "C:\\DATA.TXT"); },
       kDosFileNotFound, "DATA.BAK:10 DATA.TXT:8 OTHER.TXT:5"},
      {"delete", [] { return HostDelete("C:\\other.txt"); }, kDosOk, "DATA.BAK:10 DATA.TXT:8"},
      {"delete again", [] { return HostDelete("C:\\OTHER.TXT"); }, kDosFileNotFound,
       "DATA.BAK:10 DATA.TXT:8"},
      {"delete a folder", [] { return HostDelete("C:\\SUB"); }, kDosAccessDenied,
       "DATA.BAK:10 DATA.TXT:8"},
  };
  // Checking the listing after every step, failures included, shows that a refused call changed no
  // name.
  for (const NameStep& step : steps) {
    EXPECT_EQ(step.op(), step.rc) << step.what;
    EXPECT_EQ(Found("C:\\*.*"), step.listing) << step.what;
  }
  EXPECT_EQ(ReadAll("C:\\DATA.TXT"), "new text");
  EXPECT_EQ(ReadAll("C:\\DATA.BAK"), "0123456789");
  // OTHER.TXT was deleted and MOVED.TXT was used up as the source of the replace, so both fail to
  // open.
  EXPECT_EQ(ReadAll("C:\\OTHER.TXT"), "error 2");
  EXPECT_EQ(ReadAll("C:\\MOVED.TXT"), "error 2");

  // The overlay's view decides a plain-name search, too.
  HostFindState state;
  HostFindData data;
  EXPECT_EQ(HostFindFirst("C:\\OTHER.TXT", 0, &state, &data), kDosFileNotFound);
  ASSERT_EQ(HostFindFirst("C:\\data.bak", 0, &state, &data), kDosOk);
  EXPECT_EQ(data.size, 10u);

  // What differs from the disk, in path order: the work file created and
  // moved away again is not there.
  const std::vector<PreviewChange> changes = PreviewChanges();
  std::string listed;
  for (const PreviewChange& change : changes) {
    listed += change.path.substr(root_.size()) + "=" +
              std::to_string(static_cast<int>(change.kind)) + " ";
  }
  EXPECT_EQ(listed, "/c/DATA.BAK=0 /c/data.txt=1 /c/other.txt=2 ");
}

TEST_F(PreviewOverlayTest, AReplacedFileKeepsThePermissionsOfTheOldOne) {
  ASSERT_EQ(chmod(Path("c/other.txt").c_str(), 0604), 0);
  // The chmod was done outside the overlay, so the baseline is taken again to include it.
  disk_ = Take(root_);
  int h = -1;
  ASSERT_EQ(HostCreate("C:\\OTHER.$$$", &h), kDosOk);
  HostClose(h);
  OverlayEntry entry;
  ASSERT_TRUE(OverlayHolds(Path("c/OTHER.$$$"), &entry));
  // The new empty file starts with a mode other than 0604, so the check after the replace shows
  // the old file's mode carried over.
  EXPECT_NE(entry.mode, 0604u);
  ASSERT_EQ(HostReplace("C:\\OTHER.$$$", "C:\\OTHER.TXT"), kDosOk);
  ASSERT_TRUE(OverlayHolds(Path("c/other.txt"), &entry));
  EXPECT_TRUE(entry.exists);
  // The name keeps the old file's mode but takes the contents of the replacing file, which were
  // empty.
  EXPECT_EQ(entry.mode, 0604u);
  EXPECT_EQ(entry.size, 0);
}

TEST_F(PreviewOverlayTest, NamesAreLookedUpInTheOverlaysView) {
  // A created file is found in any letter case, as one on the disk is.
  int h = -1;
  ASSERT_EQ(HostCreate("C:\\Sub\\Work.$$$", &h), kDosOk);
  HostClose(h);
  std::string path;
  ASSERT_EQ(HostResolvePath("c:\\SUB\\WORK.$$$", &path), kDosOk);
  // The existing folder keeps its disk spelling `sub`, and the new file keeps the spelling it was
  // created with.
  EXPECT_EQ(path, Path("c/sub/Work.$$$"));
  // A deleted file no longer lends its spelling to a new one.
  ASSERT_EQ(HostDelete("C:\\DATA.TXT"), kDosOk);
  ASSERT_EQ(HostResolvePath("C:\\DATA.TXT", &path), kDosOk);
  // With data.txt deleted in the overlay, the name resolves as spelled in the request, while the
  // before-view still finds the disk's spelling.
  EXPECT_EQ(path, Path("c/DATA.TXT"));
  ASSERT_EQ(PreviewResolveBefore("C:\\DATA.TXT", &path), kDosOk);
  EXPECT_EQ(path, Path("c/data.txt"));
  // Missing folders are still missing.
  EXPECT_EQ(HostOpen("C:\\NOWHERE\\X", 0, &h), kDosPathNotFound);
  EXPECT_EQ(HostCreate("C:\\NOWHERE\\X", &h), kDosPathNotFound);
}

TEST_F(PreviewOverlayTest, ANewDateIsSeenByTheRunAndListed) {
  int h = -1;
  ASSERT_EQ(HostOpen("C:\\OTHER.TXT", 0, &h), kDosOk);
  // 12 March 2024, 10:20:30 as DOS words.
  const uint16_t date = static_cast<uint16_t>((2024 - 1980) * 512 + 3 * 32 + 12);
  // DOS time keeps seconds halved, so 30 seconds is stored as 15: 10 * 2048 + 20 * 32 + 15 =
  // 21135.
  const uint16_t time = static_cast<uint16_t>(10 * 2048 + 20 * 32 + 15);
  ASSERT_EQ(HostSetFileTime(h, date, time), kDosOk);
  HostClose(h);
  HostFindState state;
  HostFindData data;
  ASSERT_EQ(HostFindFirst("C:\\OTHER.TXT", 0, &state, &data), kDosOk);
  EXPECT_EQ(data.dos_date, date);
  EXPECT_EQ(data.dos_time, time);
  const std::vector<PreviewChange> changes = PreviewChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, PreviewChangeKind::kDated);
  // Reading, opening for writing and closing change nothing.
  ASSERT_EQ(HostOpen("C:\\DATA.TXT", 2, &h), kDosOk);
  HostClose(h);
  // Still one change, the new date: opening for writing and closing without writing add nothing.
  EXPECT_EQ(PreviewChanges().size(), 1u);
}

TEST_F(PreviewOverlayTest, FaultsAndAFullDiskAreSimulatedAsOnTheDisk) {
  int h = -1;
  ASSERT_EQ(HostOpen("C:\\DATA.TXT", 2, &h), kDosOk);
  // The first write on this handle fails with kDosAccessDenied and leaves the file as it was.
  HostFailNth(HostOp::kWrite, 1, kDosAccessDenied);
  int32_t written = -1;
  EXPECT_EQ(HostWrite(h, "x", 1, &written), kDosAccessDenied);
  HostDiskFullAfter(1);
  // After HostDiskFullAfter(1) the write reports kDosOk with 0 bytes written, as on a full disk,
  // and no byte of the file changes.
  EXPECT_EQ(HostWrite(h, "x", 1, &written), kDosOk);
  EXPECT_EQ(written, 0);
  HostClose(h);
  EXPECT_TRUE(PreviewChanges().empty());
}

// Runs without the fixture: once the overlay is reset, it holds no entry and lists no names for
// any path, so every call goes to the disk.
TEST(PreviewOverlayOff, LeavesEveryPathToTheDisk) {
  PreviewOverlayReset();
  EXPECT_FALSE(PreviewOverlayActive());
  OverlayEntry entry;
  EXPECT_FALSE(OverlayHolds("/tmp", &entry));
  EXPECT_TRUE(OverlayNamesIn("/tmp").empty());
}

}  // namespace
