#include "counting/disk_files.h"

#include <utility>

#include "base/name_hash.h"
#include "host/host_file.h"

DiskFileTable DiskFileList;

namespace {

// The predicate of the index that accepts the slot of `name`.
auto SlotOf(std::string_view name, uint64_t hash) {
  return [name, tag = NameHashTag(hash)](const NameIndexSlot& slot) {
    return slot.tag == tag && DiskFileList.entries[slot.position - 1].Name == name;
  };
}

uint64_t RehashSlot(const NameIndexSlot& slot) {
  return ShortNameHash(DiskFileList.entries[slot.position - 1].Name);
}

// Puts the last entry into the index, in place of an earlier one of its name.
void IndexLastEntry() {
  DiskFileTable& t = DiskFileList;
  const std::string& name = t.entries.back().Name;
  const uint64_t hash = ShortNameHash(name);
  bool added = false;
  NameIndexSlot* slot = NameTableInsert(&t.latest, hash, SlotOf(name, hash), RehashSlot, &added);
  slot->tag = NameHashTag(hash);
  slot->position = static_cast<uint32_t>(t.entries.size());
}

void ReadDiskDate(DiskFileEntry* entry) {
  const DiskFolder& folder = DiskFileList.folders[entry->Folder - 1];
  uint16_t date = 0;
  uint16_t time = 0;
  if (HostListedFileTime(folder.fd, folder.path,
                         entry->NameOnDisk.empty() ? entry->Name : entry->NameOnDisk, &date,
                         &time)) {
    entry->DiskDate = DiskDateText(date);
  } else {
    entry->Gone = true;
  }
  entry->Folder = 0;
}

}  // namespace

DiskFolder::DiskFolder(std::string folder_path, int folder_fd)
    : path(std::move(folder_path)), fd(folder_fd) {}

DiskFolder::DiskFolder(DiskFolder&& other) noexcept
    : path(std::move(other.path)), fd(std::exchange(other.fd, -1)) {}

DiskFolder& DiskFolder::operator=(DiskFolder&& other) noexcept {
  if (this != &other) {
    HostCloseFolder(fd);
    path = std::move(other.path);
    fd = std::exchange(other.fd, -1);
  }
  return *this;
}

DiskFolder::~DiskFolder() {
  HostCloseFolder(fd);
}

void AddDiskFile(const std::string& name, const std::string& disk_date) {
  DiskFileEntry& entry = DiskFileList.entries.emplace_back();
  entry.Name = name;
  entry.DiskDate = disk_date;
  IndexLastEntry();
}

uint32_t AddDiskFolder(const std::string& folder) {
  DiskFileList.folders.emplace_back(folder, HostOpenFolder(folder));
  return static_cast<uint32_t>(DiskFileList.folders.size());
}

void ReserveDiskFiles(size_t more) {
  DiskFileTable& t = DiskFileList;
  t.entries.reserve(t.entries.size() + more);
  NameTableReserve(&t.latest, t.latest.used + more, RehashSlot);
}

void AddListedDiskFile(const std::string& name, uint32_t folder, const std::string& on_disk) {
  DiskFileEntry& entry = DiskFileList.entries.emplace_back();
  entry.Name = name;
  entry.Folder = folder;
  if (on_disk != name) entry.NameOnDisk = on_disk;
  IndexLastEntry();
}

const DiskFileEntry* FindDiskFile(std::string_view name) {
  const uint64_t hash = ShortNameHash(name);
  const NameIndexSlot* slot = NameTableFind(DiskFileList.latest, hash, SlotOf(name, hash));
  if (slot == nullptr) return nullptr;
  DiskFileEntry* entry = &DiskFileList.entries[slot->position - 1];
  if (entry->Folder != 0) ReadDiskDate(entry);
  return entry->Gone ? nullptr : entry;
}

DiskFileEntry* DiskFileToDate(std::string_view name) {
  const uint64_t hash = ShortNameHash(name);
  const NameIndexSlot* slot = NameTableFind(DiskFileList.latest, hash, SlotOf(name, hash));
  if (slot == nullptr) return nullptr;
  DiskFileEntry* entry = &DiskFileList.entries[slot->position - 1];
  return entry->Folder != 0 ? entry : nullptr;
}

void ReadDiskDates(DiskFileEntry* const* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (entries[i]->Folder != 0) ReadDiskDate(entries[i]);
  }
}

void DiskFileHint(uint64_t hash) {
  const std::vector<NameIndexSlot>& slots = DiskFileList.latest.slots;
  if (!slots.empty()) __builtin_prefetch(&slots[static_cast<size_t>(hash) & (slots.size() - 1)]);
}

std::string DiskDateText(uint16_t dos_date) {
  const int year = 1980 + (dos_date >> 9);
  const int month = (dos_date >> 5) & 0x0F;
  const int day = dos_date & 0x1F;
  auto two = [](int n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  };
  return two(year) + "/" + two(month) + "/" + two(day);
}

void ResetDiskFiles() {
  DiskFileList = DiskFileTable{};
}
