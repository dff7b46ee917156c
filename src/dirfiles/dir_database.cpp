#include "dirfiles/dir_database.h"

#include <cstdint>

#include "core/run_state.h"
#include "core/text.h"
#include "fileio/record_file.h"

DirDatabaseState DirDatabase;

namespace {

constexpr size_t kMarkOffset = kDownloadRecordSize - 1;
constexpr uint8_t kFoundMark = '*';

// Reads every record of the database file into the memory copy.
void LoadDatabase() {
  DirDatabaseState& db = DirDatabase;
  db.records.clear();
  db.names.clear();
  RecordFile file;
  RecordFileOpen(&file, RunConfig.OutFile, kDownloadRecordSize, 0);
  const int64_t count = RecordFileSize(&file);
  db.records.resize(static_cast<size_t>(count));
  db.found.assign(static_cast<size_t>(count), 0);
  db.names.reserve(static_cast<size_t>(count));
  for (DownloadRecordBytes& bytes : db.records) {
    RecordFileRead(&file, bytes.data());
    std::string name = DecodeDownloadRecord(bytes).FileName;
    db.names.push_back(TrimBlanks(name));
  }
  RecordFileClose(&file);
  db.loaded = true;
}

// Sets the Mark byte of record `n` in memory and writes the record back.
void MarkRecord(size_t n) {
  DownloadRecordBytes& bytes = DirDatabase.records[n];
  bytes[kMarkOffset] = kFoundMark;
  DirDatabase.record_buffer.Mark = kFoundMark;
  RecordFile file;
  RecordFileOpen(&file, RunConfig.OutFile, kDownloadRecordSize, 2);
  RecordFileSeek(&file, static_cast<int64_t>(n));
  RecordFileWrite(&file, bytes.data());
  RecordFileClose(&file);
}

}  // namespace

bool FindDownloadRecord(std::string_view name) {
  DirDatabaseState& db = DirDatabase;
  if (!db.loaded) LoadDatabase();
  db.record_buffer = DownloadRecord{};
  db.matched = false;
  if (db.records.empty()) return false;

  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(db.records.size()) - 1;
  size_t mid = 0;
  do {
    mid = static_cast<size_t>((lo + hi) / 2);
    const int order = name.compare(db.names[mid]);
    if (order == 0) break;
    if (order < 0) {
      hi = static_cast<int64_t>(mid) - 1;
    } else {
      lo = static_cast<int64_t>(mid) + 1;
    }
  } while (hi >= lo);

  db.record_buffer = DecodeDownloadRecord(db.records[mid]);
  db.matched = db.names[mid] == name;
  if (db.matched) db.found[mid] = 1;
  if (db.matched && RunConfig.MarkFoundRecords) MarkRecord(mid);
  return db.matched;
}

int64_t UnmatchedDatabaseRecords(size_t limit, std::vector<std::string>* first_names) {
  const DirDatabaseState& db = DirDatabase;
  first_names->clear();
  int64_t unmatched = 0;
  for (size_t i = 0; i < db.found.size(); ++i) {
    if (db.found[i] != 0) continue;
    ++unmatched;
    if (first_names->size() < limit) first_names->push_back(db.names[i]);
  }
  return unmatched;
}

void ForgetDownloadDatabase() {
  DirDatabase = DirDatabaseState{};
}
