/*
 * Helpers for DOS text: AppendLine ends each line with CR LF, and the pad functions widen a text
 * to a column width but never shorten it.
 */
#include "mkboard/text_util.h"

void AppendLine(std::string* out, const std::string& line) {
  out->append(line);
  out->append("\r\n");
}

std::string PadRight(const std::string& text, size_t width, char fill) {
  if (text.size() >= width) return text;
  return text + std::string(width - text.size(), fill);
}

std::string PadLeft(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}
