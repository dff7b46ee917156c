/*
 * Checks how HostResolvePath turns DOS and Linux names into Linux paths inside a scratch tree. The
 * fixture builds two drive folders and a file beside them, and maps C: and D: to those folders.
 * Resolve reports each answer relative to the scratch folder, so any escape shows up as
 * "outside:". The tests cover case folding, the choice among names that differ only in case,
 * clamping of ".." at a drive root, Linux and relative names, drive mappings read from the
 * environment, and names cut at a NUL byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/host_file.h"
#include "host/host_test_util.h"

namespace {

// Scratch layout:
//   c/Files/dir1.txt      drive C:
//   c/Mixed/ReadMe.Txt, c/Mixed/readme.txt
//   d/                    drive D:
//   outside.txt           beside the drives: must never be reached through C: or D:
class PathResolveTest : public HostScratchTest {
 protected:
  void SetUp() override {
    HostScratchTest::SetUp();
    MakeFolder("c");
    MakeFolder("c/Files");
    WriteFile("c/Files/dir1.txt", "1");
    MakeFolder("c/Mixed");
    WriteFile("c/Mixed/ReadMe.Txt", "m");
    WriteFile("c/Mixed/readme.txt", "l");
    MakeFolder("d");
    WriteFile("outside.txt", "secret");
    MapDrive('C', "c");
    MapDrive('D', "d");
    // Keeps E: unmapped whatever the runner's environment holds, so "E:\\X" answers error 3.
    UnsetEnv("QUIBO_DRIVE_E");
  }

  // Resolves `name`; answers the path relative to the scratch folder, or
  // "error N".
  std::string Resolve(const std::string& name) {
    std::string path;
    const int rc = HostResolvePath(name, &path);
    if (rc != kDosOk) return "error " + std::to_string(rc);
    if (path == root_) return "";
    // The prefix includes the slash, so a sibling such as root_ + "x" is not taken as inside; with
    // root_ "/s", "/s/c/Files" gives "c/Files".
    if (path.compare(0, root_.size() + 1, root_ + "/") == 0) return path.substr(root_.size() + 1);
    return "outside:" + path;
  }
};

struct ResolveCase {
  const char* name;
  const char* want;
};

TEST_F(PathResolveTest, DriveNamesMapAndFoldCase) {
  const ResolveCase cases[] = {
      {"C:\\FILES\\DIR1.TXT", "c/Files/dir1.txt"},
      {"c:/files/Dir1.Txt", "c/Files/dir1.txt"},
      {"C:FILES\\DIR1.TXT", "c/Files/dir1.txt"},  // no separator after the colon
      {"\\FILES\\DIR1.TXT", "c/Files/dir1.txt"},  // the root of drive C:
      {"C:\\\\FILES//.\\DIR1.TXT", "c/Files/dir1.txt"},
      {"C:\\FILES\\NEW.TXT", "c/Files/NEW.TXT"},  // missing last part kept as written
      {"C:\\files\\new.Txt", "c/Files/new.Txt"},
      {"C:\\FILES\\", "c/Files"},
      {"C:\\", "c"},
      {"C:", "c"},
      {"C:\\NOPE\\NEW.TXT", "error 3"},
      {"C:\\FILES\\DIR1.TXT\\X", "error 3"},  // a file is no folder
      {"C:\\NOPE\\..\\FILES\\DIR1.TXT", "error 3"},
      {"E:\\X", "error 3"},  // unmapped drive
      {"", "error 2"},
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(Resolve(c.name), c.want) << c.name;
}

TEST_F(PathResolveTest, ExactSpellingWinsElseFirstInByteOrder) {
  const ResolveCase cases[] = {
      {"C:\\MIXED\\readme.txt", "c/Mixed/readme.txt"},
      {"C:\\MIXED\\ReadMe.Txt", "c/Mixed/ReadMe.Txt"},
      {"C:\\MIXED\\README.TXT", "c/Mixed/ReadMe.Txt"},  // "ReadMe.Txt" < "readme.txt"
      {"C:\\MIXED\\rEADME.tXT", "c/Mixed/ReadMe.Txt"},
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(Resolve(c.name), c.want) << c.name;
}

TEST_F(PathResolveTest, DotDotNeverLeavesTheDriveRoot) {
  const ResolveCase cases[] = {
      {"C:\\..\\OUTSIDE.TXT", "c/OUTSIDE.TXT"},
      {"C:..\\..\\outside.txt", "c/outside.txt"},
      {"C:\\FILES\\..\\..\\../outside.txt", "c/outside.txt"},
      {"C:\\files\\..\\.\\..//..\\FILES\\dir1.txt", "c/Files/dir1.txt"},
      {"c:/Files/..\\../.\\..\\Outside.Txt", "c/Outside.Txt"},
      {"\\..\\..\\outside.txt", "c/outside.txt"},
      {"C:\\..\\C\\FILES\\DIR1.TXT", "error 3"},  // "c" is not inside drive C:
      {"D:\\..\\C\\FILES\\DIR1.TXT", "error 3"},
      {"D:\\..\\..\\OUTSIDE.TXT", "d/OUTSIDE.TXT"},
      {"C:\\FILES\\..", "c"},
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(Resolve(c.name), c.want) << c.name;
}

TEST_F(PathResolveTest, LinuxAndRelativeNamesFloorAtSlash) {
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "../";
  // Relative names below resolve against this folder, and ".." is not clamped at a drive here,
  // only at "/".
  ASSERT_EQ(chdir(Path("c/Files").c_str()), 0);
  const std::string cases[][2] = {
      {root_ + "/C/FILES/DIR1.TXT", "c/Files/dir1.txt"},
      {"/.." + root_ + "/c/../outside.txt", "outside.txt"},
      {"dir1.TXT", "c/Files/dir1.txt"},
      {"..\\MIXED\\readme.txt", "c/Mixed/readme.txt"},
      {"..\\..", ""},  // the scratch folder itself
      {deep + root_.substr(1) + "/outside.txt", "outside.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c[0]), c[1]) << c[0];
}

TEST_F(PathResolveTest, BackslashNameWithoutDriveCStartsAtSlash) {
  UnsetEnv("QUIBO_DRIVE_C");
  std::string dos = root_;
  for (char& ch : dos) {
    if (ch == '/') ch = '\\';
  }
  // With C: unmapped, a rooted backslash name starts at "/", so root_ written with backslashes
  // still reaches the file.
  EXPECT_EQ(Resolve(dos + "\\C\\files\\DIR1.TXT"), "c/Files/dir1.txt");
  EXPECT_EQ(Resolve("C:\\FILES"), "error 3");
}

TEST_F(PathResolveTest, MappingsAreReadAtEachCall) {
  SetEnv("QUIBO_DRIVE_C", Path("c/Files") + "/");  // a trailing slash is harmless
  EXPECT_EQ(Resolve("C:\\DIR1.TXT"), "c/Files/dir1.txt");
  SetEnv("QUIBO_DRIVE_C", Path("no-such-folder"));
  EXPECT_EQ(Resolve("C:\\DIR1.TXT"), "error 3");
  // An empty value counts as no mapping.
  SetEnv("QUIBO_DRIVE_C", "");
  EXPECT_EQ(Resolve("C:\\DIR1.TXT"), "error 3");
}

TEST_F(PathResolveTest, NulByteEndsTheName) {
  // The 26 bytes include the NUL and the ".." parts after it, which must be ignored.
  const std::string name("C:\\FILES\\DIR1.TXT\0\\..\\..\\x", 26);
  EXPECT_EQ(Resolve(name), "c/Files/dir1.txt");
}

}  // namespace
