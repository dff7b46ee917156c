// Terminal mode with hostile bytes in the board's files: a board name and a
// DIR line carrying the escape sequences that set the terminal's title and
// clear its screen. Every byte must reach the terminal as its CP437 glyph,
// so the sequences show as text and the terminal is left as it was. Runs the
// built program under a private tmux server, read back with capture-pane.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "terminal_support.h"

namespace {

namespace fs = std::filesystem;

const char kPrompt[] = "Do you Wish to [C]ontinue, [W]ithout Stripping, [Q]uit ?";
const char kShellTitle[] = "SHELL-TITLE";
// ESC ] 0 ; title BEL sets the title; ESC [ 2 J clears the screen.
const char kHostile[] = "\x1B]0;PWNED\x07\x1B[2J";
// The same bytes on the screen: ESC shows as its glyph U+2190; BEL is the
// console's bell (it rings and writes nothing), like CR and LF it is a
// control of the text channel, not a character.
const char kHostileGlyphs[] = "\xE2\x86\x90]0;PWNED\xE2\x86\x90[2J";

// A private tmux server with one detached 80x25 session, killed at the end.
class Tmux {
 public:
  explicit Tmux(const std::string& binary) : binary_(binary) {
    socket_ = "quibo-hostile-" + std::to_string(getpid());
  }
  ~Tmux() {
    Run({"kill-server"});
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool Start(const std::string& command) {
    if (Run({"new-session", "-d", "-x", "80", "-y", "25", "-s", "q", command}).exit_code != 0) {
      return false;
    }
    socket_path_ = Format("#{socket_path}");
    return true;
  }
  std::string Capture() { return Run({"capture-pane", "-p", "-t", "q"}).output; }
  std::string Format(const std::string& format) {
    std::string value = Run({"display-message", "-p", "-t", "q", format}).output;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void SendKey(const std::string& key) { Run({"send-keys", "-t", "q", key}); }

 private:
  ProcessResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {binary_, "-u", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {std::string("LC_ALL=") + kUtf8Locale});
  }
  std::string binary_;
  std::string socket_;
  std::string socket_path_;
};

template <typename Ready>
bool WaitFor(Ready ready, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Replaces line `number` (from 1) of a CR LF text file.
void ReplaceLine(const std::string& path, int number, const std::string& text) {
  const std::string bytes = ReadFile(path);
  size_t start = 0;
  for (int i = 1; i < number; ++i) start = bytes.find('\n', start) + 1;
  const size_t end = bytes.find("\r\n", start);
  WriteFile(path, bytes.substr(0, start) + text + bytes.substr(end));
}

TEST(HostileScreenTest, EscapeSequencesInBoardFilesShowAsGlyphsAndLeaveTheTerminal) {
  const std::string tmux_binary = FindTmux();
  if (tmux_binary.empty()) GTEST_SKIP() << "tmux is not installed";
  if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
  if (!HaveUtf8Locale()) GTEST_SKIP() << "no " << kUtf8Locale << " locale";
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::string drive = temp.path + "/c";
  const ProcessResult made =
      RunProcess({MkboardBinary(), "--out", drive, "--paths", "dos", "--size", "small"});
  ASSERT_EQ(made.exit_code, 0) << made.output;

  // The board name (line 94 of the board's configuration) and a header line
  // of a DIR file carry the sequences.
  ReplaceLine(drive + "/PCB/PCBOARD.DAT", 94, std::string("EVIL") + kHostile + "BBS");
  const std::string dir1 = drive + "/PCB/MAIN/DIR1";
  WriteFile(dir1, std::string("Title ") + kHostile + " line\r\n" + ReadFile(dir1));

  // The shell sets a title of its own (which shows that the terminal obeys
  // the sequence), then runs quibo with /CLEAR so that it waits at the prompt.
  const std::string rc = temp.path + "/rc";
  const std::string script = temp.path + "/run.sh";
  WriteFile(script, "export TERM=xterm-256color LC_ALL=" + std::string(kUtf8Locale) +
                        " QUIBO_DRIVE_C=" + QuoteForShell(drive) + "\nprintf '\\033]0;" +
                        kShellTitle + "\\007'\nsleep 0.3\n" + QuoteForShell(QuiboBinary()) +
                        " 'C:\\PCB\\QUIBO.CFG' /CLEAR\necho $? > " + QuoteForShell(rc + ".tmp") +
                        " && mv " + QuoteForShell(rc + ".tmp") + " " + QuoteForShell(rc) +
                        "\nexec sleep 60\n");
  Tmux tmux(tmux_binary);
  ASSERT_TRUE(tmux.Start("sh " + QuoteForShell(script)));

  std::string screen;
  ASSERT_TRUE(WaitFor(
      [&] {
        screen = tmux.Capture();
        return screen.find(kPrompt) != std::string::npos;
      },
      std::chrono::seconds(10)))
      << screen;
  // The board name stands on row 24 with its sequences as glyphs, and the
  // screen was not cleared by them (the prompt is still there).
  EXPECT_NE(screen.find(std::string("EVIL") + kHostileGlyphs + "BBS"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Format("#{pane_title}"), kShellTitle);

  // [C]ontinue strips the tags: every DIR file, DIR1 with its header, is read.
  tmux.SendKey("c");
  ASSERT_TRUE(WaitFor([&] { return !ReadFile(rc).empty(); }, std::chrono::seconds(15)))
      << tmux.Capture();
  EXPECT_EQ(ReadFile(rc), "0\n");
  EXPECT_EQ(tmux.Format("#{pane_title}"), kShellTitle);
  // The header line comes back byte for byte.
  EXPECT_EQ(ReadFile(dir1).find(std::string("Title ") + kHostile + " line\r\n"), 0u);
}

}  // namespace
