/*
 * Reads a byte range of the download log as lines and tallies, per file name, its downloads, its
 * downloads in the recent window, its per-month counts and the date and time of its last line. The
 * log can be cut into two halves at a line boundary with LogSplitPoint, each read by its own
 * LogRangeReader and counted into its own HalfTally by a HalfCounter. AddHalvesToStore then merges
 * the two tallies into the count store, and DatesToRead lists the disk-file entries of names still
 * to be dated. The only state shared between counters is the fail_after_names limit.
 */
#include "counting/log_halves.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "base/name_hash.h"
#include "counting/disk_files.h"
#include "counting/download_pass.h"
#include "host/host_file.h"

namespace {

// Ctrl-Z marks the end of the log's data: a line starting with it ends reading, and one inside a
// line ends that line.
constexpr char kCtrlZ = 0x1A;
// Lines are cut to their first 80 characters; any further characters are read and dropped.
constexpr size_t kLineMax = 80;

// HalfCounter::FailAfterNames: < 0 when off.
std::atomic<long> fail_after_names{-1};

}  // namespace

// The buffer holds at least one byte, so a size of 0 still gives a working reader.
LogRangeReader::LogRangeReader(int handle, int64_t begin, int64_t end, size_t buffer_size)
    : handle_(handle),
      next_(begin),
      end_(end),
      buffer_(new char[std::max<size_t>(buffer_size, 1)]),
      capacity_(std::max<size_t>(buffer_size, 1)) {}

// Moves the unread bytes to the front and reads more after them; false when
// nothing more came.
bool LogRangeReader::Refill() {
  if (at_end_) return false;
  char* base = buffer_.get();
  if (pos_ > 0) {
    std::memmove(base, base + pos_, fill_ - pos_);
    fill_ -= pos_;
    pos_ = 0;
  }
  const int64_t left = end_ - next_;
  const size_t room = capacity_ - fill_;
  // The read is capped at the free room, the bytes left in the range and 2^30, so the count fits
  // the int32_t the host read takes.
  const int32_t want =
      static_cast<int32_t>(std::min<int64_t>({static_cast<int64_t>(room), left, int64_t{1} << 30}));
  int32_t got = 0;
  if (want <= 0) {
    at_end_ = true;
    return false;
  }
  if (HostReadAt(handle_, next_, base + fill_, want, &got) != 0) {
    // The data ends at a failed read, as for the one-thread reader; what
    // lies after it is no part of the log.
    at_end_ = true;
    ended_early_ = true;
    return false;
  }
  if (got <= 0) {
    at_end_ = true;
    return false;
  }
  next_ += got;
  fill_ += static_cast<size_t>(got);
  // The whole buffer is rescanned because the moved bytes may already hold a mark; FindStop looks
  // for Ctrl-Z only while this is set.
  has_mark_ = std::memchr(base, kCtrlZ, fill_) != nullptr;
  return true;
}

// Where the line at pos_ ends in the buffer (its line feed or Ctrl-Z), or
// npos when the buffer holds no end of it.
size_t LogRangeReader::FindStop() const {
  const char* base = buffer_.get();
  const void* lf = std::memchr(base + pos_, '\n', fill_ - pos_);
  size_t stop =
      lf == nullptr ? std::string::npos : static_cast<size_t>(static_cast<const char*>(lf) - base);
  if (has_mark_) {
    const size_t to = stop == std::string::npos ? fill_ : stop;
    // Only the part before the line feed is searched, so a Ctrl-Z counts just when it comes before
    // the line feed.
    const void* mark = std::memchr(base + pos_, kCtrlZ, to - pos_);
    if (mark != nullptr) stop = static_cast<size_t>(static_cast<const char*>(mark) - base);
  }
  return stop;
}

// Adds the characters of [from, to) but carriage returns to the line being
// gathered in scratch_, up to its 80; *had_text tells whether any came.
void LogRangeReader::KeepText(const char* from, const char* to, bool* had_text) {
  for (const char* p = from; p < to; ++p) {
    if (*p == '\r') continue;
    *had_text = true;
    if (scratch_.size() < kLineMax) scratch_.push_back(*p);
  }
}

bool LogRangeReader::Next(std::string_view* line) {
  if (done_) return false;
  if (pos_ >= fill_ && !Refill()) {
    done_ = true;
    return false;
  }
  if (buffer_[pos_] == kCtrlZ) {
    ended_early_ = true;
    done_ = true;
    return false;
  }
  size_t stop = FindStop();
  // Refilling stops once the buffer holds nothing but this line (pos_ 0 and full); the line is
  // then longer than the buffer and takes the branch below.
  while (stop == std::string::npos && !at_end_ && (pos_ > 0 || fill_ < capacity_)) {
    Refill();
    stop = FindStop();
  }
  const char* base = buffer_.get();
  bool had_text = false;
  bool ended = false;
  if (stop != std::string::npos || at_end_) {
    // The whole line is in the buffer.
    ended = stop != std::string::npos;
    const size_t e = ended ? stop : fill_;
    const char* from = base + pos_;
    const char* to = base + e;
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', e - pos_));
    // For "ab\r\n", the carriage return sits at to - 1, so kept is 2 and the view points straight
    // into the buffer. Any other carriage return means copying the line without them into
    // scratch_.
    if (cr == nullptr || cr == to - 1) {
      // The usual line: no carriage return, or one just before its end.
      const size_t kept = static_cast<size_t>((cr == nullptr ? to : cr) - from);
      had_text = kept > 0;
      *line = std::string_view(from, std::min(kept, kLineMax));
    } else {
      scratch_.clear();
      KeepText(from, to, &had_text);
      *line = scratch_;
    }
    // Stepping past the stop also skips a Ctrl-Z that ended a line with text.
    pos_ = ended ? e + 1 : fill_;
  } else {
    // A line longer than the buffer: its first characters, the rest skipped.
    scratch_.clear();
    for (;;) {
      const size_t e = stop == std::string::npos ? fill_ : stop;
      KeepText(base + pos_, base + e, &had_text);
      if (stop != std::string::npos) {
        ended = true;
        pos_ = e + 1;
        break;
      }
      pos_ = fill_;
      if (!Refill()) break;
      base = buffer_.get();
      stop = FindStop();
    }
    *line = scratch_;
  }
  const bool line_feed = ended && buffer_[pos_ - 1] == '\n';
  // A line ended by a Ctrl-Z or by the end of the data, and without text, is no line: reading ends
  // there. An empty line ended by a line feed is still returned, as an empty view.
  if (!line_feed && !had_text) {
    ended_early_ = ended_early_ || ended;
    done_ = true;
    return false;
  }
  return true;
}

// Reading starts at near - 1 and the result is one past the first line feed found. With near 100
// and a line feed at byte 99, the split is exactly 100. If no line feed is found, or a read fails,
// the whole log stays in the first half.
int64_t LogSplitPoint(int handle, int64_t size, int64_t near) {
  char block[64 * 1024];
  for (int64_t at = std::max<int64_t>(near - 1, 0); at < size;) {
    int32_t got = 0;
    if (HostReadAt(handle, at, block, sizeof block, &got) != 0 || got <= 0) break;
    const void* lf = std::memchr(block, '\n', static_cast<size_t>(got));
    if (lf != nullptr) {
      return std::min(size, at + (static_cast<const char*>(lf) - block) + 1);
    }
    at += got;
  }
  return size;
}

HalfCounter::HalfCounter(LogRangeReader* reader, const RecentWindowBounds& window, HalfTally* tally,
                         size_t expected_names)
    : reader_(reader), window_(window), tally_(tally) {
  // Slot positions are one more than the name's index in names; both tables are sized ahead so
  // that inserting does not grow them midway.
  if (expected_names == 0) return;
  HalfTally& t = *tally_;
  t.names.reserve(expected_names);
  NameTableReserve(&t.index, expected_names, [&](const NameIndexSlot& slot) {
    return ShortNameHash(t.names[slot.position - 1].Name());
  });
  // Each name owns kRecentMonths counters in months, starting at its index times kRecentMonths, so
  // names and months grow together.
  if (window_.on) t.months.reserve(expected_names * kRecentMonths);
}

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
  const long limit = fail_after_names.load(std::memory_order_relaxed);
  // Once the tally holds the set number of names, adding a new one first calls the installed new
  // handler, as a failed allocation would.
  if (limit >= 0 && static_cast<long>(t.names.size()) >= limit &&
      NameTableFind(t.index, hash, holds) == nullptr) {
    if (std::new_handler handler = std::get_new_handler()) handler();
  }
  bool added = false;
  NameIndexSlot* slot = NameTableInsert(&t.index, hash, holds, rehash, &added);
  if (!added) return &t.names[slot->position - 1];
  // The entry starts zeroed, so its counters, its taken flag and any bytes past the name begin at
  // 0.
  HalfName& n = t.names.emplace_back();  // all zero
  if (!name.empty()) std::memcpy(n.name, name.data(), name.size());
  n.name_length = static_cast<uint8_t>(name.size());
  slot->tag = NameHashTag(hash);
  slot->position = static_cast<uint32_t>(t.names.size());
  if (window_.on) t.months.resize(t.months.size() + kRecentMonths, 0);
  return &n;
}

void HalfCounter::FailAfterNames(long n) {
  fail_after_names.store(n);
}

size_t HalfCounter::Step() {
  // The lines, copied (a reader's line lasts until its next one), split and
  // hashed; the index slot of each name fetched toward the cache.
  size_t n = 0;
  std::string_view line;
  while (n < kBatch && reader_->Next(&line)) {
    Pending& p = batch_[n++];
    if (!line.empty()) std::memcpy(p.text, line.data(), line.size());
    p.fields = SplitLogLine(std::string_view(p.text, line.size()));
    // The cuts to 12, 16 and 5 characters bound the fixed name, date and time fields that Count
    // copies into.
    p.fields.name = p.fields.name.substr(0, 12);
    p.fields.date = p.fields.date.substr(0, 16);
    p.fields.time = p.fields.time.substr(0, 5);
    p.hash = ShortNameHash(p.fields.name);
    const std::vector<NameIndexSlot>& slots = tally_->index.slots;
    // The mask only gives the slot index if the slot count is a power of two; the fetch just warms
    // the cache and changes no result.
    if (!slots.empty()) __builtin_prefetch(&slots[p.hash & (slots.size() - 1)]);
  }
  if (n == 0) {
    // The reader's early-end flag is copied to the tally only when a Step reads no line.
    tally_->ended_early = reader_->EndedEarly();
    return 0;
  }
  // The entry behind each first slot whose tag agrees: almost always the
  // name's.
  const std::vector<NameIndexSlot>& slots = tally_->index.slots;
  if (!slots.empty()) {
    for (size_t i = 0; i < n; ++i) {
      const NameIndexSlot& slot = slots[batch_[i].hash & (slots.size() - 1)];
      if (slot.InUse() && slot.tag == NameHashTag(batch_[i].hash)) {
        const char* entry = reinterpret_cast<const char*>(&tally_->names[slot.position - 1]);
        __builtin_prefetch(entry);
        __builtin_prefetch(entry + sizeof(HalfName) - 1);
      }
    }
  }
  for (size_t i = 0; i < n; ++i) Count(batch_[i]);
  tally_->lines += static_cast<long>(n);
  return n;
}

void HalfCounter::Count(const Pending& line) {
  const LogLineFields& f = line.fields;
  HalfName* n = Find(f.name, line.hash);
  // Every line overwrites the name's date and time, so the last line read for a name sets them.
  if (!f.date.empty()) std::memcpy(n->date, f.date.data(), f.date.size());
  n->date_length = static_cast<uint8_t>(f.date.size());
  if (!f.time.empty()) std::memcpy(n->time, f.time.data(), f.time.size());
  n->time_length = static_cast<uint8_t>(f.time.size());
  // A line whose count field gives 0 still updates the date and time, but adds no download.
  if (LogLineCount(f.first) == 0) return;
  // The counters saturate at UINT32_MAX instead of wrapping.
  if (n->downloads < UINT32_MAX) ++n->downloads;
  if (window_.on) {
    const int day = LogDayOf(f.date, &days_);
    const int slot = RecentMonthSlot(window_, day);
    const size_t at = static_cast<size_t>(n - tally_->names.data());
    if (slot >= 0) ++tally_->months[at * kRecentMonths + static_cast<size_t>(slot)];
    if (InRecentWindow(window_, day) && n->recent < UINT32_MAX) ++n->recent;
  }
}

namespace {

// Unlike Find, this only looks a name up: it never adds one and never checks the fail_after_names
// limit.
HalfName* FindInHalf(HalfTally* t, std::string_view name) {
  const uint64_t hash = ShortNameHash(name);
  NameIndexSlot* slot = NameTableFind(&t->index, hash, [&](const NameIndexSlot& s) {
    return s.tag == NameHashTag(hash) && t->names[s.position - 1].Name() == name;
  });
  return slot == nullptr ? nullptr : &t->names[slot->position - 1];
}

}  // namespace

bool HalfHolds(const HalfTally& tally, std::string_view name) {
  return FindInHalf(const_cast<HalfTally*>(&tally), name) != nullptr;
}

namespace {

NameTotals TotalsOf(const HalfName& n, const HalfTally& t) {
  NameTotals totals;
  totals.name = n.Name();
  totals.date = std::string_view(n.date, n.date_length);
  totals.time = std::string_view(n.time, n.time_length);
  totals.downloads = n.downloads;
  totals.recent = n.recent;
  if (!t.months.empty()) {
    // months points into the tally's own array and is null when the tally kept no months.
    totals.months = &t.months[static_cast<size_t>(&n - t.names.data()) * kRecentMonths];
  }
  return totals;
}

}  // namespace

namespace {

// Hints the tables a name is looked up in next: its slot in the other half,
// in the count store and in the download-file table.
void HintName(const HalfTally* other, std::string_view name) {
  const uint64_t hash = ShortNameHash(name);
  if (other != nullptr && !other->index.slots.empty()) {
    __builtin_prefetch(&other->index.slots[hash & (other->index.slots.size() - 1)]);
  }
  CountTotalsHint(hash);
  DiskFileHint(hash);
}

// Names are hinted eight entries before they are looked up, so their table slots can reach the
// cache in time.
constexpr size_t kHintDistance = 8;

}  // namespace

std::vector<DiskFileEntry*> DatesToRead(const HalfTally& names, const HalfTally* skip) {
  std::vector<DiskFileEntry*> entries;
  for (size_t i = 0; i < names.names.size(); ++i) {
    if (i + kHintDistance < names.names.size()) {
      HintName(skip, names.names[i + kHintDistance].Name());
    }
    const std::string_view name = names.names[i].Name();
    if (skip != nullptr && HalfHolds(*skip, name)) continue;
    if (DiskFileEntry* entry = DiskFileToDate(name)) entries.push_back(entry);
  }
  // The entries are sorted by address, so the same entry found twice ends up next to itself.
  std::sort(entries.begin(), entries.end());
  return entries;
}

void AddHalvesToStore(const HalfTally& first, HalfTally* second) {
  // Room for a node for every file of the download folders the log may name.
  ReserveCountStore(
      std::min(first.names.size() + second->names.size(), DiskFileList.entries.size()));
  // An empty second half is treated like no second half, so no lookups are made in it.
  const HalfTally* other = second->names.empty() ? nullptr : second;
  uint32_t months[kRecentMonths];
  for (size_t i = 0; i < first.names.size(); ++i) {
    if (i + kHintDistance < first.names.size()) {
      HintName(other, first.names[i + kHintDistance].Name());
    }
    const HalfName& a = first.names[i];
    NameTotals totals = TotalsOf(a, first);
    // For a name in both halves, the later half's date and time win and the counts add up. For
    // example, 3 downloads in the first half and 2 in the second give 5.
    HalfName* b = other == nullptr ? nullptr : FindInHalf(second, a.Name());
    if (b != nullptr) {
      // Marking the second half's entry keeps the loop below from adding that name a second time.
      b->taken = 1;
      const NameTotals later = TotalsOf(*b, *second);
      totals.date = later.date;
      totals.time = later.time;
      totals.downloads += later.downloads;
      totals.recent += later.recent;
      if (totals.months != nullptr || later.months != nullptr) {
        for (int m = 0; m < kRecentMonths; ++m) {
          months[m] = (totals.months != nullptr ? totals.months[m] : 0) +
                      (later.months != nullptr ? later.months[m] : 0);
        }
        // The summed months live in the local array, which is refilled for the next name.
        totals.months = months;
      }
    }
    AddDownloadTotals(totals);
  }
  for (size_t i = 0; i < second->names.size(); ++i) {
    if (i + kHintDistance < second->names.size()) {
      HintName(nullptr, second->names[i + kHintDistance].Name());
    }
    const HalfName& b = second->names[i];
    if (b.taken == 0) AddDownloadTotals(TotalsOf(b, *second));
  }
}
