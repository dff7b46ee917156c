#include "counting/download_status.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "host/memory.h"
#include "run/run_state.h"

DownloadPassState DownloadPassCounters;

namespace {

// The status window and the screen under it while the log is read.
struct StatusWindow {
  std::unique_ptr<SavedArea> screen_before;
  std::unique_ptr<FramedWindow> window;
};

}  // namespace

void DrawDownloadPassFrame() {
  const std::string rule(78, '\xC4');
  WriteAt(1, 9, rule, 9, 0);
  WriteAt(1, 21, rule, 9, 0);
  WriteAt(1, 22, "Press ", 15, 0);
  WriteAt(7, 22, "<ESC>", 0x8C, 0);
  WriteAt(13, 22, " to Abort", 15, 0);
  WriteAt(1, 24, RunConfig.BoardName + " - Download.txt File Processing.", 14, 0);
  WriteAt(1, 23, "Configuration File: ", 10, 0);
  // As much of the path as the row holds; the log names it whole.
  WriteAt(21, 23, Cut(UpperCaseCopy(RunConfig.ConfigPath), kScreenColumns - 20), 15, 0);
  WriteAt(1, 1,
          std::string("Database Records being ") +
              (RunConfig.RecreateDatabase ? "Recreated" : "updated") + "...Please Standby",
          14, 0);
}

namespace {

StatusWindow g_status;

// The progress bar stays inside the window's interior (75 columns) and out of
// its last cell, whose writing would scroll the window: an estimate far below
// the real number of lines would otherwise run the bar off the window.
constexpr long kLastBarColumn = 74;

void DrawBarCell(const std::string& percent, int foreground, int background, int cells) {
  DownloadPassState& s = DownloadPassCounters;
  if (s.BarColumn + cells - 1 <= kLastBarColumn) {
    GoToXY(static_cast<int>(s.BarColumn), 9);
    TextColor(foreground);
    TextBackground(background);
    ConsoleWrite(std::string(static_cast<size_t>(cells), '\xDB'));
    FastWrite(percent, 9, 2, 0x0F);
  }
  ++s.BarColumn;
  TextBackground(0);
}

// What the last full drawing of the two counter rows of the status window
// ("Memory Available" and "Records Read") left on the screen. While the
// screen still shows exactly that, a drawing with the same memory figure
// would write the same cells again but for the digits of the record number:
// only those are written then, with the same attribute, and the cursor is
// left where the full drawing leaves it. So the screen after every line is
// the one the full drawing gives, at a fraction of its cost.
struct CounterRowsMemo {
  bool valid = false;
  int left = 0, top = 0, right = 0, bottom = 0;  // the window drawn in
  uint8_t background = 0;                        // TextAttr's background bits on entry
  int64_t memory_bytes = 0;
  ScreenCell rows[2][kScreenColumns];  // screen rows top + 1 and top + 2
};
CounterRowsMemo g_counter_rows;

constexpr std::string_view kRecordsReadLabel = "Records Read: ";

bool CounterRowsUnchanged(const ScreenState& screen, int64_t bytes) {
  const CounterRowsMemo& m = g_counter_rows;
  return m.valid && m.memory_bytes == bytes && m.left == screen.window_left &&
         m.top == screen.window_top && m.right == screen.window_right &&
         m.bottom == screen.window_bottom && (screen.text_attr & 0x70) == m.background &&
         (ConsoleGetMode() == ConsoleMode::kMemory || ConsoleTakenOver()) &&
         std::memcmp(m.rows, &screen.cells[m.top], sizeof m.rows) == 0;
}

void DrawCounterRows(int64_t bytes, std::string_view digits) {
  ScreenState& screen = Screen();
  const uint8_t background = screen.text_attr & 0x70;
  GoToXY(2, 2);
  TextColor(10);
  ConsoleWrite("Memory Available: ");
  TextColor(15);
  // The figure changes a few times a second at most: formatted only then.
  static int64_t shown_bytes = -1;
  static std::string shown_text;
  if (bytes != shown_bytes) {
    shown_text = GroupedNumber(static_cast<double>(bytes), 7, 0) + " Bytes";
    shown_bytes = bytes;
  }
  ConsoleWriteLine(shown_text);
  GoToXY(2, 3);
  TextColor(10);
  ConsoleWrite(kRecordsReadLabel);
  TextColor(15);
  ConsoleWriteLine(digits);

  // Remembered only when each text stayed on its row (no wrap, hence no
  // scroll) and the window has a row below them: then the cells written are
  // exactly those of the two rows below the top.
  CounterRowsMemo& m = g_counter_rows;
  const size_t width = static_cast<size_t>(screen.window_right - screen.window_left + 1);
  constexpr size_t kMemoryLabel = std::string_view("Memory Available: ").size();
  m.valid = 1 + kMemoryLabel + shown_text.size() < width &&
            1 + kRecordsReadLabel.size() + digits.size() < width &&
            screen.window_bottom >= screen.window_top + 3 &&
            screen.cursor_column == screen.window_left &&
            screen.cursor_row == screen.window_top + 3;
  if (!m.valid) return;
  m.left = screen.window_left;
  m.top = screen.window_top;
  m.right = screen.window_right;
  m.bottom = screen.window_bottom;
  m.background = background;
  m.memory_bytes = bytes;
  std::memcpy(m.rows, &screen.cells[m.top], sizeof m.rows);
}

// The record number alone, where DrawCounterRows writes it; false (nothing
// written) when it would reach the window's right edge.
bool DrawRecordDigits(std::string_view digits) {
  ScreenState& screen = Screen();
  CounterRowsMemo& m = g_counter_rows;
  const int column = m.left + 1 + static_cast<int>(kRecordsReadLabel.size());
  if (column + static_cast<int>(digits.size()) - 1 >= m.right) return false;
  // TextColor(15) on entry's background: the attribute the digits get.
  const uint8_t attribute = static_cast<uint8_t>(m.background | 15);
  WriteAt(column, m.top + 2, digits, attribute & 0x0F, attribute >> 4);
  screen.text_attr = attribute;
  screen.cursor_column = m.left;
  screen.cursor_row = m.top + 3;
  std::memcpy(m.rows, &screen.cells[m.top], sizeof m.rows);
  return true;
}

}  // namespace

void OpenDownloadStatusWindow() {
  StatusWindow* status = &g_status;
  SaveScreenArea(1, 1, kScreenColumns, kScreenRows, true, &status->screen_before);
  if (!MakeFramedWindow(&status->window, 1, 10, 77, 20, true, true, true, 0x0E, 0x12, 0xDB,
                        "[ Status ]")) {
    return;
  }
  ShowWindow(status->window.get());
  DownloadPassCounters.WindowShown = true;
  const long track = DownloadPassCounters.TrackStep > 40 ? 52 : DownloadPassCounters.TrackStep;
  GoToXY(14, 9);
  TextColor(11);
  ConsoleWrite(std::string(static_cast<size_t>(std::max(0L, track)), '\xFE'));
  GoToXY(14, 8);
  TextBackground(0);
  TextColor(10);
  ConsoleWrite("100...90...80...70...60...50...40...30...20...10...0");
  GoToXY(6, 9);
  TextColor(12);
  ConsoleWrite("Percent");
}

void CloseDownloadStatusWindow() {
  StatusWindow* status = &g_status;
  if (status->window) DisposeWindow(&status->window);
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  if (status->screen_before) {
    RestoreScreenArea(1, 1, kScreenColumns, kScreenRows, true, &status->screen_before);
  }
  DownloadPassCounters.WindowShown = false;
}

namespace {

// The per-line counter rows: memory and the number of the line.
void DrawStatusCounters() {
  DownloadPassState& s = DownloadPassCounters;
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, s.RecordsRead);
  const std::string_view number(digits, static_cast<size_t>(written.ptr - digits));
  const int64_t bytes = HostMemoryAvailable();
  if (!CounterRowsUnchanged(Screen(), bytes) || !DrawRecordDigits(number)) {
    DrawCounterRows(bytes, number);
  }
}

// The rest of a line's update: the count, the bar and the chime.
void StepStatusBar() {
  DownloadPassState& s = DownloadPassCounters;
  ++s.RecordsRead;

  // The percent left, shown beside the bar whenever a bar cell is drawn. An
  // estimate of 0 (a log of a few bytes) shows 0 instead of dividing by it.
  auto percent = [&] {
    const double p = s.RoundedEstimate == 0
                         ? 0.0
                         : static_cast<double>(s.RoundedEstimate - s.RecordsRead) * 100.0 /
                               static_cast<double>(s.RoundedEstimate);
    return PadLeft(RealText(p, 2, 0), 3);
  };
  if (s.RoundedEstimate > 40) {
    // An estimate of 41 to 51 lines draws one cell per line.
    const long every = std::max(1L, s.RoundedEstimate / 52);
    if (s.RecordsRead % every == 0) DrawBarCell(percent(), 14, 0, 2);
  } else if (s.RoundedEstimate < 40) {
    DrawBarCell(percent(), 15, 4, 1);
  }
  if (s.BarColumn == s.RoundedEstimate) Chime(30);
}

}  // namespace

void UpdateStatusWindow() {
  DrawStatusCounters();
  StepStatusBar();
}

void AdvanceStatusWindow(long lines) {
  if (lines <= 0) return;
  // The counter rows of all but the last line would be drawn over by the
  // last one's, and no other drawing of a line touches them.
  for (long i = 1; i < lines; ++i) StepStatusBar();
  UpdateStatusWindow();
}

void ResetDownloadStatus() {
  DownloadPassCounters = DownloadPassState{};
  g_counter_rows.valid = false;
}
