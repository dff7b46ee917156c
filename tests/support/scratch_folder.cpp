/*
 * Makes a private folder with mkdtemp and keeps its resolved path in root_. Every other method
 * builds its path through Path, so all paths stay inside that root. The destructor removes the
 * whole tree.
 */
#include "support/scratch_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

ScratchFolder::ScratchFolder(const std::string& prefix) {
  // A TMPDIR that is set but empty counts as unset, so the folder goes under /tmp.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  // When mkdtemp fails, root_ stays empty; callers check that through root(), and the destructor
  // then removes nothing.
  if (mkdtemp(pattern.data()) == nullptr) return;
  char* real = realpath(pattern.c_str(), nullptr);
  // If realpath fails, the unresolved mkdtemp path is kept rather than none.
  root_ = real != nullptr ? real : pattern;
  std::free(real);
}

ScratchFolder::~ScratchFolder() {
  if (root_.empty()) return;
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchFolder::Path(const std::string& rel) const {
  return rel.empty() ? root_ : root_ + "/" + rel;
}

bool ScratchFolder::Write(const std::string& rel, const std::string& bytes) const {
  std::ofstream out(Path(rel), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // The stream is closed before it is tested, so a failure while flushing on close also answers
  // false.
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

std::string ScratchFolder::MakeLongFolder(size_t length) const {
  // The shortest path possible is the root, a "/" and one character, so anything under
  // root_.size() + 2 is refused.
  if (root_.empty() || length < root_.size() + 2) return "";
  std::string rel;
  size_t need = length - root_.size();  // characters still to add, "/" included
  // Letters go a, b, ... z and then wrap, so each level's name differs from its parent's.
  for (char letter = 'a'; need > 0; letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1)) {
    // Names of 50 while much is left, then two that share the rest, so that
    // the last one never has to be empty.
    const size_t name = need > 51 ? std::min<size_t>(50, need - 27) : need - 1;
    rel += (rel.empty() ? "" : "/") + std::string(name, letter);
    std::error_code failed;
    std::filesystem::create_directory(Path(rel), failed);  // one made before may be on the way
    if (failed) return "";
    need -= name + 1;
  }
  return rel;
}
