#include "dirfiles/dir_database.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "run/run_state.h"
#include "base/text.h"
#include "fileio/record_file.h"

DirDatabaseState DirDatabase;

namespace {

constexpr size_t kMarkOffset = kDownloadRecordSize - 1;
constexpr uint8_t kFoundMark = '*';

using NameKey = DirDatabaseState::NameKey;

// Packs a name of up to 15 bytes and its length into a key; false for a
// longer name (no record's name is that long).
bool MakeKey(std::string_view name, NameKey* key) {
  if (name.size() > 15) return false;
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), name.size());
  bytes[15] = static_cast<unsigned char>(name.size());
  std::memcpy(&key->low, bytes, 8);
  std::memcpy(&key->high, bytes + 8, 8);
  return true;
}

uint64_t KeyHash(const NameKey& key) {
  uint64_t h = key.low ^ (key.high * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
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

const uint64_t kRecordFieldMask = RecordField(kRecordFieldLimit - 1);

// The key's two halves as numbers that compare as the names do: the bytes
// in order (big-endian), zero padding after the name, and the length last,
// so a name sorts after its own prefixes.
std::pair<uint64_t, uint64_t> KeyOrder(const NameKey& key) {
  return {__builtin_bswap64(key.low), __builtin_bswap64(key.high)};
}

size_t HomeSlot(const DirDatabaseState& db, const NameKey& key) {
  return KeyHash(key) & (db.slots.size() - 1);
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
  for (size_t i = 0; i < n; ++i) {
    if (db->names[i].size() > kIndexedNameMax || !MakeKey(db->names[i], &keys[i])) return;
  }
  db->key_order.resize(n);
  for (size_t i = 0; i < n; ++i) db->key_order[i] = KeyOrder(keys[i]);
  // At most two thirds full, so that probes stay within a cache line or two.
  size_t size = 16;
  while (size < n + n / 2) size *= 2;
  db->slots.assign(size, NameKey{});
  const size_t mask = size - 1;
  for (size_t i = 0; i < n; ++i) {
    size_t slot = HomeSlot(*db, keys[i]);
    while ((db->slots[slot].high & kRecordFieldMask) != 0) slot = (slot + 1) & mask;
    NameKey entry = keys[i];
    entry.high |= RecordField(static_cast<uint32_t>(i + 1));
    db->slots[slot] = entry;
  }
  db->indexed = true;
}

// The record holding `name` (packed as `key`) through the index, or -1.
int64_t IndexedRecord(const DirDatabaseState& db, const NameKey& key) {
  const size_t mask = db.slots.size() - 1;
  for (size_t slot = HomeSlot(db, key);; slot = (slot + 1) & mask) {
    const NameKey& entry = db.slots[slot];
    const uint64_t record_field = entry.high & kRecordFieldMask;
    if (record_field == 0) return -1;
    // A key of more than 12 characters has its own bytes 12..14 set, but also
    // a length no slot's key has, so it never matches.
    if (entry.low == key.low && (entry.high ^ record_field) == key.high) {
      return static_cast<int64_t>(RecordFieldValue(entry.high)) - 1;
    }
  }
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
  if (db.indexed && MakeKey(name, &key)) {
    const int64_t found = IndexedRecord(db, key);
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
  if (!db.indexed || !MakeKey(name, &key)) return;
  __builtin_prefetch(&db.slots[HomeSlot(db, key)]);
}

void PrefetchFoundRecord(std::string_view name) {
  const DirDatabaseState& db = DirDatabase;
  NameKey key;
  if (!db.indexed || !MakeKey(name, &key)) return;
  const int64_t found = IndexedRecord(db, key);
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
