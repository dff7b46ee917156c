/*
 * Converts a download-database record between its struct and its fixed 43-byte form. Each text
 * field is a length byte followed by its characters; PutText and GetText share the field's offset
 * and maximum, so encoding cuts overlong text and decoding caps a length byte that claims more
 * than the field holds. The 16-bit count is stored low byte first.
 */
#include "bbs/download_record.h"

#include <algorithm>
#include <cstring>

namespace {

// Field places within the record: offset of the length byte and the most
// characters the field holds.
constexpr int kNameAt = 0, kNameMax = 12;
constexpr int kCountAt = 13;
constexpr int kDateAt = 15, kDateMax = 10;
constexpr int kTimeAt = 26, kTimeMax = 6;
constexpr int kDiskDateAt = 33, kDiskDateMax = 8;
constexpr int kMarkAt = 42;

void PutText(DownloadRecordBytes* bytes, int at, int max, const std::string& text) {
  // A 16-character name against a maximum of 12 stores length 12 and only the first 12 characters.
  const size_t length = std::min(text.size(), static_cast<size_t>(max));
  (*bytes)[at] = static_cast<uint8_t>(length);
  // Bytes past the length keep the zero from the value-initialised array.
  std::memcpy(bytes->data() + at + 1, text.data(), length);
}

std::string GetText(const DownloadRecordBytes& bytes, int at, int max) {
  // Capping at max keeps a length byte of 255 from reading into the next field.
  const size_t length = std::min(static_cast<size_t>(bytes[at]), static_cast<size_t>(max));
  return std::string(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
}

}  // namespace

DownloadRecordBytes EncodeDownloadRecord(const DownloadRecord& record) {
  DownloadRecordBytes bytes{};
  PutText(&bytes, kNameAt, kNameMax, record.FileName);
  // Count 0x1234 puts 0x34 at 13 and 0x12 at 14.
  bytes[kCountAt] = static_cast<uint8_t>(record.Count & 0xFF);
  bytes[kCountAt + 1] = static_cast<uint8_t>(record.Count >> 8);
  PutText(&bytes, kDateAt, kDateMax, record.LastDate);
  PutText(&bytes, kTimeAt, kTimeMax, record.LastTime);
  PutText(&bytes, kDiskDateAt, kDiskDateMax, record.DiskDate);
  bytes[kMarkAt] = record.Mark;
  return bytes;
}

DownloadRecord DecodeDownloadRecord(const DownloadRecordBytes& bytes) {
  DownloadRecord record;
  record.FileName = GetText(bytes, kNameAt, kNameMax);
  record.Count = static_cast<uint16_t>(bytes[kCountAt] | (bytes[kCountAt + 1] << 8));
  record.LastDate = GetText(bytes, kDateAt, kDateMax);
  record.LastTime = GetText(bytes, kTimeAt, kTimeMax);
  record.DiskDate = GetText(bytes, kDiskDateAt, kDiskDateMax);
  record.Mark = bytes[kMarkAt];
  return record;
}
