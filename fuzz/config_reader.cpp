// Feeds the input as the configuration file (QUIBO.CFG in the scratch folder,
// which also holds a download folder DL with three files) to
// ReadConfiguration. Checks: no crash or sanitizer report; the read either
// returns or ends the run with 99 (an unknown keyword), never another way;
// after a return every value that is no path keeps to its width (USERSTRING
// 100, MIN_DOWNLOAD 2, BAKS 3 and folded), BLT is folded to capitals, no value
// holds the comment character or starts or ends with a blank (paths have any
// length and lose their blanks), every file found in
// a download folder is listed under a name of at most 12 characters and
// found by it with a date "yy/mm/dd" (unless it went away since), and the
// file and the folders are closed again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/configuration.h"
#include "base/text.h"
#include "counting/disk_files.h"
#include "fuzz_support.h"
#include "run/exit_codes.h"
#include "run/run_state.h"

namespace {

void CheckValue(const std::string& value, const char* keyword) {
  FuzzCheck(value.find(';') == std::string::npos,
            std::string(keyword) + " value holds the comment character");
  FuzzCheck(value.empty() || value.front() != ' ',
            std::string(keyword) + " value keeps a leading blank");
  FuzzCheck(value.empty() || value.back() != ' ',
            std::string(keyword) + " value keeps a trailing blank");
}

void CheckWidth(const std::string& value, size_t width, const char* keyword) {
  FuzzCheck(value.size() <= width, std::string(keyword) + " value longer than its width");
  CheckValue(value, keyword);
}

void CheckFolded(const std::string& value, const char* keyword) {
  FuzzCheck(FoldedCopy(value) == value, std::string(keyword) + " value not folded");
}

bool IsDiskDate(const std::string& date) {
  if (date.size() != 8 || date[2] != '/' || date[5] != '/') return false;
  for (const char digit : {date[0], date[1], date[3], date[4], date[6], date[7]}) {
    if (digit < '0' || digit > '9') return false;
  }
  return true;
}

void CheckReadValues() {
  const RunConfiguration& c = RunConfig;
  CheckValue(c.OutFile, "OUTFILE");
  CheckWidth(c.UserString, 100, "USERSTRING");
  CheckValue(c.BbsConfigPath, "PCB");
  CheckValue(c.BulletinPath, "BLT");
  CheckFolded(c.BulletinPath, "BLT");
  CheckWidth(c.MinDownload, 2, "MIN_DOWNLOAD");
  CheckWidth(c.Backups, 3, "BAKS");
  CheckFolded(c.Backups, "BAKS");
  for (const DiskFileEntry& entry : DiskFileList.entries) {
    FuzzCheck(!entry.Name.empty() && entry.Name.size() <= 12, "download folder name width");
    // The date is read when the name is first looked up. A file that went
    // away since the scan (a DLFILE line may name a busy folder) is not found.
    const DiskFileEntry* found = FindDiskFile(entry.Name);
    if (found == nullptr) {
      bool gone = false;
      for (const DiskFileEntry& other : DiskFileList.entries) {
        gone = gone || (other.Name == entry.Name && other.Gone);
      }
      FuzzCheck(gone, "listed file not found by name");
      continue;
    }
    FuzzCheck(found->Name == entry.Name, "a lookup found another name");
    FuzzCheck(IsDiskDate(found->DiskDate), "download folder date " + found->DiskDate);
  }
  for (const std::string& word : ConferenceList) {
    FuzzCheck(word.find_first_of(" ,;") == std::string::npos, "CONFS word holds a separator");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzInit();
  // A download folder for DLFILE lines to find (seeds name it).
  std::filesystem::create_directory(ScratchDir() + "/DL");
  for (const char* name : {"DL/A.ZIP", "DL/README.TXT", "DL/GAME1.EXE"}) {
    WriteScratchFile(name, name);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  InputScope scope;
  WriteScratchFile("QUIBO.CFG", input);
  RunConfig.ConfigPath = "QUIBO.CFG";
  const int end = CatchRunEnd(ReadConfiguration);
  if (end >= 0) {
    FuzzCheck(end == kExitBadKeyword, "the read ended with code " + std::to_string(end));
    return 0;
  }
  CheckReadValues();
  // The table holds the download folders open for their files' dates until
  // it is emptied; after that nothing the read opened may be left open.
  ResetDiskFiles();
  FuzzCheck(!scope.HandleLeftOpen(), "the configuration file or a folder was left open");
  return 0;
}
