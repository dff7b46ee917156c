// Feeds the input as the conference file (CNAMES.@@@) and as a directory
// list (DIR.LST). The conference file is read three times: with the record
// size its first two bytes give, and with that size replaced by 0 and by
// 65535; each time the records of conferences 0, 1, 2, 65535 and the number
// the last two bytes give are read with ReadConferenceRecord, and
// ReadConference runs on the last of them. An empty input stands for a
// missing conference file. Checks: every field is the record's bytes at its
// place (bytes past the end of the file read as zeros) without trailing
// codes 0 to 32; ReadConference ends the run, with 92, exactly when the
// record names no directory list; the directory list gives one entry per
// whole 96-byte record, each path and description taken from its place in
// the record, and then the upload directory's entry; no file stays open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "bbs/board_layout.h"
#include "bbs/conference.h"
#include "bbs/directory_list.h"
#include "fuzz_support.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

const std::string kConferenceBase = "CNAMES";
const std::string kConferenceFile = "CNAMES.@@@";
const std::string kDirList = "DIR.LST";

// `width` bytes of `file` from `offset` on, zeros past its end, without
// trailing codes 0 to 32.
std::string FieldAt(std::string_view file, uint64_t offset, size_t width) {
  std::string field(width, '\0');
  for (size_t i = 0; i < width; ++i) {
    if (offset + i < file.size()) field[i] = file[offset + i];
  }
  while (!field.empty() && static_cast<unsigned char>(field.back()) <= 32) field.pop_back();
  return field;
}

ConferenceFields ModelConference(std::string_view file, uint16_t number) {
  const auto byte = [&file](size_t i) {
    return i < file.size() ? static_cast<unsigned char>(file[i]) : 0u;
  };
  const uint64_t record_size = byte(0) | (byte(1) << 8);
  const uint64_t offset = number * record_size + 2;
  ConferenceFields fields;
  fields.ConferenceName = FieldAt(file, offset, 14);
  fields.UploadDirFile = FieldAt(file, offset + 156, 29);
  fields.DirListPath = FieldAt(file, offset + 482, 33);
  return fields;
}

void CheckFields(const ConferenceFields& got, const ConferenceFields& want, uint16_t number) {
  const std::string which = "conference " + std::to_string(number);
  FuzzCheck(got.ConferenceName == want.ConferenceName, which + ": name differs");
  FuzzCheck(got.UploadDirFile == want.UploadDirFile, which + ": upload DIR file differs");
  FuzzCheck(got.DirListPath == want.DirListPath, which + ": directory list path differs");
}

void CheckConferenceFile(std::string_view file, bool present) {
  if (present) {
    WriteScratchFile(kConferenceFile, file);
  } else {
    RemoveScratchFile(kConferenceFile);
  }
  RunConfig.ConferenceFileBase = kConferenceBase;
  const auto byte = [&file](size_t i) {
    return i < file.size() ? static_cast<unsigned char>(file[i]) : 0u;
  };
  const uint16_t last =
      file.size() < 2 ? 0
                      : static_cast<uint16_t>(byte(file.size() - 2) | (byte(file.size() - 1) << 8));
  // A stored record size too small for the fields read (below 515 bytes)
  // is refused: every read of a record stops the run with the board code.
  const bool too_small = present && file.size() >= 2 && (byte(0) | (byte(1) << 8)) < 515;
  for (const uint16_t number : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{65535}, last}) {
    ConferenceFields fields;
    const int end = CatchRunEnd([&] { ReadConferenceRecord(number, &fields); });
    if (too_small) {
      FuzzCheck(end == kExitBoardLayout, "a record size below 515 did not stop the run");
      continue;
    }
    FuzzCheck(end < 0, "reading a conference record ended the run");
    CheckFields(fields, ModelConference(file, number), number);
  }

  ConferenceList = {std::to_string(last)};
  DriverProgress.ConferenceIndex = 0;
  const ConferenceFields want = ModelConference(file, last);
  const int end = CatchRunEnd(ReadConference);
  if (too_small) {
    FuzzCheck(end == kExitBoardLayout, "a record size below 515 did not stop ReadConference");
  } else if (want.DirListPath.empty()) {
    FuzzCheck(end == kExitBoardLayout, "a conference without a directory list did not stop");
  } else {
    FuzzCheck(end < 0, "ReadConference ended the run with code " + std::to_string(end));
    CheckFields(ConferenceInfo, want, last);
  }
}

void CheckDirectoryList(std::string_view file) {
  WriteScratchFile(kDirList, file);
  ConferenceInfo = ModelConference(file, 0);
  ConferenceInfo.DirListPath = kDirList;
  const int end = CatchRunEnd(ReadDirectoryList);
  FuzzCheck(end < 0, "reading the directory list ended the run");
  const size_t records = file.size() / 96;
  FuzzCheck(DirectoryList.size() == records + 1, "directory list entry count");
  for (size_t i = 0; i < records; ++i) {
    FuzzCheck(DirectoryList[i].Path == FieldAt(file, i * 96, 30), "directory list path differs");
    FuzzCheck(DirectoryList[i].Description == FieldAt(file, i * 96 + 60, 35),
              "directory list description differs");
  }
  const DirListEntry& upload = DirectoryList.back();
  FuzzCheck(upload.Path == Cut(ConferenceInfo.UploadDirFile, 30), "upload entry path");
  FuzzCheck(upload.Description == Cut(ConferenceInfo.ConferenceName + " upload directory", 35),
            "upload entry description");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  InputScope scope;
  if (input.empty()) {
    CheckConferenceFile(input, false);
  } else {
    std::string file(input);
    CheckConferenceFile(file, true);
    if (file.size() < 2) file.resize(2, '\0');
    for (const char size_byte : {'\0', '\xFF'}) {
      file[0] = file[1] = size_byte;  // record size 0, then 65535
      CheckConferenceFile(file, true);
    }
  }
  CheckDirectoryList(input);
  FuzzCheck(!scope.HandleLeftOpen(), "a file was left open");
  return 0;
}
