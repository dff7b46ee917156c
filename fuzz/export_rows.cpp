// Feeds the input as a database file: each whole 43-byte piece is a record
// (a partial last piece is left out), turned into export rows and written as
// CSV and as JSON. Checks: every text of a row holds one UTF-8 character per
// byte of its field (the length byte, capped at the field's size, says how
// many), printable ASCII stays itself, and no character is a control code;
// the CSV, read back by an RFC 4180 reader written here, gives the header and
// every row's six fields exactly, each line ending in CR LF; the JSON, read
// back by nlohmann-json, is an array of objects with the six keys in order
// and the same values.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/export_format.h"
#include "bbs/download_record.h"
#include "fuzz_support.h"

namespace {

// The code points of a UTF-8 text; false when it is not valid UTF-8.
bool CodePoints(std::string_view text, std::vector<char32_t>* points) {
  points->clear();
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    char32_t point = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c >> 6) != 2) return false;
      point = (point << 6) | (c & 0x3F);
    }
    points->push_back(point);
    i += n;
  }
  return true;
}

// A field of `width` bytes at `offset` of a record: its length byte (capped)
// and its characters.
std::string_view RawField(std::string_view record, size_t offset, size_t width) {
  const size_t length = std::min<size_t>(static_cast<unsigned char>(record[offset]), width);
  return record.substr(offset + 1, length);
}

void CheckText(std::string_view raw, const std::string& text, const char* what) {
  std::vector<char32_t> points;
  FuzzCheck(CodePoints(text, &points), std::string(what) + ": not UTF-8");
  FuzzCheck(points.size() == raw.size(), std::string(what) + ": not one character a byte");
  for (size_t i = 0; i < points.size(); ++i) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      FuzzCheck(points[i] == byte, std::string(what) + ": printable ASCII changed");
    }
    FuzzCheck(points[i] >= 0x20 && points[i] != 0x7F && !(points[i] >= 0x80 && points[i] < 0xA0),
              std::string(what) + ": a control character");
  }
}

// Reads CSV as RFC 4180 writes it: records end in CR LF; a field in double
// quotes may hold anything, a doubled quote standing for one. False for text
// that is not such CSV.
bool ReadCsv(std::string_view text, std::vector<std::vector<std::string>>* records) {
  records->clear();
  size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> fields(1);
    while (true) {
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (true) {
          if (i >= text.size()) return false;
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              fields.back() += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          fields.back() += text[i++];
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          if (text[i] == '"') return false;
          fields.back() += text[i++];
        }
      }
      if (i < text.size() && text[i] == ',') {
        ++i;
        fields.emplace_back();
        continue;
      }
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
        i += 2;
        break;
      }
      return false;  // a record must end in CR LF
    }
    records->push_back(fields);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> raw_records;
  std::vector<ExportRow> rows;
  for (size_t at = 0; at + kDownloadRecordSize <= input.size(); at += kDownloadRecordSize) {
    const std::string_view raw = input.substr(at, kDownloadRecordSize);
    DownloadRecordBytes bytes;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(raw[i]);
    raw_records.push_back(raw);
    rows.push_back(ExportRowOf(DecodeDownloadRecord(bytes)));
  }

  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string_view raw = raw_records[r];
    CheckText(RawField(raw, 0, 12), rows[r].name, "name");
    CheckText(RawField(raw, 15, 10), rows[r].last_date, "last date");
    CheckText(RawField(raw, 26, 6), rows[r].last_time, "last time");
    CheckText(RawField(raw, 33, 8), rows[r].file_date, "file date");
    const auto count = static_cast<uint16_t>(static_cast<unsigned char>(raw[13]) |
                                             (static_cast<unsigned char>(raw[14]) << 8));
    FuzzCheck(rows[r].count == count, "count");
    CheckText(raw[42] == 0 ? std::string_view() : raw.substr(42, 1), rows[r].mark, "mark");
  }

  std::vector<std::vector<std::string>> csv;
  FuzzCheck(ReadCsv(CsvOfRows(rows), &csv), "the CSV does not read back");
  FuzzCheck(csv.size() == rows.size() + 1, "CSV: not a line per row and the header");
  FuzzCheck(csv[0] == std::vector<std::string>{"name", "count", "last_date", "last_time",
                                               "file_date", "mark"},
            "CSV: the header");
  for (size_t r = 0; r < rows.size(); ++r) {
    const ExportRow& row = rows[r];
    FuzzCheck(
        csv[r + 1] == std::vector<std::string>{row.name, std::to_string(row.count), row.last_date,
                                               row.last_time, row.file_date, row.mark},
        "CSV: a row reads back otherwise");
  }

  const nlohmann::ordered_json json =
      nlohmann::ordered_json::parse(JsonOfRows(rows), nullptr, false);
  FuzzCheck(!json.is_discarded() && json.is_array() && json.size() == rows.size(),
            "JSON: not an array of a value per row");
  const char* keys[] = {"name", "count", "last_date", "last_time", "file_date", "mark"};
  for (size_t r = 0; r < rows.size(); ++r) {
    const nlohmann::ordered_json& object = json[r];
    FuzzCheck(object.is_object() && object.size() == 6, "JSON: a row is not six values");
    size_t k = 0;
    for (auto it = object.begin(); it != object.end(); ++it, ++k) {
      FuzzCheck(it.key() == keys[k], "JSON: the keys' order");
    }
    const ExportRow& row = rows[r];
    FuzzCheck(object["name"] == row.name && object["count"] == row.count &&
                  object["last_date"] == row.last_date && object["last_time"] == row.last_time &&
                  object["file_date"] == row.file_date && object["mark"] == row.mark,
              "JSON: a row reads back otherwise");
  }
  return 0;
}
