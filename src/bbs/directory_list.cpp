/*
 * Reads a conference's directory-list file of fixed 96-byte records into the shared DirectoryList,
 * and separately collects the DIR paths of any such list for a look ahead. Both take each field by
 * fixed offset and width, trim its trailing padding and cut it to the entry's maximum.
 * ReadDirectoryList replaces the whole list and always ends it with the conference's upload entry.
 * PeekDirFilePaths uses the Try variants of the record calls and returns whatever paths it read
 * before any failure.
 */
#include "bbs/directory_list.h"

#include <string_view>

#include "base/text.h"
#include "fileio/record_file.h"
#include "host/host_file.h"

namespace {

constexpr size_t kPathOffset = 0;
constexpr size_t kPathWidth = 30;
constexpr size_t kDescriptionOffset = 60;
constexpr size_t kDescriptionWidth = 35;

// Only padding at the field's end is removed: a path field holding "C:\PCB\DIR3", a zero byte and
// "JUNK" keeps all of it.
std::string RecordField(const char* record, size_t offset, size_t width) {
  return TrimTrailing(std::string_view(record + offset, width));
}

}  // namespace

void ReadDirectoryList() {
  RecordFile file;
  RecordFileOpen(&file, ConferenceInfo.DirListPath, kDirListRecordBytes, 0);
  DirectoryList.clear();
  const int64_t records = RecordFileSize(&file);
  // One slot more than the records, for the upload entry added after the loop.
  DirectoryList.reserve(static_cast<size_t>(records) + 1);
  char record[kDirListRecordBytes];
  // records counts whole records only, so a 100-byte file gives one entry and its last 4 bytes are
  // never read.
  for (int64_t i = 0; i < records; ++i) {
    RecordFileRead(&file, record);
    DirectoryList.push_back(DirListEntry{
        Cut(RecordField(record, kPathOffset, kPathWidth), kDirListEntryPathMax),
        Cut(RecordField(record, kDescriptionOffset, kDescriptionWidth), kDirListDescriptionMax)});
  }
  RecordFileClose(&file);

  // Added after the file is closed, so the upload entry is last even when the file holds no
  // records.
  DirectoryList.push_back(DirListEntry{
      Cut(ConferenceInfo.UploadDirFile, kDirListEntryPathMax),
      Cut(ConferenceInfo.ConferenceName + " upload directory", kDirListDescriptionMax)});
}

std::vector<std::string> PeekDirFilePaths(const std::string& dir_list_path) {
  std::vector<std::string> paths;
  if (dir_list_path.empty() || HostIsSpecialFile(dir_list_path)) return paths;
  RecordFile file;
  if (RecordFileTryOpen(&file, dir_list_path, kDirListRecordBytes, 0) != 0) return paths;
  int64_t records = 0;
  if (RecordFileTrySize(&file, &records) == 0) {
    char record[kDirListRecordBytes];
    // The loop stops at the first read that fails, keeping the paths read before it.
    for (int64_t i = 0; i < records && RecordFileTryRead(&file, record) == 0; ++i) {
      paths.push_back(Cut(RecordField(record, kPathOffset, kPathWidth), kDirListEntryPathMax));
    }
  }
  RecordFileTryClose(&file);
  return paths;
}
