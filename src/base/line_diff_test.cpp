/*
 * Tests UnifiedDiff and DiffLines against expected hunks, and also indirectly: Apply plays the
 * printed hunks back onto the old lines, as patch(1) would, and the result must equal the new
 * lines. Lines builds CR LF texts from plain lines. Shown turns a text back into the lines as
 * hunks print them, so Apply compares strings with no line ends. The later tests check the diff
 * holds for random edits among repeated lines, for many changes spread far apart, and for texts
 * that share no line.
 */
#include "base/line_diff.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets CR LF, so each diff strips both bytes, and Apply's old lines, which have none,
  // match the hunk lines.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Shown(const std::string& text) {
  std::vector<std::string> shown;
  for (std::string_view line : SplitTextLines(text)) {
    // LF goes first, then CR, the same order UnifiedDiff uses, so "x\r\n" becomes "x".
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    shown.emplace_back(line);
  }
  return shown;
}

// Applies a unified diff (hunks only) to the shown lines of the old text, as
// patch(1) would: every context and removed line must match where the hunk
// says it stands. False when the diff does not fit.
bool Apply(const std::vector<std::string>& old_lines, const std::vector<std::string>& diff,
           std::vector<std::string>* result) {
  result->clear();
  size_t at = 0;  // next old line
  size_t k = 0;
  while (k < diff.size()) {
    // b and d start at 1 because a heading leaves ",1" out.
    unsigned a = 0, b = 1, c = 0, d = 1;
    const std::string& head = diff[k];
    if (std::sscanf(head.c_str(), "@@ -%u,%u +%u,%u @@", &a, &b, &c, &d) != 4) {
      // The failed first scan may already have stored b: "@@ -1,3 +1 @@" fills a, b and c before
      // it fails on the missing comma. The reset keeps that stale value out of the later formats.
      b = d = 1;
      if (std::sscanf(head.c_str(), "@@ -%u +%u,%u @@", &a, &c, &d) != 3 &&
          std::sscanf(head.c_str(), "@@ -%u,%u +%u @@", &a, &b, &c) != 3 &&
          std::sscanf(head.c_str(), "@@ -%u +%u @@", &a, &c) != 2) {
        return false;
      }
    }
    // Range writes `first` for an empty side and `first + 1` otherwise, so start is the count of
    // old lines before the hunk. "-0,0" gives 0 and "-9,3" gives 8.
    const size_t start = b == 0 ? a : a - 1;
    // Hunks must come in order and must not overlap the lines already copied.
    if (start < at || start > old_lines.size()) return false;
    while (at < start) result->push_back(old_lines[at++]);
    ++k;
    size_t removed = 0;
    size_t added = 0;
    for (; k < diff.size() && diff[k].rfind("@@", 0) != 0; ++k) {
      const std::string& line = diff[k];
      if (line[0] == '\\') continue;
      const std::string text = line.substr(1);
      if (line[0] == '+') {
        result->push_back(text);
        ++added;
        continue;
      }
      // Context and removed lines must equal the old line at `at`.
      if (at >= old_lines.size() || old_lines[at] != text) return false;
      ++at;
      ++removed;
      // A context line counts on both sides. `removed` thus tallies old-side lines and `added`
      // new-side lines, which are the B and D of the heading.
      if (line[0] == ' ') {
        result->push_back(text);
        ++added;
      }
    }
    if (removed != b || added != d) return false;
  }
  while (at < old_lines.size()) result->push_back(old_lines[at++]);
  return true;
}

TEST(LineDiffTest, HunksShowTheChangesWithTheirContext) {
  // The old text ends with a last line that has no line end, so its removal must be followed by
  // the marker.
  const std::string before = Lines({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) + "\x1A";
  const std::string after = Lines({"a", "B", "c", "d", "e", "f", "g", "h", "i", "i2", "j"});
  const std::vector<std::string> expected = {
      "@@ -1,3 +1,3 @@",
      " a",
      "-b",
      "+B",
      " c",
      "@@ -9,3 +9,3 @@",
      " i",
      "+i2",
      " j",
      "-\x1A",
      "\\ No newline at end of file",
  };
  // With context 1, hunk two starts after the 8 old lines a to h. It holds i, j and the last line
  // (-9,3), and on the new side i, i2 and j (+9,3).
  EXPECT_EQ(UnifiedDiff(before, after, 1), expected);
  // Hunks that close in on each other are joined.
  EXPECT_EQ(UnifiedDiff(before, after, 3).front(), "@@ -1,5 +1,5 @@");
  // Seven unchanged lines, c to i, separate the first two changes. Context 3 leaves f in neither
  // hunk, so hunk one ends at -1,5. Context 4 reaches f, and one hunk spans all 11 lines of each
  // side.
  EXPECT_EQ(UnifiedDiff(before, after, 4).front(), "@@ -1,11 +1,11 @@");
}

TEST(LineDiffTest, EdgesOfTheFiles) {
  struct Case {
    const char* name;
    std::string before, after;
    std::vector<std::string> diff;
  };
  // "line end only" differs because lines compare with their line ends, though both show as "x".
  // "emptied" prints -1 with ",1" left out and +0,0.
  const Case cases[] = {
      {"same lines", Lines({"x", "y"}), Lines({"x", "y"}), {}},
      {"both empty", "", "", {}},
      {"new file", "", Lines({"x", "y"}), {"@@ -0,0 +1,2 @@", "+x", "+y"}},
      {"emptied", Lines({"x"}), "", {"@@ -1 +0,0 @@", "-x"}},
      {"line end only", "x\n", "x\r\n", {"@@ -1 +1 @@", "-x", "+x"}},
      {"added at the end", Lines({"x"}), Lines({"x", "y"}), {"@@ -1 +1,2 @@", " x", "+y"}},
      {"no context", Lines({"x", "y", "z"}), Lines({"x", "Y", "z"}), {"@@ -2 +2 @@", "-y", "+Y"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnifiedDiff(c.before, c.after, c.name == std::string("no context") ? 0 : 3), c.diff)
        << c.name;
  }
}

TEST(LineDiffTest, TheDiffTurnsTheOldLinesIntoTheNew) {
  // Random edits of texts with many repeated lines (blank lines and rules, as
  // DIR files have), applied back with a patch of the printed hunks.
  std::mt19937 random(20240611);
  // The pool repeats lines, so many pairs of equal lines compete as the next common line.
  const std::vector<std::string> pool = {"",      "",      "----------", "| Downloaded", "A.ZIP",
                                         "B.ZIP", "C.ZIP", "   | more",  "header"};
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> old_lines;
    const int size = static_cast<int>(random() % 60);
    for (int i = 0; i < size; ++i) old_lines.push_back(pool[random() % pool.size()]);
    std::vector<std::string> new_lines = old_lines;
    const int edits = static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // `at` may equal the size, which appends; erase and replace skip that position.
      const size_t at = new_lines.empty() ? 0 : random() % (new_lines.size() + 1);
      switch (random() % 3) {
        case 0:
          new_lines.insert(new_lines.begin() + static_cast<long>(at),
                           "tag " + std::to_string(random() % 5));
          break;
        case 1:
          if (at < new_lines.size()) new_lines.erase(new_lines.begin() + static_cast<long>(at));
          break;
        default:
          if (at < new_lines.size()) new_lines[at] = pool[random() % pool.size()];
      }
    }
    const int context = static_cast<int>(random() % 4);
    const std::vector<std::string> diff = UnifiedDiff(Lines(old_lines), Lines(new_lines), context);
    std::vector<std::string> patched;
    ASSERT_TRUE(Apply(old_lines, diff, &patched)) << "round " << round;
    EXPECT_EQ(patched, new_lines) << "round " << round;
    // The diff is empty exactly when the lines are equal.
    EXPECT_EQ(diff.empty(), old_lines == new_lines) << "round " << round;
  }
}

TEST(LineDiffTest, ScatteredTagLinesCostOneStepEach) {
  // A large DIR file in which every listing gains or changes a tag line: the
  // script has exactly one added (or one removed and one added) line per
  // change, however far apart the changes lie.
  std::vector<std::string> old_lines;
  std::vector<std::string> new_lines;
  size_t changes = 0;
  // Each change lies within a few lines of the next equal pair, so every mismatch finds its common
  // line early. A replaced tag costs one removal and one addition, and an added tag costs one
  // addition.
  for (int block = 0; block < 20000; ++block) {
    const std::string name = "FILE" + std::to_string(block) + ".ZIP";
    old_lines.push_back(name + "  12345  01-01-95  description");
    new_lines.push_back(old_lines.back());
    old_lines.push_back("                               | second line");
    new_lines.push_back(old_lines.back());
    if (block % 3 == 0) {
      old_lines.push_back("                               | Downloaded -> 1 Time(s)");
      new_lines.push_back("                               | Downloaded -> 2 Time(s)");
      changes += 2;
    } else if (block % 3 == 1) {
      new_lines.push_back("                               | Downloaded -> 1 Time(s)");
      changes += 1;
    }
  }
  const std::string before = Lines(old_lines);
  const std::string after = Lines(new_lines);
  const std::vector<DiffStep> steps = DiffLines(SplitTextLines(before), SplitTextLines(after));
  size_t changed = 0;
  for (DiffStep step : steps) changed += step == DiffStep::kSame ? 0 : 1;
  EXPECT_EQ(changed, changes);
  std::vector<std::string> patched;
  // The old lines are passed through Shown because Lines added CR LF to each.
  ASSERT_TRUE(Apply(Shown(before), UnifiedDiff(before, after, 3), &patched));
  EXPECT_EQ(patched, Shown(after));
}

TEST(LineDiffTest, TextsWithNothingInCommonAreReplacedWhole) {
  std::vector<std::string> old_lines;
  std::vector<std::string> new_lines;
  for (int i = 0; i < 1000; ++i) {
    old_lines.push_back("old " + std::to_string(i));
    new_lines.push_back("new " + std::to_string(i));
  }
  const std::vector<std::string> diff = UnifiedDiff(Lines(old_lines), Lines(new_lines), 3);
  std::vector<std::string> patched;
  ASSERT_TRUE(Apply(old_lines, diff, &patched));
  EXPECT_EQ(patched, new_lines);
  // No equal pair lies within the window, so DiffLines removes and adds kDiffWindow lines in turn.
  // Every step is a change, so one heading precedes 1000 removed and 1000 added lines.
  EXPECT_EQ(diff.size(), 2001u);  // one hunk: every line out, every line in
}

}  // namespace
