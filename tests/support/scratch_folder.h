// A temporary folder for one test or one harness: made when it is
// constructed, removed with everything in it when it goes.
#pragma once

#include <string>

class ScratchFolder {
 public:
  // Makes a new folder under $TMPDIR (or /tmp) named after `prefix` and
  // remembers its real path (symbolic links resolved, as getcwd reports it).
  // root() is empty when it could not be made.
  explicit ScratchFolder(const std::string& prefix = "quibo-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& root() const { return root_; }
  // The full path of `rel` inside the folder (the folder itself for "").
  std::string Path(const std::string& rel) const;
  // Writes `bytes` as the file `rel` (replacing it); false on failure.
  bool Write(const std::string& rel, const std::string& bytes) const;
  // The bytes of the file `rel`, or "<missing>" when it cannot be read.
  std::string Read(const std::string& rel) const;
  // True when anything (a file, a folder, a link) is at `rel`.
  bool Exists(const std::string& rel) const;
  // Makes the folder `rel`; false on failure.
  bool MakeFolder(const std::string& rel) const;
  // Makes folders inside one another under the folder whose full path has
  // exactly `length` characters (each name at most 50 characters, well
  // within a file name's 255; folders made by an earlier call are used
  // again) and answers that path relative to the folder; "" when `length`
  // leaves no room for a folder or the folders cannot be made.
  std::string MakeLongFolder(size_t length) const;

 private:
  std::string root_;
};
