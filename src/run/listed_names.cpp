/*
 * Keeps each listing-block name once in a name table and counts the names met in a second DIR
 * file. Each slot remembers only the last DIR file its name was seen in, so a repeat in the same
 * DIR file adds nothing to the count.
 */
#include "run/listed_names.h"

#include <cstring>

#include "base/name_hash.h"

namespace {

constexpr size_t kNameMax = sizeof(ListedNameSlot::name);

std::string_view NameOf(const ListedNameSlot& slot) {
  return std::string_view(slot.name, slot.length);
}

uint64_t RehashSlot(const ListedNameSlot& slot) {
  return ShortNameHash(NameOf(slot));
}

}  // namespace

void NoteListedName(ListedNames* names, std::string_view name, uint32_t dir_file) {
  // The name is cut before it is hashed, compared and stored, so "ABCDEFGH.ZIPX" and
  // "ABCDEFGH.ZIPY" both become "ABCDEFGH.ZIP" and share one slot.
  name = name.substr(0, kNameMax);
  auto holds = [name](const ListedNameSlot& slot) {
    // An empty name may have no data at all: nothing to compare.
    return slot.length == name.size() &&
           (name.empty() || std::memcmp(slot.name, name.data(), name.size()) == 0);
  };
  bool added = false;
  ListedNameSlot* slot =
      NameTableInsert(&names->table, ShortNameHash(name), holds, RehashSlot, &added);
  if (added) {
    if (!name.empty()) std::memcpy(slot->name, name.data(), name.size());
    slot->length = static_cast<uint8_t>(name.size());
    slot->used = true;
    slot->last_dir_file = dir_file;
    return;
  }
  // Same DIR file as last time, for example the same file read again: nothing changes.
  if (slot->last_dir_file == dir_file) return;
  slot->last_dir_file = dir_file;
  // A name is counted once, however many further DIR files list it.
  if (!slot->in_several) {
    slot->in_several = true;
    ++names->in_several;
  }
}

void PrefetchListedName(const ListedNames& names, std::string_view name) {
  NameTablePrefetch(names.table, ShortNameHash(name.substr(0, kNameMax)));
}
