#include "run/listed_names.h"

#include <cstring>
#include <utility>

#include "base/name_hash.h"

namespace {

constexpr size_t kNameMax = sizeof(ListedNameSlot::name);
constexpr size_t kFirstTableSize = 1024;

bool Holds(const ListedNameSlot& slot, std::string_view name) {
  return slot.length == name.size() &&
         (name.empty() || std::memcmp(slot.name, name.data(), name.size()) == 0);
}

// The slot holding `name`, or the empty slot where it belongs.
ListedNameSlot* FindSlot(std::vector<ListedNameSlot>* slots, std::string_view name) {
  const size_t mask = slots->size() - 1;
  size_t at = static_cast<size_t>(ShortNameHash(name)) & mask;
  while (true) {
    ListedNameSlot& slot = (*slots)[at];
    if (!slot.used || Holds(slot, name)) return &slot;
    at = (at + 1) & mask;
  }
}

void Grow(ListedNames* names) {
  std::vector<ListedNameSlot> old = std::move(names->slots);
  names->slots.assign(old.empty() ? kFirstTableSize : old.size() * 2, ListedNameSlot{});
  for (const ListedNameSlot& slot : old) {
    if (slot.used) *FindSlot(&names->slots, std::string_view(slot.name, slot.length)) = slot;
  }
}

}  // namespace

void NoteListedName(ListedNames* names, std::string_view name, uint32_t dir_file) {
  name = name.substr(0, kNameMax);
  // At most half full, so that probes stay short.
  if ((names->used + 1) * 2 > names->slots.size()) Grow(names);
  ListedNameSlot* slot = FindSlot(&names->slots, name);
  if (!slot->used) {
    if (!name.empty()) std::memcpy(slot->name, name.data(), name.size());
    slot->length = static_cast<uint8_t>(name.size());
    slot->used = true;
    slot->last_dir_file = dir_file;
    ++names->used;
    return;
  }
  if (slot->last_dir_file == dir_file) return;
  slot->last_dir_file = dir_file;
  if (!slot->in_several) {
    slot->in_several = true;
    ++names->in_several;
  }
}

void PrefetchListedName(const ListedNames& names, std::string_view name) {
  if (names.slots.empty()) return;
  name = name.substr(0, kNameMax);
  const size_t mask = names.slots.size() - 1;
  __builtin_prefetch(&names.slots[static_cast<size_t>(ShortNameHash(name)) & mask]);
}
