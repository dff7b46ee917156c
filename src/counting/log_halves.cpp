#include "counting/log_halves.h"

#include <algorithm>
#include <cstring>

#include "base/name_hash.h"
#include "counting/disk_files.h"
#include "counting/download_pass.h"

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kLineMax = 80;

}  // namespace

MemoryLogReader::MemoryLogReader(std::string_view bytes)
    : pos_(bytes.data()),
      end_(bytes.data() + bytes.size()),
      has_mark_(!bytes.empty() && std::memchr(bytes.data(), kCtrlZ, bytes.size()) != nullptr) {}

bool MemoryLogReader::Next(std::string_view* line) {
  if (pos_ >= end_) return false;
  if (*pos_ == kCtrlZ) {
    ended_early_ = true;
    return false;
  }
  const size_t left = static_cast<size_t>(end_ - pos_);
  const char* stop = static_cast<const char*>(std::memchr(pos_, '\n', left));
  if (stop == nullptr) stop = end_;
  if (has_mark_) {
    const char* mark =
        static_cast<const char*>(std::memchr(pos_, kCtrlZ, static_cast<size_t>(stop - pos_)));
    if (mark != nullptr) stop = mark;
  }
  const bool ended = stop < end_;
  const bool line_feed = ended && *stop == '\n';
  const size_t length = static_cast<size_t>(stop - pos_);
  const char* cr = static_cast<const char*>(std::memchr(pos_, '\r', length));
  bool had_text = false;
  if (cr == nullptr || cr == stop - 1) {
    // The usual line: no carriage return, or one just before the line feed.
    const size_t kept = static_cast<size_t>((cr == nullptr ? stop : cr) - pos_);
    had_text = kept > 0;
    *line = std::string_view(pos_, std::min(kept, kLineMax));
  } else {
    scratch_.clear();
    for (const char* p = pos_; p < stop; ++p) {
      if (*p == '\r') continue;
      had_text = true;
      if (scratch_.size() == kLineMax) break;
      scratch_.push_back(*p);
    }
    *line = scratch_;
  }
  pos_ = ended ? stop + 1 : end_;
  if (!line_feed && !had_text) {
    ended_early_ = ended;
    return false;
  }
  return true;
}

size_t LogSplitPoint(std::string_view bytes) {
  const size_t middle = bytes.size() / 2;
  const size_t line_feed = bytes.find('\n', middle == 0 ? 0 : middle - 1);
  return line_feed == std::string_view::npos ? bytes.size() : line_feed + 1;
}

HalfCounter::HalfCounter(std::string_view bytes, const RecentWindowBounds& window, HalfTally* tally)
    : reader_(bytes), window_(window), tally_(tally) {}

HalfName* HalfCounter::Find(std::string_view name, uint64_t hash) {
  HalfTally& t = *tally_;
  auto holds = [&](const NameIndexSlot& slot) {
    if (slot.tag != NameHashTag(hash)) return false;
    const HalfName& n = t.names[slot.position - 1];
    return n.name_length == name.size() &&
           (name.empty() || std::memcmp(n.name, name.data(), name.size()) == 0);
  };
  auto rehash = [&](const NameIndexSlot& slot) {
    return ShortNameHash(t.names[slot.position - 1].Name());
  };
  bool added = false;
  NameIndexSlot* slot = NameTableInsert(&t.index, hash, holds, rehash, &added);
  if (!added) return &t.names[slot->position - 1];
  HalfName& n = t.names.emplace_back();  // all zero
  if (!name.empty()) std::memcpy(n.name, name.data(), name.size());
  n.name_length = static_cast<uint8_t>(name.size());
  slot->tag = NameHashTag(hash);
  slot->position = static_cast<uint32_t>(t.names.size());
  if (window_.on) t.months.resize(t.months.size() + kRecentMonths, 0);
  return &n;
}

bool HalfCounter::Step() {
  std::string_view line;
  if (!reader_.Next(&line)) {
    tally_->ended_early = reader_.EndedEarly();
    return false;
  }
  ++tally_->lines;
  const LogLineFields fields = SplitLogLine(line);
  const std::string_view name = fields.name.substr(0, 12);
  const std::string_view date = fields.date.substr(0, 16);
  const std::string_view time = fields.time.substr(0, 5);
  HalfName* n = Find(name, ShortNameHash(name));
  if (!date.empty()) std::memcpy(n->date, date.data(), date.size());
  n->date_length = static_cast<uint8_t>(date.size());
  if (!time.empty()) std::memcpy(n->time, time.data(), time.size());
  n->time_length = static_cast<uint8_t>(time.size());
  if (LogLineCount(fields.first) == 0) return true;
  if (n->downloads < UINT32_MAX) ++n->downloads;
  if (window_.on) {
    const int day = LogDayOf(date, &days_);
    const int slot = RecentMonthSlot(window_, day);
    const size_t at = static_cast<size_t>(n - tally_->names.data());
    if (slot >= 0) ++tally_->months[at * kRecentMonths + static_cast<size_t>(slot)];
    if (InRecentWindow(window_, day) && n->recent < UINT32_MAX) ++n->recent;
  }
  return true;
}

std::vector<DiskFileEntry*> DatesToRead(const HalfTally& first, const HalfTally& second) {
  std::vector<DiskFileEntry*> entries;
  for (const HalfTally* t : {&first, &second}) {
    for (const HalfName& n : t->names) {
      if (DiskFileEntry* entry = DiskFileToDate(n.Name())) entries.push_back(entry);
    }
  }
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  return entries;
}

namespace {

HalfName* FindInHalf(HalfTally* t, std::string_view name) {
  const uint64_t hash = ShortNameHash(name);
  NameIndexSlot* slot = NameTableFind(&t->index, hash, [&](const NameIndexSlot& s) {
    return s.tag == NameHashTag(hash) && t->names[s.position - 1].Name() == name;
  });
  return slot == nullptr ? nullptr : &t->names[slot->position - 1];
}

NameTotals TotalsOf(const HalfName& n, const HalfTally& t) {
  NameTotals totals;
  totals.name = n.Name();
  totals.date = std::string_view(n.date, n.date_length);
  totals.time = std::string_view(n.time, n.time_length);
  totals.downloads = n.downloads;
  totals.recent = n.recent;
  if (!t.months.empty()) {
    totals.months = &t.months[static_cast<size_t>(&n - t.names.data()) * kRecentMonths];
  }
  return totals;
}

}  // namespace

void AddHalvesToStore(const HalfTally& first, HalfTally* second) {
  uint32_t months[kRecentMonths];
  for (const HalfName& a : first.names) {
    NameTotals totals = TotalsOf(a, first);
    HalfName* b = second->names.empty() ? nullptr : FindInHalf(second, a.Name());
    if (b != nullptr) {
      b->taken = 1;
      const NameTotals later = TotalsOf(*b, *second);
      totals.date = later.date;
      totals.time = later.time;
      totals.downloads += later.downloads;
      totals.recent += later.recent;
      if (totals.months != nullptr || later.months != nullptr) {
        for (int i = 0; i < kRecentMonths; ++i) {
          months[i] = (totals.months != nullptr ? totals.months[i] : 0) +
                      (later.months != nullptr ? later.months[i] : 0);
        }
        totals.months = months;
      }
    }
    AddDownloadTotals(totals);
  }
  for (const HalfName& b : second->names) {
    if (b.taken == 0) AddDownloadTotals(TotalsOf(b, *second));
  }
}
