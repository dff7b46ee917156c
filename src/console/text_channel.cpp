// The console text channel (the program's standard output on the screen)
// and the concise log.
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
  if (print_now && !already_printed) PrintLogLine(rt.log.back());
  if (print_now || rt.mode == ConsoleMode::kMemory) rt.log_shown = rt.log.size();
}

bool IsChannelControl(char c) {
  return c == '\r' || c == '\n' || c == '\b' || c == '\a';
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
    for (size_t i = 0; i < n; ++i) cell[i] = ScreenCell{static_cast<uint8_t>(run[i]), s.text_attr};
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
  size_t i = 0;
  while (i < text.size()) {
    if (IsChannelControl(text[i])) {
      ChannelPut(text[i]);
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && !IsChannelControl(text[end])) ++end;
    ChannelPutRun(text.substr(i, end - i));
    i = end;
  }
  if (ChannelPassesThrough()) StreamChannelText(text);
  ConsoleTick();
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void ConsoleLog(std::string_view line) {
  AddLogLine(line, false);
}

void ConsoleMessage(std::string_view line) {
  const bool printed = ChannelPassesThrough();
  ConsoleWriteLine(line);
  AddLogLine(line, printed);
}

const std::vector<std::string>& ConsoleLogLines() {
  return Runtime().log;
}
