/*
 * Answers a file's size and DOS date and time from the first directory entry matching its name
 * (found by HostFindFirst), so wildcards work, and a missing file gives 0 or "No such file" rather
 * than an error. Dates come as YY/MM/DD HH:MM text or as a YYYYMMDD.hhmmss number. MakeBackup
 * renames a file to its .BAK name.
 */
#include "fileio/file_info.h"

#include "base/text.h"
#include "fileio/runtime_error.h"
#include "host/host_file.h"

namespace {

constexpr uint8_t kNormalFileMask = kAttrReadOnly | kAttrArchive;  // 21h

// The directory entry of the first file matching `name`; false when none does.
bool FindFile(std::string_view name, HostFindData* data) {
  HostFindState state;
  return HostFindFirst(std::string(name), kNormalFileMask, &state, data) == 0;
}

struct DosStamp {
  int year, month, day, hour, minute, second;
};

// The DOS date holds year minus 1980 in bits 9-15, month in 5-8 and day in 0-4. The time holds
// hours in 11-15, minutes in 5-10 and halved seconds in 0-4, so a field of 5 gives 10 seconds.
DosStamp Unpack(uint16_t date, uint16_t time) {
  return DosStamp{1980 + (date >> 9), (date >> 5) & 15, date & 31,
                  time >> 11,         (time >> 5) & 63, (time & 31) * 2};
}

// Only the last two digits are kept: 2003 gives "03".
std::string TwoDigits(int n) {
  return std::string{static_cast<char>('0' + (n / 10) % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

int64_t FileByteSize(std::string_view name) {
  HostFindData data;
  return FindFile(name, &data) ? static_cast<int64_t>(data.size) : 0;
}

std::string FileDateText(std::string_view name) {
  HostFindData data;
  if (!FindFile(name, &data)) return "No such file";
  const DosStamp s = Unpack(data.dos_date, data.dos_time);
  return TwoDigits(s.year) + "/" + TwoDigits(s.month) + "/" + TwoDigits(s.day) + " " +
         TwoDigits(s.hour) + ":" + TwoDigits(s.minute);
}

double FileDateNumber(std::string_view name) {
  HostFindData data;
  if (!FindFile(name, &data)) return 0;
  const DosStamp s = Unpack(data.dos_date, data.dos_time);
  // For example, 2003-01-05 07:04:10 gives 20030105.070410.
  return s.year * 10000.0 + s.month * 100.0 + s.day + s.hour / 100.0 + s.minute / 10000.0 +
         s.second / 1000000.0;
}

std::string BackupName(std::string_view name) {
  return StripExtension(name) + ".BAK";
}

void MakeBackup(std::string_view name, SourceLocation where) {
  const std::string from(name);
  const std::string backup = BackupName(from);
  HostDelete(backup);  // usually there is none; any failure shows in the rename
  const int error = HostRename(from, backup);
  // A failed rename is passed to RunTimeError with the source name and the caller's location.
  if (error != 0) RunTimeError(error, from, where);
}
