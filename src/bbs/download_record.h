// One record of the download database: 43 bytes.
//
//   offset size field
//    0     13  FileName  length byte (0..12) and the characters
//   13      2  Count     unsigned 16-bit, least significant byte first
//   15     11  LastDate  length byte (0..10) and the characters
//   26      7  LastTime  length byte (0..6) and the characters
//   33      9  DiskDate  length byte (0..8) and the characters
//   42      1  Mark      0, or "*" when /DB found the file in a DIR file
// Bytes past a text's length are 0. Records stand in ascending name order
// with no header; record n lies at byte 43 * n.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int kDownloadRecordSize = 43;
using DownloadRecordBytes = std::array<uint8_t, kDownloadRecordSize>;

struct DownloadRecord {
  std::string FileName;  // at most 12
  uint16_t Count = 0;
  std::string LastDate;  // at most 10
  std::string LastTime;  // at most 6
  std::string DiskDate;  // at most 8
  uint8_t Mark = 0;
};

// The record's 43 bytes (texts cut to their fields, the rest zero).
DownloadRecordBytes EncodeDownloadRecord(const DownloadRecord& record);
// The record read from 43 bytes (a length byte beyond its field is taken as
// the field's size).
DownloadRecord DecodeDownloadRecord(const DownloadRecordBytes& bytes);
