// What every fuzz target shares: one scratch folder per process (the current
// directory while inputs run), run state reset around each input, the
// program's ends turned into a value, checks that abort with a message, and
// a model of the text line readers written from their contract.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Thrown by the console's exit handler in place of ending the process.
struct RunEnded {
  int code;
};

// Once per process: memory console, fake clock, the exit handler that throws
// RunEnded, and a fresh scratch folder under $TMPDIR (or /tmp), made the
// current directory and removed again at exit.
void FuzzInit();

// The scratch folder.
const std::string& ScratchDir();
// Writes `bytes` as the file `name` of the scratch folder (replacing it).
void WriteScratchFile(const std::string& name, std::string_view bytes);
// The bytes of the scratch file `name`; false when it does not exist.
bool ReadScratchFile(const std::string& name, std::string* bytes);
bool ScratchFileExists(const std::string& name);
// Removes the scratch file `name` if it is there.
void RemoveScratchFile(const std::string& name);

// Every Reset routine of the program (run state, board layout, file layer,
// count store, database, caller log, both passes, screen, multitasker), the
// fault seam disarmed and the fake clock put back to its starting moment.
void ResetEverything();

// Brackets one input: resets everything when it starts; when it ends, resets
// everything again and closes any file handle opened since it started (an end
// of the run leaves its open files to the process's exit).
class InputScope {
 public:
  InputScope();
  ~InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;
  // True when a file handle opened during this input is still open.
  bool HandleLeftOpen() const;

 private:
  std::vector<int> handles_before_;
};

// Runs `body`; answers the code the run ended with inside it, or -1 when it
// returned.
template <typename Body>
int CatchEnd(Body&& body) {
  try {
    body();
  } catch (const RunEnded& end) {
    return end.code;
  }
  return -1;
}

// Reports a broken property on standard error and aborts, which the fuzzer
// records as a crash with the input that caused it.
[[noreturn]] void FuzzFail(const std::string& what);
inline void FuzzCheck(bool holds, const std::string& what) {
  if (!holds) FuzzFail(what);
}

// A 64-bit hash of `bytes` (FNV-1a), for choices that follow the input.
uint64_t FuzzHash(std::string_view bytes, uint64_t seed = 0);

// The text readers as their contract describes them, one byte at a time: LF
// ends a line, CR is skipped anywhere, Ctrl-Z ends a line; a line that ends
// (by Ctrl-Z or the end of the data) before any character was stored or
// dropped is the lone Ctrl-Z and the answer false. `max` characters are
// stored at most; the character that finds the line full is dropped and then
// either ends the line (fast reader) or starts skipping the rest of it.
class LineModel {
 public:
  explicit LineModel(std::string_view bytes) : bytes_(bytes) {}
  bool Eof() const;
  bool Read(std::string* line, size_t max, bool end_line_when_full);
  size_t position() const { return pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// The lines a reader of whole lines gives for `bytes` when its caller stops
// at the end mark (TextEof) or at the first false answer.
std::vector<std::string> ModelTextLines(std::string_view bytes);

// `lines`, each followed by CR LF, as the program writes text files.
std::string CrLfText(const std::vector<std::string>& lines);
