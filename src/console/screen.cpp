// The cell array, the program's direct-video writes, the cursor shape and
// the banner.
#include <string>

#include "console/console.h"
#include "console/console_state.h"

ScreenState g_console_screen;

namespace {

// A file-local alias for g_console_screen, so writes here change the shared screen state directly.
ScreenState& g_screen = g_console_screen;

// A cursor start line with this bit set means hidden. CursorVisible tests only this bit.
constexpr int kHiddenCursorLine = 0x20;

}  // namespace

const std::string VersionText = std::string("QUIBO Ver ") + QUIBO_VERSION_STRING + '\xE1';
const std::string VersionNumber = QUIBO_VERSION_STRING;

// Puts the screen back to its default state and empties the key queue, the log and the error list.
// It also clears the sound, bell count, pending CR, logged stop, quiet and keep-next flags, then
// calls ConsoleTick.
void ResetScreen() {
  g_screen = ScreenState{};
  ConsoleRuntime& rt = Runtime();
  rt.keys.clear();
  rt.log.clear();
  rt.errors.clear();
  rt.log_shown = 0;
  rt.sound_hz = 0;
  rt.bells = 0;
  rt.pending_cr = false;
  rt.stop_logged = 0;
  rt.quiet = false;
  rt.keep_next = false;
  ConsoleTick();
}

ScreenCell CellAt(int column, int row) {
  // Coordinates are 1-based. A place off the screen reads as a default-constructed cell, which the
  // tests see as a blank.
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return ScreenCell{};
  return g_screen.cells[row - 1][column - 1];
}

std::string RowText(int row) {
  std::string text;
  if (row < 1 || row > kScreenRows) return text;
  text.reserve(kScreenColumns);
  for (const ScreenCell& cell : g_screen.cells[row - 1]) {
    text.push_back(static_cast<char>(cell.character));
  }
  return text;
}

void WriteAt(int column, int row, std::string_view text, int foreground, int background) {
  // The attribute is background*16+foreground masked to one byte. Foreground 140 on 0 gives 0x8C,
  // and 7 on 17 gives 0x117, masked to 0x17.
  const uint8_t attribute = static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
  // The cell index in video memory order; the text runs on from row to row.
  long index = (static_cast<long>(row) - 1) * kScreenColumns + (column - 1);
  constexpr long kCells = static_cast<long>(kScreenRows) * kScreenColumns;
  for (char c : text) {
    // Text past the last cell is dropped instead of wrapping to the top. A negative start index
    // skips characters until the index reaches the screen.
    if (index >= kCells) break;
    if (index >= 0) {
      ScreenCell& cell = g_screen.cells[index / kScreenColumns][index % kScreenColumns];
      cell.character = static_cast<uint8_t>(c);
      cell.attribute = attribute;
    }
    ++index;
  }
  ConsoleTick();
}

void HideCursor() {
  g_screen.cursor_start = kHiddenCursorLine;
  g_screen.cursor_end = kHiddenCursorLine;
  ConsoleTick();
}

void RestoreCursor() {
  g_screen.cursor_start = 6;
  g_screen.cursor_end = 7;
  ConsoleTick();
}

bool CursorVisible() {
  // Only the hidden bit is tested, so any other start line counts as visible.
  return (g_screen.cursor_start & kHiddenCursorLine) == 0;
}

std::string CentredLine(std::string_view text) {
  // Text as wide as the screen or wider comes back unchanged. Otherwise the odd blank goes right:
  // 71 characters leave 9 blanks, 4 on the left and 5 on the right.
  if (text.size() >= static_cast<size_t>(kScreenColumns)) return std::string(text);
  std::string line(kScreenColumns, ' ');
  line.replace((kScreenColumns - text.size()) / 2, text.size(), text);
  return line;
}

void ShowHeader() {
  ClearScreen();
  // The banner goes on the last screen row in 0x1F whatever the window is. TextBackground(0) then
  // turns the background black and keeps the foreground.
  WriteAt(1, kScreenRows, CentredLine(VersionText + std::string(kCopyrightNotice)), 15, 1);
  TextBackground(0);
  GoToXY(1, 1);
}
