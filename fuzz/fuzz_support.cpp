/*
 * Sets up the shared ground for the fuzz targets. FuzzInit makes one scratch folder per process,
 * enters it and arranges its removal at exit; it also switches the console to memory and turns the
 * program's end into a thrown RunEnded. ResetEverything puts every program module back to its
 * start and the fake clock to one fixed moment. InputScope calls it before and after each input,
 * and it closes any file handle that appeared in between. LineModel reads text a byte at a time as
 * a reference for the line readers.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bbs/board_layout.h"
#include "console/console.h"
#include "base/day_time.h"
#include "run/run_state.h"
#include "bbs/caller_log.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "counting/database.h"
#include "counting/download_pass.h"
#include "dirfiles/dir_rewrite.h"
#include "dirfiles/finish_dir_file.h"
#include "fileio/dos_file.h"
#include "fileio/text_file.h"
#include "host/clock.h"
#include "host/host_fault.h"

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';

// Empty until FuzzInit succeeds. FuzzInit uses that to run only once, and RemoveScratch uses it to
// do nothing when no folder was made.
std::string g_scratch;

// Every reset puts the fake clock back to this moment, so each input starts from the same time.
const LocalDateTime kFuzzMoment{2024, 3, 14, 10, 0, 0, 0};

// Installed as the console's exit handler, so an end of the run unwinds as an exception that
// CatchEnd turns into the code, and the fuzzer process keeps running.
[[noreturn]] void ThrowRunEnded(int code) {
  throw RunEnded{code};
}

void RemoveScratch() {
  if (g_scratch.empty()) return;
  std::error_code ignored;
  // Leaves the folder before deleting it, because it is the current directory.
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(g_scratch, ignored);
}

// The file handles open in this process, in ascending order.
std::vector<int> OpenHandles() {
  std::vector<int> handles;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return handles;
  // The listing holds a handle of its own; it is skipped so it never counts as one an input
  // opened.
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int handle = std::atoi(entry->d_name);
    if (handle != own) handles.push_back(handle);
  }
  closedir(folder);
  // Sorted so InputScope can binary_search the list it took first.
  std::sort(handles.begin(), handles.end());
  return handles;
}

std::string ScratchPath(const std::string& name) {
  return g_scratch + "/" + name;
}

}  // namespace

void FuzzInit() {
  if (!g_scratch.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/quibo-fuzz-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, which is why pattern is a writable string.
  if (mkdtemp(pattern.data()) == nullptr) FuzzFail("cannot make the scratch folder " + pattern);
  g_scratch = pattern;
  if (chdir(g_scratch.c_str()) != 0) FuzzFail("cannot enter the scratch folder");
  // atexit handlers do not run on abort, so a failed check leaves the folder in place.
  std::atexit(RemoveScratch);
  ConsoleSetMode(ConsoleMode::kMemory);
  ConsoleSetExitHandler(ThrowRunEnded);
  ResetEverything();
}

const std::string& ScratchDir() {
  return g_scratch;
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(ScratchPath(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, so a failed flush of buffered bytes also counts as a write failure.
  out.close();
  if (!out) FuzzFail("cannot write the scratch file " + name);
}

bool ReadScratchFile(const std::string& name, std::string* bytes) {
  std::ifstream in(ScratchPath(name), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool ScratchFileExists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(ScratchPath(name), ignored);
}

void RemoveScratchFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(ScratchPath(name), ignored);
}

void ResetEverything() {
  HostResetFaults();
  ResetDirPass();
  ResetDirFileKept();
  ResetDatabase();
  ResetCallerLog();
  ResetCountStore();
  ResetDownloadPass();
  ResetRunState();
  ResetDiskFiles();
  ResetBoardLayout();
  ResetFileLayer();
  ResetMultitaskerKind();
  ResetScreen();
  HostUseFakeClock(kFuzzMoment);
}

// The handles are listed before the reset, so a handle the reset opens also counts as new.
InputScope::InputScope() : handles_before_(OpenHandles()) {
  ResetEverything();
}

InputScope::~InputScope() {
  ResetEverything();
  // Only handles missing from the first list are closed; for example, with 0 1 2 5 before and 0 1
  // 2 5 7 now, only 7 is closed.
  for (const int handle : OpenHandles()) {
    if (!std::binary_search(handles_before_.begin(), handles_before_.end(), handle)) {
      close(handle);
    }
  }
}

bool InputScope::HandleLeftOpen() const {
  for (const int handle : OpenHandles()) {
    if (!std::binary_search(handles_before_.begin(), handles_before_.end(), handle)) return true;
  }
  return false;
}

void FuzzFail(const std::string& what) {
  std::fprintf(stderr, "\n*** fuzz property broken: %s\n", what.c_str());
  // Flushed by hand, since abort flushes no streams.
  std::fflush(stderr);
  std::abort();
}

uint64_t FuzzHash(std::string_view bytes, uint64_t seed) {
  // FNV-1a over the unsigned bytes; XORing the seed into the starting value lets another seed
  // change the hash of the same bytes.
  uint64_t hash = 14695981039346656037ull ^ seed;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool LineModel::Eof() const {
  // A Ctrl-Z at the position counts as the end, yet Read can still be called on past it.
  return pos_ >= bytes_.size() || bytes_[pos_] == kCtrlZ;
}

// had_text is set by any character stored or dropped, CR excepted. For example, with max 2 and
// "abcd\n", the fast mode stores "ab", drops 'c' and stops before 'd'; the other mode also skips
// 'd', and the LF ends the line.
bool LineModel::Read(std::string* line, size_t max, bool end_line_when_full) {
  line->clear();
  bool had_text = false;
  bool skipping = false;
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_++];
    // LF ends the line even when nothing was stored, so an empty line answers true.
    if (c == kLf) return true;
    if (c == kCtrlZ) {
      if (had_text) return true;
      break;
    }
    // A CR never sets had_text, so a run of CRs at the end of the data still gives the Ctrl-Z
    // answer.
    if (c == kCr || skipping) continue;
    had_text = true;
    if (line->size() < max) {
      line->push_back(c);
      continue;
    }
    if (end_line_when_full) return true;
    skipping = true;
  }
  if (had_text) return true;
  // Nothing before the end: the line is a lone Ctrl-Z, and the answer is false.
  line->assign(1, kCtrlZ);
  return false;
}

std::vector<std::string> ModelTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  LineModel model(bytes);
  std::string line;
  while (!model.Eof() && model.Read(&line, std::string::npos, false)) lines.push_back(line);
  return lines;
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}
