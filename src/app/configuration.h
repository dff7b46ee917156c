// The configuration file: one keyword and its value per line.
#pragma once

#include <string>
#include <vector>

// Reads the configuration file named by RunConfig.ConfigPath into RunConfig,
// scans every DLFILE folder into DiskFileList and splits the CONFS line into
// ConferenceList, showing its progress on the screen. Lines and paths are
// read whole, however long (USERSTRING keeps 100 characters, MIN_DOWNLOAD 2,
// BAKS 3); values lose their outer blanks. Ends the run with 90
// when the file does not exist, with the open failure's code when it cannot be
// opened, and with 99 at the first line whose keyword is unknown (the lines
// before it keep their effect).
void ReadConfiguration();

// Splits a CONFS value into its words. Each single blank, "," or ";" ends a
// word, so doubled separators give empty words, and an empty value gives one
// empty word.
std::vector<std::string> SplitConferenceWords(const std::string& value);

// Scans one DLFILE folder (one trailing backslash removed) into DiskFileList.
// Answers the number of files added. A folder that is missing or may not be
// read adds nothing and is named, with the Linux path it resolved to, in a
// ConsoleError line; an empty folder is a download folder like any other.
int ScanDownloadFolder(const std::string& folder);

// The DLFILE folders of this run that could be read (empty ones included).
int DownloadFoldersRead();
