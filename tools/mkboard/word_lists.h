// The words a 1990s file board is made of: file names, descriptions, caller
// and board names. All choices come from the caller's generator.
#pragma once

#include <cstdint>
#include <string>

#include "mkboard/rng.h"

// A valid DOS 8.3 file name in upper case, e.g. "PKZ204G.EXE" or "DOOM2.ZIP".
// Rarely a name without extension or one that starts with "_" or "-".
std::string MakeFileName(Rng* rng);

// A plausible size in bytes for a file with this name (by its extension).
int64_t MakeFileSize(Rng* rng, const std::string& name);

// A first description line of at most `width` characters.
std::string MakeDescription(Rng* rng, size_t width);

// A further description line of at most `width` characters.
std::string MakeMoreLine(Rng* rng, size_t width);

// A caller's name in upper case, as the board logs it, e.g. "JANE DOE".
std::string MakeCallerName(Rng* rng);

// A board name, e.g. "The Silicon Swamp BBS".
std::string MakeBoardName(Rng* rng);

// The name of conference `number`, at most 13 characters.
std::string ConferenceName(int number);

// The description of the `index`-th directory, at most 35 characters.
std::string DirectoryTopic(int index);

// Cuts `text` to at most `width` characters at a word boundary where possible.
std::string CutAtWord(const std::string& text, size_t width);
