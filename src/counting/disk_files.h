// The files of the download (DLFILE) folders: every file the start-up scan
// found, in the order found, indexed by name.
//
// A name listed by several folders is answered from the folder scanned last
// (a search "from the newest"). The dates of listed files are read lazily, at
// the first lookup of each name, so that a scan of a large folder reads no
// file's details and a run reads only those of the files its log names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_table.h"

// One file found in a download (DLFILE) folder.
struct DiskFileEntry {
  std::string Name;      // upper-case 8.3 name, at most 12 characters
  std::string DiskDate;  // yy/mm/dd (of a listed file: once FindDiskFile read it)
  // A listed file whose date is still to be read: 1 + its folder's position
  // in DiskFileTable::folders; 0 once the date is known.
  uint32_t Folder = 0;
  std::string NameOnDisk;  // its name in the folder when that differs from Name
  bool Gone = false;       // no longer a regular file when its date was read
};

// A download folder, held open while its files' dates may be read.
struct DiskFolder {
  std::string path;  // Linux path
  int fd = -1;
  DiskFolder(std::string folder_path, int folder_fd);
  DiskFolder(DiskFolder&& other) noexcept;
  DiskFolder& operator=(DiskFolder&& other) noexcept;
  ~DiskFolder();
};

// Every file of every DLFILE folder, in the order found, with an index by
// name whose slots point at the entry of the folder scanned last.
struct DiskFileTable {
  std::vector<DiskFileEntry> entries;
  NameTable<NameIndexSlot> latest;
  std::vector<DiskFolder> folders;
};
extern DiskFileTable DiskFileList;

// Adds a file with its date.
void AddDiskFile(const std::string& name, const std::string& disk_date);
// Adds a download folder (a Linux path) whose files are added by
// AddListedDiskFile; answers the number those take.
uint32_t AddDiskFolder(const std::string& folder);
// Makes room for `more` files, so that adding them moves nothing.
void ReserveDiskFiles(size_t more);
// Adds a file a folder listing found, `on_disk` being its name in the folder
// numbered `folder`. Its date is read when FindDiskFile first answers with it.
void AddListedDiskFile(const std::string& name, uint32_t folder, const std::string& on_disk);
// The entry of `name` from the folder scanned last, with its date, or
// nullptr. Names are compared exactly, byte for byte. A listed file that is
// no longer a regular file in its folder when its date is read counts as not
// there.
const DiskFileEntry* FindDiskFile(std::string_view name);
// The entry of `name` from the folder scanned last when its date is still to
// be read, else nullptr. Reads nothing and changes nothing.
DiskFileEntry* DiskFileToDate(std::string_view name);
// Reads the dates of `count` entries DiskFileToDate answered, as FindDiskFile
// reads them at an entry's first lookup. Calls on distinct entries may run at
// once on several threads while nothing else uses the table.
void ReadDiskDates(DiskFileEntry* const* entries, size_t count);
// Brings the index slot of the name with this hash (ShortNameHash) toward the
// processor's cache, before a lookup. Changes nothing.
void DiskFileHint(uint64_t hash);
// "yy/mm/dd" from a DOS date word.
std::string DiskDateText(uint16_t dos_date);

// Empties the table and closes its folders (before a scan, and for tests).
void ResetDiskFiles();
