// The file names listed in the DIR files of one run, for the run summary: how
// many distinct names are listed in two or more different DIR files.
//
// Each name (at most 12 characters, as a listing block gives it) is kept once
// in a name table whose slots hold the name itself with the DIR file it was
// seen in last. A name seen again in another DIR file is counted once as
// listed in several; a name seen only in one DIR file, however often and
// whether that file is read once or twice in the run, never is. One probe
// sequence per listing block, no allocation but the table's growth.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/name_table.h"

struct ListedNameSlot {
  char name[12];
  uint8_t length = 0;
  bool used = false;
  bool in_several = false;  // seen in two or more DIR files
  uint32_t last_dir_file = 0;
  bool InUse() const { return used; }
};

struct ListedNames {
  NameTable<ListedNameSlot> table;
  int64_t in_several = 0;  // distinct names seen in two or more DIR files
};

// Notes that `name` (bytes compared exactly; cut to 12 characters) is listed in
// the DIR file numbered `dir_file` (any number naming one DIR file of the run).
void NoteListedName(ListedNames* names, std::string_view name, uint32_t dir_file);
// Starts fetching the slot a NoteListedName of `name` looks at first, so that
// the note a little later does not wait for the memory. Changes nothing.
void PrefetchListedName(const ListedNames& names, std::string_view name);
