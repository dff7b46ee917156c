// Whole runs of the built quibo binary on boards whose files are damaged or
// hostile: truncated conference files and directory lists, a binary download
// log, NUL bytes in DIR files, a database of a broken size, a huge
// configuration line, names that try to leave their drive, an unmapped drive.
// Each run must end by itself (never by a signal) with a clear message or a
// correct result, and change no byte that it was not meant to change.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh folder /tmp/qxXXXXXX, removed with everything in it at the end.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/qxXXXXXX";
    if (mkdtemp(name) != nullptr) path = name;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// Every regular file under `root` (relative path -> bytes).
bool IsDirFile(const std::string& relative) {
  const std::string name = fs::path(relative).filename().string();
  if (name == "UPLOAD") return true;
  return name.size() > 3 && name.compare(0, 3, "DIR") == 0 &&
         name.find_first_not_of("0123456789", 3) == std::string::npos;
}

// The lines of a DIR file without its download tag lines (those the run
// writes or replaces), each with its line end, in order.
std::vector<std::string> LinesWithoutTags(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string line = bytes.substr(start, end - start);
    start = end;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty() && line.back() == '\x1A') line.pop_back();
    if (line.empty() && start == bytes.size() && bytes.back() == '\x1A') continue;
    if (line.find("| Downloaded -> ") != std::string::npos) continue;
    lines.push_back(line);
  }
  return lines;
}

const char kConfig[] = "C:\\PCB\\QUIBO.CFG";

// A generated board with DOS paths whose drive C: is `drive`.
struct Board {
  std::string drive;
  std::string File(const std::string& relative) const { return drive + "/" + relative; }
};

bool MakeBoard(const std::string& drive, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {MkboardBinary(), "--out", drive,     "--paths",   "dos",
                                   "--size",        "small", "--today", "2026-06-15"};
  argv.insert(argv.end(), options.begin(), options.end());
  const ProcessResult r = RunProcess(argv);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return r.exit_code == 0;
}

ProcessResult RunQuibo(const Board& board) {
  return RunProcess({QuiboBinary(), kConfig}, {"QUIBO_DRIVE_C=" + board.drive, "RETRY_COUNT=1"});
}

// One 96-byte directory-list record.
std::string ListRecord(const std::string& dir_file, const std::string& folder,
                       const std::string& description) {
  auto field = [](const std::string& text, size_t width) {
    return text.substr(0, width) + std::string(width - std::min(width, text.size()), ' ');
  };
  return field(dir_file, 30) + field(folder, 30) + field(description, 35) + std::string(1, '\0');
}

void SetRecordSize(const Board& board, unsigned size) {
  std::string bytes = ReadFile(board.File("PCB/CNAMES.@@@"));
  bytes[0] = static_cast<char>(size & 0xFF);
  bytes[1] = static_cast<char>(size >> 8);
  WriteFile(board.File("PCB/CNAMES.@@@"), bytes);
}

void Truncate(const std::string& path, size_t length) {
  WriteFile(path, ReadFile(path).substr(0, length));
}

// Sets a file's modification time to now (a configuration file stamped
// today: the download pass is not due).
void TouchNow(const std::string& path) {
  utime(path.c_str(), nullptr);
}

struct DamageCase {
  std::string name;
  std::function<void(const Board&)> damage;
  // A first complete run before the damage (so that the database is filled
  // and the configuration is stamped today).
  bool run_first = false;
  int exit_code = 0;
  std::string message;  // a text the run's output must hold
  // True: the run stops before it changes anything; every file but the
  // caller log keeps its bytes.
  bool stops = false;
  // Files (relative to the drive) that must keep their bytes in any case.
  std::set<std::string> untouched;
};

// Test names and failure messages show a case by its name.
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> cases;
  // The conference file cut short: no record for conference 0.
  for (size_t length : {0, 1, 2, 300}) {
    cases.push_back({"conference file of " + std::to_string(length) + " bytes",
                     [length](const Board& b) { Truncate(b.File("PCB/CNAMES.@@@"), length); },
                     false,
                     92,
                     "Conference 0 has no record in C:\\PCB\\CNAMES.@@@",
                     true,
                     {}});
  }
  // A record size too small for the fields read (0 would read conference
  // 0's record for every conference): refused before any DIR file is read.
  for (unsigned size : {0, 1, 514}) {
    cases.push_back(
        {"conference record size " + std::to_string(size),
         [size](const Board& b) { SetRecordSize(b, size); },
         false,
         92,
         "Conference file C:\\PCB\\CNAMES.@@@ has records of " + std::to_string(size) + " bytes",
         false,
         {"PCB/MAIN/DIR1", "PCB/MAIN/DIR2", "PCB/MAIN/UPLOAD", "PCB/CONF1/DIR1",
          "PCB/CONF1/UPLOAD"}});
  }
  // A record size of 65535 puts conference 1 past the end of the file.
  cases.push_back({"conference record size 65535",
                   [](const Board& b) { SetRecordSize(b, 65535); },
                   false,
                   92,
                   "Conference 1 has no record in C:\\PCB\\CNAMES.@@@",
                   false,
                   {"PCB/CONF1/DIR1", "PCB/CONF1/UPLOAD"}});
  // The main conference's directory list cut short: only whole records count.
  for (size_t length : {0, 1, 2, 95, 96 + 50}) {
    cases.push_back({"directory list of " + std::to_string(length) + " bytes",
                     [length](const Board& b) { Truncate(b.File("PCB/MAIN/DIR.LST"), length); },
                     false,
                     0,
                     "Program Completed Normally",
                     false,
                     {"PCB/MAIN/DIR2"}});
  }
  // Random bytes (NUL, CR, Ctrl-Z among them) as the download log: nothing
  // names a file of the board, so no record and no DIR file changes.
  cases.push_back({"binary download log",
                   [](const Board& b) {
                     std::mt19937 random(7);
                     std::string bytes;
                     for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(random() & 0xFF);
                     bytes += std::string("\0\r\n\x1A\r\r\n", 7);
                     WriteFile(b.File("PCB/MAIN/DOWNLOAD.TXT"), bytes);
                   },
                   false,
                   0,
                   "No New Records to update!",
                   false,
                   {"PCB/MAIN/DIR1", "PCB/MAIN/DIR2", "PCB/MAIN/UPLOAD", "PCB/CONF1/DIR1",
                    "PCB/CONF1/UPLOAD", "PCB/QUIBO.DB"}});
  // NUL bytes in a DIR file's header and in a listing's description.
  cases.push_back({"NUL bytes in a DIR file",
                   [](const Board& b) {
                     const std::string path = b.File("PCB/MAIN/DIR1");
                     std::string bytes = ReadFile(path);
                     bytes.insert(0, std::string("Header\0with NUL\r\n", 17));
                     const size_t listing = bytes.find("\r\n", bytes.size() / 2);
                     bytes.insert(listing, std::string(" \0\0 tail", 8));
                     WriteFile(path, bytes);
                   },
                   false,
                   0,
                   "Program Completed Normally",
                   false,
                   {}});
  // A database whose size is not a whole number of records.
  cases.push_back(
      {"database of 3 records and 7 bytes, pass due",
       [](const Board& b) { WriteFile(b.File("PCB/QUIBO.DB"), std::string(43 * 3 + 7, '\x07')); },
       false,
       0,
       "Program Completed Normally",
       false,
       {}});
  cases.push_back({"database with 7 stray bytes, pass not due",
                   [](const Board& b) {
                     const std::string path = b.File("PCB/QUIBO.DB");
                     WriteFile(path, ReadFile(path) + "1234567");
                     TouchNow(b.File("PCB/QUIBO.CFG"));
                   },
                   true,
                   0,
                   "Program Completed Normally",
                   false,
                   {"PCB/QUIBO.DB"}});
  // A comment line of 10 MB in front of the configuration: lines have any
  // length, so it is one comment, and the run goes on as usual.
  cases.push_back({"configuration of 10 MB on one line",
                   [](const Board& b) {
                     const std::string path = b.File("PCB/QUIBO.CFG");
                     WriteFile(path, "; " + std::string(10 << 20, 'A') + "\r\n" + ReadFile(path));
                   },
                   false,
                   0,
                   "Program Completed Normally",
                   false,
                   {}});
  // A DIR file on a drive that has no mapping: the DOS error report.
  cases.push_back({"DIR file on an unmapped drive",
                   [](const Board& b) {
                     const std::string path = b.File("PCB/MAIN/DIR.LST");
                     WriteFile(path, ListRecord("Q:\\DIR9", "C:\\FILES1", "Nowhere"));
                   },
                   false,
                   84,
                   "DOS error [DIR NOT FOUND] on file [Q:\\DIR9.$$$]",
                   false,
                   {"PCB/CONF1/DIR1", "PCB/CONF1/UPLOAD"}});
  return cases;
}

class DamagedInputTest : public testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override {
    if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
    ASSERT_FALSE(temp_.path.empty());
    board_.drive = temp_.path + "/c";
  }
  TempDir temp_;
  Board board_;
};

TEST_P(DamagedInputTest, EndsWithAClearOutcomeAndChangesNothingElse) {
  const DamageCase& c = GetParam();
  ASSERT_TRUE(MakeBoard(board_.drive, {"--config-date", "yesterday"}));
  if (c.run_first) {
    const ProcessResult first = RunQuibo(board_);
    ASSERT_EQ(first.exit_code, 0) << first.output;
  }
  c.damage(board_);
  const std::map<std::string, std::string> before = SnapshotFiles(board_.drive);

  const ProcessResult run = RunQuibo(board_);
  ASSERT_NE(run.exit_code, -1) << "ended by a signal:\n" << run.output;
  EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;

  const std::map<std::string, std::string> after = SnapshotFiles(board_.drive);
  for (const auto& [name, bytes] : before) {
    ASSERT_EQ(after.count(name), 1u) << name << " is gone";
    const bool same = after.at(name) == bytes;
    if (c.untouched.count(name) != 0 || (c.stops && name != "PCB/MAIN/CALLER")) {
      EXPECT_TRUE(same) << name << " changed";
    }
    // What a run may change in a DIR file is its tag lines, nothing else.
    if (IsDirFile(name)) {
      EXPECT_EQ(LinesWithoutTags(after.at(name)), LinesWithoutTags(bytes)) << name;
    }
  }
  for (const auto& [name, bytes] : after) {
    if (before.count(name) != 0) continue;
    const bool expected_new = name == "PCB/GEN/HOTFILES" && !c.stops;
    EXPECT_TRUE(expected_new) << "new file " << name;
  }
  // The database holds whole records.
  EXPECT_TRUE(c.untouched.count("PCB/QUIBO.DB") != 0 || after.at("PCB/QUIBO.DB").size() % 43 == 0 ||
              c.stops);
}

INSTANTIATE_TEST_SUITE_P(Boards, DamagedInputTest, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase>& case_info) {
                           std::string name;
                           for (char ch : case_info.param.name) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

// --- Names that try to leave their drive --------------------------------------

TEST(DamagedPathTest, NamesWithDotDotStayInsideTheirDrive) {
  if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
  // The drive lies two folders deep, with copies of a DIR file above it that
  // an escaping name would reach.
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  Board board{temp.path + "/d/c"};
  ASSERT_TRUE(MakeBoard(board.drive, {"--config-date", "yesterday"}));
  const std::string listing = ReadFile(board.File("PCB/MAIN/DIR1"));
  const std::vector<std::string> outside = {temp.path + "/d/OUTSIDE", temp.path + "/OUTSIDE"};
  for (const std::string& path : outside) WriteFile(path, listing);
  WriteFile(board.File("OUTSIDE"), listing);
  const std::string list = board.File("PCB/MAIN/DIR.LST");
  WriteFile(list, ReadFile(list) + ListRecord("C:\\..\\..\\OUTSIDE", "C:\\FILES1", "Escape"));
  // The bulletin and a download folder named through long runs of "..".
  std::string dotdots;
  for (int i = 0; i < 20; ++i) dotdots += "..\\";
  std::string config = ReadFile(board.File("PCB/QUIBO.CFG"));
  const size_t blt = config.find("BLT C:\\PCB\\GEN\\HOTFILES");
  ASSERT_NE(blt, std::string::npos);
  config.replace(blt, 23, "BLT C:\\..\\..\\..\\..\\..\\..\\HOTFILES");
  config += "DLFILE C:\\" + dotdots + "FILES1\r\n";
  WriteFile(board.File("PCB/QUIBO.CFG"), config);

  const ProcessResult run = RunQuibo(board);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("C:\\..\\..\\OUTSIDE: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Scanned C:\\" + dotdots + "FILES1: 18 files"), std::string::npos)
      << run.output;
  // The name was read inside the drive and rewritten there (the copy takes
  // tags); nothing above the drive changed or appeared.
  EXPECT_NE(ReadFile(board.File("OUTSIDE")), listing);
  for (const std::string& path : outside) EXPECT_EQ(ReadFile(path), listing) << path;
  EXPECT_TRUE(fs::exists(board.File("HOTFILES")));
  EXPECT_FALSE(fs::exists(temp.path + "/d/HOTFILES"));
  EXPECT_FALSE(fs::exists(temp.path + "/HOTFILES"));
}

}  // namespace
