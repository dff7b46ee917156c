// Error texts for the codes the program reports: DOS errors, the file
// handling's own I/O errors, critical (hardware) errors and fatal errors.
#pragma once

#include <cstdint>
#include <string>

// The class of `code`: "DOS" (1..99), "I/O" (100..149), "CRITICAL" (150..199),
// "FATAL" (200..249), "UNKNOWN" (anything else, 0 and negatives included).
std::string IoErrorClass(int16_t code);

// The class, " ERROR: " and the message for `code`; a code without a message
// of its own shows its signed decimal number. IoErrorText(2) is
// "DOS ERROR: File not found"; IoErrorText(int16_t(65535)) is "UNKNOWN ERROR: -1".
std::string IoErrorText(int16_t code);
