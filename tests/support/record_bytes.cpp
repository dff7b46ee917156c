/*
 * Lays out a record's 43 bytes by hand in a zero-filled string.
 */
#include "support/record_bytes.h"

std::string RawRecordBytes(const std::string& name, uint16_t count, const std::string& date,
                           const std::string& time, const std::string& disk_date, char mark,
                           int name_length) {
  // Offsets: name length 0 and text from 1, count 13 and 14, date 15/16, time 26/27, disk date
  // 33/34, mark 42.
  std::string bytes(43, '\0');
  bytes[0] = static_cast<char>(name_length >= 0 ? name_length : static_cast<int>(name.size()));
  bytes.replace(1, name.size(), name);
  // Least significant byte first; e.g. count 0x0102 gives 0x02 then 0x01.
  bytes[13] = static_cast<char>(count & 0xFF);
  bytes[14] = static_cast<char>(count >> 8);
  bytes[15] = static_cast<char>(date.size());
  bytes.replace(16, date.size(), date);
  bytes[26] = static_cast<char>(time.size());
  bytes.replace(27, time.size(), time);
  bytes[33] = static_cast<char>(disk_date.size());
  bytes.replace(34, disk_date.size(), disk_date);
  bytes[42] = mark;
  return bytes;
}
