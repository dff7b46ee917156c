#include "base/line_diff.h"

#include <algorithm>
#include <functional>

namespace {

// Lines compared by hash first, so that the search for a common line costs
// little per probe.
struct HashedLines {
  const std::vector<std::string_view>* lines;
  std::vector<size_t> hashes;
};

HashedLines Hash(const std::vector<std::string_view>& lines) {
  HashedLines hashed{&lines, {}};
  hashed.hashes.reserve(lines.size());
  const std::hash<std::string_view> hasher;
  for (std::string_view line : lines) hashed.hashes.push_back(hasher(line));
  return hashed;
}

bool Equal(const HashedLines& a, size_t i, const HashedLines& b, size_t j) {
  return a.hashes[i] == b.hashes[j] && (*a.lines)[i] == (*b.lines)[j];
}

// Finds the nearest pair i + x, j + y of equal lines (x + y smallest, at most
// the window) below the ends; false when there is none.
bool FindCommonLine(const HashedLines& a, size_t i, size_t a_end, const HashedLines& b, size_t j,
                    size_t b_end, size_t* x_out, size_t* y_out) {
  for (size_t d = 1; d <= kDiffWindow; ++d) {
    bool inside = false;
    for (size_t x = 0; x <= d; ++x) {
      const size_t y = d - x;
      if (i + x >= a_end || j + y >= b_end) continue;
      inside = true;
      if (Equal(a, i + x, b, j + y)) {
        *x_out = x;
        *y_out = y;
        return true;
      }
    }
    if (!inside) return false;
  }
  return false;
}

// A line shown in a hunk: the marker and the line without its line end.
std::string Shown(char marker, std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string out(1, marker);
  out.append(line);
  return out;
}

bool EndsLine(std::string_view line) {
  return !line.empty() && line.back() == '\n';
}

// "-A,B" or "+C,D" of a hunk heading: `first` lines of the side lie before
// the hunk, `count` in it.
std::string Range(char sign, size_t first, size_t count) {
  std::string out(1, sign);
  out += std::to_string(count == 0 ? first : first + 1);
  if (count != 1) out += "," + std::to_string(count);
  return out;
}

}  // namespace

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end + 1 - at));
    at = end + 1;
  }
  return lines;
}

std::vector<DiffStep> DiffLines(const std::vector<std::string_view>& before,
                                const std::vector<std::string_view>& after) {
  const HashedLines a = Hash(before);
  const HashedLines b = Hash(after);
  size_t a_end = before.size();
  size_t b_end = after.size();
  size_t tail = 0;
  while (a_end > 0 && b_end > 0 && Equal(a, a_end - 1, b, b_end - 1)) {
    --a_end;
    --b_end;
    ++tail;
  }
  std::vector<DiffStep> steps;
  steps.reserve(std::max(before.size(), after.size()) + 16);
  size_t i = 0;
  size_t j = 0;
  while (i < a_end && j < b_end) {
    if (Equal(a, i, b, j)) {
      steps.push_back(DiffStep::kSame);
      ++i;
      ++j;
      continue;
    }
    size_t x = 0;
    size_t y = 0;
    if (!FindCommonLine(a, i, a_end, b, j, b_end, &x, &y)) {
      x = std::min(kDiffWindow, a_end - i);
      y = std::min(kDiffWindow, b_end - j);
    }
    steps.insert(steps.end(), x, DiffStep::kRemove);
    steps.insert(steps.end(), y, DiffStep::kAdd);
    i += x;
    j += y;
  }
  steps.insert(steps.end(), a_end - i, DiffStep::kRemove);
  steps.insert(steps.end(), b_end - j, DiffStep::kAdd);
  steps.insert(steps.end(), tail, DiffStep::kSame);
  return steps;
}

std::vector<std::string> UnifiedDiff(std::string_view before_text, std::string_view after_text,
                                     int context) {
  const std::vector<std::string_view> before = SplitTextLines(before_text);
  const std::vector<std::string_view> after = SplitTextLines(after_text);
  const std::vector<DiffStep> steps = DiffLines(before, after);
  const size_t n = steps.size();
  const size_t reach = static_cast<size_t>(std::max(context, 0));

  // A step belongs to a hunk when it is a change or lies within `reach`
  // steps of one.
  std::vector<bool> shown(n, false);
  size_t since_change = reach + 1;
  for (size_t k = 0; k < n; ++k) {
    since_change = steps[k] == DiffStep::kSame ? since_change + 1 : 0;
    if (since_change <= reach) shown[k] = true;
  }
  since_change = reach + 1;
  for (size_t k = n; k-- > 0;) {
    since_change = steps[k] == DiffStep::kSame ? since_change + 1 : 0;
    if (since_change <= reach) shown[k] = true;
  }

  std::vector<std::string> out;
  size_t ai = 0;  // lines of `before` passed
  size_t bj = 0;  // lines of `after` passed
  size_t k = 0;
  while (k < n) {
    if (!shown[k]) {
      if (steps[k] != DiffStep::kAdd) ++ai;
      if (steps[k] != DiffStep::kRemove) ++bj;
      ++k;
      continue;
    }
    size_t end = k;
    size_t a_count = 0;
    size_t b_count = 0;
    while (end < n && shown[end]) {
      if (steps[end] != DiffStep::kAdd) ++a_count;
      if (steps[end] != DiffStep::kRemove) ++b_count;
      ++end;
    }
    out.push_back("@@ " + Range('-', ai, a_count) + " " + Range('+', bj, b_count) + " @@");
    for (; k < end; ++k) {
      std::string_view line;
      char marker = ' ';
      switch (steps[k]) {
        case DiffStep::kSame:
          line = before[ai++];
          ++bj;
          break;
        case DiffStep::kRemove:
          line = before[ai++];
          marker = '-';
          break;
        case DiffStep::kAdd:
          line = after[bj++];
          marker = '+';
          break;
      }
      out.push_back(Shown(marker, line));
      if (!EndsLine(line)) out.push_back("\\ No newline at end of file");
    }
  }
  return out;
}
