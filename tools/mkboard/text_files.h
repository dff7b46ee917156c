// The board's small text files: the program's configuration file, the
// board's main configuration file, the caller log and the header that DIR
// files include. Each routine returns the file's bytes (CR LF line ends).
#pragma once

#include <string>

#include "mkboard/board_layout.h"
#include "mkboard/board_plan.h"
#include "mkboard/options.h"

// Lines of the board's main configuration file that the program reads.
constexpr int kCallerLogLine = 30;
constexpr int kConferenceFileLine = 31;
constexpr int kDownloadLogLine = 46;
constexpr int kBoardNameLine = 94;
constexpr int kPcboardDatLines = 340;

// QUIBO.CFG: one keyword and value a line, with comments.
std::string ConfigFileText(const BoardPlan& plan, const BoardLayout& layout,
                           const BoardOptions& options);

// PCBOARD.DAT: a version banner, then one value a line; yes/no as -1/0.
std::string PcboardDatText(const BoardPlan& plan, const BoardLayout& layout);

// The caller log with a few lines of a caller's visit, padded to 62 characters.
std::string CallerLogText(const BoardPlan& plan, const BoardOptions& options);

// The header text that every DIR file includes with a "%" line.
std::string DirHeaderText(const BoardPlan& plan);
