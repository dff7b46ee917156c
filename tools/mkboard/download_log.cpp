/*
 * Generates the download log's text from the plan, using its own random stream derived from the
 * seed. DownloadLogText first draws each entry's kind, caller and file name. Downloads come mostly
 * from a popularity table of listed on-disk files, with small shares of unlisted, missing, gone or
 * lower-case names. The entries may then be sorted by name, and only after that are rising times
 * given out, so a sorted log still has dates that go forward. Each line then draws its protocol,
 * error count, date style and speed in a fixed order, and reordering any draw changes the log for
 * a given seed.
 */
#include "mkboard/download_log.h"

#include <algorithm>

#include "mkboard/rng.h"
#include "mkboard/text_util.h"

namespace {

struct LogEntry {
  bool upload = false;
  std::string caller;
  std::string name;
};

// Picks file indices with weights 1/(rank+3): a few files are downloaded
// very often, most rarely. Only divisions, so every machine draws alike.
struct PopularityTable {
  std::vector<int> files;
  std::vector<double> cumulative;
};

// The shuffle decides which file gets which rank. With weights 1/3, 1/4, 1/5 and so on, the
// cumulative sums run 0.333, 0.583, 0.783, so the first-ranked file is picked a third more often
// than the second.
PopularityTable MakePopularity(Rng* rng, const std::vector<int>& files) {
  PopularityTable table;
  table.files = files;
  Shuffle(rng, &table.files);
  double sum = 0.0;
  for (size_t rank = 0; rank < table.files.size(); ++rank) {
    sum += 1.0 / static_cast<double>(rank + 3);
    table.cumulative.push_back(sum);
  }
  return table;
}

int PickPopular(Rng* rng, const PopularityTable& table) {
  // upper_bound finds the first sum above the target. A target equal to the total would land past
  // the end, which is why the index is clamped to the last file. The table must not be empty;
  // DownloadName checks this before calling.
  const double target = RandUnit(rng) * table.cumulative.back();
  const auto it = std::upper_bound(table.cumulative.begin(), table.cumulative.end(), target);
  size_t index = static_cast<size_t>(it - table.cumulative.begin());
  if (index >= table.files.size()) index = table.files.size() - 1;
  return table.files[index];
}

int PickAny(Rng* rng, const std::vector<int>& list) {
  return list[static_cast<size_t>(RandBelow(rng, list.size()))];
}

std::string LowerText(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

std::string DownloadName(Rng* rng, const BoardPlan& plan, const PopularityTable& popular) {
  const bool have_popular = !popular.files.empty();
  // One draw decides the case. From 0.88 to 0.92 it is an unlisted file, from 0.92 to 0.95 a
  // listed file that is on no disk, from 0.95 to 0.98 a gone name, and from 0.98 to 0.99 a popular
  // name in lower case; the rest is a popular name. When a list is empty, its share falls through
  // to a popular name, or to a gone name when there are no popular files.
  const double u = RandUnit(rng);
  if (u >= 0.88 && u < 0.92 && !plan.unlisted.empty()) {
    return plan.files[static_cast<size_t>(PickAny(rng, plan.unlisted))].name;
  }
  if (u >= 0.92 && u < 0.95 && !plan.not_on_disk.empty()) {
    return plan.files[static_cast<size_t>(PickAny(rng, plan.not_on_disk))].name;
  }
  if ((u >= 0.95 && u < 0.98) || !have_popular) {
    return PickText(rng, plan.gone_names);
  }
  const std::string& name = plan.files[static_cast<size_t>(PickPopular(rng, popular))].name;
  if (u >= 0.98 && u < 0.99) return LowerText(name);
  return name;
}

char ProtocolLetter(Rng* rng) {
  const double u = RandUnit(rng);
  if (u < 0.60) return 'Z';
  if (u < 0.70) return 'Y';
  if (u < 0.78) return 'G';
  if (u < 0.85) return 'X';
  if (u < 0.90) return 'O';
  if (u < 0.95) return 'K';
  return 'H';  // an external protocol
}

// The speed is drawn from the table for the transfer's era and then cut by up to a tenth: 2300
// becomes a value from 2070 to 2300.
std::string SpeedText(Rng* rng, int year, char protocol) {
  if (protocol == 'H') return "External";
  static const int kEarly[] = {110, 228, 230, 235, 960, 1150, 1400, 1650};
  static const int kMiddle[] = {1650, 2300, 3100, 3300, 3400, 4600, 5200};
  static const int kLate[] = {5200, 8700, 12000, 24000, 56000, 97000};
  int speed = 0;
  if (year <= 1995) {
    speed = kEarly[RandBelow(rng, sizeof(kEarly) / sizeof(kEarly[0]))];
  } else if (year <= 2000) {
    speed = kMiddle[RandBelow(rng, sizeof(kMiddle) / sizeof(kMiddle[0]))];
  } else {
    speed = kLate[RandBelow(rng, sizeof(kLate) / sizeof(kLate[0]))];
  }
  // Real transfers never hit the nominal rate exactly.
  speed -= static_cast<int>(RandBelow(rng, static_cast<uint64_t>(speed / 10 + 1)));
  return std::to_string(speed);
}

// Minutes since the epoch day 0 for a line number within a span, rising.
int64_t SpreadMinute(Rng* rng, int64_t first, int64_t span, size_t index, size_t count) {
  // Line index of count owns the slice from index/count to (index+1)/count of the span and lands
  // at a random point inside it, so the minutes rise line by line. With count 4 and a 1440-minute
  // span, index 1 falls 360 to 719 minutes after first.
  const double position = (static_cast<double>(index) + RandUnit(rng)) / static_cast<double>(count);
  return first + static_cast<int64_t>(position * static_cast<double>(span));
}

}  // namespace

std::string LogDateText(const CivilDate& date, int choice) {
  // Dates before 1998 use MM-DD-YY, and 1998 and 1999 use four-digit years. From 2000 to 2009, a
  // choice below 80 gives the fixed "19" and any other choice gives MM-DD-YY. From 2010 on, the
  // real four-digit year is written.
  if (date.year < 1998) return ShortDateText(date);
  if (date.year < 2000) return DateWithYearText(date, std::to_string(date.year));
  if (date.year < 2010) {
    // Boards of the 1990s put a fixed "19" before a two-digit year.
    if (choice < 80) return DateWithYearText(date, "19" + TwoDigits(date.year));
    return ShortDateText(date);
  }
  return DateWithYearText(date, std::to_string(date.year));
}

std::string DownloadLogText(const BoardPlan& plan, const BoardOptions& options) {
  Rng rng = MakeRng(options.seed ^ 0xD0DD10ADULL);
  const PopularityTable popular = MakePopularity(&rng, plan.listed_on_disk);
  const size_t count = static_cast<size_t>(options.log_lines);

  std::vector<LogEntry> entries(count);
  for (LogEntry& entry : entries) {
    // An upload may name any planned file, including those that are only listed.
    entry.upload = Chance(&rng, 6);
    entry.caller = PickText(&rng, plan.callers);
    if (entry.upload) {
      entry.name = plan.files[static_cast<size_t>(RandBelow(&rng, plan.files.size()))].name;
    } else {
      entry.name = DownloadName(&rng, plan, popular);
    }
  }
  // Sorting comes before the times are given out, and times follow the index, so grouped names
  // still get rising dates; stable_sort keeps equal names in the order they were drawn.
  if (options.sorted_log) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LogEntry& a, const LogEntry& b) { return a.name < b.name; });
  }

  // The timeline: most lines from the 1990s up to two days ago, then a few
  // yesterday and a few early today, so that an update run finds new lines.
  const int64_t today = DayNumber(options.today);
  // With 1000 lines, recent is 20: 980 older lines, 10 yesterday and 10 in today's first seven
  // hours. A single line becomes one line today, and zero lines give an empty log.
  const size_t recent = count < 2 ? count : std::max<size_t>(2, count / 50);
  const size_t older = count - recent;
  const size_t yesterday_lines = recent / 2;
  const size_t today_lines = recent - yesterday_lines;
  // The older lines start at the earlier of the fixed start day and 400 days before today, and
  // they end where yesterday begins.
  const int64_t first_day = std::min(DayNumber(CivilDate{1994, 3, 1}), today - 400);
  const int64_t old_first = first_day * 1440;
  const int64_t old_span = (today - 1) * 1440 - old_first;

  const size_t long_every = 97;
  std::string out;
  out.reserve(count * 60);
  for (size_t i = 0; i < count; ++i) {
    int64_t minute = 0;
    if (i < older) {
      minute = SpreadMinute(&rng, old_first, old_span, i, older);
    } else if (i < older + yesterday_lines) {
      minute = SpreadMinute(&rng, (today - 1) * 1440, 1440, i - older, yesterday_lines);
    } else {
      minute = SpreadMinute(&rng, today * 1440, 7 * 60, i - older - yesterday_lines, today_lines);
    }
    // Minutes are counted from day 0 of the day numbers, so the division gives the day number and
    // the remainder the minute of the day.
    const CivilDate date = DateOfDay(minute / 1440);
    const int of_day = static_cast<int>(minute % 1440);
    const LogEntry& entry = entries[i];
    const char protocol = ProtocolLetter(&rng);
    const int errors = Chance(&rng, 85) ? 0 : static_cast<int>(RandRange(&rng, 1, 5));
    std::string caller = entry.caller;
    const int choice = static_cast<int>(RandBelow(&rng, 100));
    const std::string speed = SpeedText(&rng, date.year, protocol);
    std::string line = entry.upload ? "(U)," : "(D),";
    const std::string rest = "," + LogDateText(date, choice) + "," + TwoDigits(of_day / 60) + ":" +
                             TwoDigits(of_day % 60) + "," + entry.name + "," +
                             std::string(1, protocol) + "," + std::to_string(errors) + "," + speed;
    // Every 97th line, starting at index 48, gets the long caller. The second phrase is added only
    // while the whole line stays within 84 characters.
    if (options.long_lines && i % long_every == long_every / 2) {
      // Some boards log the caller's city with the name.
      caller += " OF LITTLE ROCK ARKANSAS VIA THE TELNET GATEWAY";
      if (line.size() + caller.size() + rest.size() <= 84) caller += " OF NODE 12 AT THE LIBRARY";
    }
    line += caller;
    line += rest;
    AppendLine(&out, line);
  }
  return out;
}
