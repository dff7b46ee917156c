/*
 * Turns a host name lookup into the texts that messages use for a board file name: the name with
 * its resolved Linux path, the remedy for an unmapped drive, or why the file cannot be read. Each
 * function looks the name up again on its own.
 */
#include "fileio/file_names.h"

#include "host/host_file.h"

std::string FileAndPath(std::string_view name) {
  const HostNameFacts facts = HostLookUpName(std::string(name));
  // With no resolved path, or one equal to the name, the name is shown alone.
  if (facts.linux_path.empty() || facts.linux_path == name) return std::string(name);
  return std::string(name) + " (" + facts.linux_path + ")";
}

std::string DriveHint(std::string_view name) {
  const HostNameFacts facts = HostLookUpName(std::string(name));
  // Only an unmapped drive gives a hint; every other state gives "".
  if (facts.state != HostNameState::kDriveUnmapped) return "";
  const std::string drive(1, facts.drive);
  return "drive " + drive + ": is not mapped: set QUIBO_DRIVE_" + drive +
         " to the folder of drive " + drive + ":";
}

std::string FileProblem(std::string_view name) {
  const HostNameFacts facts = HostLookUpName(std::string(name));
  switch (facts.state) {
    case HostNameState::kRegularFile:
      return facts.readable ? "" : "not readable (permission denied)";
    case HostNameState::kFolder:
      return "a folder, not a file";
    case HostNameState::kSpecial:
      return "not a regular file";
    case HostNameState::kMissing:
      return "missing";
    case HostNameState::kFolderMissing:
      return "its folder is missing";
    case HostNameState::kDriveUnmapped:
      return DriveHint(name);
    case HostNameState::kNoAccess:
      return "not readable (permission denied on its folder)";
  }
  // Reached only by a state value outside the listed cases.
  return "";
}
