// The four lines of the board's main configuration file (PCBOARD.DAT) that
// the run needs: the caller log, the conference file, the download log and
// the board's name.
#pragma once

#include <string>
#include <string_view>

// Line numbers (from 1) of the values read.
constexpr int kCallerLogLine = 30;       // RunConfig.CallerLogPath
constexpr int kConferenceFileLine = 31;  // RunConfig.ConferenceFileBase
constexpr int kDownloadLogLine = 46;     // RunConfig.DownloadLogPath
constexpr int kBoardNameLine = 94;       // RunConfig.BoardName, cut to 80 characters

// Reads lines 30, 31, 46 and 94 of the file named RunConfig.BbsConfigPath
// (standard file handling, no retries) into RunConfig.CallerLogPath,
// ConferenceFileBase, DownloadLogPath and BoardName. Lines are read whole,
// however long: a path is the whole line without its trailing blanks, the
// board name its first 80 characters as they stand. A line past the end of
// the file reads as the single Ctrl-Z.
// Stops the run:
//  - without a PCB path: a message and exit code 92 (kExitBoardLayout);
//  - when the file cannot be opened: the run-time error box with the DOS
//    error number as the exit code.
void ReadBoardConfiguration();

// Stops the run when `value`, read from line `number` of the board's main
// configuration file, is missing (past the end of the file) or blank, with
// one line naming the file, the line and `what` it should hold (for example
// "the caller log's path"), and exit code 92 (kExitBoardLayout).
void RequireBoardLine(int number, const std::string& value, std::string_view what);
