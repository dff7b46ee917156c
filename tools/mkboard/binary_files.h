// The board's binary layout files: the conference file (".@@@") and the
// directory lists (DIR.LST).
#pragma once

#include <string>

#include "mkboard/board_layout.h"
#include "mkboard/board_plan.h"

// Offsets and widths of the conference record fields the program reads.
constexpr size_t kConferenceNameOffset = 0;
constexpr size_t kConferenceNameWidth = 14;
constexpr size_t kUploadDirOffset = 156;
constexpr size_t kUploadDirWidth = 29;
constexpr size_t kDirListOffset = 482;
constexpr size_t kDirListWidth = 33;

// DIR.LST records: DIR file path, folder, description, sort type.
constexpr size_t kDirListRecordSize = 96;
constexpr size_t kDirPathWidth = 30;
constexpr size_t kDirFolderWidth = 30;
constexpr size_t kDirTopicWidth = 35;

// The conference file: the record size as two bytes, least significant
// first, then one record per conference, conference 0 first. Text fields
// end with a zero byte inside their width; other bytes are small flags.
std::string ConferenceFileBytes(const BoardPlan& plan, const BoardLayout& layout, int record_size);

// The directory list of one conference: one 96-byte record per DIR file of
// its list (the upload DIR file is not among them), fields padded with blanks.
std::string DirListBytes(const BoardPlan& plan, const BoardLayout& layout,
                         const Conference& conference);
