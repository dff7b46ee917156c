#include "mkboard/board_plan.h"

#include <algorithm>
#include <unordered_set>

#include "mkboard/rng.h"
#include "mkboard/word_lists.h"

namespace {

// An upload date: most in the 1990s, some in the 2000s, a few later, and
// none later than three days before today.
CivilDate RandomFileDate(Rng* rng, const CivilDate& today) {
  const int64_t last = DayNumber(today) - 3;
  int64_t lo = DayNumber(CivilDate{1991, 1, 1});
  int64_t hi = DayNumber(CivilDate{1999, 12, 31});
  const double era = RandUnit(rng);
  if (era >= 0.6 && era < 0.85) {
    lo = DayNumber(CivilDate{2000, 1, 1});
    hi = DayNumber(CivilDate{2009, 12, 31});
  } else if (era >= 0.85) {
    lo = DayNumber(CivilDate{2010, 1, 1});
    hi = last;
  }
  hi = std::min(hi, last);
  lo = std::min(lo, hi);
  return DateOfDay(RandRange(rng, lo, hi));
}

// A name not yet in `taken`, which it joins.
std::string FreshName(Rng* rng, std::unordered_set<std::string>* taken) {
  for (;;) {
    std::string name = MakeFileName(rng);
    if (taken->insert(name).second) return name;
  }
}

BoardFile MakeBoardFile(Rng* rng, std::unordered_set<std::string>* taken, int folder,
                        const CivilDate& today) {
  BoardFile file;
  file.name = FreshName(rng, taken);
  file.folder = folder;
  file.date = RandomFileDate(rng, today);
  file.size = MakeFileSize(rng, file.name);
  file.tiny = Chance(rng, 2);
  file.description = MakeDescription(rng, 45);
  const double more = RandUnit(rng);
  const int lines = more < 0.40 ? 0 : more < 0.75 ? 1 : more < 0.92 ? 2 : 3;
  for (int i = 0; i < lines; ++i) file.more_lines.push_back(MakeMoreLine(rng, 45));
  return file;
}

// A count of an earlier run's tag: mostly small, a few large.
int OldTagCount(Rng* rng) {
  const double u = RandUnit(rng);
  if (u < 0.6) return static_cast<int>(RandRange(rng, 1, 9));
  if (u < 0.9) return static_cast<int>(RandRange(rng, 10, 99));
  return static_cast<int>(RandRange(rng, 100, 1500));
}

// Sorts a DIR file's listings as the board keeps them.
void SortListings(const BoardPlan& plan, DirFile* dir) {
  const std::vector<BoardFile>& files = plan.files;
  if (dir->by_name) {
    std::stable_sort(
        dir->listings.begin(), dir->listings.end(), [&files](const Listing& a, const Listing& b) {
          return files[static_cast<size_t>(a.file)].name < files[static_cast<size_t>(b.file)].name;
        });
  } else {
    std::stable_sort(dir->listings.begin(), dir->listings.end(),
                     [&files](const Listing& a, const Listing& b) {
                       const BoardFile& fa = files[static_cast<size_t>(a.file)];
                       const BoardFile& fb = files[static_cast<size_t>(b.file)];
                       const int64_t da = DayNumber(fa.date);
                       const int64_t db = DayNumber(fb.date);
                       if (da != db) return da < db;
                       return fa.name < fb.name;
                     });
  }
}

}  // namespace

Location DirListLocation(const Conference& conference) {
  return Child(conference.folder, "DIR.LST");
}

std::string DownloadFolderValue(const DownloadFolder& folder, const BoardLayout& layout) {
  std::string value = WrittenPath(layout, folder.location);
  if (folder.lower_case) {
    for (char& c : value) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
  }
  if (folder.trailing_backslash) value += "\\";
  return value;
}

BoardPlan BuildBoardPlan(const BoardOptions& options, const BoardLayout& layout) {
  Rng rng = MakeRng(options.seed);
  const bool dos = layout.style == PathStyle::kDos;
  BoardPlan plan;
  plan.board_name = MakeBoardName(&rng);
  plan.sysop = MakeCallerName(&rng);
  for (int i = 0; i < 60; ++i) plan.callers.push_back(MakeCallerName(&rng));

  plan.config_file = InBoard(layout, "QUIBO.CFG");
  plan.pcboard_dat = InBoard(layout, "PCBOARD.DAT");
  plan.conference_base = InBoard(layout, "CNAMES");
  plan.caller_log = InBoard(layout, "MAIN/CALLER");
  plan.download_log = InBoard(layout, "MAIN/DOWNLOAD.TXT");
  plan.database = InBoard(layout, "QUIBO.DB");
  plan.bulletin = InBoard(layout, "GEN/HOTFILES");
  plan.recent_bulletin = InBoard(layout, "GEN/RECENT");
  plan.web_page = InBoard(layout, "GEN/DOWNLOADS.HTM");
  plan.dir_header = InBoard(layout, "GEN/DIRHEAD");

  // Download folders at the root of drive C:. On a DOS board some host
  // folders differ from the board's spelling in letter case only.
  for (int i = 1; i <= options.folders; ++i) {
    const std::string name = "FILES" + std::to_string(i);
    std::string host = name;
    if (dos && i % 3 == 2) host = "files" + std::to_string(i);
    if (dos && i % 3 == 0) host = "Files" + std::to_string(i);
    DownloadFolder folder;
    folder.location = DriveFile(name, host);
    folder.trailing_backslash = i % 2 == 0;
    folder.lower_case = dos && i % 4 == 3;
    plan.folders.push_back(folder);
  }

  // Conferences, each with its folder for the directory list and DIR files.
  for (int c = 0; c < options.conferences; ++c) {
    Conference conference;
    conference.number = c;
    conference.name = ConferenceName(c);
    const std::string folder = c == 0 ? "MAIN" : "CONF" + std::to_string(c);
    conference.folder = InBoard(layout, folder);
    if (dos && c == 2) conference.folder.host_rel = InBoard(layout, "Conf2").host_rel;
    plan.conferences.push_back(conference);
  }

  // The DIR files of the directory lists, spread over the conferences, then
  // one upload DIR file per conference.
  std::vector<int> dirs_per_conference(static_cast<size_t>(options.conferences), 0);
  std::vector<std::vector<int>> regular_by_home(static_cast<size_t>(options.folders));
  std::vector<int> regular;
  for (int j = 0; j < options.dirs; ++j) {
    const int c = j % options.conferences;
    Conference& conference = plan.conferences[static_cast<size_t>(c)];
    const int number = ++dirs_per_conference[static_cast<size_t>(c)];
    DirFile dir;
    dir.conference = c;
    dir.location = Child(conference.folder, "DIR" + std::to_string(number));
    dir.topic = DirectoryTopic(j);
    dir.home_folder = j % options.folders;
    dir.by_name = j % 3 != 1;
    dir.eof_mark = j % 4 == 2;
    dir.long_header = options.long_lines && j % 3 == 0;
    const int index = static_cast<int>(plan.dir_files.size());
    conference.dir_files.push_back(index);
    regular_by_home[static_cast<size_t>(dir.home_folder)].push_back(index);
    regular.push_back(index);
    plan.dir_files.push_back(dir);
  }
  std::vector<int> uploads;
  for (Conference& conference : plan.conferences) {
    DirFile dir;
    dir.conference = conference.number;
    dir.location = Child(conference.folder, "UPLOAD");
    dir.topic = CutAtWord(conference.name + " uploads", 35);
    dir.home_folder = options.folders - 1;
    dir.upload = true;
    dir.by_name = false;
    dir.eof_mark = conference.number % 2 == 1;
    conference.upload_dir = static_cast<int>(plan.dir_files.size());
    uploads.push_back(conference.upload_dir);
    plan.dir_files.push_back(dir);
  }

  // The files in the download folders.
  std::unordered_set<std::string> taken;
  for (int64_t i = 0; i < options.names; ++i) {
    const int folder = static_cast<int>(RandBelow(&rng, static_cast<uint64_t>(options.folders)));
    plan.files.push_back(MakeBoardFile(&rng, &taken, folder, options.today));
  }
  plan.disk_files = plan.files.size();

  // How the listings divide: files listed nowhere, listings of files in no
  // folder, and repeats of a file in a second DIR file.
  std::vector<int> order;
  for (size_t i = 0; i < plan.disk_files; ++i) order.push_back(static_cast<int>(i));
  Shuffle(&rng, &order);
  const size_t unlisted = plan.disk_files >= 2 ? std::max<size_t>(1, plan.disk_files / 12) : 0;
  plan.unlisted.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(unlisted));
  std::vector<int> listed(order.begin() + static_cast<std::ptrdiff_t>(unlisted), order.end());
  std::sort(plan.unlisted.begin(), plan.unlisted.end());

  const int64_t total = options.listings;
  int64_t phantoms = total >= 2 ? std::max<int64_t>(1, total / 30) : 0;
  int64_t repeats =
      plan.dir_files.size() >= 2 && total >= 4 ? std::max<int64_t>(1, total / 100) : 0;
  const int64_t base = total - phantoms - repeats;

  const size_t upload_count = uploads.size();
  auto pick_dir_for = [&](int folder) -> int {
    if (regular.empty() || Chance(&rng, 6)) {
      return uploads[static_cast<size_t>(RandBelow(&rng, upload_count))];
    }
    const std::vector<int>& home = regular_by_home[static_cast<size_t>(folder)];
    const std::vector<int>& pool = home.empty() ? regular : home;
    return pool[static_cast<size_t>(RandBelow(&rng, pool.size()))];
  };
  auto add_listing = [&](int dir_index, int file_index) {
    DirFile& dir = plan.dir_files[static_cast<size_t>(dir_index)];
    Listing listing;
    listing.file = file_index;
    const bool on_disk = static_cast<size_t>(file_index) < plan.disk_files;
    if (Chance(&rng, on_disk ? 20 : 30)) {
      listing.old_tag_count = OldTagCount(&rng);
      listing.tag_before_last =
          !plan.files[static_cast<size_t>(file_index)].more_lines.empty() && Chance(&rng, 15);
    }
    if (dir.upload) listing.uploader = PickText(&rng, plan.callers);
    dir.listings.push_back(listing);
  };

  // Each file once (each upload DIR file gets one of them when there are
  // enough), then again in a second DIR file when more listings are asked
  // for than there are files.
  std::vector<int> first_dir(plan.disk_files, -1);
  const bool seed_uploads = base >= static_cast<int64_t>(10 * upload_count);
  const size_t dir_count = plan.dir_files.size();
  for (int64_t i = 0; i < base && !listed.empty(); ++i) {
    const size_t position = static_cast<size_t>(i);
    const int file_index = listed[position % listed.size()];
    int& first = first_dir[static_cast<size_t>(file_index)];
    int dir_index = 0;
    if (seed_uploads && position < upload_count) {
      dir_index = uploads[position];
    } else {
      dir_index = pick_dir_for(plan.files[static_cast<size_t>(file_index)].folder);
      if (dir_index == first && dir_count >= 2) {
        dir_index = static_cast<int>(
            (static_cast<size_t>(dir_index) + 1 + RandBelow(&rng, dir_count - 1)) % dir_count);
      }
    }
    if (first < 0) first = dir_index;
    add_listing(dir_index, file_index);
  }
  for (int64_t i = 0; i < phantoms; ++i) {
    const int file_index = static_cast<int>(plan.files.size());
    plan.files.push_back(MakeBoardFile(&rng, &taken, -1, options.today));
    plan.not_on_disk.push_back(file_index);
    add_listing(pick_dir_for(static_cast<int>(RandBelow(&rng, plan.folders.size()))), file_index);
  }
  std::vector<int> filled;
  for (size_t d = 0; d < plan.dir_files.size(); ++d) {
    if (!plan.dir_files[d].listings.empty()) filled.push_back(static_cast<int>(d));
  }
  for (int64_t i = 0; i < repeats && !filled.empty(); ++i) {
    // A listing copied into a different DIR file.
    const int from = filled[static_cast<size_t>(RandBelow(&rng, filled.size()))];
    const std::vector<Listing>& source = plan.dir_files[static_cast<size_t>(from)].listings;
    const int file_index = source[static_cast<size_t>(RandBelow(&rng, source.size()))].file;
    int to = static_cast<int>(RandBelow(&rng, plan.dir_files.size() - 1));
    if (to >= from) ++to;
    add_listing(to, file_index);
  }
  for (size_t i = 0; i < plan.disk_files; ++i) {
    if (first_dir[i] >= 0) plan.listed_on_disk.push_back(static_cast<int>(i));
  }
  // A file meant to be listed that found no listing (few listings asked for)
  // joins the unlisted ones, so every on-disk file is in exactly one list.
  for (int file_index : listed) {
    if (first_dir[static_cast<size_t>(file_index)] < 0) plan.unlisted.push_back(file_index);
  }
  std::sort(plan.unlisted.begin(), plan.unlisted.end());

  // A few listings carry a description line over 100 characters.
  if (options.long_lines) {
    int64_t count = 0;
    for (DirFile& dir : plan.dir_files) {
      for (Listing& listing : dir.listings) {
        if (count % 30 == 0) listing.long_line = true;
        ++count;
      }
    }
  }
  for (DirFile& dir : plan.dir_files) SortListings(plan, &dir);

  // Names that only the download log knows: files that have left the board.
  const size_t gone = std::max<size_t>(3, plan.disk_files / 20);
  for (size_t i = 0; i < gone; ++i) plan.gone_names.push_back(FreshName(&rng, &taken));
  return plan;
}

std::string CheckPlanFits(const BoardPlan& plan, const BoardLayout& layout) {
  std::string error;
  // Paths in the configuration file, on the command line and in PCBOARD.DAT
  // may have any length; the board name and the fields of the binary files
  // keep their widths. A Linux path too long for a field of a binary file is
  // written relative to the board's folder (FieldPath).
  CheckFits(plan.board_name, 80, "the board name line of PCBOARD.DAT", &error);
  // Text fields of the conference record keep a terminating zero byte.
  for (const Conference& conference : plan.conferences) {
    CheckFits(conference.name, 13, "the conference name field (14 bytes with its zero)", &error);
    const Location& upload = plan.dir_files[static_cast<size_t>(conference.upload_dir)].location;
    CheckFits(FieldPath(layout, upload, 28), 28,
              "the upload DIR field of the conference record (29 bytes with its zero)", &error);
    CheckFits(FieldPath(layout, DirListLocation(conference), 32), 32,
              "the directory-list field of the conference record (33 bytes with its zero)", &error);
  }
  for (const DirFile& dir : plan.dir_files) {
    if (dir.upload) continue;
    CheckFits(FieldPath(layout, dir.location, 30), 30, "the DIR file field of DIR.LST", &error);
    const Location& folder = plan.folders[static_cast<size_t>(dir.home_folder)].location;
    CheckFits(FieldPath(layout, folder, 30), 30, "the folder field of DIR.LST", &error);
    CheckFits(dir.topic, 35, "the description field of DIR.LST", &error);
  }
  return error;
}
