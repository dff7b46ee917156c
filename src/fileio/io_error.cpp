/*
 * Maps an error code to its class by numeric range, and to its message by a linear search of a
 * fixed table, then joins them into one report text.
 */
#include "fileio/io_error.h"

namespace {

struct ErrorMessage {
  int16_t code;
  const char* text;
};

// Each code appears once. The search returns the entry whose code equals the one asked for, and a
// code absent from the table falls back to its number.
const ErrorMessage kMessages[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Bad file handle"},
    {12, "Bad file access code"},
    {15, "Bad drive number"},
    {16, "Can't remove current dir"},
    {17, "Can't rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Bad numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown diskette unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown diskette type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check"},
    {202, "Stack overflow"},
    {203, "Heap overflow"},
    {204, "Bad pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Bad floating point operation"},
};

}  // namespace

std::string IoErrorClass(int16_t code) {
  // int16_t is signed, so a code above 32767 arrives negative and ends as "UNKNOWN".
  if (code >= 1 && code <= 99) return "DOS";
  if (code >= 100 && code <= 149) return "I/O";
  if (code >= 150 && code <= 199) return "CRITICAL";
  if (code >= 200 && code <= 249) return "FATAL";
  return "UNKNOWN";
}

std::string IoErrorText(int16_t code) {
  std::string text = IoErrorClass(code) + " ERROR: ";
  for (const ErrorMessage& m : kMessages) {
    if (m.code == code) return text + m.text;
  }
  // The signed 16-bit value is printed, so a code stored from 40000 shows as -25536.
  return text + std::to_string(code);
}
