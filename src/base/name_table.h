// An open-addressing table of short names: the index behind every store that
// looks a name up once per log line or listing block.
//
// The slots form an array whose size is a power of two, kept at most half
// full. A name's probe starts at the slot its hash's low bits pick and walks
// forward one slot at a time, wrapping at the end, to the slot that holds the
// name or to the first empty one. Nothing is ever removed except by emptying
// the whole table, so an empty slot ends every probe.
//
// What a slot holds is its user's choice: the name itself (with whatever is
// kept per name), a key packed from it, or a tag and the position of an entry
// kept elsewhere (NameIndexSlot). A Slot type needs only:
//   - a value-initialized Slot is empty;
//   - `bool InUse() const` tells a filled slot from an empty one.
// Calls take the name's hash (ShortNameHash for every user) and a predicate
// `holds(const Slot&)` that tells whether a filled slot holds the name looked
// for. Calls that may move names take `rehash(const Slot&)`, the hash of the
// name a filled slot holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Slot>
struct NameTable {
  std::vector<Slot> slots;  // empty until the first name, then a power of two
  size_t used = 0;          // filled slots
};

// The size of a table's first slot array.
constexpr size_t kNameTableFirstSize = 1024;

// A slot for names whose entries live in an array of the user's: the high 32
// bits of the name's hash (NameHashTag), so that a probe passes over most
// other names without reading their entries, and the entry's position in the
// array plus one (0 marks an empty slot).
struct NameIndexSlot {
  uint32_t tag = 0;
  uint32_t position = 0;
  bool InUse() const { return position != 0; }
};

inline uint32_t NameHashTag(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32);
}

namespace name_table_detail {

// The position of the slot holding the name, or of the empty slot where it
// belongs. `slots` must not be empty.
template <typename Slot, typename Holds>
size_t Probe(const std::vector<Slot>& slots, uint64_t hash, Holds&& holds) {
  const size_t mask = slots.size() - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  while (slots[at].InUse() && !holds(slots[at])) at = (at + 1) & mask;
  return at;
}

// Moves every name into a new slot array of `size` slots (a power of two).
template <typename Slot, typename Rehash>
void Resize(NameTable<Slot>* table, size_t size, Rehash&& rehash) {
  std::vector<Slot> old = std::exchange(table->slots, std::vector<Slot>(size));
  const size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (!slot.InUse()) continue;
    size_t at = static_cast<size_t>(rehash(slot)) & mask;
    while (table->slots[at].InUse()) at = (at + 1) & mask;
    table->slots[at] = slot;
  }
}

}  // namespace name_table_detail

// The slot holding the name `holds` accepts, or nullptr (always for a table
// that has no slots yet).
template <typename Slot, typename Holds>
const Slot* NameTableFind(const NameTable<Slot>& table, uint64_t hash, Holds&& holds) {
  if (table.slots.empty()) return nullptr;
  const size_t mask = table.slots.size() - 1;
  for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
    const Slot& slot = table.slots[at];
    if (!slot.InUse()) return nullptr;
    if (holds(slot)) return &slot;
  }
}

template <typename Slot, typename Holds>
Slot* NameTableFind(NameTable<Slot>* table, uint64_t hash, Holds&& holds) {
  return const_cast<Slot*>(NameTableFind(std::as_const(*table), hash, holds));
}

// Doubles the slot array (or makes the first one) and puts every name in its
// new place.
template <typename Slot, typename Rehash>
void NameTableGrow(NameTable<Slot>* table, Rehash&& rehash) {
  const size_t size = table->slots.empty() ? kNameTableFirstSize : table->slots.size() * 2;
  name_table_detail::Resize(table, size, rehash);
}

// Grows the table at once to the size at which `names` names fill at most
// half of it, so that adding up to that many moves nothing.
template <typename Slot, typename Rehash>
void NameTableReserve(NameTable<Slot>* table, size_t names, Rehash&& rehash) {
  size_t size = table->slots.empty() ? kNameTableFirstSize : table->slots.size();
  while (names * 2 > size) size *= 2;
  if (size != table->slots.size()) name_table_detail::Resize(table, size, rehash);
}

// The slot of a name being added or updated: the slot that holds it already
// (*added false), or else the empty slot where it belongs (*added true), which
// is counted in `used` at once and which the caller must fill. Grows the table
// first when one more name would fill more than half of it.
template <typename Slot, typename Holds, typename Rehash>
Slot* NameTableInsert(NameTable<Slot>* table, uint64_t hash, Holds&& holds, Rehash&& rehash,
                      bool* added) {
  if ((table->used + 1) * 2 > table->slots.size()) NameTableGrow(table, rehash);
  Slot& slot = table->slots[name_table_detail::Probe(table->slots, hash, holds)];
  *added = !slot.InUse();
  if (*added) ++table->used;
  return &slot;
}

// Starts fetching the slot a probe for `hash` reads first, so that a lookup a
// little later does not wait for the memory. Changes nothing.
template <typename Slot>
void NameTablePrefetch(const NameTable<Slot>& table, uint64_t hash) {
  if (table.slots.empty()) return;
  __builtin_prefetch(&table.slots[static_cast<size_t>(hash) & (table.slots.size() - 1)]);
}
