#include "counting/download_pass.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "base/day_time.h"
#include "base/numbers.h"
#include "base/text.h"
#include "bbs/board_config.h"
#include "bbs/caller_log.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "counting/database.h"
#include "counting/disk_files.h"
#include "counting/download_status.h"
#include "counting/log_halves.h"
#include "fileio/dos_file.h"
#include "fileio/file_names.h"
#include "fileio/io_error.h"
#include "fileio/text_file.h"
#include "host/clock.h"
#include "host/host_file.h"
#include "host/host_thread.h"
#include "host/memory.h"
#include "host/phase_times.h"
#include "host/processors.h"
#include "host/stop_signal.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

// Large reads: the log is read in a few hundred system calls, not thousands.
constexpr int kLogBufferSize = 256 * 1024;
constexpr double kBytesPerLogLine = 57.65;

// The log, open from its reading until the database is written.
TextFileRecord g_log;

}  // namespace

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

namespace {

[[noreturn]] void AbortPass() {
  TextColor(140);
  ConsoleMessage("Program Aborted!");
  RestoreCursor();
  EndRun(AbortExitCode(kExitAbortInDownloadPass));
}

// Closes the database, marks the pass done by stamping the configuration
// file with the database's own time, and installs the database (the order
// the start-up recovery relies on; see database.h).
void FinishDatabase() {
  const LocalDateTime now = HostNow();
  CloseDatabase(now);
  SetFileStamp(ConfigFileName(), now.month, now.day, now.year, now.hour, now.minute, now.second);
  InstallDatabase();
}

// Why the download log could not be opened: what is wrong at its name, else
// the DOS error the open met.
std::string WhyNotRead(const std::string& path) {
  const std::string problem = FileProblem(path);
  return problem.empty() ? IoErrorText(static_cast<int16_t>(DosLastError())) : problem;
}

// Looks at the lines of the log's buffer ahead of the one the pass reads and
// hints the count store with their names (count_store.h): the index slot
// kSlotDistance lines ahead, the entry kEntryDistance lines ahead, so that
// the cache misses of a lookup overlap the work on the lines before it. Only
// a hint: each remembered line carries its offset in the buffer, and when the
// reader is not where the first one starts (a refill, a line split at a
// Ctrl-Z, a line longer than the rest of the buffer) the lines are forgotten
// and looked at again from the reader's place.
class LogLookahead {
 public:
  explicit LogLookahead(const TextFileRecord* log) : log_(log) {}

  // Before the reader takes its next line.
  void Step() {
    const int32_t pos = log_->buffer_pos;
    if (count_ > 0 && ring_[head_].offset != pos) count_ = 0;
    if (count_ == 0) cursor_ = pos;
    while (count_ < kSlotDistance && cursor_ < log_->buffer_end) {
      const char* start = log_->buffer + cursor_;
      const size_t left = static_cast<size_t>(log_->buffer_end - cursor_);
      const char* line_feed = static_cast<const char*>(std::memchr(start, '\n', left));
      if (line_feed == nullptr) break;
      std::string_view line(start, static_cast<size_t>(line_feed - start));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      Ahead& ahead = ring_[(head_ + count_) % kRing];
      ahead.offset = cursor_;
      ahead.hash = CountSlotHint(SplitLogLine(line.substr(0, 80)).name);
      ++count_;
      cursor_ += static_cast<int32_t>(line_feed - start) + 1;
    }
    if (count_ > kEntryDistance) CountEntryHint(ring_[(head_ + kEntryDistance) % kRing].hash);
    // The first line is the one the reader takes now.
    if (count_ > 0) {
      head_ = (head_ + 1) % kRing;
      --count_;
    }
  }

 private:
  static constexpr size_t kSlotDistance = 16;
  static constexpr size_t kEntryDistance = 8;
  static constexpr size_t kRing = kSlotDistance + 1;
  struct Ahead {
    int32_t offset = 0;  // where the line starts in the buffer
    uint64_t hash = 0;
  };
  const TextFileRecord* log_;
  Ahead ring_[kRing];
  size_t head_ = 0;
  size_t count_ = 0;    // lines remembered, the first at the reader's place
  int32_t cursor_ = 0;  // where the next line to look at starts
};

// Logs from this size on are counted on two threads when two processors are
// there: below it the threads' start costs more than they save.
constexpr int64_t kTwoThreadLogBytes = 4 * 1024 * 1024;

// A count on two threads (log_halves.h), shared by both. Each thread counts
// its part of the log; once both are done, each lists the files of its
// names whose dates are still to be read (the second thread only those the
// first part does not name, so no file is on both lists), and both read the
// dates of both lists, taking a few at a time.
struct TwoThreadCount {
  int handle = -1;
  int64_t split = 0;
  RecentWindowBounds window;
  size_t expected_names = 0;
  HalfTally first;
  HalfTally second;
  HostThread worker;
  std::atomic<bool> stop{false};
  std::atomic<long> second_lines{0};  // lines of the second part counted, every 1024
  std::atomic<bool> second_counted{false};
  std::atomic<bool> first_counted{false};
  std::vector<DiskFileEntry*> first_dates;
  std::vector<DiskFileEntry*> second_dates;
  std::atomic<bool> first_listed{false};
  std::atomic<bool> second_listed{false};
  std::atomic<size_t> next_date{0};
  std::atomic<bool> finished{false};  // the second thread's last act
};
TwoThreadCount* g_count = nullptr;

constexpr size_t kDatesTaken = 64;

// Waits until `flag` is set; false when the count is stopped first, or (on
// the first thread) when the second thread ran out of memory.
bool WaitFor(const TwoThreadCount& c, const std::atomic<bool>& flag) {
  while (!flag.load(std::memory_order_acquire)) {
    if (c.stop.load(std::memory_order_relaxed) || CountingThreadOutOfMemory()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

// Reads dates from both lists, a few at a time, until none is left.
void ReadListedDates(TwoThreadCount* c) {
  const size_t a = c->first_dates.size();
  const size_t total = a + c->second_dates.size();
  for (;;) {
    const size_t from = c->next_date.fetch_add(kDatesTaken);
    if (from >= total) return;
    for (size_t i = from; i < std::min(total, from + kDatesTaken); ++i) {
      DiskFileEntry* entry = i < a ? c->first_dates[i] : c->second_dates[i - a];
      ReadDiskDates(&entry, 1);
    }
  }
}

void CountSecondPart(TwoThreadCount* c);

void SecondThread(void* count) {
  TwoThreadCount* c = static_cast<TwoThreadCount*>(count);
  CountSecondPart(c);
  c->finished.store(true, std::memory_order_release);
}

void CountSecondPart(TwoThreadCount* c) {
  LogRangeReader reader(c->handle, c->split, LogRangeReader::kToTheEnd);
  HalfCounter counter(&reader, c->window, &c->second, c->expected_names);
  long published = 0;
  while (counter.Step() > 0) {
    if (c->second.lines - published >= 1024) {
      published = c->second.lines;
      c->second_lines.store(published, std::memory_order_release);
      if (c->stop.load(std::memory_order_relaxed)) return;
    }
  }
  c->second_lines.store(c->second.lines, std::memory_order_release);
  c->second_counted.store(true, std::memory_order_release);
  if (!WaitFor(*c, c->first_counted)) return;
  c->second_dates = DatesToRead(c->second, &c->first);
  c->second_listed.store(true, std::memory_order_release);
  if (!WaitFor(*c, c->first_listed)) return;
  ReadListedDates(c);
}

// Stops the second thread and waits for it to end, unless it stops for lack
// of memory meanwhile (then for good: it is left).
void StopWorker() {
  TwoThreadCount* c = g_count;
  if (c == nullptr) return;
  g_count = nullptr;
  c->stop.store(true);
  while (!c->finished.load(std::memory_order_acquire) && !CountingThreadOutOfMemory()) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  if (c->finished.load(std::memory_order_acquire)) {
    HostJoinThread(&c->worker);
  } else {
    HostDetachThread(&c->worker);
  }
}

// Shows `lines` more lines on the status window, with the check for ESC
// that the one-thread pass makes before each line: on ESC the run ends (the
// lines before it shown, the second thread stopped). Once the second part is
// known to count (`second_counts`), the second thread's lack of memory ends
// the run too; before, the log may yet end within the first part, and the
// one-thread pass would never have read what the second thread could not.
void ShowLines(long lines, bool second_counts) {
  const bool shown = DownloadPassCounters.WindowShown;
  for (long i = 0; i < lines; ++i) {
    if (KeyPressed() && ReadKey() == 27) {
      if (shown) AdvanceStatusWindow(i);
      StopWorker();
      AbortPass();
    }
  }
  if (second_counts && CountingThreadOutOfMemory()) {
    StopWorker();
    EndRunForThreadOutOfMemory();
  }
  if (shown) AdvanceStatusWindow(lines);
}

// Counts the log on two threads: this thread counts the first part under the
// status window, showing each line as the one-thread pass does, then the
// second part's lines as the second thread counts them; both read the files'
// dates, and the parts go into the count store in the log's order. Answers
// the lines counted, or -1 (nothing counted) when the log cannot be read in
// stretches.
long CountLogOnTwoThreads(TextFileRecord* log, int64_t size) {
  // Both threads read the log where they count it, without moving its
  // pointer; a log that cannot be read so is counted on one thread.
  char probe = 0;
  int32_t got = 0;
  if (HostReadAt(log->handle, 0, &probe, 1, &got) != 0) return -1;
  TwoThreadCount count;
  TwoThreadCount* c = &count;
  c->handle = log->handle;
  // This thread also shows every line of both parts on the status window:
  // it counts a little less than half of the log, so that both threads
  // finish at about the same time.
  c->split = LogSplitPoint(c->handle, size, size / 20 * 9);
  c->window = CurrentRecentWindow();
  // Most names of a log are files of the download folders.
  c->expected_names = std::min(DiskFileList.entries.size(), static_cast<size_t>(size / 64)) + 1024;

  // A failed allocation on either thread ends the run through the count
  // store's handler, the second thread stopped first.
  InstallOutOfMemoryHandler();
  SetOutOfMemoryStopHook(StopWorker);
  if (!HostStartThread(SecondThread, c, &c->worker)) {
    // No second thread to be had: the count on this one.
    SetOutOfMemoryStopHook(nullptr);
    RemoveOutOfMemoryHandler();
    return -1;
  }
  g_count = c;

  LogRangeReader reader(c->handle, 0, c->split);
  HalfCounter counter(&reader, c->window, &c->first, c->expected_names);
  for (size_t n = counter.Step(); n > 0; n = counter.Step()) ShowLines(static_cast<long>(n), false);
  if (c->first.ended_early) {
    // The log ends within the first part: the second is no part of it.
    StopWorker();
    c->second = HalfTally{};
    HostMarkPhase("count");
    std::vector<DiskFileEntry*> dates = DatesToRead(c->first, nullptr);
    ReadDiskDates(dates.data(), dates.size());
  } else {
    long shown = 0;
    for (;;) {
      const bool done = c->second_counted.load(std::memory_order_acquire);
      const long ready = c->second_lines.load(std::memory_order_acquire);
      ShowLines(ready - shown, true);
      shown = ready;
      if (done) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    HostMarkPhase("count");
    c->first_counted.store(true, std::memory_order_release);
    c->first_dates = DatesToRead(c->first, nullptr);
    c->first_listed.store(true, std::memory_order_release);
    if (WaitFor(*c, c->second_listed)) ReadListedDates(c);
    StopWorker();
  }
  if (!c->first.ended_early && CountingThreadOutOfMemory()) EndRunForThreadOutOfMemory();
  HostMarkPhase("dates");
  SetOutOfMemoryStopHook(nullptr);
  AddHalvesToStore(c->first, &c->second);
  RemoveOutOfMemoryHandler();
  HostMarkPhase("store");
  return c->first.lines + c->second.lines;
}

// Reads the whole log into the count store under the status window.
void ReadDownloadLog(TextFileRecord* log, char* buffer) {
  DownloadPassState& s = DownloadPassCounters;
  const std::string& path = RunConfig.DownloadLogPath;
  RequireBoardLine(kDownloadLogLine, path, "the download log's path");

  const int handle = DosOpen(path, 0);
  if (handle == -1) {
    ConsoleError("Cant open the file " + FileAndPath(path) + ": " + WhyNotRead(path));
    RestoreCursor();
    EndRun(kExitLogOpenMeasure);
  }
  DosSeek(handle, 0, 2);
  const int64_t size = DosSeekPosition();
  DosClose(handle);
  s.RecordsEstimate = static_cast<double>(size) / kBytesPerLogLine;
  s.RoundedEstimate = std::lround(s.RecordsEstimate);

  AssignShared(log, path);
  TextSetBuffer(log, buffer, kLogBufferSize);
  TextReset(log);
  const int code = TextResult(log);
  if (code != 0) {
    ConsoleError("Cant open the file " + FileAndPath(path) + " for reading: " + WhyNotRead(path));
    RestoreCursor();
    EndRun(kExitLogOpenRead);
  }

  TextColor(15);
  GoToXY(1, 2);
  ConsoleWrite("Processing " + GroupedNumber(static_cast<double>(s.RoundedEstimate), 6, 0) +
               " records in ");
  TextColor(14);
  ConsoleWriteLine(FitOnRow(path));
  TextColor(15);
  ConsoleLog("Processing " + GroupedNumber(static_cast<double>(s.RoundedEstimate), 6, 0) +
             " records in " + path);

  if (RunConfig.CallerLog) {
    WriteCallerLogLine("     " + RealText(s.RecordsEstimate, 5, 0) + " Total records found in " +
                       path);
  }
  CreateDatabase();
  SetRecentWindow(static_cast<int>(RunConfig.TodayNumber), RecentWindowDays());
  s.TrackStep = s.RoundedEstimate < 40 ? s.RoundedEstimate : s.RoundedEstimate / 40;

  OpenDownloadStatusWindow();

  bool threads_chosen = false;
  const bool two_threads =
      HostCountingThreads(&threads_chosen) == 2 && (threads_chosen || size >= kTwoThreadLogBytes);
  long lines = two_threads ? CountLogOnTwoThreads(log, size) : -1;
  if (lines < 0) {
    InstallOutOfMemoryHandler();
    std::string line;
    lines = 0;
    LogLookahead lookahead(log);
    while (!TextEof(log)) {
      if (KeyPressed() && ReadKey() == 27) AbortPass();
      lookahead.Step();
      if (!ReadLineCapped(log, &line, 80)) break;
      ++lines;
      const LogLineFields fields = SplitLogLine(line);
      if (s.WindowShown) UpdateStatusWindow();
      AddDownload(fields.date, fields.time, fields.name, LogLineCount(fields.first));
    }
    RemoveOutOfMemoryHandler();
    HostMarkPhase("count");
  }
  RunTally.LogRead = true;
  RunTally.LogLinesRead = lines;
  ConsoleLog("Read " + std::to_string(lines) + " log lines, " + std::to_string(CountStoreSize()) +
             " files found in the download folders");
  CloseDownloadStatusWindow();
}

}  // namespace

void ResetDownloadPass() {
  ResetDownloadStatus();
  if (g_log.mode == TextMode::kInput) TextClose(&g_log);
  TextResult(&g_log);
}

void DownloadPass() {
  DownloadPassState& s = DownloadPassCounters;
  TextBackground(0);
  s.FilesWritten = 0;
  ClearScreen();
  ShowHeader();
  DrawDownloadPassFrame();

  static char log_buffer[kLogBufferSize];
  HostMarkPhase("start-up");
  ReadDownloadLog(&g_log, log_buffer);
}

void WriteDownloadDatabase(DownloadTagText tag_text) {
  DownloadPassState& s = DownloadPassCounters;
  HostMarkPhase("bulletins");
  TextColor(14);
  GoToXY(1, 7);
  ConsoleWrite("Updating ");
  ConsoleWrite(FitOnRow(UpperCaseCopy(RunConfig.OutFile), 4));
  ConsoleWrite(" ...");
  ClearToEndOfLine();
  SetWindow(1, 10, kScreenColumns, 20);

  s.FilesWritten = WriteDownloadRecords(tag_text);
  if (s.FilesWritten == 0) {
    FinishDatabase();
    TextColor(14);
    ConsoleMessage("No New Records to update!");
    EndRun(kExitCompleted);
  }
  TextColor(14);
  ConsoleWrite(std::to_string(s.FilesWritten) + " Files with " + IntText(RunConfig.MinDlCount) +
               " or more Downloads written.\r");
  ConsoleLog(std::to_string(s.FilesWritten) + " Files with " + IntText(RunConfig.MinDlCount) +
             " or more Downloads " + PreviewWording("written", "would be written") + " to " +
             RunConfig.OutFile);
  TextClose(&g_log);
  TextResult(&g_log);
  FinishDatabase();
  HostMarkPhase("database");

  SetWindow(1, 1, kScreenColumns, kScreenRows);
  Delay(2000);  // a display wait: skipped in plain mode
  ShowHeader();
}
