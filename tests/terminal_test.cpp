// Runs the built program in a real terminal: a detached tmux session with an
// 80x25 window on a private socket, read back with capture-pane. Checks what
// an operator sees (the banner, the /CLEAR prompt, the colours), that keys
// reach the program (the prompt's answer, ESC), and that the terminal and
// the board's files are left sound when the program ends.
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "terminal_support.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kPollSlice = std::chrono::milliseconds(50);
constexpr auto kEscInterval = std::chrono::milliseconds(100);
constexpr auto kShowTimeout = std::chrono::seconds(10);
constexpr auto kEndTimeout = std::chrono::seconds(15);

const char kShellMarker[] = "SHELL LINE BEFORE THE RUN";
const char kWarning[] = "Warning:  You are about to strip out the DOWNLOAD Count!";
const char kPrompt[] = "Do you Wish to [C]ontinue, [W]ithout Stripping, [Q]uit ?";
const char kBannerStart[] = "QUIBO Ver " QUIBO_VERSION_STRING "\xC3\x9F";  // E1h shows as U+00DF

// PC colours as the terminal shows them.
constexpr int kBlue = 1;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

// --- Files ------------------------------------------------------------------

bool IsDirFileName(const std::string& name) {
  if (name == "UPLOAD") return true;
  if (name.size() < 4 || name.compare(0, 3, "DIR") != 0) return false;
  return name.find_first_not_of("0123456789", 3) == std::string::npos;
}

// Every DIR file of the board (DIR1, DIR2, ..., UPLOAD), by path relative to
// the board's folder, with its bytes; `from` in the contents (the board's
// folder in include lines) is replaced by `to`.
std::map<std::string, std::string> DirFiles(const std::string& board, const std::string& from = "",
                                            const std::string& to = "") {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(board)) {
    if (!entry.is_regular_file() || !IsDirFileName(entry.path().filename().string())) continue;
    std::string bytes = ReadFile(entry.path().string());
    if (!from.empty()) {
      for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) {
        bytes.replace(at, from.size(), to);
        at += to.size();
      }
    }
    files[fs::relative(entry.path(), board).string()] = bytes;
  }
  return files;
}

// The names of work files ("*.$$$") left anywhere in the board.
std::vector<std::string> WorkFiles(const std::string& board) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(board)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".$$$") == 0) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// Writes a board into `dir` with the generator; false when it fails.
bool MakeBoard(const std::string& dir, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {MkboardBinary(), "--out", dir};
  argv.insert(argv.end(), options.begin(), options.end());
  const ProcessResult r = RunProcess(argv);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return r.exit_code == 0;
}

// Runs quibo in plain mode (no terminal) on the board in `dir`.
ProcessResult RunPlain(const std::string& dir, const std::vector<std::string>& switches,
                       const std::string& input = "") {
  std::vector<std::string> argv = {QuiboBinary(), dir + "/QUIBO.CFG"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  return RunProcess(argv, {}, input);
}

// --- The terminal, read back ------------------------------------------------

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The text of screen row `row` (from 1) of a plain capture; "" past its end.
std::string Row(const std::string& capture, int row) {
  const std::vector<std::string> lines = SplitLines(capture);
  return row >= 1 && row <= static_cast<int>(lines.size()) ? lines[row - 1] : "";
}

// One cell of a captured row: its glyph (UTF-8) and colours as PC colour
// numbers (0-15 in the PC order, blue 1; -1 the terminal's default; other
// numbers for colours outside the 16).
struct Cell {
  std::string glyph;
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
};

// A terminal colour number (ANSI order: black, red, green, yellow, blue,
// magenta, cyan, white; +8 bright) as the PC colour number; others unchanged.
int PcColour(int terminal_colour) {
  constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (terminal_colour < 0 || terminal_colour > 15) return terminal_colour;
  return kPcOfAnsi[terminal_colour & 7] + (terminal_colour & 8);
}

// Reads the escape sequences of `capture-pane -e` into cells, row by row.
// Colours are read as tmux may write them: 30-37/40-47, 90-97/100-107, the
// 256-colour form 38;5;N / 48;5;N, bold with a dark colour as the bright one;
// bold and reverse video are kept too.
std::vector<std::vector<Cell>> StyledRows(const std::string& capture) {
  std::vector<std::vector<Cell>> rows(1);
  int fg = -1, bg = -1;
  bool bold = false;
  bool reverse = false;
  size_t i = 0;
  while (i < capture.size()) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1B) {
      if (i + 1 < capture.size() && capture[i + 1] == '[') {
        size_t end = i + 2;
        while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7E)) ++end;
        if (end < capture.size() && capture[end] == 'm') {
          std::vector<int> params;
          std::stringstream fields(capture.substr(i + 2, end - i - 2));
          std::string field;
          while (std::getline(fields, field, ';')) params.push_back(std::atoi(field.c_str()));
          if (params.empty()) params.push_back(0);
          for (size_t p = 0; p < params.size(); ++p) {
            const int v = params[p];
            if (v == 0) {
              fg = bg = -1;
              bold = reverse = false;
            } else if (v == 1) {
              bold = true;
            } else if (v == 22) {
              bold = false;
            } else if (v == 7) {
              reverse = true;
            } else if (v == 27) {
              reverse = false;
            } else if (v >= 30 && v <= 37) {
              fg = v - 30;
            } else if (v >= 90 && v <= 97) {
              fg = v - 90 + 8;
            } else if (v == 39) {
              fg = -1;
            } else if (v >= 40 && v <= 47) {
              bg = v - 40;
            } else if (v >= 100 && v <= 107) {
              bg = v - 100 + 8;
            } else if (v == 49) {
              bg = -1;
            } else if ((v == 38 || v == 48) && p + 1 < params.size()) {
              int colour = 1000;  // a true colour: outside the palette
              if (params[p + 1] == 5 && p + 2 < params.size()) {
                colour = params[p + 2];
                p += 2;
              } else {
                p += params[p + 1] == 2 ? 4 : 1;
              }
              (v == 38 ? fg : bg) = colour;
            }
          }
        }
        i = end + 1;
      } else {
        i += 2;  // a two-byte escape (charset and the like): no cell
      }
      continue;
    }
    size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
    }
    Cell cell;
    cell.glyph = capture.substr(i, length);
    cell.foreground = PcColour(bold && fg >= 0 && fg < 8 ? fg + 8 : fg);
    cell.background = PcColour(bg);
    cell.bold = bold;
    cell.reverse = reverse;
    rows.back().push_back(cell);
    i += length;
  }
  return rows;
}

// The glyphs of cells [from, from + count) of a styled row, from column 1.
std::string Glyphs(const std::vector<Cell>& row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count && c - 1 < static_cast<int>(row.size()); ++c) {
    text += row[c - 1].glyph;
  }
  return text;
}

// A tmux server of its own (a private socket, no configuration file) with
// one detached 80x25 session; the server is killed when this goes away.
class Tmux {
 public:
  explicit Tmux(const std::string& binary) : binary_(binary) {
    static int counter = 0;
    socket_ = "quibo-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  }
  // Killing the server leaves its socket file behind; it goes too.
  ~Tmux() {
    Run({"kill-server"});
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Starts the session running `command` in its pane, in a window of
  // `columns` x `rows`.
  bool Start(const std::string& command, int columns = 80, int rows = 25) {
    if (Run({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-s",
             kSession, command})
            .exit_code != 0) {
      return false;
    }
    socket_path_ = Format("#{socket_path}");
    return true;
  }
  // Makes the window `columns` x `rows`, as a user dragging its edge would.
  bool Resize(int columns, int rows) {
    return Run({"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y",
                std::to_string(rows)})
               .exit_code == 0;
  }
  // The visible screen, one line per row; with escape sequences for colours.
  std::string Capture(bool escapes) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", kSession};
    if (escapes) args.push_back("-e");
    return Run(args).output;
  }
  // Every line the pane has written, the lines scrolled off the top first,
  // each line the terminal wrapped as one.
  std::string CaptureHistory() {
    return Run({"capture-pane", "-p", "-J", "-S", "-", "-t", kSession}).output;
  }
  // The value of a pane format such as "#{alternate_on}".
  std::string Format(const std::string& format) {
    std::string value = Run({"display-message", "-p", "-t", kSession, format}).output;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void SendKey(const std::string& key) { Run({"send-keys", "-t", kSession, key}); }

 private:
  static constexpr const char* kSession = "quibo";

  ProcessResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {binary_, "-u", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {std::string("LC_ALL=") + kUtf8Locale});
  }

  std::string binary_;
  std::string socket_;
  std::string socket_path_;
};

// Polls `ready` every 50 ms until it answers true or `limit` has passed.
template <typename Ready>
bool WaitFor(Ready ready, std::chrono::milliseconds limit) {
  const SteadyClock::time_point end = SteadyClock::now() + limit;
  while (true) {
    if (ready()) return true;
    if (SteadyClock::now() >= end) return false;
    std::this_thread::sleep_for(kPollSlice);
  }
}

// The pane's script: a line of its own, then quibo in the terminal, then the
// exit code on the screen and (written whole) in `scratch`/rc; the pane then
// stays open so its screen can be read. Quibo runs with TERM=xterm-256color
// in the UTF-8 locale, changed by `exports` ("NAME=value" each).
std::string PaneScript(const std::string& scratch, const std::string& board,
                       const std::vector<std::string>& switches,
                       const std::vector<std::string>& exports) {
  std::string run = QuoteForShell(QuiboBinary()) + " " + QuoteForShell(board + "/QUIBO.CFG");
  for (const std::string& s : switches) run += " " + s;
  const std::string rc = QuoteForShell(scratch + "/rc");
  const std::string rc_work = QuoteForShell(scratch + "/rc.tmp");
  std::string environment = "export TERM=xterm-256color LC_ALL=" + std::string(kUtf8Locale);
  for (const std::string& assignment : exports) environment += " " + QuoteForShell(assignment);
  const std::vector<std::string> lines = {
      environment,
      "echo " + QuoteForShell(kShellMarker),
      run,
      "code=$?",
      "echo \"EXIT:$code\"",
      "echo \"$code\" > " + rc_work + " && mv " + rc_work + " " + rc,
      "exec sleep 60",
  };
  std::string script;
  for (const std::string& line : lines) script += line + "\n";
  return script;
}

// The exit code the pane's script wrote; -1 while the program runs.
int ExitCodeIn(const std::string& scratch) {
  const std::string text = ReadFile(scratch + "/rc");
  if (text.empty() || text.back() != '\n') return -1;
  return std::atoi(text.c_str());
}

// Starts quibo on `board` in a new session of `columns` x `rows`, with the
// environment changed by `exports` (see PaneScript); false when tmux fails.
bool StartInTerminal(Tmux* tmux, const std::string& scratch, const std::string& board,
                     const std::vector<std::string>& switches,
                     const std::vector<std::string>& exports = {}, int columns = 80,
                     int rows = 25) {
  const std::string script = scratch + "/run.sh";
  WriteFile(script, PaneScript(scratch, board, switches, exports));
  return tmux->Start("sh " + QuoteForShell(script), columns, rows);
}

// After the program ended: the terminal is the shell's again (the alternate
// screen left, the cursor shown), the line written before the run is back,
// and the program's closing line and the exit code follow it. `history`:
// the lines scrolled off the screen count too (a long log after the run).
void ExpectShellScreenBack(Tmux* tmux, int code, const std::string& closing_line,
                           bool history = false) {
  std::string screen;
  EXPECT_TRUE(WaitFor(
      [&] {
        screen = history ? tmux->CaptureHistory() : tmux->Capture(false);
        return screen.find("EXIT:" + std::to_string(code) + "\n") != std::string::npos;
      },
      kShowTimeout))
      << screen;
  EXPECT_EQ(tmux->Format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux->Format("#{cursor_flag}"), "1");
  const size_t marker = screen.find(kShellMarker);
  const size_t closing = screen.find(closing_line);
  ASSERT_NE(marker, std::string::npos) << screen;
  ASSERT_NE(closing, std::string::npos) << screen;
  EXPECT_LT(marker, closing) << screen;
  EXPECT_EQ(screen.find(kBannerStart), std::string::npos) << screen;
}

// The /CLEAR prompt's screen in colour: the banner's 70 characters centred
// on row 25, white on blue over the whole row; the warning (row 5) yellow
// and the question (row 6) white, on black.
void ExpectPromptScreenInColour(const std::vector<std::vector<Cell>>& rows) {
  ASSERT_GE(rows.size(), 25u);
  const std::vector<Cell>& row25 = rows[24];
  EXPECT_EQ(Glyphs(row25, 1, 5), "     ");
  EXPECT_EQ(Glyphs(row25, 6, 14), kBannerStart);
  // Trailing blanks may be cleared to the end of the row rather than
  // written, so the capture may stop after column 75.
  ASSERT_GE(row25.size(), 75u);
  EXPECT_NE(row25[74].glyph, " ");
  EXPECT_EQ(Glyphs(row25, 76, 5), std::string(row25.size() - 75, ' '));
  // White on blue: the first cell that is not, if any.
  int off_colour = 0;
  for (size_t c = 0; c < row25.size() && off_colour == 0; ++c) {
    const bool blank = row25[c].glyph == " ";
    if (row25[c].background != kBlue || (!blank && row25[c].foreground != kWhite)) {
      off_colour = static_cast<int>(c) + 1;
    }
  }
  EXPECT_EQ(off_colour, 0) << "row 25 is not white on blue from column " << off_colour;
  const struct {
    int row;
    int foreground;
  } kPromptColours[] = {{5, kYellow}, {6, kWhite}};
  for (const auto& expect : kPromptColours) {
    ASSERT_GE(rows[expect.row - 1].size(), 6u);
    const Cell& first = rows[expect.row - 1][4];
    EXPECT_EQ(first.foreground, expect.foreground) << "row " << expect.row;
    // Black may come as the terminal's default background or as colour 0.
    EXPECT_TRUE(first.background == -1 || first.background == 0) << "row " << expect.row;
  }
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_binary_ = FindTmux();
    if (tmux_binary_.empty()) GTEST_SKIP() << "tmux is not installed";
    if (MkboardBinary().empty()) GTEST_SKIP() << "the board generator is not built";
    if (!HaveUtf8Locale()) GTEST_SKIP() << "no " << kUtf8Locale << " locale";
    ASSERT_FALSE(board_.path.empty());
    ASSERT_FALSE(scratch_.path.empty());
  }

  std::string tmux_binary_;
  TempDir board_;
  TempDir scratch_;
};

// --- The /CLEAR prompt and Quit --------------------------------------------

TEST_F(TerminalTest, ClearPromptShowsOnTheBannerScreenAndQuitRestoresTheShell) {
  ASSERT_TRUE(MakeBoard(board_.path, {"--size", "small"}));
  const std::map<std::string, std::string> dir_before = DirFiles(board_.path);
  const std::string database = board_.path + "/QUIBO.DB";
  const std::string database_before = ReadFile(database);
  ASSERT_FALSE(dir_before.empty());

  Tmux tmux(tmux_binary_);
  ASSERT_TRUE(StartInTerminal(&tmux, scratch_.path, board_.path, {"/CLEAR"}));

  std::string screen;
  ASSERT_TRUE(WaitFor(
      [&] {
        screen = tmux.Capture(false);
        return Row(screen, 6).find(kPrompt) != std::string::npos;
      },
      kShowTimeout))
      << screen;
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0");

  // The prompt rows from column 5; the banner's 70 characters centred on
  // row 25, five blanks on either side.
  EXPECT_EQ(Row(screen, 5), std::string("    ") + kWarning) << screen;
  EXPECT_EQ(Row(screen, 6), std::string("    ") + kPrompt) << screen;
  const std::string banner = Row(screen, 25);
  EXPECT_EQ(banner.find(kBannerStart), 5u) << banner;

  ExpectPromptScreenInColour(StyledRows(tmux.Capture(true)));

  tmux.SendKey("q");
  ASSERT_TRUE(WaitFor([&] { return ExitCodeIn(scratch_.path) >= 0; }, kEndTimeout));
  EXPECT_EQ(ExitCodeIn(scratch_.path), 0);
  ExpectShellScreenBack(&tmux, 0, "Program Completed Normally");
  // The run summary follows the closing line on the shell's screen.
  const std::string shell = tmux.Capture(false);
  // Then the log's closing line, with the exit code.
  const size_t summary = shell.find(
      "Program Completed Normally\n"
      "Summary: download log not read (no download pass in this run)\n"
      "Summary: no DIR file read\n"
      "quibo " QUIBO_VERSION_STRING " ended ");
  ASSERT_NE(summary, std::string::npos) << shell;
  const size_t exit_line = shell.find("\nEXIT:0\n", summary);
  ASSERT_NE(exit_line, std::string::npos) << shell;
  const std::string closing_line = shell.substr(summary, exit_line - summary);
  EXPECT_EQ(std::count(closing_line.begin(), closing_line.end(), '\n'), 3) << shell;
  EXPECT_NE(closing_line.find(": exit code 0 after "), std::string::npos) << shell;

  // Quit changes nothing: the database file stays, the DIR files are as
  // they were, and no work file is left.
  ASSERT_TRUE(fs::exists(database));
  EXPECT_EQ(ReadFile(database), database_before);
  EXPECT_EQ(DirFiles(board_.path), dir_before);
  EXPECT_TRUE(WorkFiles(board_.path).empty());
}

// --- A preview never takes the terminal over --------------------------------

TEST_F(TerminalTest, PreviewAsksOnTheShellScreenAndWritesNothing) {
  ASSERT_TRUE(MakeBoard(board_.path, {"--size", "small"}));
  const std::map<std::string, std::string> dir_before = DirFiles(board_.path);
  const std::string database = board_.path + "/QUIBO.DB";
  const std::string database_before = ReadFile(database);
  ASSERT_FALSE(dir_before.empty());

  Tmux tmux(tmux_binary_);
  ASSERT_TRUE(StartInTerminal(&tmux, scratch_.path, board_.path, {"/CLEAR", "/PREVIEW"}));
  // The /CLEAR question waits for its answer as a line of the plain log, on
  // the shell's own screen below the line written before the run.
  std::string screen;
  ASSERT_TRUE(WaitFor(
      [&] {
        screen = tmux.Capture(false);
        return screen.find(kPrompt) != std::string::npos;
      },
      kShowTimeout))
      << screen;
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  const size_t marker = screen.find(kShellMarker);
  ASSERT_NE(marker, std::string::npos) << screen;
  EXPECT_LT(marker, screen.find(kPrompt)) << screen;
  EXPECT_EQ(screen.find(kBannerStart), std::string::npos) << screen;

  tmux.SendKey("c");
  tmux.SendKey("Enter");
  ASSERT_TRUE(WaitFor([&] { return ExitCodeIn(scratch_.path) >= 0; }, kEndTimeout));
  EXPECT_EQ(ExitCodeIn(scratch_.path), 0);
  screen = tmux.Capture(false);
  EXPECT_NE(screen.find("==== END OF PREVIEW ====\nEXIT:0\n"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(DirFiles(board_.path), dir_before);
  EXPECT_EQ(ReadFile(database), database_before);
  EXPECT_TRUE(WorkFiles(board_.path).empty());
}

// The process id of the pane's program: the child of the pane's shell; 0
// while there is none.
int ProgramPid(const std::string& shell_pid) {
  std::ifstream children("/proc/" + shell_pid + "/task/" + shell_pid + "/children");
  int pid = 0;
  children >> pid;
  return pid;
}

// --- The terminal as it is --------------------------------------------------

// Waits for the /CLEAR prompt on row 6 of the full screen; false on time-out.
bool WaitForPrompt(Tmux* tmux, std::string* screen) {
  return WaitFor(
      [&] {
        *screen = tmux->Capture(false);
        return Row(*screen, 6).find(kPrompt) != std::string::npos;
      },
      kShowTimeout);
}

// Answers the /CLEAR prompt with Quit and checks the run ends with 0, the
// shell's screen back where the terminal keeps one (an alternate screen).
void QuitAtThePrompt(Tmux* tmux, const std::string& scratch, bool alternate_screen) {
  tmux->SendKey("q");
  ASSERT_TRUE(WaitFor([&] { return ExitCodeIn(scratch) >= 0; }, kEndTimeout));
  EXPECT_EQ(ExitCodeIn(scratch), 0);
  if (alternate_screen) {
    ExpectShellScreenBack(tmux, 0, "Program Completed Normally");
    return;
  }
  // The Linux console has no alternate screen: the closing line follows the
  // program's last screen.
  std::string screen;
  EXPECT_TRUE(WaitFor(
      [&] {
        screen = tmux->Capture(false);
        return screen.find("EXIT:0\n") != std::string::npos;
      },
      kShowTimeout))
      << screen;
  EXPECT_NE(screen.find("Program Completed Normally"), std::string::npos) << screen;
  EXPECT_EQ(tmux->Format("#{cursor_flag}"), "1");
}

struct LookCase {
  const char* name;
  std::vector<std::string> exports;  // changes to TERM=xterm-256color in UTF-8
  bool coloured;
  bool alternate_screen;  // the terminal type switches to a screen of its own
};

const LookCase kLookCases[] = {
    // Terminal types of 8 colours and 64 colour pairs.
    {"Xterm", {"TERM=xterm"}, true, true},
    {"Screen", {"TERM=screen"}, true, true},
    {"LinuxConsole", {"TERM=linux"}, true, false},
    // NO_COLOR with any value but the empty one takes the colour away.
    {"NoColor", {"NO_COLOR=1"}, false, true},
    {"NoColorOnEightColours", {"TERM=xterm", "NO_COLOR=no"}, false, true},
    {"EmptyNoColorKeepsTheColour", {"NO_COLOR="}, true, true},
};

void PrintTo(const LookCase& look_case, std::ostream* out) {
  *out << look_case.name;
}

class TerminalColourTest : public TerminalTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TerminalColourTest, ColoursAsTheTerminalAndNoColorAllow) {
  const LookCase& param = GetParam();
  ASSERT_TRUE(MakeBoard(board_.path, {"--size", "small"}));
  Tmux tmux(tmux_binary_);
  ASSERT_TRUE(StartInTerminal(&tmux, scratch_.path, board_.path, {"/CLEAR"}, param.exports));
  std::string screen;
  ASSERT_TRUE(WaitForPrompt(&tmux, &screen)) << screen;
  EXPECT_EQ(Row(screen, 5), std::string("    ") + kWarning) << screen;

  const std::vector<std::vector<Cell>> rows = StyledRows(tmux.Capture(true));
  if (param.coloured) {
    ExpectPromptScreenInColour(rows);
  } else {
    // Not one colour; the banner in reverse video, the bright texts bold.
    int coloured_cells = 0;
    for (const std::vector<Cell>& row : rows) {
      for (const Cell& cell : row) {
        if (cell.foreground != -1 || cell.background != -1) ++coloured_cells;
      }
    }
    EXPECT_EQ(coloured_cells, 0);
    ASSERT_GE(rows.size(), 25u);
    ASSERT_GE(rows[24].size(), 75u);
    EXPECT_EQ(Glyphs(rows[24], 6, 14), kBannerStart);
    int not_reversed = 0;
    for (const Cell& cell : rows[24]) not_reversed += cell.reverse ? 0 : 1;
    EXPECT_EQ(not_reversed, 0) << "the banner is not in reverse video";
    for (int row : {5, 6}) {
      ASSERT_GE(rows[row - 1].size(), 6u);
      EXPECT_TRUE(rows[row - 1][4].bold) << "row " << row;
      EXPECT_FALSE(rows[row - 1][4].reverse) << "row " << row;
    }
  }
  QuitAtThePrompt(&tmux, scratch_.path, param.alternate_screen);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalColourTest, ::testing::ValuesIn(kLookCases),
                         [](const ::testing::TestParamInfo<LookCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// A terminal smaller than the 80x25 screen gets the plain log, as output
// that is not a terminal does, after a line saying why.
TEST_F(TerminalTest, SmallTerminalGetsThePlainLogWithANote) {
  ASSERT_TRUE(MakeBoard(board_.path, {"--size", "small"}));
  const struct { int columns, rows; } kSizes[] = {{60, 20}, {80, 24}, {79, 25}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.columns << "x" << size.rows);
    TempDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    Tmux tmux(tmux_binary_);
    ASSERT_TRUE(StartInTerminal(&tmux, scratch.path, board_.path, {}, {}, size.columns, size.rows));
    ASSERT_TRUE(WaitFor([&] { return ExitCodeIn(scratch.path) >= 0; }, kEndTimeout));
    EXPECT_EQ(ExitCodeIn(scratch.path), 0);
    std::string screen;
    EXPECT_TRUE(WaitFor(
        [&] {
          screen = tmux.CaptureHistory();
          return screen.find("EXIT:0\n") != std::string::npos;
        },
        kShowTimeout))
        << screen;
    const std::string note = "quibo: the terminal is " + std::to_string(size.columns) + "x" +
                             std::to_string(size.rows) + ", smaller than 80x25: plain output\n";
    const size_t marker = screen.find(kShellMarker);
    const size_t noted = screen.find(note);
    const size_t closing = screen.find("Program Completed Normally\n");
    ASSERT_NE(noted, std::string::npos) << screen;
    ASSERT_NE(closing, std::string::npos) << screen;
    EXPECT_LT(marker, noted) << screen;
    EXPECT_LT(noted, closing) << screen;
    EXPECT_EQ(screen.find(note, noted + 1), std::string::npos) << "noted twice: " << screen;
    // The plain log, never the full screen.
    EXPECT_EQ(screen.find(kBannerStart), std::string::npos) << screen;
    EXPECT_NE(screen.find("Conference 0 (Main Board)"), std::string::npos) << screen;
  }
}

// The first `count` characters (UTF-8) of `text`.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Made smaller than 80x25 during the run, the terminal shows the top left
// of the screen and nothing else; made large again, the whole screen comes
// back; a run that goes on drawing on the small terminal ends as usual.
TEST_F(TerminalTest, ResizeBelow80x25AndBackRedrawsTheScreen) {
  ASSERT_TRUE(MakeBoard(board_.path, {"--size", "small"}));
  Tmux tmux(tmux_binary_);
  ASSERT_TRUE(StartInTerminal(&tmux, scratch_.path, board_.path, {"/CLEAR"}));
  std::string full;
  ASSERT_TRUE(WaitForPrompt(&tmux, &full)) << full;
  ASSERT_EQ(Row(full, 25).find(kBannerStart), 5u) << full;

  constexpr int kColumns = 60;
  constexpr int kRows = 20;
  ASSERT_TRUE(tmux.Resize(kColumns, kRows));
  // What the small terminal should show: each row cut to its width.
  std::string expected_small;
  for (int row = 1; row <= kRows; ++row) {
    expected_small += WithoutTrailingBlanks(FirstCharacters(Row(full, row), kColumns)) + "\n";
  }
  std::string small;
  EXPECT_TRUE(WaitFor(
      [&] {
        small = tmux.Capture(false);
        return small == expected_small;
      },
      kShowTimeout))
      << small;
  EXPECT_EQ(tmux.Format("#{pane_width}x#{pane_height}"), "60x20");
  EXPECT_EQ(ExitCodeIn(scratch_.path), -1) << "the program ended";

  ASSERT_TRUE(tmux.Resize(80, 25));
  std::string again;
  EXPECT_TRUE(WaitFor(
      [&] {
        again = tmux.Capture(false);
        return again == full;
      },
      kShowTimeout))
      << again;

  // Stripping the counts while the terminal is small: the DIR files are
  // processed on a screen the terminal cuts, and the terminal comes back.
  ASSERT_TRUE(tmux.Resize(kColumns, kRows));
  tmux.SendKey("c");
  ASSERT_TRUE(WaitFor([&] { return ExitCodeIn(scratch_.path) >= 0; }, kEndTimeout));
  EXPECT_EQ(ExitCodeIn(scratch_.path), 0);
  ExpectShellScreenBack(&tmux, 0, "Program Completed Normally", true);
  EXPECT_FALSE(fs::exists(board_.path + "/QUIBO.DB"));  // the counts were stripped
  EXPECT_TRUE(WorkFiles(board_.path).empty());
}

// Sends SIGCONT to a process when it goes away, so that a test that stops
// it never leaves it stopped.
struct ContinueAtEnd {
  int pid = 0;
  ~ContinueAtEnd() {
    if (pid > 0) kill(pid, SIGCONT);
  }
};

// True when `row` of the screen shows the download pass's progress bar in
// ASCII, partly done: from column 15, '#' cells and then '.' cells, 52 in all.
bool AsciiBarPartlyDone(const std::string& row) {
  if (row.size() < 66 || row.find("Percent") == std::string::npos) return false;
  const std::string bar = row.substr(14, 52);
  const size_t first_to_come = bar.find_first_not_of('#');
  return first_to_come > 0 && first_to_come != std::string::npos &&
         bar.find_first_not_of('.', first_to_come) == std::string::npos;
}

// Without UTF-8 the screen is drawn in ASCII; the progress bar's done cells
// and the cells still to come stay apart. The program is let run a few
// milliseconds at a time and looked at in between, so the bar is seen
// while the log is read, however fast that is.
TEST_F(TerminalTest, WithoutUtf8TheProgressBarShowsDoneAndToComeApart) {
  ASSERT_TRUE(MakeBoard(board_.path, {"--size", "small", "--log-lines", "600000"}));
  Tmux tmux(tmux_binary_);
  ASSERT_TRUE(StartInTerminal(&tmux, scratch_.path, board_.path, {"/NEW"}, {"LC_ALL=C"}));
  const std::string shell_pid = tmux.Format("#{pane_pid}");
  ContinueAtEnd program;
  ASSERT_TRUE(WaitFor(
      [&] {
        program.pid = ProgramPid(shell_pid);
        return program.pid > 0;
      },
      kShowTimeout));
  ASSERT_EQ(kill(program.pid, SIGSTOP), 0);

  std::string screen;
  bool seen = false;
  const SteadyClock::time_point end = SteadyClock::now() + kEndTimeout;
  while (!seen && ExitCodeIn(scratch_.path) < 0 && SteadyClock::now() < end) {
    kill(program.pid, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    kill(program.pid, SIGSTOP);
    // The stop has taken effect once the process reads as stopped.
    WaitFor(
        [&] {
          std::ifstream stat("/proc/" + std::to_string(program.pid) + "/stat");
          std::string pid, name, state;
          stat >> pid >> name >> state;
          return state != "R" && state != "S" && state != "D";
        },
        std::chrono::milliseconds(500));
    screen = tmux.Capture(false);
    seen = AsciiBarPartlyDone(Row(screen, 19));
  }
  kill(program.pid, SIGCONT);
  EXPECT_TRUE(seen) << "no bar partly done seen; the last screen:\n" << screen;
  // The window's frame in ASCII too.
  if (seen) {
    EXPECT_EQ(Row(screen, 20).substr(0, 1), "+") << screen;
    EXPECT_EQ(Row(screen, 19).substr(0, 1), "|") << screen;
  }
  ASSERT_TRUE(WaitFor([&] { return ExitCodeIn(scratch_.path) >= 0; }, kEndTimeout));
  EXPECT_EQ(ExitCodeIn(scratch_.path), 0);
  ExpectShellScreenBack(&tmux, 0, "Program Completed Normally", true);
}

// --- ESC aborts -------------------------------------------------------------

struct EscCase {
  const char* name;
  std::vector<std::string> board_options;
  // A first run in plain mode, so the download pass is not due and the run
  // under test goes straight to the DIR files.
  bool run_once_before;
  // The run under test strips the counts: /CLEAR answered with C.
  bool strip;
  std::set<int> exit_codes;
  // A stop signal sent once to the program instead of ESC presses (0: ESC).
  int signal = 0;
};

const EscCase kEscCases[] = {
    // A long download log: ESC lands in the download pass (86), in the
    // pause after it or between DIR files (85), or within a DIR file (82).
    {"DownloadPass", {"--size", "small", "--log-lines", "600000"}, false, false, {86, 85, 82}},
    // Long DIR files (many listings): ESC lands among the DIR files.
    {"DirFilePass",
     {"--size", "small", "--listings", "50000", "--names", "2000", "--log-lines", "20000"},
     true,
     true,
     {85, 82}},
    // SIGTERM, sent once, ends the run as ESC does where it lands, with 143.
    {"Sigterm",
     {"--size", "small", "--listings", "50000", "--names", "2000", "--log-lines", "20000"},
     true,
     true,
     {143},
     SIGTERM},
};

// Names the case in test output.
void PrintTo(const EscCase& esc_case, std::ostream* out) {
  *out << esc_case.name;
}

class TerminalEscTest : public TerminalTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(TerminalEscTest, EscAbortsAndLeavesEveryDirFileWholeOrUntouched) {
  const EscCase& param = GetParam();
  // A twin board (same seed and options) run to the end gives each DIR
  // file's complete rewrite; include lines name the twin's folder.
  TempDir twin;
  ASSERT_FALSE(twin.path.empty());
  ASSERT_TRUE(MakeBoard(board_.path, param.board_options));
  ASSERT_TRUE(MakeBoard(twin.path, param.board_options));
  if (param.run_once_before) {
    for (const std::string& dir : {board_.path, twin.path}) {
      const ProcessResult first = RunPlain(dir, {});
      ASSERT_EQ(first.exit_code, 0) << first.output;
    }
  }
  const std::vector<std::string> switches =
      param.strip ? std::vector<std::string>{"/CLEAR"} : std::vector<std::string>{};
  const ProcessResult complete = RunPlain(twin.path, switches, param.strip ? "c" : "");
  ASSERT_EQ(complete.exit_code, 0) << complete.output;

  const std::map<std::string, std::string> before = DirFiles(board_.path);
  const std::map<std::string, std::string> rewritten = DirFiles(twin.path, twin.path, board_.path);
  ASSERT_EQ(before.size(), rewritten.size());
  ASSERT_NE(before, rewritten) << "a complete run must change some DIR file";

  Tmux tmux(tmux_binary_);
  ASSERT_TRUE(StartInTerminal(&tmux, scratch_.path, board_.path, switches));
  std::string screen;
  if (param.strip) {
    ASSERT_TRUE(WaitFor(
        [&] {
          screen = tmux.Capture(false);
          return Row(screen, 6).find(kPrompt) != std::string::npos;
        },
        kShowTimeout))
        << screen;
    tmux.SendKey("c");
  } else {
    // Keys typed before the program holds the terminal would reach the shell.
    ASSERT_TRUE(WaitFor([&] { return tmux.Format("#{alternate_on}") == "1"; }, kShowTimeout));
  }

  // The first ESC goes at once: a fast machine may finish the DIR files of
  // the test board within one interval.
  const SteadyClock::time_point end = SteadyClock::now() + kEndTimeout;
  if (param.signal != 0) {
    const int pid = ProgramPid(tmux.Format("#{pane_pid}"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, param.signal), 0);
  }
  while (ExitCodeIn(scratch_.path) < 0 && SteadyClock::now() < end) {
    if (param.signal == 0) tmux.SendKey("Escape");
    std::this_thread::sleep_for(kEscInterval);
  }
  const int code = ExitCodeIn(scratch_.path);
  ASSERT_GE(code, 0) << "the program did not end: " << tmux.Capture(false);
  EXPECT_TRUE(param.exit_codes.count(code) == 1) << "exit code " << code;
  ExpectShellScreenBack(
      &tmux, code, "Program Ended abnormally... Error code " + std::to_string(code) + " returned.");

  // Each DIR file is as it was or completely rewritten; no work file stays,
  // and a stopped strip run keeps the database file.
  const std::map<std::string, std::string> after = DirFiles(board_.path);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, bytes] : after) {
    const bool untouched = bytes == before.at(name);
    const bool complete_rewrite = bytes == rewritten.at(name);
    EXPECT_TRUE(untouched || complete_rewrite) << name << " is damaged";
  }
  EXPECT_TRUE(WorkFiles(board_.path).empty());
  if (param.strip) {
    EXPECT_TRUE(fs::exists(board_.path + "/QUIBO.DB"));
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, TerminalEscTest, ::testing::ValuesIn(kEscCases),
                         [](const ::testing::TestParamInfo<EscCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
