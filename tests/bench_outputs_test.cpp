// The speed work on the hot paths (log reading, counting, the DIR pass, the
// screen) must not change a single byte of what a run writes. Whole runs on
// generated boards of fixed seed and date are compared, file by file, with
// checksums recorded from the program before that work was done.
//
// The two texts of a run that hold the wall clock are left out: the caller
// log, and the bulletin's "last updated on" line.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

// One board file and the 64-bit hash of its bytes, either as measured or as recorded in Cases().
struct FileSum {
  std::string path;  // relative to the board folder
  uint64_t sum = 0;
};

// The 64-bit FNV-1a hash: start from the offset basis, then for each byte xor it in and multiply
// by the FNV prime, wrapping modulo 2^64.
uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bulletin without its line that names the day and time of the run.
std::string WithoutClockLine(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // Each piece runs up to and including its '\n', so kept lines keep their line ends; a last
    // piece without one is kept as well.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    // Every line holding the phrase is dropped, not only the first.
    if (line.find("last updated on") == std::string::npos) out += line;
    at = end;
  }
  return out;
}

// Walks root/rel depth first and adds regular files as paths relative to root joined by '/';
// readdir gives no order, so callers sort.
void CollectFiles(const std::string& root, const std::string& rel, std::vector<std::string>* out) {
  DIR* dir = opendir((root + "/" + rel).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = rel.empty() ? name : rel + "/" + name;
    struct stat info;
    // lstat does not follow links: a symbolic link is neither a folder nor a regular file here, so
    // it is skipped, and a linked folder is never entered.
    if (lstat((root + "/" + child).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      CollectFiles(root, child, out);
    } else if (S_ISREG(info.st_mode)) {
      out->push_back(child);
    }
  }
  closedir(dir);
}

// The board's own files (the download folders beside PCB/ hold only the
// generator's empty files).
std::vector<FileSum> SumBoard(const std::string& root) {
  // Only the PCB folder is walked.
  std::vector<std::string> files;
  CollectFiles(root, "PCB", &files);
  // Sorting by bytes matches the order of the recorded lists: "PCB/CONF1" comes before "PCB/Conf2"
  // because 'O' (0x4F) sorts before 'o' (0x6F).
  std::sort(files.begin(), files.end());
  std::vector<FileSum> sums;
  for (const std::string& rel : files) {
    // The caller log is left out whole, since it holds the wall clock.
    if (rel == "PCB/MAIN/CALLER") continue;
    std::string bytes = ReadBytes(root + "/" + rel);
    // Of the bulletin, only the clock line is dropped before hashing.
    if (rel == "PCB/GEN/HOTFILES") bytes = WithoutClockLine(bytes);
    sums.push_back({rel, Fnv1a(bytes)});
  }
  return sums;
}

// Prints the sums in the form of the entries of Cases(), so a failure shows lines that can stand
// in for a recorded list.
std::string Listing(const std::vector<FileSum>& sums) {
  std::string out;
  char line[160];
  for (const FileSum& s : sums) {
    std::snprintf(line, sizeof line, "      {\"%s\", 0x%016" PRIx64 "ull},\n", s.path.c_str(),
                  s.sum);
    out += line;
  }
  return out;
}

// One whole-run comparison: the mkboard options, the quibo runs made one after another on the same
// board, and the sorted sums expected after the last run.
struct OutputCase {
  const char* name;
  std::vector<std::string> board_options;
  std::vector<std::vector<std::string>> runs;  // quibo switches, one run each
  std::vector<FileSum> expected;
};

// Unlinks every regular file first, then walks the folders from root and unlinks anything left
// that is not a folder, such as links.
void RemoveTree(const std::string& root) {
  std::vector<std::string> files;
  CollectFiles(root, "", &files);
  for (const std::string& rel : files) unlink((root + "/" + rel).c_str());
  // Folders deepest first: the longer name of two nested folders sorts later.
  std::vector<std::string> dirs;
  // Folders go into dirs as they are popped, so each parent is listed before everything under it;
  // removing them in reverse order empties each folder before rmdir reaches it.
  std::vector<std::string> stack = {root};
  while (!stack.empty()) {
    const std::string d = stack.back();
    stack.pop_back();
    dirs.push_back(d);
    DIR* dir = opendir(d.c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info;
      const std::string child = d + "/" + name;
      if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        stack.push_back(child);
      else
        unlink(child.c_str());
    }
    closedir(dir);
  }
  for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) rmdir(it->c_str());
}

// Built once, on the first call; each expected list is in the byte order that SumBoard produces.
const std::vector<OutputCase>& Cases() {
  static const std::vector<OutputCase> cases = {
      // clang-format off
      {"demo_new", {"--size", "demo", "--seed", "7"}, {{"/NEW"}}, {
       {"PCB/CNAMES.@@@", 0x1bed7f2c3c937a8aull},
       {"PCB/CONF1/DIR.LST", 0x92f1bb1f25f6aba0ull},
       {"PCB/CONF1/DIR1", 0xde1007bdd074be0bull},
       {"PCB/CONF1/DIR2", 0xe5c2673227e20bcfull},
       {"PCB/CONF1/DIR3", 0x3ea6837eaa0d046bull},
       {"PCB/CONF1/UPLOAD", 0xfa28afc0218a8164ull},
       {"PCB/Conf2/DIR.LST", 0xbaa296d6d76016ecull},
       {"PCB/Conf2/DIR1", 0x37c12470aa69714bull},
       {"PCB/Conf2/DIR2", 0x6a640bd7705e1f6aull},
       {"PCB/Conf2/UPLOAD", 0xb77f1efd8c8a033bull},
       {"PCB/GEN/DIRHEAD", 0x4466cbb4d4873291ull},
       {"PCB/GEN/HOTFILES", 0x346515e5e4d7f725ull},
       {"PCB/MAIN/DIR.LST", 0x726e0c27d2bf33feull},
       {"PCB/MAIN/DIR1", 0xdd6e4ba2317a5842ull},
       {"PCB/MAIN/DIR2", 0xacf97604399cde2eull},
       {"PCB/MAIN/DIR3", 0x83fc829b15006a45ull},
       {"PCB/MAIN/DOWNLOAD.TXT", 0x64c10b700d4865f6ull},
       {"PCB/MAIN/UPLOAD", 0x8dcdc88f88e1dc03ull},
       {"PCB/PCBOARD.DAT", 0xa2dd80b428315450ull},
       {"PCB/QUIBO.CFG", 0x5ec24a17975e60a2ull},
       {"PCB/QUIBO.DB", 0xeb54db4d99179de3ull},
      }},
      {"sorted_long_lines_baks_db",
       {"--size", "demo", "--seed", "11", "--order", "sorted", "--long-lines", "--baks", "YES"},
       {{"/NEW", "/DB"}}, {
       {"PCB/CNAMES.@@@", 0x1bed7f2c3c937a8aull},
       {"PCB/CONF1/DIR.LST", 0x92f1bb1f25f6aba0ull},
       {"PCB/CONF1/DIR1", 0x555cd2da76bfe5abull},
       {"PCB/CONF1/DIR1.BAK", 0x0a6a8c0c766481a8ull},
       {"PCB/CONF1/DIR2", 0xf7d50470fd4c496eull},
       {"PCB/CONF1/DIR2.BAK", 0xfcbad32f20df6c02ull},
       {"PCB/CONF1/DIR3", 0x8964c538241e7cb5ull},
       {"PCB/CONF1/DIR3.BAK", 0x94d222e0a2dc90eaull},
       {"PCB/CONF1/UPLOAD", 0xd619f6c7bac01c02ull},
       {"PCB/CONF1/UPLOAD.BAK", 0x1ad3b94914e90dd0ull},
       {"PCB/Conf2/DIR.LST", 0xbaa296d6d76016ecull},
       {"PCB/Conf2/DIR1", 0x7e8235cb2a8db306ull},
       {"PCB/Conf2/DIR1.BAK", 0xf658b7967af656b3ull},
       {"PCB/Conf2/DIR2", 0x111b552d1b08353dull},
       {"PCB/Conf2/DIR2.BAK", 0xc406bfc2d8419b8full},
       {"PCB/Conf2/UPLOAD", 0x0bd60b8a7bab4a08ull},
       {"PCB/Conf2/UPLOAD.BAK", 0x03aa809cef30d4a6ull},
       {"PCB/GEN/DIRHEAD", 0x31f78f9c8ebeffc0ull},
       {"PCB/GEN/HOTFILES", 0x3a7ed60fd42873edull},
       {"PCB/MAIN/DIR.LST", 0x726e0c27d2bf33feull},
       {"PCB/MAIN/DIR1", 0xcb7e0182e2965835ull},
       {"PCB/MAIN/DIR1.BAK", 0xca86470955782b28ull},
       {"PCB/MAIN/DIR2", 0x2c7628a40441b299ull},
       {"PCB/MAIN/DIR2.BAK", 0x38140b02fe58c4e8ull},
       {"PCB/MAIN/DIR3", 0x069c0d3724aefbfaull},
       {"PCB/MAIN/DIR3.BAK", 0x30f3605e63166247ull},
       {"PCB/MAIN/DOWNLOAD.TXT", 0x304724abd7d67034ull},
       {"PCB/MAIN/UPLOAD", 0x106f9ae4a49f84d0ull},
       {"PCB/MAIN/UPLOAD.BAK", 0x44ee85142bf5ccfbull},
       {"PCB/PCBOARD.DAT", 0x9262dc00b4ac7ff3ull},
       {"PCB/QUIBO.CFG", 0x807a07a056d99970ull},
       {"PCB/QUIBO.DB", 0x6cfec3d12c67b619ull},
      }},
      {"dir_pass_after_download_pass",
       {"--size", "demo", "--seed", "3", "--long-lines"}, {{"/NEW"}, {}}, {
       {"PCB/CNAMES.@@@", 0x1bed7f2c3c937a8aull},
       {"PCB/CONF1/DIR.LST", 0x92f1bb1f25f6aba0ull},
       {"PCB/CONF1/DIR1", 0xb010bc918b7fac70ull},
       {"PCB/CONF1/DIR2", 0xe0993242e94ea8d3ull},
       {"PCB/CONF1/DIR3", 0x35741e9a8ad4f973ull},
       {"PCB/CONF1/UPLOAD", 0xdd720a624d169163ull},
       {"PCB/Conf2/DIR.LST", 0xbaa296d6d76016ecull},
       {"PCB/Conf2/DIR1", 0x2e9e1ffe1b228e3eull},
       {"PCB/Conf2/DIR2", 0x4c4c2441e6469ee6ull},
       {"PCB/Conf2/UPLOAD", 0x9d7b469371af056eull},
       {"PCB/GEN/DIRHEAD", 0xca0a5dcb953b459dull},
       {"PCB/GEN/HOTFILES", 0x6f0aa4a3f01c1dacull},
       {"PCB/MAIN/DIR.LST", 0x726e0c27d2bf33feull},
       {"PCB/MAIN/DIR1", 0x2baa1d0b2a528bdcull},
       {"PCB/MAIN/DIR2", 0x319619fc1951b7baull},
       {"PCB/MAIN/DIR3", 0x15585abc2ef2bf5eull},
       {"PCB/MAIN/DOWNLOAD.TXT", 0xdd007dfc831757b5ull},
       {"PCB/MAIN/UPLOAD", 0xdaec550e5d646e2bull},
       {"PCB/PCBOARD.DAT", 0xf04310d4aaa286baull},
       {"PCB/QUIBO.CFG", 0x7acc7142f738a922ull},
       {"PCB/QUIBO.DB", 0x648addf05cac243full},
      }},
      {"user_string_pipe_zero",
       {"--size", "small", "--seed", "5", "--userstring", "Fetched * times", "--pipe", "0",
        "--min-download", "1"},
       {{"/NEW"}}, {
       {"PCB/CNAMES.@@@", 0x4d6f75e2f2400046ull},
       {"PCB/CONF1/DIR.LST", 0x18de03d7897e21a4ull},
       {"PCB/CONF1/DIR1", 0x32b868dbac710cf6ull},
       {"PCB/CONF1/UPLOAD", 0x5e425d60dee13265ull},
       {"PCB/GEN/DIRHEAD", 0xf6b6a3ea6fac093aull},
       {"PCB/GEN/HOTFILES", 0x3488b915c73e89b3ull},
       {"PCB/MAIN/DIR.LST", 0x73eb3aa7b91380e9ull},
       {"PCB/MAIN/DIR1", 0xa9c7df54ffba3209ull},
       {"PCB/MAIN/DIR2", 0x144c2c5999c299c7ull},
       {"PCB/MAIN/DOWNLOAD.TXT", 0x68e3010f3500f4daull},
       {"PCB/MAIN/UPLOAD", 0xa13e254696bc6694ull},
       {"PCB/PCBOARD.DAT", 0x347a835fa9d692a2ull},
       {"PCB/QUIBO.CFG", 0x888be2c6f968662eull},
       {"PCB/QUIBO.DB", 0x8f39fd268096cdecull},
      }},
      // clang-format on
  };
  return cases;
}

TEST(BenchOutputs, RunsWriteTheRecordedBytes) {
  for (const OutputCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so the runs of one case never see another case's files.
    char pattern[] = "/tmp/qoXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    // DOS paths: no file of the board holds the name of its temporary folder.
    std::vector<std::string> make = {MkboardBinary(), "--out",   root,        "--paths",
                                     "dos",           "--today", "2024-06-01"};
    // The case's own options come after the fixed ones.
    make.insert(make.end(), c.board_options.begin(), c.board_options.end());
    const ProcessResult made = RunProcess(make);
    ASSERT_EQ(made.exit_code, 0) << made.output;
    // Each run works on what the previous run left, as in dir_pass_after_download_pass, where a
    // /NEW run is followed by a run with no switches.
    for (const std::vector<std::string>& switches : c.runs) {
      std::vector<std::string> argv = {QuiboBinary(), "C:\\PCB\\QUIBO.CFG"};
      argv.insert(argv.end(), switches.begin(), switches.end());
      // The configuration argument is a DOS path, and the board folder is passed as QUIBO_DRIVE_C.
      const ProcessResult run = RunProcess(argv, {"QUIBO_DRIVE_C=" + root});
      // A failed run is reported, but the files are still compared.
      EXPECT_EQ(run.exit_code, 0) << run.output;
    }
    // The sums are taken before the folder is removed, so RemoveTree runs even when the checks
    // below fail.
    std::vector<FileSum> sums = SumBoard(root);
    RemoveTree(root);
    // The board's lock file holds the process id of the last run: it must be
    // there, and its bytes are not compared.
    const auto lock = std::find_if(sums.begin(), sums.end(),
                                   [](const FileSum& f) { return f.path == "PCB/QUIBO.DB.LCK"; });
    EXPECT_NE(lock, sums.end()) << "files now:\n" << Listing(sums);
    // Dropped only when present, so the size check below still compares the other files.
    if (lock != sums.end()) sums.erase(lock);
    EXPECT_EQ(sums.size(), c.expected.size()) << "files now:\n" << Listing(sums);
    // When the sizes differ, pairing by index would run past one list, so the case ends here once
    // the listing has been shown.
    if (sums.size() != c.expected.size()) continue;
    // Both lists are sorted by path, so equal sizes let the entries be paired by index.
    for (size_t i = 0; i < sums.size(); ++i) {
      EXPECT_EQ(sums[i].path, c.expected[i].path);
      EXPECT_EQ(sums[i].sum, c.expected[i].sum) << sums[i].path << "\nfiles now:\n"
                                                << Listing(sums);
    }
  }
}

}  // namespace
