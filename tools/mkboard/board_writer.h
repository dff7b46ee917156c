// Writes a planned board to the host: folders, the board's files, the
// download folders' files and their dates.
#pragma once

#include <string>

#include "mkboard/board_layout.h"
#include "mkboard/board_plan.h"
#include "mkboard/options.h"

// Writes everything. False, with `error` set, at the first file that cannot
// be written.
bool WriteBoard(const BoardPlan& plan, const BoardLayout& layout, const BoardOptions& options,
                std::string* error);

// The command line that runs the program on the board (the last line mkboard
// prints): "quibo /abs/DIR/QUIBO.CFG" or
// "QUIBO_DRIVE_C=/abs/DIR quibo 'C:\PCB\QUIBO.CFG'".
std::string RunCommandLine(const BoardPlan& plan, const BoardLayout& layout);

// The drive mapping line of a DOS-style board: "QUIBO_DRIVE_C=/abs/DIR".
std::string DriveMappingLine(const BoardLayout& layout);
