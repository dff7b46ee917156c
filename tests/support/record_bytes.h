// Database records written by hand, byte by byte, for tests that need records
// the program would never write (a length byte beyond its field, say).
#pragma once

#include <cstdint>
#include <string>

// A record's 43 bytes: a length byte and its text for each field, the count
// (least significant byte first), the mark. The name's length byte is
// `name_length` when it is 0 or more, else the name's length; the name's text
// may be shorter than a length byte beyond its field.
std::string RawRecordBytes(const std::string& name, uint16_t count, const std::string& date,
                           const std::string& time, const std::string& disk_date, char mark,
                           int name_length = -1);
