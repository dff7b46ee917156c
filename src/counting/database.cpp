#include "counting/database.h"

#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "counting/date_compare.h"
#include "fileio/dos_file.h"
#include "fileio/file_info.h"
#include "fileio/runtime_error.h"
#include "fileio/source_location.h"
#include "host/host_file.h"
#include "run/end_run.h"
#include "run/run_state.h"

DatabaseState DatabaseWork;

namespace {

// Records gathered before one write (about 88 KB).
constexpr size_t kRecordsPerBlock = 2048;

// The database is written into this file beside OUTFILE, so that a run that
// dies while writing leaves the earlier database whole (an emptied or
// half-written OUTFILE would make the next run take the wrong kind of pass).
std::string WorkName() {
  return RunConfig.OutFile + ".$$$";
}

// The end-of-run step of a pass that has begun its database: whatever it
// left half-made goes (see DiscardDatabaseWork).
void DiscardDatabaseWorkAtEnd(int /*code*/) {
  DiscardDatabaseWork();
}

// Writes the pending records in one block at their place in the file.
void FlushPending() {
  if (DatabaseWork.pending.empty()) return;
  const int seek_error = RecordFileTrySeek(&DatabaseWork.file, DatabaseWork.pending_first);
  if (seek_error != 0) RunTimeError(seek_error, DatabaseWork.file.name);
  const int32_t count = static_cast<int32_t>(DatabaseWork.pending.size());
  int32_t written = 0;
  const int error =
      HostWrite(DatabaseWork.file.handle, DatabaseWork.pending.data(), count, &written);
  if (error != 0) RunTimeError(error, DatabaseWork.file.name);
  if (written != count) RunTimeError(kRecordWriteError, DatabaseWork.file.name);
  DatabaseWork.pending.clear();
  DatabaseWork.pending_first = DatabaseWork.next_record;
}

void AddPending(const DownloadRecordBytes& bytes) {
  if (DatabaseWork.pending.empty()) DatabaseWork.pending_first = DatabaseWork.next_record;
  DatabaseWork.pending.insert(DatabaseWork.pending.end(), bytes.begin(), bytes.end());
  ++DatabaseWork.next_record;
  ++DatabaseWork.records_written;
  if (DatabaseWork.pending.size() >= kRecordsPerBlock * kDownloadRecordSize) FlushPending();
}

void ShowProgressLine(const DownloadRecord& record, DownloadTagText tag_text) {
  TextColor(10);
  ConsoleWrite("File " + PadLeft(std::to_string(DatabaseWork.records_written), 4) + ": ");
  TextColor(15);
  std::string tag = tag_text(record.Count, record.LastDate, record.LastTime);
  ConsoleWrite(PadRight(record.FileName, 13) + TrimBlanks(tag));
  ConsoleWriteLine();
}

}  // namespace

void CreateDatabase() {
  DatabaseWork.pending.clear();
  RegisterEndStep(EndStepKind::kDiscardWork, DiscardDatabaseWorkAtEnd);
  const int create_error = RecordFileTryCreateWork(&DatabaseWork.file, WorkName(),
                                                   kDownloadRecordSize, &DatabaseWork.work_id);
  if (create_error != 0) {
    // A link, a folder or anything but a file at the work file's name is
    // never written through.
    ConsoleError("Cannot create the database's work file " + WorkName());
    RunTimeError(create_error, WorkName());
  }
  DatabaseWork.open = true;
  DatabaseWork.work_pending = true;
  DatabaseWork.next_record = RecordFileSize(&DatabaseWork.file);
  DatabaseWork.pending_first = DatabaseWork.next_record;
  DatabaseWork.records_written = 0;
}

bool RecordQualifies(const CountNode& node) {
  if (!node.OnDisk) return false;
  if (static_cast<int32_t>(node.Count) < static_cast<int32_t>(RunConfig.MinDlCount)) return false;
  if (RunConfig.UpdateDatabase && !RunConfig.RecreateDatabase) {
    return LogDateOnOrAfter(Cut(node.LastDate, 10), RunConfig.ReferenceDate);
  }
  return true;
}

int WriteDownloadRecords(DownloadTagText tag_text) {
  const std::vector<const CountNode*> nodes = CountStoreInNameOrder();
  // The nodes lie in the order they were added: in name order each is a
  // cache miss, fetched some records ahead.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i + kAhead < nodes.size()) {
      const char* ahead = reinterpret_cast<const char*>(nodes[i + kAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    const CountNode* node = nodes[i];
    if (!RecordQualifies(*node)) continue;
    DownloadRecord record;
    record.FileName = Cut(node->FileName, 12);
    record.Count = node->Count;
    record.LastDate = Cut(node->LastDate, 10);
    record.LastTime = Cut(node->LastTime, 6);
    record.DiskDate = Cut(node->DiskDate, 8);
    record.Mark = 0;
    AddPending(EncodeDownloadRecord(record));
    ShowProgressLine(record, tag_text);
  }
  FlushPending();
  return static_cast<int>(DatabaseWork.records_written);
}

void CloseDatabase(const LocalDateTime& stamp) {
  if (!DatabaseWork.open) return;
  FlushPending();
  const int sync_error = HostSync(DatabaseWork.file.handle);
  if (sync_error != 0) RunTimeError(sync_error, WorkName());
  const int close_error = RecordFileTryClose(&DatabaseWork.file);
  DatabaseWork.open = false;
  if (close_error != 0) RunTimeError(close_error, WorkName());
  SetFileStamp(WorkName(), stamp.month, stamp.day, stamp.year, stamp.hour, stamp.minute,
               stamp.second);
  const int ready_error = HostReplaceWork(WorkName(), DatabaseReadyName(), DatabaseWork.work_id);
  if (ready_error != 0) RunTimeError(ready_error, DatabaseReadyName());
  DatabaseWork.work_pending = false;
}

void InstallDatabase() {
  // A ready file that cannot be installed goes with the run's end.
  DatabaseWork.ready_pending = true;
  const int replace_error =
      HostReplaceWork(DatabaseReadyName(), RunConfig.OutFile, DatabaseWork.work_id);
  if (replace_error != 0) RunTimeError(replace_error, RunConfig.OutFile);
  DatabaseWork.ready_pending = false;
}

std::string DatabaseReadyName() {
  return RunConfig.OutFile + ".NEW";
}

DatabaseRecovery RecoverDatabase() {
  const double ready_date = FileDateNumber(DatabaseReadyName());
  if (ready_date == 0) return DatabaseRecovery::kNothing;
  if (ready_date == FileDateNumber(ConfigFileName())) {
    const int error = HostReplace(DatabaseReadyName(), RunConfig.OutFile);
    if (error == 0) return DatabaseRecovery::kInstalled;
  }
  HostDelete(DatabaseReadyName());
  return DatabaseRecovery::kDiscarded;
}

void DiscardDatabaseWork() {
  if (DatabaseWork.open) {
    DatabaseWork.open = false;
    RecordFileTryClose(&DatabaseWork.file);
  }
  if (DatabaseWork.work_pending) {
    DatabaseWork.work_pending = false;
    HostDelete(WorkName());  // a failure leaves a work file, emptied again next run
  }
  if (DatabaseWork.ready_pending) {
    DatabaseWork.ready_pending = false;
    HostDelete(DatabaseReadyName());
  }
}

void ResetDatabase() {
  if (DatabaseWork.file.handle != -1) RecordFileTryClose(&DatabaseWork.file);
  DatabaseWork = DatabaseState{};
}
