/*
 * Checks and masks the dated first and last lines of a run's plain log. Small cursor parsers
 * (StampAt, Digits, Literal) match pieces at a position, and EndedPart chains them to match the
 * closing line's tail. IsClosing adds the version prefix and requires the tail to reach the line's
 * end; DatedLog, DatedLogEnd and WithoutClosingLine use it on the line LastLine finds.
 * MaskDatedLines scans any text for both stamp forms on its own.
 */
#include "support/dated_log.h"

#include <cctype>

namespace {

// Both dated lines start with this prefix: "quibo " followed by the version macro's text.
const std::string kVersion = std::string("quibo ") + QUIBO_VERSION_STRING;
constexpr size_t kStampSize = 19;  // "YYYY-MM-DD HH:MM:SS"

bool Digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// True when `text` holds a date and time "YYYY-MM-DD HH:MM:SS" at `at`.
bool StampAt(const std::string& text, size_t at) {
  static const std::string kForm = "dddd-dd-dd dd:dd:dd";
  // Checked first so the loop never reads past the end; e.g. at 5 in a 20-character text fails,
  // since 5 + 19 > 20.
  if (at + kStampSize > text.size()) return false;
  for (size_t i = 0; i < kStampSize; ++i) {
    // Each 'd' of the form needs a digit there; every other character must be the same.
    if (kForm[i] == 'd' ? !Digit(text[at + i]) : text[at + i] != kForm[i]) return false;
  }
  return true;
}

// The digits of `text` from `*at` on (at least one), moving *at past them.
bool Digits(const std::string& text, size_t* at, std::string* digits) {
  const size_t start = *at;
  while (*at < text.size() && Digit(text[*at])) ++*at;
  // Empty on failure, since *at has not moved.
  if (digits != nullptr) *digits = text.substr(start, *at - start);
  return *at > start;
}

// Moves *at past `literal` only on a match; a text ending early fails the compare.
bool Literal(const std::string& text, size_t* at, const std::string& literal) {
  if (text.compare(*at, literal.size(), literal) != 0) return false;
  *at += literal.size();
  return true;
}

// Where the closing line's " ended <stamp>: exit code N after S.S s" part
// ends when it starts at `at` (`code` "" for any), else npos; *stamp_at gets
// the stamp's place.
size_t EndedPart(const std::string& text, size_t at, const std::string& code, size_t* stamp_at) {
  if (!Literal(text, &at, " ended ") || !StampAt(text, at)) return std::string::npos;
  *stamp_at = at;
  at += kStampSize;
  std::string digits;
  if (!Literal(text, &at, ": exit code ") || !Digits(text, &at, &digits)) return std::string::npos;
  // An empty `code` takes any digits; code "1" rejects "exit code 10", as the whole number is
  // compared.
  if (!code.empty() && digits != code) return std::string::npos;
  // The length needs digits on both sides of the point, so "after 3 s" and "after .5 s" both fail.
  if (!Literal(text, &at, " after ") || !Digits(text, &at, nullptr) || !Literal(text, &at, ".") ||
      !Digits(text, &at, nullptr) || !Literal(text, &at, " s")) {
    return std::string::npos;
  }
  return at;
}

bool IsClosing(const std::string& line, const std::string& code) {
  size_t stamp_at = 0;
  return line.rfind(kVersion, 0) == 0 &&
         EndedPart(line, kVersion.size(), code, &stamp_at) == line.size();
}

// The last line of `output` (without its "\n") and where it starts.
std::string LastLine(const std::string& output, size_t* start) {
  // Without a final "\n" there is no complete last line: *start is the size and the empty line
  // fails IsClosing.
  if (output.empty() || output.back() != '\n') {
    *start = output.size();
    return "";
  }
  // The search starts before the final "\n"; e.g. "a\nbc\n" finds 1, so the line starts at 2 and
  // is "bc".
  const size_t before = output.rfind('\n', output.size() - 2);
  *start = before == std::string::npos ? 0 : before + 1;
  return output.substr(*start, output.size() - 1 - *start);
}

}  // namespace

testing::AssertionResult DatedLog(const std::string& output, const std::string& config, int code,
                                  std::string* middle) {
  const size_t first_end = output.find('\n');
  if (first_end == std::string::npos) return testing::AssertionFailure() << "no line:\n" << output;
  const std::string first = output.substr(0, first_end);
  size_t at = 0;
  // The configuration must follow the stamp exactly, with nothing after it.
  const bool first_ok = Literal(first, &at, kVersion + " started ") && StampAt(first, at) &&
                        first.substr(at + kStampSize) == ", configuration " + config;
  if (!first_ok) return testing::AssertionFailure() << "first line \"" << first << "\"";
  size_t last_start = 0;
  const std::string last = LastLine(output, &last_start);
  // The last line must start after the first line's end, so the opening line never counts as the
  // closing one.
  if (last_start <= first_end || !IsClosing(last, std::to_string(code))) {
    return testing::AssertionFailure() << "last line \"" << last << "\"";
  }
  *middle = output.substr(first_end + 1, last_start - first_end - 1);
  return testing::AssertionSuccess();
}

testing::AssertionResult DatedLogEnd(const std::string& output, int code, std::string* before) {
  size_t last_start = 0;
  const std::string last = LastLine(output, &last_start);
  if (!IsClosing(last, std::to_string(code))) {
    return testing::AssertionFailure() << "last line \"" << last << "\"";
  }
  *before = output.substr(0, last_start);
  return testing::AssertionSuccess();
}

std::string MaskDatedLines(const std::string& text) {
  std::string masked;
  size_t at = 0;
  while (at < text.size()) {
    size_t stamp_at = 0;
    // 9 is the length of " started "; the version prefix is not required here.
    if (text.compare(at, 9, " started ") == 0 && StampAt(text, at + 9)) {
      masked += " started <time>";
      at += 9 + kStampSize;
      continue;
    }
    const size_t end = EndedPart(text, at, "", &stamp_at);
    if (end != std::string::npos) {
      // The exit code stays; the time and the length are masked.
      const size_t code_at = stamp_at + kStampSize + 12;
      // EndedPart has matched " after " right after the digits, so this space ends them.
      const size_t code_end = text.find(' ', code_at);
      masked +=
          " ended <time>: exit code " + text.substr(code_at, code_end - code_at) + " after <s> s";
      at = end;
      continue;
    }
    // Anything not starting a stamp form is copied one character at a time.
    masked += text[at++];
  }
  return masked;
}

std::string WithoutClosingLine(const std::string& output) {
  size_t start = 0;
  const std::string last = LastLine(output, &start);
  // Any exit code closes here, as the code is "".
  return IsClosing(last, "") ? output.substr(0, start) : output;
}
