#include "support/scratch_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

ScratchFolder::ScratchFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return;
  char* real = realpath(pattern.c_str(), nullptr);
  root_ = real != nullptr ? real : pattern;
  std::free(real);
}

ScratchFolder::~ScratchFolder() {
  if (root_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchFolder::Path(const std::string& rel) const {
  return rel.empty() ? root_ : root_ + "/" + rel;
}

bool ScratchFolder::Write(const std::string& rel, const std::string& bytes) const {
  std::ofstream out(Path(rel), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string ScratchFolder::Read(const std::string& rel) const {
  std::ifstream in(Path(rel), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchFolder::Exists(const std::string& rel) const {
  struct stat st {};
  return lstat(Path(rel).c_str(), &st) == 0;
}

bool ScratchFolder::MakeFolder(const std::string& rel) const {
  return mkdir(Path(rel).c_str(), 0777) == 0;
}
