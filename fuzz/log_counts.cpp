// Feeds the input, split at line feeds, to the count store: a line that starts
// with "+" lists the rest (cut to 12) as a file of a download folder; a line
// "?" walks the store at once; every other line is a download log line given
// to ParseLogLine and then AddDownload. Checks: ParseLogLine takes the
// fields SplitLogFields gives; the store matches a plain map kept beside it
// (a name is counted from its first line that finds it in a download folder,
// counts stop at 65535, the newest line's date and time win, the disk date
// is that of the folder listed last); walked in order the names strictly
// ascend, each node is found again by its name, and the counts add up to the
// counted lines.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "counting/count_store.h"
#include "counting/disk_files.h"
#include "counting/download_pass.h"
#include "fuzz_support.h"
#include "run/run_state.h"
#include "support/log_fields.h"

namespace {

struct ModelNode {
  std::string date;
  std::string time;
  std::string disk_date;
  uint32_t count = 0;  // not capped
};

struct Model {
  std::map<std::string, ModelNode> counted;
  std::map<std::string, std::string> disk;  // name -> date of the folder listed last
  uint64_t lines_counted = 0;               // counting lines of counted names
};

std::string DiskDateFor(size_t line_number) {
  const auto two = [](size_t n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  };
  return two(line_number % 100) + "/" + two(line_number % 12 + 1) + "/" + two(line_number % 28 + 1);
}

void CheckParse(std::string_view line, const LogLine& parsed) {
  const std::vector<std::string> fields = SplitLogFields(line);
  const auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  FuzzCheck(parsed.date == Cut(field(2), 16), "date field differs from SplitLogFields");
  FuzzCheck(parsed.time == Cut(field(3), 5), "time field differs from SplitLogFields");
  FuzzCheck(parsed.name == Cut(field(4), 12), "name field differs from SplitLogFields");
  const std::string first = field(0);
  FuzzCheck(parsed.count == (first.size() >= 2 && first[1] == 'D' ? 1 : 0), "count field");
}

void AddToModel(Model* model, const LogLine& line) {
  auto it = model->counted.find(line.name);
  if (it == model->counted.end()) {
    const auto disk = model->disk.find(line.name);
    if (disk == model->disk.end()) return;
    it = model->counted.emplace(line.name, ModelNode{}).first;
    it->second.disk_date = disk->second;
  }
  it->second.date = line.date;
  it->second.time = line.time;
  it->second.count += static_cast<uint32_t>(line.count);
  model->lines_counted += static_cast<uint64_t>(line.count);
}

void CheckStore(const Model& model) {
  const std::vector<const CountNode*> nodes = CountStoreInNameOrder();
  FuzzCheck(nodes.size() == model.counted.size() && CountStoreSize() == nodes.size(),
            "node count differs from the model");
  uint64_t sum = 0;
  uint64_t model_sum = 0;
  auto expected = model.counted.begin();
  for (size_t i = 0; i < nodes.size(); ++i, ++expected) {
    const CountNode& node = *nodes[i];
    if (i > 0) FuzzCheck(nodes[i - 1]->FileName < node.FileName, "walk not strictly ascending");
    FuzzCheck(node.FileName == expected->first, "walk gives another name than the model");
    const ModelNode& want = expected->second;
    FuzzCheck(node.Count == (want.count > 65535 ? 65535 : want.count), "count differs");
    FuzzCheck(node.LastDate == want.date && node.LastTime == want.time, "date or time differs");
    FuzzCheck(node.DiskDate == want.disk_date && node.OnDisk, "disk date differs");
    FuzzCheck(FindCountNode(node.FileName) == &node, "node not found again by its name");
    sum += node.Count;
    model_sum += want.count > 65535 ? 65535 : want.count;
  }
  FuzzCheck(sum == model_sum, "counts do not add up");
  bool capped = false;
  for (const auto& entry : model.counted) capped = capped || entry.second.count > 65535;
  if (!capped) FuzzCheck(sum == model.lines_counted, "counts differ from the lines counted");
}

void AddLines(std::string_view input, Model* model) {
  size_t start = 0;
  size_t line_number = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    ++line_number;
    if (!line.empty() && line[0] == '+') {
      const std::string name = Cut(line.substr(1), 12);
      const std::string date = DiskDateFor(line_number);
      AddDiskFile(name, date);
      model->disk[name] = date;
    } else if (line == "?") {
      CheckStore(*model);
    } else {
      const LogLine parsed = ParseLogLine(line);
      CheckParse(line, parsed);
      AddDownload(parsed.date, parsed.time, parsed.name, parsed.count);
      AddToModel(model, parsed);
    }
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  InputScope scope;
  Model model;
  const int end = CatchRunEnd([&] { AddLines(input, &model); });
  FuzzCheck(end < 0, "the run ended with code " + std::to_string(end));
  CheckStore(model);
  return 0;
}
