// Feeds the input as a text file (TEXT.TXT) to the line readers through the
// shared text driver: ReadLineWhole, ReadLineCapped, ReadLineFast and
// ReadDirLine (checked against the DIR-line model of the test support) with
// line sizes and read buffer sizes (1 byte up to 64 KiB) chosen by the
// input's hash, once as the program reads (stopping at TextEof or a false
// answer) and once calling on past the end marks until the data is used up.
// Checks: every answer and line equals that of a byte-at-a-time model of the
// readers' contract; the whole lines re-joined with line feeds equal the
// input without its CRs, each Ctrl-Z inside a line taken as a line end, up
// to the Ctrl-Z that stands at a line start; the file is closed at the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/text_file.h"
#include "fuzz_support.h"
#include "support/dir_lines_model.h"

namespace {

const std::string kTextName = "TEXT.TXT";
char g_buffer[64 * 1024];

enum class Reader { kWhole, kCapped, kFast };

struct Pass {
  Reader reader;
  int size;  // the fast reader's line size, the capped reader's maximum
  int32_t buffer_size;
  bool past_end_marks;
};

bool ReadOne(TextFileRecord* file, const Pass& pass, std::string* line) {
  switch (pass.reader) {
    case Reader::kWhole:
      return ReadLineWhole(file, line);
    case Reader::kCapped:
      return ReadLineCapped(file, line, static_cast<size_t>(pass.size));
    case Reader::kFast:
      break;
  }
  return ReadLineFast(file, line, pass.size);
}

bool ModelOne(LineModel* model, const Pass& pass, std::string* line) {
  switch (pass.reader) {
    case Reader::kWhole:
      return model->Read(line, std::string::npos, false);
    case Reader::kCapped:
      return model->Read(line, static_cast<size_t>(pass.size), false);
    case Reader::kFast:
      break;
  }
  return model->Read(line, pass.size > 1 ? static_cast<size_t>(pass.size - 1) : 0, true);
}

// The input less its CRs, cut at the first Ctrl-Z at a line start, other
// Ctrl-Z as line ends, without one final line feed.
std::string JoinedModel(std::string_view input) {
  std::string text;
  bool line_start = true;
  for (const char c : input) {
    if (c == '\r') continue;
    if (c == kCtrlZ && line_start) break;
    text.push_back(c == kCtrlZ ? '\n' : c);
    line_start = c == '\n' || c == kCtrlZ;
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Reads the file through in one pass; answers the lines read.
std::vector<std::string> RunPass(std::string_view input, const Pass& pass) {
  TextFileRecord file;
  AssignShared(&file, kTextName);
  TextSetBuffer(&file, g_buffer, pass.buffer_size);
  TextReset(&file);
  FuzzCheck(TextResult(&file) == 0, "the text file did not open");
  LineModel model(input);
  std::vector<std::string> lines;
  std::string line;
  std::string want;
  // Each call consumes at least one byte, so the data is used up in time.
  for (size_t calls = 0; calls <= input.size() + 1; ++calls) {
    if (!pass.past_end_marks) {
      const bool eof = TextEof(&file);
      FuzzCheck(eof == model.Eof(), "TextEof differs from the model");
      if (eof) break;
    }
    const bool got = ReadOne(&file, pass, &line);
    const bool expected = ModelOne(&model, pass, &want);
    FuzzCheck(got == expected, "a reader's answer differs from the model");
    FuzzCheck(line == want, "a line differs from the model");
    if (got) lines.push_back(line);
    if (!got && (!pass.past_end_marks || model.position() >= input.size())) break;
  }
  FuzzCheck(model.position() >= input.size() || !pass.past_end_marks,
            "reading on past the end marks stopped early");
  TextClose(&file);
  FuzzCheck(TextResult(&file) == 0, "closing the text file failed");
  return lines;
}

// Reads the file through with ReadDirLine; answers the lines read.
std::vector<std::string> RunDirPass(int32_t buffer_size, size_t input_size) {
  TextFileRecord file;
  AssignShared(&file, kTextName);
  TextSetBuffer(&file, g_buffer, buffer_size);
  TextReset(&file);
  FuzzCheck(TextResult(&file) == 0, "the text file did not open");
  std::vector<std::string> lines;
  std::string line;
  // Each line but the empty ones owed for lone CRs consumes a byte.
  for (size_t calls = 0; calls <= 2 * input_size + 1; ++calls) {
    if (!ReadDirLine(&file, &line)) {
      FuzzCheck(line == std::string(1, kCtrlZ), "the end of a DIR file is not the Ctrl-Z line");
      break;
    }
    lines.push_back(line);
  }
  TextClose(&file);
  FuzzCheck(TextResult(&file) == 0, "closing the text file failed");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  InputScope scope;
  WriteScratchFile(kTextName, input);

  const uint64_t h = FuzzHash(input);
  static constexpr int32_t kBuffers[] = {1, 2, 3, 7, 128, 64 * 1024};
  const int32_t buffer = kBuffers[h % 6];
  const int capped = static_cast<int>(h / 6 % 300);
  const int fast = static_cast<int>(h / 1800 % 300);  // 0 and 1 store nothing
  const bool past = (h >> 40) & 1;

  const std::vector<std::string> whole = RunPass(input, Pass{Reader::kWhole, 0, buffer, false});
  std::string joined;
  for (size_t i = 0; i < whole.size(); ++i) joined += (i > 0 ? "\n" : "") + whole[i];
  FuzzCheck(joined == JoinedModel(input), "the whole lines re-joined differ from the input");
  FuzzCheck(whole == ModelTextLines(input), "the whole lines differ from the model's");

  RunPass(input, Pass{Reader::kWhole, 0, buffer, true});
  RunPass(input, Pass{Reader::kCapped, capped, buffer, past});
  RunPass(input, Pass{Reader::kFast, fast, buffer, past});
  RunPass(input, Pass{Reader::kFast, 81, buffer, !past});
  FuzzCheck(RunDirPass(buffer, input.size()) == DirTextLines(std::string(input)),
            "the DIR lines differ from the model's");
  FuzzCheck(!scope.HandleLeftOpen(), "a file was left open");
  return 0;
}
