/*
 * Turns download records into export rows of UTF-8 text, then writes a list of rows as CSV or as a
 * JSON array. ExportRowOf converts every text field from code page 437, and the mark through
 * ExportMarkText. CsvOfRows and JsonOfRows only quote or escape those texts and never convert them
 * again.
 */
#include "app/export_format.h"

#include <nlohmann/json.hpp>

#include "console/console.h"

std::string ExportMarkText(uint8_t mark) {
  // A zero mark means no mark, so it gives an empty text rather than the blank that byte 00h would
  // convert to.
  if (mark == 0) return "";
  return Cp437ToUtf8(std::string(1, static_cast<char>(mark)));
}

ExportRow ExportRowOf(const DownloadRecord& record) {
  ExportRow row;
  row.name = Cp437ToUtf8(record.FileName);
  row.count = record.Count;
  row.last_date = Cp437ToUtf8(record.LastDate);
  row.last_time = Cp437ToUtf8(record.LastTime);
  row.file_date = Cp437ToUtf8(record.DiskDate);
  row.mark = ExportMarkText(record.Mark);
  return row;
}

std::string CsvField(std::string_view text) {
  // A field with none of the four special characters goes out unquoted, so a plain name such as
  // PKZ204G.EXE is returned as it is.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    // A quote inside the text is written twice, so the text a"b comes back as "a""b" once the
    // enclosing quotes are added.
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string CsvOfRows(const std::vector<ExportRow>& rows) {
  std::string csv = "name,count,last_date,last_time,file_date,mark\r\n";
  for (const ExportRow& row : rows) {
    csv += CsvField(row.name) + "," + std::to_string(row.count) + "," + CsvField(row.last_date) +
           "," + CsvField(row.last_time) + "," + CsvField(row.file_date) + "," +
           CsvField(row.mark) + "\r\n";
  }
  return csv;
}

std::string JsonOfRows(const std::vector<ExportRow>& rows) {
  // ordered_json keeps keys in insertion order, so every object lists them in the CSV header's
  // order.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const ExportRow& row : rows) {
    nlohmann::ordered_json object;
    object["name"] = row.name;
    object["count"] = row.count;
    object["last_date"] = row.last_date;
    object["last_time"] = row.last_time;
    object["file_date"] = row.file_date;
    object["mark"] = row.mark;
    array.push_back(std::move(object));
  }
  // The texts are UTF-8 made by Cp437ToUtf8, so the strict handler would
  // never find a bad byte; the replacing one is asked for all the same, as it
  // never throws.
  return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
