#include "dirfiles/dir_database.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/name_hash.h"
#include "base/text.h"
#include "fileio/record_file.h"
#include "run/run_state.h"

DirDatabaseState DirDatabase;

namespace {

constexpr size_t kMarkOffset = kDownloadRecordSize - 1;
constexpr uint8_t kFoundMark = '*';

using NameKey = DirDatabaseState::NameKey;

// Packs a name of up to 15 bytes and its length into a key, and gives the
// name's hash (ShortNameHash); false for a longer name (no record's name is
// that long).
bool MakeKey(std::string_view name, NameKey* key, uint64_t* hash) {
  if (name.size() > 15) return false;
  unsigned char bytes[16] = {};
  if (!name.empty()) std::memcpy(bytes, name.data(), name.size());
  std::memcpy(&key->low, bytes, 8);
  std::memcpy(&key->high, bytes + 8, 8);
  *hash = ShortNameHashWords(key->low, key->high, name.size());
  bytes[15] = static_cast<unsigned char>(name.size());
  std::memcpy(&key->high, bytes + 8, 8);
  return true;
}

// An index slot keeps the record number + 1 in bytes 12..14 of its key,
// which are zero in the key of a name of at most 12 characters. These are
// the key's high half with only those bytes set (from their byte layout, so
// the field is the same on any byte order).
constexpr size_t kIndexedNameMax = 12;
constexpr uint64_t kRecordFieldLimit = uint64_t{1} << 24;

uint64_t RecordField(uint32_t value) {
  unsigned char bytes[8] = {};
  bytes[4] = static_cast<unsigned char>(value);
  bytes[5] = static_cast<unsigned char>(value >> 8);
  bytes[6] = static_cast<unsigned char>(value >> 16);
  uint64_t field;
  std::memcpy(&field, bytes, 8);
  return field;
}

uint32_t RecordFieldValue(uint64_t high) {
  unsigned char bytes[8];
  std::memcpy(bytes, &high, 8);
  return static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
         static_cast<uint32_t>(bytes[6]) << 16;
}

constexpr uint64_t kRecordFieldMask = NameKey::kRecordBits;

// The key's two halves as numbers that compare as the names do: the bytes
// in order (big-endian), zero padding after the name, and the length last,
// so a name sorts after its own prefixes.
std::pair<uint64_t, uint64_t> KeyOrder(const NameKey& key) {
  return {__builtin_bswap64(key.low), __builtin_bswap64(key.high)};
}

// The hash of the name an index slot holds: its key without the record
// number and the length, and the length.
uint64_t RehashSlot(const NameKey& slot) {
  unsigned char bytes[8];
  std::memcpy(bytes, &slot.high, 8);
  const size_t length = bytes[7];
  std::memset(bytes + 4, 0, 4);
  uint64_t second;
  std::memcpy(&second, bytes, 8);
  return ShortNameHashWords(slot.low, second, length);
}

// Builds the hash index when every name is short enough and the names
// ascend strictly (as every pass writes them): a name is then either in one
// record, which the search would find, or in none.
void BuildIndex(DirDatabaseState* db) {
  const size_t n = db->names.size();
  if (n == 0 || n >= kRecordFieldLimit - 1) return;
  for (size_t i = 1; i < n; ++i) {
    if (!(db->names[i - 1] < db->names[i])) return;
  }
  std::vector<NameKey> keys(n);
  std::vector<uint64_t> hashes(n);
  for (size_t i = 0; i < n; ++i) {
    if (db->names[i].size() > kIndexedNameMax || !MakeKey(db->names[i], &keys[i], &hashes[i])) {
      return;
    }
  }
  db->key_order.resize(n);
  for (size_t i = 0; i < n; ++i) db->key_order[i] = KeyOrder(keys[i]);
  db->index = NameTable<NameKey>{};
  NameTableReserve(&db->index, n, RehashSlot);
  auto never = [](const NameKey&) { return false; };  // the names are all different
  for (size_t i = 0; i < n; ++i) {
    bool added = false;
    NameKey* slot = NameTableInsert(&db->index, hashes[i], never, RehashSlot, &added);
    *slot = keys[i];
    slot->high |= RecordField(static_cast<uint32_t>(i + 1));
  }
  db->indexed = true;
}

// The record holding `name` (packed as `key`, hashed to `hash`) through the
// index, or -1.
int64_t IndexedRecord(const DirDatabaseState& db, const NameKey& key, uint64_t hash) {
  // A key of more than 12 characters has its own bytes 12..14 set, but also
  // a length no slot's key has, so it never matches.
  const NameKey* slot = NameTableFind(db.index, hash, [&key](const NameKey& entry) {
    return entry.low == key.low && (entry.high & ~kRecordFieldMask) == key.high;
  });
  return slot == nullptr ? -1 : static_cast<int64_t>(RecordFieldValue(slot->high)) - 1;
}

// Reads every record of the database file into the memory copy.
void LoadDatabase() {
  DirDatabaseState& db = DirDatabase;
  db.records.clear();
  db.names.clear();
  RecordFile file;
  RecordFileOpen(&file, RunConfig.OutFile, kDownloadRecordSize, 0);
  const int64_t count = RecordFileSize(&file);
  db.records.resize(static_cast<size_t>(count));
  RecordFileReadMany(&file, db.records.data(), count);
  RecordFileClose(&file);
  db.found.assign(static_cast<size_t>(count), 0);
  db.names.reserve(static_cast<size_t>(count));
  for (const DownloadRecordBytes& bytes : db.records) {
    std::string name = DecodeDownloadRecord(bytes).FileName;
    db.names.push_back(TrimBlanks(name));
  }
  db.loaded = true;
  BuildIndex(&db);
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
  NameKey key;
  uint64_t hash = 0;
  if (db.indexed && MakeKey(name, &key, &hash)) {
    const int64_t found = IndexedRecord(db, key, hash);
    if (found >= 0) {
      db.record_buffer = DecodeDownloadRecord(db.records[static_cast<size_t>(found)]);
      db.matched = true;
      db.found[static_cast<size_t>(found)] = 1;
      if (RunConfig.MarkFoundRecords) MarkRecord(static_cast<size_t>(found));
      return true;
    }
    // A name that is not there: the record buffer holds the last record the
    // search compares, found over the packed keys (the same order).
    const std::pair<uint64_t, uint64_t> order = KeyOrder(key);
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(db.records.size()) - 1;
    size_t mid = 0;
    do {
      mid = static_cast<size_t>((lo + hi) / 2);
      if (order < db.key_order[mid]) {
        hi = static_cast<int64_t>(mid) - 1;
      } else {
        lo = static_cast<int64_t>(mid) + 1;
      }
    } while (hi >= lo);
    db.record_buffer = DecodeDownloadRecord(db.records[mid]);
    return false;
  }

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

void PrefetchDownloadRecord(std::string_view name) {
  const DirDatabaseState& db = DirDatabase;
  NameKey key;
  uint64_t hash = 0;
  if (!db.indexed || !MakeKey(name, &key, &hash)) return;
  NameTablePrefetch(db.index, hash);
}

void PrefetchFoundRecord(std::string_view name) {
  const DirDatabaseState& db = DirDatabase;
  NameKey key;
  uint64_t hash = 0;
  if (!db.indexed || !MakeKey(name, &key, &hash)) return;
  const int64_t found = IndexedRecord(db, key, hash);
  if (found < 0) return;
  const DownloadRecordBytes& record = db.records[static_cast<size_t>(found)];
  __builtin_prefetch(record.data());
  __builtin_prefetch(record.data() + kDownloadRecordSize - 1);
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
