// The download database as text for other programs: each record as a row of
// UTF-8 texts, and the rows as CSV (RFC 4180) or as a JSON array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/download_record.h"

// The forms `quibo --export` writes.
enum class ExportFormat {
  kNone,  // no export asked for: a run
  kCsv,
  kJson,
};

// One record as the export shows it. The texts are UTF-8.
struct ExportRow {
  std::string name;
  uint16_t count = 0;
  std::string last_date;
  std::string last_time;
  std::string file_date;
  std::string mark;
};

// The mark byte as text: "" for 0, "*" for "*", any other byte as its code
// page 437 character in UTF-8 (a control byte as the PC's glyph for it).
std::string ExportMarkText(uint8_t mark);

// The record's fields as a row: every text turned from code page 437 into
// UTF-8, each byte as the PC shows it, so that no control byte is left
// (00h becomes a blank, 01h-1Fh the PC's glyphs such as U+263A, 7Fh U+2302).
ExportRow ExportRowOf(const DownloadRecord& record);

// One CSV field: the text as it is, or, when it holds a comma, a double
// quote, a CR or an LF, enclosed in double quotes with each double quote
// inside doubled. Blanks at either end are part of the field and kept.
std::string CsvField(std::string_view text);

// The rows as CSV: the header line "name,count,last_date,last_time,file_date,
// mark", then one line per row in order; every line ends in CR LF.
std::string CsvOfRows(const std::vector<ExportRow>& rows);

// The rows as a JSON array of objects whose keys come in the order name,
// count (a number), last_date, last_time, file_date, mark; indented by two
// blanks, ending in one LF. No rows give "[]".
std::string JsonOfRows(const std::vector<ExportRow>& rows);
