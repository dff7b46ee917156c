/*
 * Checks the count of names listed in several DIR files in two ways: a table of sighting
 * sequences, each noted into a fresh ListedNames, and a run of 20000 names that makes the table
 * grow before a third of them are noted again.
 */
#include "run/listed_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One listing: a name in a numbered DIR file.
struct Sighting {
  std::string name;
  uint32_t dir_file;
};

struct SeveralCase {
  const char* what;
  std::vector<Sighting> sightings;
  int64_t in_several;
};

TEST(ListedNamesTest, NamesInTwoOrMoreDirFilesAreCountedOnce) {
  const SeveralCase cases[] = {
      {"twice in one DIR file", {{"A.ZIP", 1}, {"A.ZIP", 1}}, 0},
      {"one DIR file read twice", {{"A.ZIP", 1}, {"B.ZIP", 2}, {"A.ZIP", 1}}, 0},
      {"in two DIR files", {{"A.ZIP", 1}, {"A.ZIP", 2}}, 1},
      {"back and forth between two", {{"A.ZIP", 1}, {"A.ZIP", 2}, {"A.ZIP", 1}, {"A.ZIP", 2}}, 1},
      {"in three DIR files", {{"A.ZIP", 1}, {"A.ZIP", 2}, {"A.ZIP", 3}}, 1},
      {"names compared byte for byte", {{"A.ZIP", 1}, {"a.zip", 2}, {"A.ZI", 2}, {"A.ZIP ", 2}}, 0},
      {"cut to 12 characters", {{"ABCDEFGH.ZIPX", 1}, {"ABCDEFGH.ZIPY", 2}}, 1},
      {"two names in two files each", {{"A", 1}, {"B", 1}, {"B", 2}, {"A", 3}, {"C", 3}}, 2},
  };
  for (const SeveralCase& c : cases) {
    // A fresh tally for each case, so no count carries over to the next.
    ListedNames names;
    for (const Sighting& s : c.sightings) NoteListedName(&names, s.name, s.dir_file);
    EXPECT_EQ(names.in_several, c.in_several) << c.what;
  }
}

TEST(ListedNamesTest, ManyNamesSurviveTheTableGrowing) {
  // Enough names to double the table several times; every third one is
  // listed again in a second DIR file after the growth.
  constexpr int kNames = 20000;
  ListedNames names;
  for (int i = 0; i < kNames; ++i) NoteListedName(&names, "F" + std::to_string(i) + ".ZIP", 1);
  for (int i = 0; i < kNames; i += 3) NoteListedName(&names, "F" + std::to_string(i) + ".ZIP", 2);
  EXPECT_EQ(names.table.used, static_cast<size_t>(kNames));
  // Every third index from 0 to 19998 makes 6667 names, which (kNames + 2) / 3 gives.
  EXPECT_EQ(names.in_several, (kNames + 2) / 3);
  // After all the growth, at most half of the table's slots are in use.
  EXPECT_LE(names.table.used * 2, names.table.slots.size());
}

}  // namespace
