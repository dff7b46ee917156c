/*
 * Exercises directory search and listing against a scratch tree mapped as drive C:. It checks
 * which entries a DOS program sees, in what order, and with what sizes, dates and attributes, as
 * well as how plain names resolve and how the fault seam acts. The fixture pins TZ to UTC so file
 * times give fixed DOS dates, and restores the caller's TZ afterwards. The last tests hold
 * HostListFiles to what the search finds.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/dos_time.h"
#include "host/host_file.h"
#include "host/host_test_util.h"

namespace {

// Scratch layout, drive C: at c/:
//   c/Files: dir1.txt "1", Dir2.TXT "22", readme "333", x.tx "", DATA.$$$ "",
//            ro.dat (read only), quibo.conf, long_name_file.txt, .hidden,
//            "a b.txt", Sub/ (folder), nofile.txt -> missing (dangling link)
//   c/Dup:   a.txt "1", A.TXT "22", b.TXT "333", B.txt "4444"
class DosSearchTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) saved_tz_ = tz;
    // UTC0 keeps the DOS dates expected below independent of the machine's zone; tzset makes the C
    // library reread the variable.
    setenv("TZ", "UTC0", 1);
    tzset();

    MakeFolder("c");
    MakeFolder("c/Files");
    WriteFile("c/Files/dir1.txt", "1");
    WriteFile("c/Files/Dir2.TXT", "22");
    WriteFile("c/Files/readme", "333");
    WriteFile("c/Files/x.tx", "");
    WriteFile("c/Files/DATA.$$$", "");
    WriteFile("c/Files/ro.dat", "ro");
    // Clearing every write bit is what the search reports as read-only, since it tests S_IWUSR.
    ASSERT_EQ(chmod(Path("c/Files/ro.dat").c_str(), 0444), 0);
    WriteFile("c/Files/quibo.conf", "conf");
    WriteFile("c/Files/long_name_file.txt", "long");
    WriteFile("c/Files/.hidden", "h");
    WriteFile("c/Files/a b.txt", "ab");
    MakeFolder("c/Files/Sub");
    // A link to a name that does not exist: lstat in the lookup still finds it, but the stat that
    // follows links fails, so it must never be reported.
    ASSERT_EQ(symlink("missing", Path("c/Files/nofile.txt").c_str()), 0);
    MakeFolder("c/Dup");
    WriteFile("c/Dup/a.txt", "1");
    WriteFile("c/Dup/A.TXT", "22");
    WriteFile("c/Dup/b.TXT", "333");
    WriteFile("c/Dup/B.txt", "4444");
    MapDrive('C', "c");
  }

  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    HostScratchTest::TearDown();
  }

  // All entries a search finds, or the error of find first.
  struct Result {
    int rc = 0;
    std::vector<HostFindData> found;
  };
  // Find first clears the state and returns the first entry, so the loop records that one before
  // asking find next. On any error the result holds no entries.
  static Result Search(const std::string& pattern, uint8_t attributes) {
    Result r;
    HostFindState state;
    HostFindData data;
    r.rc = HostFindFirst(pattern, attributes, &state, &data);
    if (r.rc != kDosOk) return r;
    do {
      r.found.push_back(data);
    } while (HostFindNext(&state, &data) == kDosOk);
    return r;
  }
  static std::string Names(const std::string& pattern, uint8_t attributes = 0) {
    const Result r = Search(pattern, attributes);
    if (r.rc != kDosOk) return "error " + std::to_string(r.rc);
    std::string out;
    for (const HostFindData& d : r.found) out += (out.empty() ? "" : " ") + d.name;
    return out;
  }

  void SetMtime(const std::string& rel, int64_t unix_seconds) {
    const struct timespec times[2] = {{static_cast<time_t>(unix_seconds), 0},
                                      {static_cast<time_t>(unix_seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(rel).c_str(), times, 0), 0);
  }

 private:
  bool had_tz_ = false;
  std::string saved_tz_;
};

TEST_F(DosSearchTest, WildcardsFindVisibleShortNamesUpperCasedInOrder) {
  struct Case {
    const char* pattern;
    uint8_t attributes;
    const char* want;
  };
  // quibo.conf, long_name_file.txt, .hidden and "a b.txt" fail the 8.3 rules, and the dangling
  // link fails its stat, so none of them show. SUB shows only when the attributes include the
  // directory bit. A trailing separator makes "*.*" part of the folder, which is no folder.
  const Case cases[] = {
      {"C:\\FILES\\*.*", 0x21, "DATA.$$$ DIR1.TXT DIR2.TXT README RO.DAT X.TX"},
      {"C:\\FILES\\*.*", 0x3F, "DATA.$$$ DIR1.TXT DIR2.TXT README RO.DAT SUB X.TX"},
      {"C:\\FILES\\*", 0, "README"},
      {"C:\\FILES\\*", kAttrDirectory, "README SUB"},
      {"C:\\FILES\\*.TXT", 0, "DIR1.TXT DIR2.TXT"},
      {"c:/files/*.txt", 0, "DIR1.TXT DIR2.TXT"},
      {"C:\\FILES\\*.TX?", 0, "DIR1.TXT DIR2.TXT X.TX"},
      {"C:\\FILES\\?.*", 0, "X.TX"},
      {"C:\\FILES\\DIR?.TXT", 0, "DIR1.TXT DIR2.TXT"},
      {"C:\\FILES\\D*.*", 0, "DATA.$$$ DIR1.TXT DIR2.TXT"},
      {"C:\\FILES\\NOTHING*.*", 0, "error 2"},
      {"C:\\FILES\\*.*\\", 0, "error 3"},
      {"C:\\NOPE\\*.*", 0, "error 3"},
      {"C:\\FILES\\DIR1.TXT\\*.*", 0, "error 3"},
      // Names differing only in case show once: the upper-case spelling if
      // present, else the first in byte order ("B.txt" before "b.TXT").
      {"C:\\DUP\\*.*", 0, "A.TXT B.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.pattern, c.attributes), c.want) << c.pattern;
  // The entry shown is the one that opening its name reaches.
  const Result dup = Search("C:\\DUP\\*.*", 0);
  ASSERT_EQ(dup.found.size(), 2u);
  EXPECT_EQ(dup.found[0].size, 2u);  // "A.TXT", not "a.txt"
  EXPECT_EQ(dup.found[1].size, 4u);  // "B.txt", not "b.TXT"
}

TEST_F(DosSearchTest, FolderPartTakesEveryNameForm) {
  // With a drive but no separator, "C:" alone is the folder part. With neither a drive nor a
  // separator, "." is searched, which the chdir below makes c/Files.
  const std::string cases[][2] = {
      {"C:*.TXT", "error 2"},  // the root of C: holds folders only
      {"C:FILES\\*.TXT", "DIR1.TXT DIR2.TXT"},
      {"\\FILES\\*.TXT", "DIR1.TXT DIR2.TXT"},
      {Path("c/Files") + "/*.TXT", "DIR1.TXT DIR2.TXT"},
      {"*.TXT", "DIR1.TXT DIR2.TXT"},  // the current directory
  };
  ASSERT_EQ(chdir(Path("c/Files").c_str()), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(Names(c[0]), c[1]) << c[0];
  }
}

TEST_F(DosSearchTest, EntriesCarrySizeDateAndAttributes) {
  SetMtime("c/Files/Dir2.TXT", 700669807);  // 1992-03-15 14:30:07
  SetMtime("c/Files/readme", 100);          // 1970: before DOS time began
  const Result r = Search("C:\\FILES\\*.*", 0x3F);
  ASSERT_EQ(r.rc, kDosOk);
  ASSERT_EQ(r.found.size(), 7u);
  struct Want {
    const char* name;
    uint32_t size;
    uint8_t attributes;
  };
  const Want want[] = {
      {"DATA.$$$", 0, 0}, {"DIR1.TXT", 1, 0},           {"DIR2.TXT", 2, 0},
      {"README", 3, 0},   {"RO.DAT", 2, kAttrReadOnly}, {"SUB", 0, kAttrDirectory},
      {"X.TX", 0, 0},
  };
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(r.found[i].name, want[i].name);
    EXPECT_EQ(r.found[i].size, want[i].size) << want[i].name;
    EXPECT_EQ(r.found[i].attributes, want[i].attributes) << want[i].name;
  }
  // The date word packs year minus 1980 times 512, month times 32 and the day: 12*512+3*32+15 =
  // 6255. The time word packs hour times 2048, minute times 32 and seconds halved, so 7 seconds
  // become 3: 14*2048+30*32+3 = 29635.
  EXPECT_EQ(r.found[2].dos_date, 12 * 512 + 3 * 32 + 15);
  EXPECT_EQ(r.found[2].dos_time, 14 * 2048 + 30 * 32 + 3);
  EXPECT_EQ(r.found[3].dos_date, 1 * 32 + 1);  // clamped to 1980-01-01 00:00:00
  EXPECT_EQ(r.found[3].dos_time, 0);
}

TEST_F(DosSearchTest, PlainNamesAreLookedUpWhateverTheirForm) {
  struct Case {
    std::string pattern;
    uint8_t attributes;
    std::string want;
  };
  // Plain names skip the 8.3 filter. A name found by the case-blind lookup is upper-cased only
  // when it is a valid short name, so quibo.conf keeps its case while dir1.txt becomes DIR1.TXT.
  // ".." and an empty name part are refused by the lookup and read as file not found.
  const Case cases[] = {
      {"C:\\FILES\\quibo.conf", 0x21, "quibo.conf"},
      {"C:\\FILES\\QUIBO.CONF", 0x21, "quibo.conf"},
      {"C:\\FILES\\dir1.txt", 0x21, "DIR1.TXT"},
      {"C:\\FILES\\Long_Name_File.TXT", 0x21, "long_name_file.txt"},
      {"C:\\FILES\\.hidden", 0x21, ".hidden"},
      {"C:\\FILES\\a b.txt", 0x21, "a b.txt"},
      {Path("c/Files/quibo.conf"), 0x21, "quibo.conf"},
      {"C:\\FILES\\SUB", 0x21, "error 2"},  // folders only when asked for
      {"C:\\FILES\\SUB", 0x3F, "SUB"},
      {"C:\\FILES\\missing.txt", 0x3F, "error 2"},
      {"C:\\FILES\\nofile.txt", 0x3F, "error 2"},  // dangling link
      {"C:\\FILES\\..", 0x3F, "error 2"},
      {"C:\\FILES\\", 0x3F, "error 2"},
      {"C:\\DUP\\a.txt", 0x21, "A.TXT"},
      {"C:\\NOPE\\quibo.conf", 0x21, "error 3"},
      {"", 0x21, "error 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.pattern, c.attributes), c.want) << c.pattern;
  // The exact spelling wins over a case variant.
  const Result r = Search("C:\\DUP\\a.txt", 0x21);
  ASSERT_EQ(r.found.size(), 1u);
  EXPECT_EQ(r.found[0].size, 1u);
}

TEST_F(DosSearchTest, SizesAbove4GiBAreClamped) {
  const int fd = open(Path("c/Files/huge.dat").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 5 GiB exceeds 32 bits, so the search must report the largest 32-bit size instead of wrapping
  // to 1 GiB.
  ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);  // sparse: takes no disk space
  close(fd);
  const Result r = Search("C:\\FILES\\HUGE.DAT", 0x21);
  ASSERT_EQ(r.rc, kDosOk);
  EXPECT_EQ(r.found[0].size, 0xFFFFFFFFu);
}

TEST_F(DosSearchTest, FindNextEndsWithFileNotFoundAndFaultsFailFindFirst) {
  HostFindState state;
  HostFindData data;
  ASSERT_EQ(HostFindFirst("C:\\FILES\\X.*", 0, &state, &data), kDosOk);
  EXPECT_EQ(data.name, "X.TX");
  EXPECT_EQ(HostFindNext(&state, &data), kDosFileNotFound);
  EXPECT_EQ(HostFindNext(&state, &data), kDosFileNotFound);
  EXPECT_EQ(data.name, "X.TX");

  // The seam fails the first find call with access denied. Find first clears the state before
  // asking it, so find next then finds nothing. The count of two covers the successful find above
  // and this one.
  HostFailNth(HostOp::kFind, 1, kDosAccessDenied);
  EXPECT_EQ(HostFindFirst("C:\\FILES\\*.*", 0, &state, &data), kDosAccessDenied);
  EXPECT_EQ(HostFindNext(&state, &data), kDosFileNotFound);  // no leftovers
  EXPECT_EQ(HostCallCount(HostOp::kFind), 2);
}

TEST_F(DosSearchTest, SetFileTimeIsWhatTheSearchReports) {
  struct Case {
    uint16_t date, time;
    int64_t mtime;
  };
  // DOS keeps seconds halved, so a time written as 14:30:07 comes back as 14:30:06, which is
  // 700669806. Date 1*32+1 with time 0 is 1980-01-01 00:00:00, which is 315532800 in UTC.
  const Case cases[] = {
      {12 * 512 + 3 * 32 + 15, 14 * 2048 + 30 * 32 + 3, 700669806},
      {1 * 32 + 1, 0, 315532800},
      {45 * 512 + 12 * 32 + 31, 23 * 2048 + 59 * 32 + 29, 1767225598},  // 2025-12-31 23:59:58
  };
  for (const Case& c : cases) {
    int h = -1;
    ASSERT_EQ(HostOpen("C:\\FILES\\DIR1.TXT", 0, &h), kDosOk);  // read-only is enough
    EXPECT_EQ(HostSetFileTime(h, c.date, c.time), kDosOk);
    EXPECT_EQ(HostClose(h), kDosOk);
    struct stat st;
    ASSERT_EQ(stat(Path("c/Files/dir1.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, c.mtime);
    EXPECT_EQ(st.st_atime, c.mtime);
    const Result r = Search("C:\\FILES\\DIR1.TXT", 0x21);
    ASSERT_EQ(r.found.size(), 1u);
    EXPECT_EQ(r.found[0].dos_date, c.date);
    EXPECT_EQ(r.found[0].dos_time, c.time);
  }
  int h = -1;
  ASSERT_EQ(HostOpen("C:\\FILES\\DIR1.TXT", 0, &h), kDosOk);
  HostFailNth(HostOp::kSetTime, 1, kDosAccessDenied);
  EXPECT_EQ(HostSetFileTime(h, 1 * 32 + 1, 0), kDosAccessDenied);
  EXPECT_EQ(HostClose(h), kDosOk);
}

}  // namespace

// A listing finds exactly the files a search for files finds (names, on-disk
// entries, order) and reads each file's date on request as the search does;
// its errors and fault-seam calls are the search's.
TEST_F(DosSearchTest, ListingFindsWhatTheSearchFindsAndDatesOnRequest) {
  // Once followed, a link to a file is a regular file and a link to a folder is not, so listing
  // and search must agree on both.
  ASSERT_EQ(symlink("dir1.txt", Path("c/Files/link.txt").c_str()), 0);  // a link to a file
  ASSERT_EQ(symlink("Sub", Path("c/Files/linkdir").c_str()), 0);        // a link to a folder
  for (const char* pattern :
       {"C:\\FILES\\*.*", "C:\\FILES\\*.TXT", "C:\\FILES\\D*.*", "C:\\DUP\\*.*", "C:\\DUP\\B.*",
        "C:\\FILES\\README", "C:\\FILES\\LONG_NAME_FILE.TXT", "C:\\FILES\\Q*.Z"}) {
    // Asking only for read-only and archive keeps folders out of the search, matching the
    // listing's files-only rule.
    const Result search = Search(pattern, kAttrReadOnly | kAttrArchive);
    HostListing listing;
    const int rc = HostListFiles(pattern, &listing);
    EXPECT_EQ(rc, search.rc) << pattern;
    ASSERT_EQ(listing.files.size(), search.found.size()) << pattern;
    int folder_fd = HostOpenFolder(listing.folder);
    ASSERT_GE(folder_fd, 0) << pattern;
    for (size_t i = 0; i < listing.files.size(); ++i) {
      const HostListedFile& file = listing.files[i];
      EXPECT_EQ(file.name, search.found[i].name) << pattern;
      uint16_t date = 0, time = 0;
      // Each date is read once through the open folder and once with -1, which falls back to the
      // joined path. Both must give the search's date.
      for (int fd : {folder_fd, -1}) {
        ASSERT_TRUE(HostListedFileTime(fd, listing.folder, file.on_disk, &date, &time))
            << pattern << " " << file.on_disk;
        EXPECT_EQ(date, search.found[i].dos_date) << file.on_disk;
        EXPECT_EQ(time, search.found[i].dos_time) << file.on_disk;
      }
    }
    HostCloseFolder(folder_fd);
  }
  // Of the case variants the one an open of the upper-case name reaches.
  HostListing dup;
  ASSERT_EQ(HostListFiles("C:\\DUP\\*.*", &dup), kDosOk);
  ASSERT_EQ(dup.files.size(), 2u);
  EXPECT_EQ(dup.files[0].on_disk, "A.TXT");
  EXPECT_EQ(dup.files[1].on_disk, "B.txt");

  HostListing listing;
  EXPECT_EQ(HostListFiles("C:\\NOWHERE\\*.*", &listing), kDosPathNotFound);
  // After the reset, the only find call counted is the failed listing's, as the count of one
  // checks.
  HostResetFaults();
  HostFailNth(HostOp::kFind, 1, kDosAccessDenied);
  EXPECT_EQ(HostListFiles("C:\\FILES\\*.*", &listing), kDosAccessDenied);
  EXPECT_TRUE(listing.files.empty());
  EXPECT_EQ(HostCallCount(HostOp::kFind), 1);
}

// A file that went away, or became something else, after the listing has no
// date to give.
TEST_F(DosSearchTest, ListedFileGoneHasNoDate) {
  HostListing listing;
  ASSERT_EQ(HostListFiles("C:\\FILES\\*.TXT", &listing), kDosOk);
  uint16_t date = 0, time = 0;
  // Deleting the file, and then putting a folder under its name, both make the date read fail,
  // because only regular files give a date. Dir2.TXT, untouched, still answers.
  ASSERT_EQ(unlink(Path("c/Files/dir1.txt").c_str()), 0);
  EXPECT_FALSE(HostListedFileTime(-1, listing.folder, "dir1.txt", &date, &time));
  MakeFolder("c/Files/dir1.txt");
  EXPECT_FALSE(HostListedFileTime(-1, listing.folder, "dir1.txt", &date, &time));
  EXPECT_TRUE(HostListedFileTime(-1, listing.folder, "Dir2.TXT", &date, &time));
}
