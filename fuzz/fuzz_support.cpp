#include "fuzz_support.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fileio/text_file.h"
#include "host/clock.h"
#include "support/scratch_folder.h"

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';

ScratchFolder* g_scratch = nullptr;

const LocalDateTime kFuzzMoment{2024, 3, 14, 10, 0, 0, 0};

void RemoveScratch() {
  if (g_scratch == nullptr) return;
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  delete g_scratch;
  g_scratch = nullptr;
}

// The file handles open in this process, in ascending order.
std::vector<int> OpenHandles() {
  std::vector<int> handles;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return handles;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int handle = std::atoi(entry->d_name);
    if (handle != own) handles.push_back(handle);
  }
  closedir(folder);
  std::sort(handles.begin(), handles.end());
  return handles;
}

}  // namespace

void FuzzInit() {
  if (g_scratch != nullptr) return;
  g_scratch = new ScratchFolder("quibo-fuzz");
  if (g_scratch->root().empty()) FuzzFail("cannot make the scratch folder");
  if (chdir(g_scratch->root().c_str()) != 0) FuzzFail("cannot enter the scratch folder");
  std::atexit(RemoveScratch);
  ThrowOnEveryRunEnd();
  ResetEverything();
}

const std::string& ScratchDir() {
  return g_scratch->root();
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  if (!g_scratch->Write(name, std::string(bytes))) {
    FuzzFail("cannot write the scratch file " + name);
  }
}

bool ReadScratchFile(const std::string& name, std::string* bytes) {
  std::ifstream in(g_scratch->Path(name), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool ScratchFileExists(const std::string& name) {
  return g_scratch->Exists(name);
}

void RemoveScratchFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(g_scratch->Path(name), ignored);
}

void ResetEverything() {
  ResetRunWideState();
  HostUseFakeClock(kFuzzMoment);
}

InputScope::InputScope() : handles_before_(OpenHandles()) {
  ResetEverything();
}

InputScope::~InputScope() {
  ResetEverything();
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
  std::fflush(stderr);
  std::abort();
}

uint64_t FuzzHash(std::string_view bytes, uint64_t seed) {
  uint64_t hash = 14695981039346656037ull ^ seed;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool LineModel::Eof() const {
  return pos_ >= bytes_.size() || bytes_[pos_] == kCtrlZ;
}

bool LineModel::Read(std::string* line, size_t max, bool end_line_when_full) {
  line->clear();
  bool had_text = false;
  bool skipping = false;
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_++];
    if (c == kLf) return true;
    if (c == kCtrlZ) {
      if (had_text) return true;
      break;
    }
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
