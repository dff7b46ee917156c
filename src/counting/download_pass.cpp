#include "counting/download_pass.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "bulletin/bulletin.h"
#include "console/console.h"
#include "base/day_time.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "base/numbers.h"
#include "run/run_state.h"
#include "base/text.h"
#include "bbs/caller_log.h"
#include "counting/count_store.h"
#include "counting/database.h"
#include "fileio/dos_file.h"
#include "fileio/io_error.h"
#include "fileio/text_file.h"
#include "host/clock.h"
#include "host/memory.h"

DownloadPassState DownloadPassCounters;

namespace {

// Large reads: the log is read in a few hundred system calls, not thousands.
constexpr int kLogBufferSize = 256 * 1024;
constexpr double kBytesPerLogLine = 57.65;

// The status window and the screen under it while the log is read.
struct StatusWindow {
  std::unique_ptr<SavedArea> screen_before;
  std::unique_ptr<FramedWindow> window;
};

void DrawFrame() {
  const std::string rule(78, '\xC4');
  WriteAt(1, 9, rule, 9, 0);
  WriteAt(1, 21, rule, 9, 0);
  WriteAt(1, 22, "Press ", 15, 0);
  WriteAt(7, 22, "<ESC>", 0x8C, 0);
  WriteAt(13, 22, " to Abort", 15, 0);
  WriteAt(1, 24, RunConfig.BoardName + " - Download.txt File Processing.", 14, 0);
  WriteAt(1, 23, "Configuration File: ", 10, 0);
  WriteAt(21, 23, UpperCaseCopy(RunConfig.ConfigPath), 15, 0);
  WriteAt(1, 1,
          std::string("Database Records being ") +
              (RunConfig.RecreateDatabase ? "Recreated" : "updated") + "...Please Standby",
          14, 0);
}

StatusWindow g_status;

}  // namespace

void OpenDownloadStatusWindow() {
  StatusWindow* status = &g_status;
  SaveScreenArea(1, 1, kScreenColumns, kScreenRows, true, &status->screen_before);
  if (!MakeFramedWindow(&status->window, 1, 10, 77, 20, true, true, true, 0x0E, 0x12, 0xDB,
                        "[ Status ]")) {
    return;
  }
  ShowWindow(status->window.get());
  DownloadPassCounters.window_shown = true;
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
  DownloadPassCounters.window_shown = false;
}

namespace {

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

// The fields of one log line that the count store takes, as views into the
// line: split as SplitLogFields splits, stopping after the fifth field.
struct LogLineFields {
  std::string_view first, date, time, name;
};

LogLineFields SplitLogLine(std::string_view line) {
  constexpr size_t kUsedFields = 5;
  std::string_view f[kUsedFields];
  size_t count = 0;
  size_t i = 0;
  while (i < line.size() && line[i] == ',') ++i;
  while (i < line.size() && count < kUsedFields) {
    const size_t comma = line.find(',', i);
    if (comma == std::string_view::npos) {
      f[count++] = line.substr(i);
      break;
    }
    f[count++] = line.substr(i, comma - i);
    i = comma;
    while (i < line.size() && line[i] == ',') ++i;
    if (i == line.size() && count < kUsedFields) f[count++] = std::string_view();
  }
  return LogLineFields{f[0], f[2], f[3], f[4]};
}

int LogLineCount(std::string_view first_field) {
  return first_field.size() >= 2 && first_field[1] == 'D' ? 1 : 0;
}

[[noreturn]] void AbortPass() {
  TextColor(140);
  ConsoleMessage("Program Aborted!");
  RestoreCursor();
  EndRun(kExitAbortInDownloadPass);
}

// Closes the database, marks the pass done by stamping the configuration
// file with the database's own time, and installs the database (the order
// the start-up recovery relies on; see database.h).
void FinishDatabase() {
  const LocalDateTime now = HostNow();
  CloseDatabase(now);
  SetFileStamp(RunConfig.ConfigPath, now.month, now.day, now.year, now.hour, now.minute,
               now.second);
  InstallDatabase();
}

// Reads the whole log into the count store under the status window.
void ReadDownloadLog(TextFileRecord* log, char* buffer) {
  DownloadPassState& s = DownloadPassCounters;
  const std::string& path = RunConfig.DownloadLogPath;

  const int handle = DosOpen(path, 0);
  if (handle == -1) {
    ConsoleMessage("Cant open the file " + path);
    RestoreCursor();
    EndRun(kExitLogOpenMeasure);
  }
  DosSeek(handle, 0, 2);
  const int64_t size = DosSeekPosition();
  DosClose(handle);
  s.RecordsEstimate = static_cast<double>(size) / kBytesPerLogLine;
  s.R = std::lround(s.RecordsEstimate);

  AssignShared(log, path);
  TextSetBuffer(log, buffer, kLogBufferSize);
  TextReset(log);
  const int code = TextResult(log);
  if (code != 0) {
    ConsoleMessage(IoErrorText(static_cast<int16_t>(code)) + " " + path);
    RestoreCursor();
    EndRun(kExitLogOpenRead);
  }

  TextColor(15);
  GoToXY(1, 2);
  ConsoleWrite("Processing " + GroupedNumber(static_cast<double>(s.R), 6, 0) + " records in ");
  TextColor(14);
  ConsoleWriteLine(path);
  TextColor(15);
  ConsoleLog("Processing " + GroupedNumber(static_cast<double>(s.R), 6, 0) + " records in " +
             path);

  if (RunConfig.CallerLog) {
    WriteCallerLogLine("     " + RealText(s.RecordsEstimate, 5, 0) + " Total records found in " +
                       path);
  }
  CreateDatabase();
  s.TrackStep = s.R < 40 ? s.R : s.R / 40;

  OpenDownloadStatusWindow();

  InstallOutOfMemoryHandler();
  std::string line;
  long lines = 0;
  while (!TextEof(log)) {
    if (KeyPressed() && ReadKey() == 27) AbortPass();
    if (!ReadLineCapped(log, &line, 80)) break;
    ++lines;
    const LogLineFields fields = SplitLogLine(line);
    if (s.window_shown) UpdateStatusWindow();
    AddDownload(fields.date, fields.time, fields.name, LogLineCount(fields.first));
  }
  RemoveOutOfMemoryHandler();
  RunTally.log_read = true;
  RunTally.LogLinesRead = lines;
  ConsoleLog("Read " + std::to_string(lines) + " log lines, " + std::to_string(CountStoreSize()) +
             " files found in the download folders");
  CloseDownloadStatusWindow();
}

}  // namespace

std::vector<std::string> SplitLogFields(std::string_view line) {
  constexpr size_t kMaxFields = 9;
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size() && line[i] == ',') ++i;
  while (i < line.size() && fields.size() < kMaxFields) {
    const size_t comma = line.find(',', i);
    if (comma == std::string_view::npos) {
      fields.emplace_back(line.substr(i));
      break;
    }
    fields.emplace_back(line.substr(i, comma - i));
    i = comma;
    while (i < line.size() && line[i] == ',') ++i;
    if (i == line.size() && fields.size() < kMaxFields) fields.emplace_back();
  }
  return fields;
}

LogLine ParseLogLine(std::string_view line) {
  const LogLineFields f = SplitLogLine(line);
  LogLine out;
  out.date = Cut(f.date, 16);
  out.time = Cut(f.time, 5);
  out.name = Cut(f.name, 12);
  out.count = LogLineCount(f.first);
  return out;
}

namespace {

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

void UpdateStatusWindow() {
  DownloadPassState& s = DownloadPassCounters;
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, s.RecordsRead);
  const std::string_view number(digits, static_cast<size_t>(written.ptr - digits));
  const int64_t bytes = HostMemoryAvailable();
  if (!CounterRowsUnchanged(Screen(), bytes) || !DrawRecordDigits(number)) {
    DrawCounterRows(bytes, number);
  }
  ++s.RecordsRead;

  // The percent left, shown beside the bar whenever a bar cell is drawn. An
  // estimate of 0 (a log of a few bytes) shows 0 instead of dividing by it.
  auto percent = [&] {
    const double p = s.R == 0 ? 0.0
                              : static_cast<double>(s.R - s.RecordsRead) * 100.0 /
                                    static_cast<double>(s.R);
    return PadLeft(RealText(p, 2, 0), 3);
  };
  if (s.R > 40) {
    // An estimate of 41 to 51 lines draws one cell per line.
    const long every = std::max(1L, s.R / 52);
    if (s.RecordsRead % every == 0) DrawBarCell(percent(), 14, 0, 2);
  } else if (s.R < 40) {
    DrawBarCell(percent(), 15, 4, 1);
  }
  if (s.BarColumn == s.R) Chime(30);
}

void ResetDownloadPass() {
  DownloadPassCounters = DownloadPassState{};
  g_counter_rows.valid = false;
}

void DownloadPass() {
  DownloadPassState& s = DownloadPassCounters;
  TextBackground(0);
  s.FilesWritten = 0;
  ClearScreen();
  ShowHeader();
  DrawFrame();

  static char log_buffer[kLogBufferSize];
  TextFileRecord log;
  ReadDownloadLog(&log, log_buffer);

  WriteHotFilesBulletin();

  TextColor(14);
  GoToXY(1, 7);
  ConsoleWrite("Updating " + UpperCaseCopy(RunConfig.OutFile) + " ...");
  ClearToEndOfLine();
  SetWindow(1, 10, kScreenColumns, 20);

  s.FilesWritten = WriteDownloadRecords();
  if (s.FilesWritten == 0) {
    FinishDatabase();
    TextColor(14);
    ConsoleMessage("No New Records to update!");
    EndRun(kExitCompleted);
  }
  TextColor(14);
  ConsoleWrite(std::to_string(s.FilesWritten) + " Files with " +
               IntText(RunConfig.MinDlCount) + " or more Downloads written.\r");
  ConsoleLog(std::to_string(s.FilesWritten) + " Files with " + IntText(RunConfig.MinDlCount) +
             " or more Downloads written to " + RunConfig.OutFile);
  TextClose(&log);
  TextResult(&log);
  FinishDatabase();

  SetWindow(1, 1, kScreenColumns, kScreenRows);
  Delay(2000);  // a display wait: skipped in plain mode
  ShowHeader();
}
