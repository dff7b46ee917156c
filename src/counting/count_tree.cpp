#include "counting/count_tree.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <unordered_map>

#include "console/console.h"
#include "core/end_run.h"
#include "core/exit_codes.h"
#include "core/numbers.h"
#include "core/run_state.h"
#include "core/text.h"
#include "host/memory.h"

namespace {

// Hashing that accepts both std::string and std::string_view keys, so that a
// lookup does not build a string for every log line.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct CountTreeState {
  // Nodes by name; the map never moves a node once it is stored.
  std::unordered_map<std::string, CountNode, NameHash, std::equal_to<>> nodes;
  // The nodes in name order, rebuilt only after a node was added.
  std::vector<const CountNode*> ordered;
  bool ordered_valid = true;
  // Test seam: new nodes allowed before an allocation "fails"; < 0 for no limit.
  int64_t fail_after_nodes = -1;
  std::new_handler previous_handler = nullptr;
  bool handler_installed = false;
};
CountTreeState tree;

// Memory held back while the log is read and given up when an allocation
// fails, so that the memory message and the end of the run can still allocate.
char* reserve = nullptr;
constexpr size_t kReserveBytes = 256 * 1024;

void OnFailedAllocation() {
  delete[] reserve;
  reserve = nullptr;
  // A second failure while the message is written ends in std::bad_alloc
  // instead of calling this handler again.
  std::set_new_handler(nullptr);
  CountTreeOutOfMemory();
}

// The "Memory Available" line of the download pass's status window.
void ShowMemoryAvailable() {
  GoToXY(2, 2);
  TextColor(10);
  ConsoleWrite("Memory Available: ");
  TextColor(15);
  ConsoleWrite(GroupedNumber(static_cast<double>(HostMemoryAvailable()), 7, 0));
  ConsoleWriteLine(" Bytes");
}

}  // namespace

void AddDownload(std::string_view date, std::string_view time, std::string_view name, int count) {
  date = date.substr(0, 16);
  time = time.substr(0, 5);
  name = name.substr(0, 12);

  auto found = tree.nodes.find(name);
  if (found != tree.nodes.end()) {
    CountNode& node = found->second;
    node.LastDate.assign(date);
    node.LastTime.assign(time);
    if (count > 0) {
      node.Count = static_cast<uint16_t>(std::min<int64_t>(65535, int64_t{node.Count} + count));
    }
    return;
  }

  const std::string key(name);
  const DiskFileEntry* entry = FindDiskFile(key);
  if (entry == nullptr) return;  // not in a download folder: not counted

  ShowMemoryAvailable();
  if (tree.fail_after_nodes >= 0 &&
      static_cast<int64_t>(tree.nodes.size()) >= tree.fail_after_nodes) {
    CountTreeOutOfMemory();
  }

  CountNode node;
  node.LastDate.assign(date);
  node.LastTime.assign(time);
  node.FileName = key;
  node.Count = static_cast<uint16_t>(std::clamp(count, 0, 65535));
  node.DiskDate = Cut(entry->DiskDate, 8);
  node.OnDisk = true;
  tree.nodes.emplace(key, std::move(node));
  tree.ordered_valid = false;
}

const CountNode* FindCountNode(std::string_view name) {
  auto found = tree.nodes.find(name);
  return found == tree.nodes.end() ? nullptr : &found->second;
}

size_t CountTreeSize() {
  return tree.nodes.size();
}

std::vector<const CountNode*> CountTreeInOrder() {
  if (!tree.ordered_valid) {
    tree.ordered.clear();
    tree.ordered.reserve(tree.nodes.size());
    for (const auto& [name, node] : tree.nodes) tree.ordered.push_back(&node);
    // std::string compares its bytes as unsigned characters, a prefix first:
    // exactly the order of names the database and its search rely on.
    std::sort(tree.ordered.begin(), tree.ordered.end(),
              [](const CountNode* a, const CountNode* b) { return a->FileName < b->FileName; });
    tree.ordered_valid = true;
  }
  return tree.ordered;
}

void CountTreeOutOfMemory() {
  ConsoleWriteLine();
  ConsoleWrite("\x07");
  ConsoleMessage("Need more memory to process your DOWNLOAD.TXT file!");
  ConsoleMessage("At: ");
  ConsoleWriteLine();
  RestoreCursor();
  EndRun(kExitOutOfMemory);
}

void InstallOutOfMemoryHandler() {
  if (tree.handler_installed) return;
  if (reserve == nullptr) reserve = new (std::nothrow) char[kReserveBytes];
  tree.previous_handler = std::set_new_handler(OnFailedAllocation);
  tree.handler_installed = true;
}

void RemoveOutOfMemoryHandler() {
  if (!tree.handler_installed) return;
  std::set_new_handler(tree.previous_handler);
  tree.previous_handler = nullptr;
  tree.handler_installed = false;
  delete[] reserve;
  reserve = nullptr;
}

void CountTreeFailAfterNodes(int n) {
  tree.fail_after_nodes = n;
}

void ResetCountTree() {
  RemoveOutOfMemoryHandler();
  tree.nodes.clear();
  tree.ordered.clear();
  tree.ordered_valid = true;
  tree.fail_after_nodes = -1;
}
