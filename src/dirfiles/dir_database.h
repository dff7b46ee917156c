// Looking up a listed file in the download database during the directory
// file pass.
//
// The database file (RunConfig.OutFile, 43-byte records in ascending name
// order) is read into memory at the first lookup and kept for the rest of the
// run: the download pass rewrites the file before any DIR file is read, and
// nothing else changes it afterwards except the marks written here. Every
// lookup runs a binary search over the memory copy that probes the same
// records in the same order as a search over the file would, so even a file
// that is not in order gives the answers a search of the file gives.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/name_table.h"
#include "bbs/download_record.h"

struct DirDatabaseState {
  bool loaded = false;
  std::vector<DownloadRecordBytes> records;  // the file's records, in file order
  std::vector<std::string> names;            // each record's name without outer blanks
  // When the names ascend strictly, a hash index of them: each name packed
  // with its length into 16 bytes (a key), and a name table of the keys
  // themselves, each carrying its record number + 1 in the three bytes a name
  // of at most 12 characters leaves free (an all-zero slot is empty). A probe
  // touches one slot only.
  bool indexed = false;
  struct NameKey {
    uint64_t low = 0, high = 0;
    bool operator==(const NameKey&) const = default;
    // The bits of `high` that hold bytes 12..14 of the key (the record
    // number + 1 in a slot), on either byte order.
    static constexpr uint64_t kRecordBits =
        std::endian::native == std::endian::little ? 0x00FFFFFF00000000ull : 0xFFFFFF00ull;
    bool InUse() const { return (high & kRecordBits) != 0; }  // carries a record number
  };
  std::vector<std::pair<uint64_t, uint64_t>> key_order;  // keys as ordered numbers
  NameTable<NameKey> index;
  std::vector<uint8_t> found;  // 1 for each record a lookup has matched
  // The record buffer: the record compared last (43 zero bytes before the
  // first probe of a lookup). After a match, the record found.
  DownloadRecord record_buffer;
  bool matched = false;
};
extern DirDatabaseState DirDatabase;

// Searches the database for `name` (compared byte for byte, case counts):
// lo = 0, hi = records - 1; repeatedly probe mid = (lo + hi) div 2 and stop
// when its trimmed name equals `name`, else go left when `name` is smaller,
// right otherwise, while hi >= lo. Answers true (and sets
// DirDatabase.matched) when the last probed name equals `name`; the record
// buffer then holds that record. An empty database answers false.
// Under RunConfig.MarkFoundRecords a match also sets the record's Mark byte to
// "*" in the memory copy and in the file (written back in place).
// Loads the database at the first call; a failure to open, measure, read or
// write the file stops the run with the run-time error report.
bool FindDownloadRecord(std::string_view name);

// Starts fetching the index slot a lookup of `name` reads first, so that a
// FindDownloadRecord of the same name a little later does not wait for the
// memory. Changes nothing; does nothing before the database is loaded or
// when it has no index.
void PrefetchDownloadRecord(std::string_view name);
// The next step for a name whose slot was fetched a while ago: when the index
// holds `name`, starts fetching its record, so that FindDownloadRecord finds
// it at hand. Changes nothing; does nothing without an index.
void PrefetchFoundRecord(std::string_view name);

// The records of the memory copy that no lookup has matched since it was
// loaded: their number, with the names (without outer blanks) of the first
// `limit` of them in file order in *first_names. 0 when nothing is loaded.
int64_t UnmatchedDatabaseRecords(size_t limit, std::vector<std::string>* first_names);

// Forgets the memory copy, so the next lookup reads the file again (after a
// download pass has rewritten it, and for tests).
void ForgetDownloadDatabase();
