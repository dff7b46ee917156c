#include "support/dated_log.h"

#include <regex>

namespace {

const std::string kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";

std::string Version() {
  return std::string("quibo ") + QUIBO_VERSION_STRING;
}

std::string Escaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// The last line of `output` (without its "\n") and where it starts.
std::string LastLine(const std::string& output, size_t* start) {
  if (output.empty() || output.back() != '\n') {
    *start = output.size();
    return "";
  }
  const size_t before = output.rfind('\n', output.size() - 2);
  *start = before == std::string::npos ? 0 : before + 1;
  return output.substr(*start, output.size() - 1 - *start);
}

bool IsClosing(const std::string& line, const std::string& code) {
  return std::regex_match(line, std::regex(Escaped(Version()) + " ended " + kStamp +
                                           ": exit code " + code + R"( after \d+\.\d s)"));
}

}  // namespace

testing::AssertionResult DatedLog(const std::string& output, const std::string& config, int code,
                                  std::string* middle) {
  const size_t first_end = output.find('\n');
  if (first_end == std::string::npos) return testing::AssertionFailure() << "no line:\n" << output;
  const std::string first = output.substr(0, first_end);
  if (!std::regex_match(first, std::regex(Escaped(Version()) + " started " + kStamp +
                                          ", configuration " + Escaped(config)))) {
    return testing::AssertionFailure() << "first line \"" << first << "\"";
  }
  size_t last_start = 0;
  const std::string last = LastLine(output, &last_start);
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
  const std::regex started(" started " + kStamp + ", configuration ");
  const std::regex ended(" ended " + kStamp + R"(: exit code (\d+) after \d+\.\d s)");
  const std::string once = std::regex_replace(text, started, " started <time>, configuration ");
  return std::regex_replace(once, ended, " ended <time>: exit code $1 after <s> s");
}

std::string WithoutClosingLine(const std::string& output) {
  size_t start = 0;
  const std::string last = LastLine(output, &start);
  return IsClosing(last, R"(\d+)") ? output.substr(0, start) : output;
}
