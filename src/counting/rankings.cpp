#include "counting/rankings.h"

#include <algorithm>

#include "counting/count_store.h"

namespace {

// The `top` first nodes of `nodes` (in name order) by `key`, larger first;
// the stable sort keeps name order among equal keys.
template <typename Key>
std::vector<const CountNode*> FirstByKey(std::vector<const CountNode*> nodes, size_t top, Key key) {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&key](const CountNode* a, const CountNode* b) { return key(*a) > key(*b); });
  if (nodes.size() > top) nodes.resize(top);
  return nodes;
}

}  // namespace

std::vector<const CountNode*> RankByRecentDownloads(size_t top) {
  std::vector<const CountNode*> nodes;
  for (const CountNode* node : CountStoreInNameOrder()) {
    if (node->OnDisk && node->RecentCount > 0) nodes.push_back(node);
  }
  return FirstByKey(std::move(nodes), top, [](const CountNode& n) { return n.RecentCount; });
}

std::vector<const CountNode*> RankByDownloads(int32_t threshold, size_t top) {
  std::vector<const CountNode*> nodes;
  for (const CountNode* node : CountStoreInNameOrder()) {
    if (node->OnDisk && static_cast<int32_t>(node->Count) >= threshold) nodes.push_back(node);
  }
  return FirstByKey(std::move(nodes), top, [](const CountNode& n) { return n.Count; });
}
