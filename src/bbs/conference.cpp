#include "bbs/conference.h"

#include <cstring>
#include <string_view>

#include "base/numbers.h"
#include "bbs/board_config.h"
#include "console/console.h"
#include "fileio/dos_file.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

// Where the used fields stand in a conference record, and their widths.
constexpr size_t kNameOffset = 0;
constexpr size_t kNameWidth = 14;
constexpr size_t kUploadOffset = 156;
constexpr size_t kUploadWidth = 29;
constexpr size_t kDirListOffset = 482;
constexpr size_t kDirListWidth = 33;
// A stored record size below this cannot hold the fields read: each record
// would overlap the next, and a size of 0 reads conference 0 for every one.
constexpr uint32_t kSmallestRecordSize = kDirListOffset + kDirListWidth;  // 515

// The field of `width` bytes at `offset` of the record, without its padding.
std::string RecordField(const unsigned char* record, size_t offset, size_t width) {
  return TrimTrailing(std::string_view(reinterpret_cast<const char*>(record) + offset, width));
}

// Stops the run: conference `number` has no record that names its directory
// list, so none of its DIR files can be known.
[[noreturn]] void StopWithoutRecord(uint16_t number, const std::string& path) {
  TextColor(140);
  ConsoleWrite("\a");
  ConsoleError("Conference " + std::to_string(number) + " has no record in " + path +
               " (no directory list named).");
  RestoreCursor();
  EndRun(kExitBoardLayout);
}

// Stops the run: the conference file cannot be read as conference records
// (`why` says how), so no conference's DIR files can be known.
[[noreturn]] void StopUnreadable(const std::string& path, const std::string& why) {
  TextColor(140);
  ConsoleWrite("\a");
  ConsoleError("Conference file " + path + " " + why + ".");
  RestoreCursor();
  EndRun(kExitBoardLayout);
}

}  // namespace

std::string ConferenceFilePath() {
  return RunConfig.ConferenceFileBase + ".@@@";
}

uint16_t CurrentConferenceNumber() {
  const int index = DriverProgress.ConferenceIndex;
  if (index < 0 || static_cast<size_t>(index) >= ConferenceList.size()) return 0;
  return static_cast<uint16_t>(DigitsValueShort(ConferenceList[index]));
}

void ReadConferenceRecord(uint16_t number, ConferenceFields* fields) {
  unsigned char record[kConferenceRecordBytes];
  std::memset(record, 0, sizeof record);

  RequireBoardLine(kConferenceFileLine, RunConfig.ConferenceFileBase, "the conference file's path");
  const std::string path = ConferenceFilePath();
  const int handle = DosOpen(path, 0);
  if (DosOpenRefusedSpecial()) StopUnreadable(path, "is not a regular file");
  unsigned char size_bytes[2] = {0, 0};
  const int32_t size_got = DosRead(handle, size_bytes, 2);
  if (size_got < 0) size_bytes[0] = size_bytes[1] = 0;  // a failed read delivers nothing
  const uint32_t record_size = size_bytes[0] | (size_bytes[1] << 8);
  if (size_got == 2 && record_size < kSmallestRecordSize) {
    DosClose(handle);
    StopUnreadable(path, "has records of " + std::to_string(record_size) +
                             " bytes, fewer than the " + std::to_string(kSmallestRecordSize) +
                             " its fields need");
  }
  // Up to 65535 records of up to 65535 bytes: the offset needs more than 16
  // bits (conference 120 of 548-byte records starts at 65762) and always fits
  // in 32 unsigned bits; 64-bit arithmetic gives that same value.
  const int64_t offset = static_cast<int64_t>(number) * record_size + 2;
  DosSeek(handle, offset, 0);
  const int32_t got = DosRead(handle, record, kConferenceRecordBytes);
  const size_t kept = got > 0 ? static_cast<size_t>(got) : 0;
  std::memset(record + kept, 0, sizeof record - kept);
  DosClose(handle);

  fields->ConferenceName = RecordField(record, kNameOffset, kNameWidth);
  fields->UploadDirFile = RecordField(record, kUploadOffset, kUploadWidth);
  fields->DirListPath = RecordField(record, kDirListOffset, kDirListWidth);
}

bool ReadConference() {
  const uint16_t number = CurrentConferenceNumber();
  ReadConferenceRecord(number, &ConferenceInfo);
  if (ConferenceInfo.DirListPath.empty()) StopWithoutRecord(number, ConferenceFilePath());
  return true;
}
