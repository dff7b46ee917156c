#include "base/name_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_hash.h"

namespace {

// Names kept in an array with a NameIndexSlot table over them, as the stores
// do; the hash function can be replaced to force collisions.
struct NameSet {
  std::vector<std::string> names;
  NameTable<NameIndexSlot> table;
  std::function<uint64_t(std::string_view)> hash = ShortNameHash;

  auto Holds(std::string_view name, uint64_t h) const {
    return [this, name, tag = NameHashTag(h)](const NameIndexSlot& slot) {
      return slot.tag == tag && names[slot.position - 1] == name;
    };
  }
  auto Rehash() const {
    return [this](const NameIndexSlot& slot) { return hash(names[slot.position - 1]); };
  }
  // Adds `name` unless it is there; answers whether it was added.
  bool Add(std::string_view name) {
    const uint64_t h = hash(name);
    bool added = false;
    NameIndexSlot* slot = NameTableInsert(&table, h, Holds(name, h), Rehash(), &added);
    if (added) {
      names.emplace_back(name);
      slot->tag = NameHashTag(h);
      slot->position = static_cast<uint32_t>(names.size());
    }
    return added;
  }
  // The position of `name` in `names`, or -1.
  int Find(std::string_view name) const {
    const uint64_t h = hash(name);
    const NameIndexSlot* slot = NameTableFind(table, h, Holds(name, h));
    return slot == nullptr ? -1 : static_cast<int>(slot->position) - 1;
  }
};

std::string Numbered(int i) {
  return "F" + std::to_string(i) + ".ZIP";
}

TEST(NameTableTest, EmptyTableFindsNothing) {
  NameSet set;
  for (const char* name : {"", "A.ZIP", "A VERY LONG NAME INDEED"}) {
    EXPECT_EQ(set.Find(name), -1) << name;
  }
  EXPECT_TRUE(set.table.slots.empty());
}

// Names of every length from 0 to 20 (past the 16 bytes the hash reads), and
// names that differ only past those 16 bytes (the same hash), in one table:
// each is found as itself and none as another.
TEST(NameTableTest, NamesOfEveryLengthAreFoundExactly) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRST";
  std::vector<std::string> names;
  for (size_t length = 0; length <= letters.size(); ++length) {
    names.push_back(letters.substr(0, length));
  }
  names.push_back("ABCDEFGHIJKLMNOPQRSX");  // as the 20-letter name but its last byte
  names.push_back("ABCDEFGHIJKLMNOPXRST");  // as the 20-letter name but byte 17
  names.push_back(std::string("A\0B", 3));  // a NUL inside
  names.push_back(std::string("A\0C", 3));
  names.push_back("abc");  // letter case counts
  NameSet set;
  for (const std::string& name : names) EXPECT_TRUE(set.Add(name)) << name;
  for (const std::string& name : names) EXPECT_FALSE(set.Add(name)) << name << " added twice";
  EXPECT_EQ(set.table.used, names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(set.Find(names[i]), static_cast<int>(i)) << names[i];
  }
  for (const char* absent : {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSY", "abcd", "B", " "}) {
    EXPECT_EQ(set.Find(absent), -1) << absent;
  }
}

// The table grows when one more name would fill more than half of it, and
// every name is found before and after each growth.
TEST(NameTableTest, GrowsPastHalfFullAndKeepsEveryName) {
  NameSet set;
  const size_t half = kNameTableFirstSize / 2;
  for (size_t i = 0; i < half; ++i) set.Add(Numbered(static_cast<int>(i)));
  EXPECT_EQ(set.table.slots.size(), kNameTableFirstSize) << "exactly half full stays";
  for (size_t i = 0; i < half; ++i) ASSERT_EQ(set.Find(Numbered(static_cast<int>(i))), int(i));
  set.Add(Numbered(static_cast<int>(half)));
  EXPECT_EQ(set.table.slots.size(), kNameTableFirstSize * 2);
  constexpr int kMany = 5000;
  for (int i = static_cast<int>(half) + 1; i < kMany; ++i) set.Add(Numbered(i));
  EXPECT_EQ(set.table.used, static_cast<size_t>(kMany));
  EXPECT_EQ(set.table.slots.size(), 16384u);
  for (int i = 0; i < kMany; ++i) ASSERT_EQ(set.Find(Numbered(i)), i) << Numbered(i);
  EXPECT_EQ(set.Find(Numbered(kMany)), -1);
}

// Reserving makes the room at once: adding that many names moves no slot.
TEST(NameTableTest, ReserveMakesRoomForThatManyNames) {
  NameSet set;
  set.Add("EARLY.ZIP");
  NameTableReserve(&set.table, 3000, set.Rehash());
  EXPECT_EQ(set.table.slots.size(), 8192u);
  EXPECT_EQ(set.Find("EARLY.ZIP"), 0) << "a name added before the reserve was lost";
  const NameIndexSlot* slots = set.table.slots.data();
  for (int i = 1; i < 3000; ++i) set.Add(Numbered(i));
  EXPECT_EQ(set.table.slots.data(), slots) << "the table grew within the reserved room";
  NameTableReserve(&set.table, 10, set.Rehash());
  EXPECT_EQ(set.table.slots.data(), slots) << "a smaller reserve shrank the table";
  for (int i = 1; i < 3000; ++i) ASSERT_EQ(set.Find(Numbered(i)), i);
}

// Hashes that collide: all in one slot (the last, so probes wrap around to
// the start), or in one slot with different tags, or with equal tags and
// different slots. Every name is still found, across growth, and no other.
TEST(NameTableTest, CollidingHashesAreToldApart) {
  struct Case {
    const char* what;
    std::function<uint64_t(std::string_view)> hash;
  };
  const Case cases[] = {
      {"one hash for every name", [](std::string_view) { return ~uint64_t{0}; }},
      {"one home slot, tags differ",
       [](std::string_view name) { return (ShortNameHash(name) << 32) | 0xFFFFFFFFull; }},
      {"one tag, home slots differ",
       [](std::string_view name) { return ShortNameHash(name) & 0xFFFFFFFFull; }},
  };
  for (const Case& c : cases) {
    NameSet set;
    set.hash = c.hash;
    constexpr int kNames = 700;  // grows once
    for (int i = 0; i < kNames; ++i) ASSERT_TRUE(set.Add(Numbered(i))) << c.what << " " << i;
    for (int i = 0; i < kNames; i += 3) EXPECT_FALSE(set.Add(Numbered(i))) << c.what;
    EXPECT_EQ(set.table.used, static_cast<size_t>(kNames)) << c.what;
    for (int i = 0; i < kNames; ++i) ASSERT_EQ(set.Find(Numbered(i)), i) << c.what;
    EXPECT_EQ(set.Find(Numbered(kNames)), -1) << c.what;
    EXPECT_EQ(set.Find(""), -1) << c.what;
  }
}

// A slot that holds its name itself, as the listed-names tally keeps it:
// value-initialized slots are empty, and a name's data can be updated in place.
struct InlineSlot {
  char name[12];
  uint8_t length;
  bool used;
  int hits;
  bool InUse() const { return used; }
};

TEST(NameTableTest, SlotsHoldingTheirNamesCountRepeats) {
  NameTable<InlineSlot> table;
  auto note = [&table](std::string_view name) {
    auto holds = [name](const InlineSlot& slot) {
      return std::string_view(slot.name, slot.length) == name;
    };
    auto rehash = [](const InlineSlot& slot) {
      return ShortNameHash(std::string_view(slot.name, slot.length));
    };
    bool added = false;
    InlineSlot* slot = NameTableInsert(&table, ShortNameHash(name), holds, rehash, &added);
    if (added) {
      std::memcpy(slot->name, name.data(), name.size());
      slot->length = static_cast<uint8_t>(name.size());
      slot->used = true;
    }
    ++slot->hits;
  };
  for (int round = 1; round <= 3; ++round) {
    for (int i = 0; i < 2000; i += round) note(Numbered(i));
  }
  EXPECT_EQ(table.used, 2000u);
  for (int i = 0; i < 2000; ++i) {
    const std::string name = Numbered(i);
    const InlineSlot* slot = NameTableFind(
        table, ShortNameHash(name),
        [&name](const InlineSlot& s) { return std::string_view(s.name, s.length) == name; });
    ASSERT_NE(slot, nullptr) << name;
    EXPECT_EQ(slot->hits, 1 + (i % 2 == 0) + (i % 3 == 0)) << name;
  }
}

TEST(NameTableTest, PrefetchChangesNothing) {
  NameSet set;
  NameTablePrefetch(set.table, ShortNameHash("A.ZIP"));
  EXPECT_TRUE(set.table.slots.empty());
  for (int i = 0; i < 100; ++i) set.Add(Numbered(i));
  const std::vector<NameIndexSlot> before = set.table.slots;
  for (uint64_t hash : {uint64_t{0}, ~uint64_t{0}, ShortNameHash("F7.ZIP"), ShortNameHash("")}) {
    NameTablePrefetch(set.table, hash);
  }
  ASSERT_EQ(set.table.slots.size(), before.size());
  EXPECT_EQ(std::memcmp(set.table.slots.data(), before.data(), before.size() * sizeof before[0]),
            0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(set.Find(Numbered(i)), i);
}

}  // namespace
