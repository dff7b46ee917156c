// The console text channel (the program's standard output on the screen)
// and the concise log.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/console_state.h"

namespace {

// Moves the cursor one row down, scrolling the window up one row when the
// cursor stands on its bottom row; the new bottom row is blank in TextAttr.
void LineFeed() {
  ScreenState& s = Screen();
  if (s.cursor_row < s.window_bottom) {
    ++s.cursor_row;
    return;
  }
  for (int row = s.window_top; row < s.window_bottom; ++row) {
    for (int column = s.window_left; column <= s.window_right; ++column) {
      s.cells[row - 1][column - 1] = s.cells[row][column - 1];
    }
  }
  for (int column = s.window_left; column <= s.window_right; ++column) {
    s.cells[s.window_bottom - 1][column - 1] = ScreenCell{' ', s.text_attr};
  }
}

// Puts one character at the cursor, or carries out a control character.
void ChannelPut(char c) {
  ScreenState& s = Screen();
  // A cursor left outside the window (the window changed under it) starts
  // again at the window's top-left cell.
  if (s.cursor_column < s.window_left || s.cursor_column > s.window_right ||
      s.cursor_row < s.window_top || s.cursor_row > s.window_bottom) {
    s.cursor_column = s.window_left;
    s.cursor_row = s.window_top;
  }
  switch (c) {
    case '\r':
      s.cursor_column = s.window_left;
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      if (s.cursor_column > s.window_left) --s.cursor_column;
      return;
    case '\a':
      ++Runtime().bells;
      TerminalBell();
      return;
    default:
      break;
  }
  s.cells[s.cursor_row - 1][s.cursor_column - 1] = ScreenCell{static_cast<uint8_t>(c), s.text_attr};
  if (s.cursor_column < s.window_right) {
    ++s.cursor_column;
  } else {
    s.cursor_column = s.window_left;
    LineFeed();
  }
}

void AddLogLine(std::string_view line, bool already_printed) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  ConsoleRuntime& rt = Runtime();
  rt.log.emplace_back(line);
  const bool print_now =
      rt.mode == ConsoleMode::kPlain || (rt.mode == ConsoleMode::kTerminal && !TerminalActive());
  const bool shown = !rt.quiet || rt.keep_next;
  if (print_now && !already_printed && shown) PrintLogLine(rt.log.back());
  if (print_now || rt.mode == ConsoleMode::kMemory) rt.log_shown = rt.log.size();
}

bool IsChannelControl(char c) {
  return c == '\r' || c == '\n' || c == '\b' || c == '\a';
}

// The position of the first control character of chars[from, size), or size.
// Eight characters are tested at once for a code below 0Eh (the control
// characters are 07h..0Dh); only a group holding one is looked at closely.
size_t NextChannelControl(const char* chars, size_t from, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  constexpr uint64_t kBelow = kOnes * 0x0E;
  size_t i = from;
  while (size - i >= 8) {
    uint64_t group;
    std::memcpy(&group, chars + i, 8);
    if (((group - kBelow) & ~group & kHighBits) != 0) break;
    i += 8;
  }
  while (i < size && !IsChannelControl(chars[i])) ++i;
  return i;
}

// Puts a run of ordinary characters at the cursor: row by row as ChannelPut
// would one by one, with the same wrap and scroll at the window's right edge.
void ChannelPutRun(std::string_view run) {
  ScreenState& s = Screen();
  while (!run.empty()) {
    if (s.cursor_column < s.window_left || s.cursor_column > s.window_right ||
        s.cursor_row < s.window_top || s.cursor_row > s.window_bottom) {
      s.cursor_column = s.window_left;
      s.cursor_row = s.window_top;
    }
    const size_t room = static_cast<size_t>(s.window_right - s.cursor_column + 1);
    const size_t n = run.size() < room ? run.size() : room;
    ScreenCell* cell = &s.cells[s.cursor_row - 1][s.cursor_column - 1];
    // The attribute and the text are read once: a store into a cell could
    // otherwise alias them, and the loop would reload them for every cell.
    const uint8_t attribute = s.text_attr;
    const char* text = run.data();
    for (size_t i = 0; i < n; ++i) cell[i] = ScreenCell{static_cast<uint8_t>(text[i]), attribute};
    run.remove_prefix(n);
    if (n < room) {
      s.cursor_column += static_cast<int>(n);
    } else {
      s.cursor_column = s.window_left;
      LineFeed();
    }
  }
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  const char* chars = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    if (IsChannelControl(chars[i])) {
      ChannelPut(chars[i]);
      ++i;
      continue;
    }
    const size_t end = NextChannelControl(chars, i + 1, size);
    ChannelPutRun(std::string_view(chars + i, end - i));
    i = end;
  }
  if (ChannelPassesThrough()) StreamChannelText(text);
  ConsoleTick();
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

std::string_view FitOnRow(std::string_view text, int keep) {
  const ScreenState& s = Screen();
  const bool inside = s.cursor_column >= s.window_left && s.cursor_column <= s.window_right &&
                      s.cursor_row >= s.window_top && s.cursor_row <= s.window_bottom;
  const int column = inside ? s.cursor_column : s.window_left;
  const int room = s.window_right - column - keep;
  return text.substr(0, room > 0 ? static_cast<size_t>(room) : 0);
}

void ConsoleLog(std::string_view line) {
  AddLogLine(line, false);
}

void ConsoleMessage(std::string_view line) {
  const bool printed = ChannelPassesThrough();
  ConsoleWriteLine(line);
  AddLogLine(line, printed);
}

namespace {

// True when standard error leads where the run's output goes (one terminal,
// one file): a line printed there is already seen.
bool ErrorsReachTheOutput() {
  struct stat out;
  struct stat err;
  if (fstat(fileno(OutputStream()), &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace

void ConsoleError(std::string_view line) {
  ConsoleRuntime& rt = Runtime();
  rt.keep_next = true;
  ConsoleMessage(line);
  rt.keep_next = false;
  ConsoleErrorNote(line);
}

void ConsoleSetQuiet(bool quiet) {
  Runtime().quiet = quiet;
}

void ConsoleLogKept(std::string_view line) {
  ConsoleRuntime& rt = Runtime();
  rt.keep_next = true;
  ConsoleLog(line);
  rt.keep_next = false;
}

void ConsoleErrorNote(std::string_view line) {
  std::string text(line);
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (text.empty()) return;
  ConsoleRuntime& rt = Runtime();
  rt.errors.push_back(text);
  if (rt.mode == ConsoleMode::kMemory || ErrorsReachTheOutput()) return;
  std::fprintf(stderr, "quibo: %s\n", Cp437ToUtf8(text).c_str());
  std::fflush(stderr);
}

const std::vector<std::string>& ConsoleErrorLines() {
  return Runtime().errors;
}

const std::vector<std::string>& ConsoleLogLines() {
  return Runtime().log;
}
