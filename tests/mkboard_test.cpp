// Runs the board generator and checks the boards it writes: the binary
// layout files byte for byte at their offsets, the text files line by line,
// the links between them (every path names a file that exists), the mix of
// listed and unlisted files, and that the same seed gives the same bytes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef MKBOARD_BINARY

namespace {

const char kToday[] = "2024-06-15";

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Runs the generator with `args`; its output goes to files in `scratch`.
RunResult RunMkboard(const std::vector<std::string>& args, const std::string& scratch) {
  RunResult result;
  const std::string out_path = scratch + "/stdout.txt";
  const std::string err_path = scratch + "/stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(MKBOARD_BINARY));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(MKBOARD_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

// Splits a DOS text file into lines; every line must end with CR LF, and a
// Ctrl-Z may stand after the last one.
std::vector<std::string> DosLines(const std::string& data, const std::string& what) {
  std::vector<std::string> lines;
  std::string body = data;
  if (!body.empty() && body.back() == '\x1A') body.pop_back();
  size_t start = 0;
  while (start < body.size()) {
    const size_t end = body.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << what << ": last line has no CR LF";
      break;
    }
    const std::string line = body.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n\x1A"), std::string::npos) << what << ": " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string LastLine(const std::string& output) {
  std::vector<std::string> lines = Split(output, '\n');
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines.empty() ? "" : lines.back();
}

// A valid DOS 8.3 file name in upper case.
bool IsUpperDosName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (stem.empty() || stem.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : stem + ext) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                    c == '!' || c == '#' || c == '$' || c == '&';
    if (!ok) return false;
  }
  return true;
}

// The text of a zero-terminated field; fails when the field has no zero.
std::string ZeroField(const std::string& record, size_t offset, size_t width) {
  const std::string field = record.substr(offset, width);
  const size_t zero = field.find('\0');
  EXPECT_NE(zero, std::string::npos) << "field at " << offset << " is not zero-terminated";
  if (zero == std::string::npos) return field;
  EXPECT_EQ(field.find_first_not_of('\0', zero), std::string::npos)
      << "field at " << offset << " has bytes after its zero";
  return field.substr(0, zero);
}

// A blank-padded field without its padding; fails on zero bytes.
std::string BlankField(const std::string& record, size_t offset, size_t width) {
  std::string field = record.substr(offset, width);
  EXPECT_EQ(field.find('\0'), std::string::npos) << "field at " << offset << " has a zero byte";
  while (!field.empty() && field.back() == ' ') field.pop_back();
  return field;
}

// Days since 1970-01-01 for a date.
int64_t Days(int year, int month, int day) {
  struct tm parts {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = 12;
  return static_cast<int64_t>(timegm(&parts)) / 86400;
}

// The local calendar day (as Days()) of a file's modification time.
int64_t LocalFileDay(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return -1;
  struct tm parts {};
  localtime_r(&info.st_mtime, &parts);
  return Days(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// The day of a download log date: MM-DD-YY or MM-DD-YYYY; two-digit years
// 80-99 are 19xx, others 20xx; four-digit years 1900-1979 stand for 2000-2079.
bool LogDay(const std::string& text, int64_t* day) {
  if (text.size() != 8 && text.size() != 10) return false;
  if (text[2] != '-' || text[5] != '-') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != 2 && i != 5 && (text[i] < '0' || text[i] > '9')) return false;
  }
  const int month = std::stoi(text.substr(0, 2));
  const int dd = std::stoi(text.substr(3, 2));
  int year = std::stoi(text.substr(6));
  if (text.size() == 8) {
    year += year >= 80 ? 1900 : 2000;
  } else if (year >= 1900 && year <= 1979) {
    year += 100;
  }
  if (month < 1 || month > 12 || dd < 1 || dd > 31) return false;
  *day = Days(year, month, dd);
  return true;
}

// Resolves a path of the board's files on the host: DOS paths on drive C:
// through `drive_c`, component by component without regard to letter case.
std::string HostOf(const std::string& path, const std::string& drive_c) {
  if (path.size() < 3 || path[1] != ':') return path;
  std::string host = drive_c;
  for (const std::string& part : Split(path.substr(3), '\\')) {
    if (part.empty()) continue;
    std::string found = part;
    if (DIR* dir = opendir(host.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0) found = entry->d_name;
      }
      closedir(dir);
    }
    host += "/" + found;
  }
  return host;
}

// Every file below `root`/`rel` with its bytes, keyed by its path below `root`.
void ReadTree(const std::string& root, const std::string& rel,
              std::map<std::string, std::string>* files) {
  for (const auto& entry : std::filesystem::directory_iterator(root + "/" + rel)) {
    const std::string name = rel.empty() ? entry.path().filename().string()
                                         : rel + "/" + entry.path().filename().string();
    if (entry.is_directory()) {
      ReadTree(root, name, files);
    } else {
      (*files)[name] = ReadFile(root + "/" + name);
    }
  }
}

class MkboardTest : public testing::Test {
 protected:
  void SetUp() override { root_ = NewFolder(); }
  void TearDown() override {
    for (const std::string& folder : folders_) std::filesystem::remove_all(folder);
  }

  // A fresh, empty temporary folder; its path is short enough for a
  // Linux-style board.
  std::string NewFolder() {
    char pattern[] = "/tmp/mkbXXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return "/nonexistent";
    }
    folders_.push_back(pattern);
    return pattern;
  }

  // Writes a board into `out`; the run must succeed.
  std::string MakeBoardIn(const std::string& out, std::vector<std::string> args) {
    args.insert(args.begin(), {"--out", out});
    last_ = RunMkboard(args, root_);
    EXPECT_EQ(last_.exit_code, 0) << last_.err;
    return out;
  }

  // Writes a board into a fresh temporary folder and returns the folder.
  std::string MakeBoard(const std::vector<std::string>& args) {
    return MakeBoardIn(NewFolder(), args);
  }

  std::string root_;  // scratch space for the generator's output
  std::vector<std::string> folders_;
  RunResult last_;
};

// What a board's files say about it, read back as the program would.
struct BoardFacts {
  std::map<std::string, std::vector<std::string>> config;  // keyword -> values
  std::vector<std::string> dat;                            // PCBOARD.DAT lines
  std::vector<std::string> dir_files;                      // host paths, upload files included
  std::set<std::string> folder_names;                      // files in the download folders
  std::map<std::string, int> listed;                       // name -> DIR files listing it
  int tag_lines = 0;
};

// Reads the configuration, PCBOARD.DAT, the conference file, the directory
// lists, the DIR files and the download folders, checking each layout.
BoardFacts ReadBoard(const std::string& config_path, const std::string& drive_c) {
  BoardFacts facts;
  // A relative name (no drive, no leading "/") is taken from the
  // configuration file's folder, as the program takes it.
  const std::string config_host = HostOf(config_path, drive_c);
  const std::string config_folder = config_host.substr(0, config_host.rfind('/'));
  const auto board_host = [&](const std::string& path) {
    const bool relative = !path.empty() && path[0] != '/' && path.find(':') == std::string::npos;
    return relative ? config_folder + "/" + path : HostOf(path, drive_c);
  };
  static const std::set<std::string> kKeywords = {
      "PCB",          "CALLERLOG",   "OUTFILE", "USERSTRING", "PIPE", "BLT",
      "MIN_DOWNLOAD", "MIN_DLCOUNT", "BAKS",    "DLFILE",     "CONFS"};
  for (std::string line : DosLines(ReadFile(config_path), "config")) {
    line = line.substr(0, line.find(';'));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    const std::string keyword = line.substr(0, blank);
    EXPECT_EQ(kKeywords.count(keyword), 1u) << keyword;
    facts.config[keyword].push_back(blank == std::string::npos ? "" : line.substr(blank + 1));
  }
  EXPECT_EQ(facts.config["PCB"].size(), 1u);
  if (facts.config["PCB"].size() != 1) return facts;

  facts.dat = DosLines(ReadFile(board_host(facts.config["PCB"][0])), "PCBOARD.DAT");
  EXPECT_GE(facts.dat.size(), 320u);
  if (facts.dat.size() < 94) return facts;
  EXPECT_EQ(facts.dat[0], "*** PCBoard Version 15.0 data file ***");
  EXPECT_TRUE(Exists(board_host(facts.dat[29]))) << "caller log " << facts.dat[29];
  EXPECT_TRUE(Exists(board_host(facts.dat[45]))) << "download log " << facts.dat[45];
  EXPECT_FALSE(facts.dat[93].empty());

  // The conference file: record size, then one record per CONFS entry.
  const std::string cnames = ReadFile(board_host(facts.dat[30] + ".@@@"));
  EXPECT_GE(cnames.size(), 2u);
  if (cnames.size() < 2) return facts;
  const size_t record_size =
      static_cast<unsigned char>(cnames[0]) + 256u * static_cast<unsigned char>(cnames[1]);
  const std::vector<std::string> confs = Split(facts.config["CONFS"].at(0), ' ');
  EXPECT_EQ(cnames.size(), 2 + confs.size() * record_size);
  for (size_t n = 0; n < confs.size(); ++n) {
    EXPECT_EQ(confs[n], std::to_string(n));
    const std::string record = cnames.substr(2 + n * record_size, record_size);
    if (record.size() < 515) break;
    EXPECT_FALSE(ZeroField(record, 0, 14).empty());
    const std::string upload = ZeroField(record, 156, 29);
    const std::string dir_list = ZeroField(record, 482, 33);
    EXPECT_TRUE(Exists(board_host(upload))) << upload;
    const std::string list = ReadFile(board_host(dir_list));
    EXPECT_TRUE(Exists(board_host(dir_list))) << dir_list;
    EXPECT_EQ(list.size() % 96, 0u) << dir_list;
    for (size_t r = 0; r + 96 <= list.size(); r += 96) {
      const std::string entry = list.substr(r, 96);
      const std::string dir_file = BlankField(entry, 0, 30);
      const std::string folder = BlankField(entry, 30, 30);
      EXPECT_FALSE(BlankField(entry, 60, 35).empty());
      EXPECT_TRUE(Exists(board_host(dir_file))) << dir_file;
      EXPECT_TRUE(IsFolder(board_host(folder))) << folder;
      facts.dir_files.push_back(board_host(dir_file));
    }
    facts.dir_files.push_back(board_host(upload));
  }

  // The download folders: the 8.3 names a DOS directory search would return.
  for (std::string folder : facts.config["DLFILE"]) {
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    const std::string host = board_host(folder);
    EXPECT_TRUE(IsFolder(host)) << folder;
    if (!IsFolder(host)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(host)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && IsUpperDosName(name)) facts.folder_names.insert(name);
    }
  }

  // The DIR files: header, then listings in their columns.
  for (const std::string& path : facts.dir_files) {
    const std::vector<std::string> lines = DosLines(ReadFile(path), path);
    static const std::string kNameStart = "!#$&()*0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ^";
    size_t first = 0;
    bool include_line = false;
    while (first < lines.size() &&
           (lines[first].empty() || kNameStart.find(lines[first][0]) == std::string::npos)) {
      if (!lines[first].empty() && lines[first][0] == '%') {
        include_line = true;
        EXPECT_TRUE(Exists(board_host(lines[first].substr(1)))) << lines[first];
      }
      ++first;
    }
    EXPECT_TRUE(include_line) << path;
    std::set<std::string> names_here;
    for (size_t i = first; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (!line.empty() && line[0] == ' ') {
        // A further description line or a tag line: the bar in column 32.
        EXPECT_EQ(line.find_first_not_of(' '), 31u) << path << ": " << line;
        EXPECT_EQ(line.compare(31, 2, "| "), 0) << path << ": " << line;
        if (line.compare(31, 16, "| Downloaded -> ") == 0) {
          EXPECT_EQ(line.substr(line.size() - 8), " Time(s)") << line;
          ++facts.tag_lines;
        }
        continue;
      }
      std::string name = line.substr(0, 12);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!IsUpperDosName(name)) continue;  // a sub-heading, rule or blank line
      EXPECT_GE(line.size(), 34u) << line;
      if (line.size() < 34) continue;
      EXPECT_EQ(line.find_first_not_of(' ', 12), line.find_first_of("0123456789", 12)) << line;
      EXPECT_NE(line[20], ' ') << "size must end in column 21: " << line;
      EXPECT_EQ(line.substr(21, 2), "  ") << line;
      int64_t day = 0;
      EXPECT_TRUE(LogDay(line.substr(23, 8), &day)) << line;
      EXPECT_EQ(line.substr(31, 2), "  ") << line;
      EXPECT_NE(line[33], ' ') << line;
      EXPECT_LE(line.size(), 78u) << line;
      names_here.insert(name);
    }
    for (const std::string& name : names_here) ++facts.listed[name];
  }
  return facts;
}

// The mix every board must have: files listed but in no folder, files in a
// folder but listed nowhere, a file listed in two DIR files, old tag lines.
void ExpectRealisticMix(const BoardFacts& facts) {
  int not_on_disk = 0;
  int in_two = 0;
  for (const auto& [name, count] : facts.listed) {
    if (facts.folder_names.count(name) == 0) ++not_on_disk;
    if (count >= 2) ++in_two;
  }
  int unlisted = 0;
  for (const std::string& name : facts.folder_names) {
    if (facts.listed.count(name) == 0) ++unlisted;
  }
  EXPECT_GT(not_on_disk, 0);
  EXPECT_GT(unlisted, 0);
  EXPECT_GT(in_two, 0);
  EXPECT_GT(facts.tag_lines, 0);
}

TEST_F(MkboardTest, HelpDescribesTheCommandLine) {
  const RunResult result = RunMkboard({"--help"}, root_);
  EXPECT_EQ(result.exit_code, 0);
  for (const char* flag : {"--out", "--seed", "--size", "--paths", "--record-size", "--order",
                           "--long-lines", "--config-date", "--userstring", "--today"}) {
    EXPECT_NE(result.out.find(flag), std::string::npos) << flag;
  }
}

TEST_F(MkboardTest, BadArgumentsExitTwoAndWriteNothing) {
  const std::string out = root_ + "/bad";
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "huge"},
      {"--paths", "vms"},
      {"--record-size", "514"},
      {"--conferences", "0"},
      {"--bogus"},
      {"--seed", "x1"},
      {"--userstring", "a;b"},
      {"--config-date", "never"},
      {"--today", "2024-02-30"},
      {"--order"},
  };
  for (std::vector<std::string> args : cases) {
    args.insert(args.begin(), {"--out", out});
    const RunResult result = RunMkboard(args, root_);
    EXPECT_EQ(result.exit_code, 2) << args[2];
    EXPECT_NE(result.err.find("mkboard: "), std::string::npos) << args[2];
    EXPECT_FALSE(Exists(out)) << args[2];
  }
  EXPECT_EQ(RunMkboard({"--size", "small"}, root_).exit_code, 2) << "--out is required";
}

// A Linux-path board writes its paths whole, however long its folder, in
// the text files; a field of a binary file too narrow for an absolute path
// holds that one path relative to the board's folder, and only that one.
TEST_F(MkboardTest, LinuxBoardInALongFolderKeepsItsFieldsByRelativePaths) {
  struct Field {
    const char* what;
    size_t offset, width;  // in the first conference record, or the first DIR.LST record
    bool zero_ended;       // a conference record field, else a DIR.LST one
    const char* rel;       // the path below the board's folder
  };
  const Field fields[] = {
      {"upload DIR file", 156, 29, true, "MAIN/UPLOAD"},
      {"directory list", 482, 33, true, "MAIN/DIR.LST"},
      {"DIR file", 0, 30, false, "MAIN/DIR1"},
      {"download folder", 30, 30, false, "FILES1"},
  };
  // Folders of 14 characters (every field absolute), 18 (the upload DIR
  // file's 30 characters do not fit its 28, "MAIN/DIR1" still fits 30), and
  // far longer (every field relative).
  for (const size_t length : {14u, 18u, 150u}) {
    SCOPED_TRACE(length);
    const std::string parent = NewFolder();
    std::string out = parent;
    if (length > parent.size()) {
      out += "/" + std::string(length - parent.size() - 1, 'L');
    }
    ASSERT_EQ(out.size(), length);
    MakeBoardIn(out, {"--size", "small", "--today", kToday});
    const BoardFacts facts = ReadBoard(out + "/QUIBO.CFG", "");
    EXPECT_EQ(LastLine(last_.out), "quibo " + out + "/QUIBO.CFG");
    EXPECT_EQ(facts.config.at("PCB"), std::vector<std::string>{out + "/PCBOARD.DAT"});
    EXPECT_EQ(facts.config.at("OUTFILE"), std::vector<std::string>{out + "/QUIBO.DB"});
    EXPECT_EQ(facts.config.at("BLT"), std::vector<std::string>{out + "/GEN/HOTFILES"});
    ASSERT_GE(facts.dat.size(), 94u);
    EXPECT_EQ(facts.dat[29], out + "/MAIN/CALLER");
    EXPECT_EQ(facts.dat[30], out + "/CNAMES");
    EXPECT_EQ(facts.dat[45], out + "/MAIN/DOWNLOAD.TXT");
    EXPECT_EQ(facts.dir_files.size(), 5u);

    const std::string record = ReadFile(out + "/CNAMES.@@@").substr(2, 548);
    const std::string list = ReadFile(out + "/MAIN/DIR.LST").substr(0, 96);
    ASSERT_EQ(record.size(), 548u);
    ASSERT_EQ(list.size(), 96u);
    for (const Field& f : fields) {
      const std::string absolute = out + "/" + f.rel;
      const bool fits = absolute.size() <= (f.zero_ended ? f.width - 1 : f.width);
      const std::string written =
          f.zero_ended ? ZeroField(record, f.offset, f.width) : BlankField(list, f.offset, f.width);
      EXPECT_EQ(written, fits ? absolute : std::string(f.rel)) << f.what;
    }
  }
  // A DOS-path board names the drive's folder nowhere: its fields are full
  // C: paths in any folder.
  const std::string dos = NewFolder() + "/" + std::string(150, 'D');
  MakeBoardIn(dos, {"--size", "small", "--paths", "dos", "--today", kToday});
  const std::string record = ReadFile(dos + "/PCB/CNAMES.@@@").substr(2, 548);
  ASSERT_EQ(record.size(), 548u);
  EXPECT_EQ(ZeroField(record, 156, 29), "C:\\PCB\\MAIN\\UPLOAD");
  EXPECT_EQ(ZeroField(record, 482, 33), "C:\\PCB\\MAIN\\DIR.LST");
}

TEST_F(MkboardTest, LinuxBoardIsCompleteAndConsistent) {
  const std::string out = MakeBoard({"--size", "small", "--today", kToday});
  EXPECT_EQ(LastLine(last_.out), "quibo " + out + "/QUIBO.CFG");
  BoardFacts facts = ReadBoard(out + "/QUIBO.CFG", "");
  ASSERT_GE(facts.dat.size(), 94u);
  for (size_t line : {29u, 30u, 45u}) {
    EXPECT_EQ(facts.dat[line].rfind(out + "/", 0), 0u) << "line " << line + 1;
  }
  const std::string cnames = ReadFile(out + "/CNAMES.@@@");
  ASSERT_EQ(cnames.size(), 2u + 2u * 548u);
  EXPECT_EQ(cnames.substr(0, 2), std::string("\x24\x02", 2));
  EXPECT_EQ(cnames.substr(2, 14), std::string("Main Board\0\0\0\0", 14));

  EXPECT_EQ(facts.config["CONFS"], std::vector<std::string>{"0 1"});
  EXPECT_EQ(facts.config["DLFILE"].size(), 2u);
  EXPECT_EQ(facts.config["OUTFILE"].size(), 1u);
  struct stat info {};
  ASSERT_EQ(stat(facts.config["OUTFILE"].at(0).c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(facts.dir_files.size(), 5u);  // 3 listed ones and 2 upload DIR files
  EXPECT_EQ(facts.folder_names.size(), 40u);
  EXPECT_EQ(LocalFileDay(out + "/QUIBO.CFG"), Days(2024, 6, 14));
  ExpectRealisticMix(facts);

  // Download folder files carry dates from the 1990s on, before today.
  for (const std::string& name : facts.folder_names) {
    for (const char* folder : {"/FILES1/", "/FILES2/"}) {
      const std::string path = out + folder + name;
      if (!Exists(path)) continue;
      EXPECT_GE(LocalFileDay(path), Days(1990, 1, 1)) << path;
      EXPECT_LT(LocalFileDay(path), Days(2024, 6, 15)) << path;
    }
  }
}

TEST_F(MkboardTest, DosBoardUsesDriveCAndMixedCaseFolders) {
  const std::string out = MakeBoard({"--size", "small", "--paths", "dos", "--today", kToday});
  EXPECT_EQ(ReadFile(out + "/board.env"), "QUIBO_DRIVE_C=" + out + "\n");
  EXPECT_NE(last_.out.find("\nQUIBO_DRIVE_C=" + out + "\n"), std::string::npos);
  EXPECT_EQ(LastLine(last_.out), "QUIBO_DRIVE_C=" + out + " quibo 'C:\\PCB\\QUIBO.CFG'");

  BoardFacts facts = ReadBoard(out + "/PCB/QUIBO.CFG", out);
  ASSERT_GE(facts.dat.size(), 94u);
  for (const std::string& line : facts.dat) {
    if (line.find('\\') != std::string::npos) {
      EXPECT_EQ(line.rfind("C:\\PCB\\", 0), 0u) << line;
    }
    EXPECT_EQ(line.find(out), std::string::npos) << line;
  }
  EXPECT_EQ(facts.dat[30], "C:\\PCB\\CNAMES");
  // C:\FILES2 lives in the host folder "files2": only a case-blind lookup finds it.
  EXPECT_EQ(facts.config["DLFILE"], (std::vector<std::string>{"C:\\FILES1", "C:\\FILES2\\"}));
  EXPECT_TRUE(IsFolder(out + "/files2"));
  EXPECT_FALSE(Exists(out + "/FILES2"));
  EXPECT_EQ(facts.dir_files.size(), 5u);
  EXPECT_EQ(facts.folder_names.size(), 40u);
  ExpectRealisticMix(facts);
}

TEST_F(MkboardTest, DownloadLogHasEightFieldsAndRunsForward) {
  struct Case {
    const char* order;
    bool sorted;
  };
  for (const Case& c : {Case{"random", false}, Case{"sorted", true}}) {
    const std::string out = MakeBoard({"--size", "small", "--order", c.order, "--today", kToday});
    const BoardFacts facts = ReadBoard(out + "/QUIBO.CFG", "");
    const std::vector<std::string> lines =
        DosLines(ReadFile(out + "/MAIN/DOWNLOAD.TXT"), "DOWNLOAD.TXT");
    ASSERT_EQ(lines.size(), 200u);
    int64_t previous_moment = 0;
    bool names_ascending = true;
    std::string previous_name;
    std::map<std::string, int> downloads;
    int uploads = 0;
    int yesterday = 0;
    int elsewhere = 0;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 80u) << line;
      const std::vector<std::string> f = Split(line, ',');
      ASSERT_EQ(f.size(), 8u) << line;
      EXPECT_TRUE(f[0] == "(D)" || f[0] == "(U)") << line;
      EXPECT_FALSE(f[1].empty()) << line;
      int64_t day = 0;
      ASSERT_TRUE(LogDay(f[2], &day)) << line;
      ASSERT_EQ(f[3].size(), 5u) << line;
      ASSERT_EQ(f[3][2], ':') << line;
      const int64_t moment =
          day * 1440 + std::stoi(f[3].substr(0, 2)) * 60 + std::stoi(f[3].substr(3));
      EXPECT_GE(moment, previous_moment) << line;
      previous_moment = moment;
      EXPECT_TRUE(!f[4].empty() && f[4].size() <= 12) << line;
      EXPECT_EQ(f[5].size(), 1u) << line;
      EXPECT_EQ(f[6].find_first_not_of("0123456789"), std::string::npos) << line;
      EXPECT_TRUE(f[7] == "External" ||
                  (!f[7].empty() && f[7].find_first_not_of("0123456789") == std::string::npos))
          << line;
      if (f[4] < previous_name) names_ascending = false;
      previous_name = f[4];
      if (f[0] == "(U)") ++uploads;
      if (f[0] == "(D)") ++downloads[f[4]];
      if (f[0] == "(D)" && facts.folder_names.count(f[4]) == 0) ++elsewhere;
      if (day == Days(2024, 6, 14)) ++yesterday;
    }
    EXPECT_EQ(names_ascending, c.sorted) << c.order;
    int64_t last_day = 0;
    ASSERT_TRUE(LogDay(Split(lines.back(), ',')[2], &last_day));
    EXPECT_EQ(last_day, Days(2024, 6, 15)) << "the last lines are today's";
    EXPECT_GT(yesterday, 0);
    EXPECT_GT(uploads, 0);
    EXPECT_GT(elsewhere, 0) << "some downloads name files in no download folder";
    // Weighted popularity: the favourite far above the average file.
    int most = 0;
    int total = 0;
    for (const auto& [name, count] : downloads) {
      most = std::max(most, count);
      total += count;
    }
    EXPECT_GE(most * static_cast<int>(downloads.size()), 3 * total) << c.order;
  }
}

TEST_F(MkboardTest, SameSeedGivesSameBytes) {
  const std::vector<std::string> args = {"--size", "small", "--paths", "dos",
                                         "--seed", "42",    "--today", kToday};
  const std::string a = MakeBoard(args);
  const std::string b = MakeBoard(args);
  std::vector<std::string> other = args;
  other[5] = "43";
  const std::string c = MakeBoard(other);

  std::map<std::string, std::string> tree_a;
  std::map<std::string, std::string> tree_b;
  std::map<std::string, std::string> tree_c;
  ReadTree(a, "", &tree_a);
  ReadTree(b, "", &tree_b);
  ReadTree(c, "", &tree_c);
  tree_a.erase("board.env");
  tree_b.erase("board.env");
  tree_c.erase("board.env");
  EXPECT_GT(tree_a.size(), 40u);
  EXPECT_TRUE(tree_a == tree_b);
  EXPECT_NE(tree_a.at("PCB/MAIN/DOWNLOAD.TXT"), tree_c.at("PCB/MAIN/DOWNLOAD.TXT"));
  for (const auto& [name, bytes] : tree_a) {
    if (name.rfind("PCB/", 0) == 0) continue;
    struct stat info_a {};
    struct stat info_b {};
    ASSERT_EQ(stat((a + "/" + name).c_str(), &info_a), 0);
    ASSERT_EQ(stat((b + "/" + name).c_str(), &info_b), 0);
    EXPECT_EQ(info_a.st_mtime, info_b.st_mtime) << name;
  }

  // A Linux-style board written twice into the same folder comes out the same.
  const std::vector<std::string> linux_args = {"--size", "small", "--today", kToday};
  const std::string l = MakeBoard(linux_args);
  std::map<std::string, std::string> first;
  ReadTree(l, "", &first);
  MakeBoardIn(l, linux_args);
  std::map<std::string, std::string> second;
  ReadTree(l, "", &second);
  EXPECT_TRUE(first == second);
}

TEST_F(MkboardTest, ConfigurationOptionsReachTheConfigurationFile) {
  struct Case {
    std::vector<std::string> args;
    std::string keyword;
    std::vector<std::string> values;  // empty: the keyword must be absent
  };
  const std::vector<Case> cases = {
      {{}, "BAKS", {"NO"}},
      {{"--baks", "yes"}, "BAKS", {"YES"}},
      {{}, "PIPE", {"32"}},
      {{"--pipe", "0"}, "PIPE", {"0"}},
      {{}, "CALLERLOG", {""}},
      {{"--callerlog", "no"}, "CALLERLOG", {}},
      {{"--min-download", "12"}, "MIN_DOWNLOAD", {"12"}},
      {{"--min-dlcount", "3"}, "MIN_DLCOUNT", {"3"}},
      {{}, "USERSTRING", {}},
      {{"--userstring", "Hits @USERCOUNT@ last @DLDATE@"},
       "USERSTRING",
       {"Hits @USERCOUNT@ last @DLDATE@"}},
      {{"--conferences", "4"}, "CONFS", {"0 1 2 3"}},
      {{"--folders", "3"}, "DLFILE", {"/FILES1", "/FILES2\\", "/FILES3"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--size", "small", "--today", kToday};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out = MakeBoard(args);
    BoardFacts facts = ReadBoard(out + "/QUIBO.CFG", "");
    std::vector<std::string> values = facts.config[c.keyword];
    if (c.keyword == "DLFILE") {
      for (std::string& value : values) value = value.substr(out.size());
    }
    EXPECT_EQ(values, c.values) << c.keyword;
  }
}

TEST_F(MkboardTest, RecordSizeLongLinesAndConfigDate) {
  const std::string out = MakeBoard({"--size", "small", "--record-size", "600", "--long-lines",
                                     "--config-date", "today", "--today", kToday});
  const std::string cnames = ReadFile(out + "/CNAMES.@@@");
  ASSERT_EQ(cnames.size(), 2u + 2u * 600u);
  EXPECT_EQ(cnames.substr(0, 2), std::string("\x58\x02", 2));
  EXPECT_EQ(cnames.substr(2 + 600, 12), std::string("Programming\0", 12));
  EXPECT_EQ(LocalFileDay(out + "/QUIBO.CFG"), Days(2024, 6, 15));

  // A few DIR lines over 100 characters, a few log lines over 80.
  size_t longest_dir = 0;
  for (const char* dir :
       {"/MAIN/DIR1", "/MAIN/DIR2", "/CONF1/DIR1", "/MAIN/UPLOAD", "/CONF1/UPLOAD"}) {
    for (const std::string& line : DosLines(ReadFile(out + dir), dir)) {
      longest_dir = std::max(longest_dir, line.size());
    }
  }
  EXPECT_GT(longest_dir, 100u);
  size_t long_log = 0;
  for (const std::string& line : DosLines(ReadFile(out + "/MAIN/DOWNLOAD.TXT"), "log")) {
    if (line.size() > 80) {
      ++long_log;
      EXPECT_EQ(Split(line, ',').size(), 8u) << line;
    }
  }
  EXPECT_GT(long_log, 0u);

  const std::string kept =
      MakeBoard({"--size", "small", "--config-date", "keep", "--today", kToday});
  EXPECT_NE(LocalFileDay(kept + "/QUIBO.CFG"), Days(2024, 6, 14));
  EXPECT_NE(LocalFileDay(kept + "/QUIBO.CFG"), Days(2024, 6, 15));
}

}  // namespace

#endif  // MKBOARD_BINARY
