/*
 * Turns a finished BoardPlan into files under the layout's output folder, and builds the shell
 * line that runs the program on the board. WriteBoard creates every folder first, then writes the
 * layout files, DIR lists and DIR files, the logs, the empty database and the download folders'
 * contents. It stops at the first failure, with the error text from the file helpers. The
 * configuration file is written last, and its time may then be set to yesterday or today.
 * RunCommandLine and DriveMappingLine only format text and touch no files.
 */
#include "mkboard/board_writer.h"

#include <ctime>

#include "mkboard/binary_files.h"
#include "mkboard/dir_file_writer.h"
#include "mkboard/download_log.h"
#include "mkboard/file_output.h"
#include "mkboard/text_files.h"

namespace {

// `text` as one shell word.
std::string ShellWord(const std::string& text) {
  // An empty text starts as not plain, so it is quoted and comes out as two quotes, which the
  // shell reads as one empty word.
  bool plain = !text.empty();
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '_' || c == '-' || c == '=';
    plain = plain && ok;
  }
  if (plain) return text;
  // Inside single quotes only the quote itself is special, so each quote becomes close-quote,
  // escaped quote, reopen: it's becomes 'it'\''s'. A path such as C:\PCB\QUIBO.CFG is quoted
  // because of its colon and backslashes.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The moment the configuration file is stamped with, on day `day`: the
// current time of day when the real date is used, noon for a given date.
int64_t StampMoment(int64_t day, bool real_clock) {
  int hour = 12;
  int minute = 0;
  // Only when the board's date is the real date does the stamp keep the current hour and minute;
  // otherwise the fixed noon makes the stamp the same whenever the tool runs.
  if (real_clock) {
    const time_t now = time(nullptr);
    struct tm parts {};
    localtime_r(&now, &parts);
    hour = parts.tm_hour;
    minute = parts.tm_min;
  }
  return LocalMoment(DateOfDay(day), hour, minute);
}

bool WriteDownloadFolders(const BoardPlan& plan, const BoardLayout& layout, std::string* error) {
  // Only files[0 .. disk_files-1] are on disk, so their folder index names a real download folder;
  // files that are only listed are skipped.
  for (size_t i = 0; i < plan.disk_files; ++i) {
    const BoardFile& file = plan.files[i];
    const Location path = Child(plan.folders[static_cast<size_t>(file.folder)].location, file.name);
    const std::string host = HostPath(layout, path);
    // A tiny file holds its own name and CR LF, every other file is empty, and each gets noon of
    // its upload date as its file time.
    if (!WriteWholeFile(host, file.tiny ? file.name + "\r\n" : std::string(), error)) return false;
    if (!SetFileTime(host, LocalMoment(file.date, 12, 0), error)) return false;
  }
  // Entries that a DOS directory search passes over: a subfolder and a long
  // name with blanks.
  const Location first = plan.folders.front().location;
  // Both extra entries go into the first download folder, so the plan must have at least one, and
  // both get this fixed moment as their time.
  const int64_t moment = LocalMoment(CivilDate{1996, 5, 1}, 12, 0);
  const std::string folder = HostPath(layout, Child(first, "OLD"));
  const std::string notes = HostPath(layout, Child(first, "Read Me First.txt"));
  return MakeFolders(folder, error) && SetFileTime(folder, moment, error) &&
         WriteWholeFile(notes, "notes\n", error) && SetFileTime(notes, moment, error);
}

}  // namespace

std::string DriveMappingLine(const BoardLayout& layout) {
  return "QUIBO_DRIVE_C=" + layout.out_dir;
}

// Linux boards take the host path as it is. DOS boards put the mapping before the program as an
// environment assignment, which is quoted only when the output folder has characters outside the
// plain set.
std::string RunCommandLine(const BoardPlan& plan, const BoardLayout& layout) {
  const std::string config = ShellWord(WrittenPath(layout, plan.config_file));
  if (layout.style == PathStyle::kLinux) return "quibo " + config;
  return ShellWord(DriveMappingLine(layout)) + " quibo " + config;
}

bool WriteBoard(const BoardPlan& plan, const BoardLayout& layout, const BoardOptions& options,
                std::string* error) {
  // Folders.
  if (!MakeFolders(layout.out_dir, error)) return false;
  // Folders come first so that every later file has its parent; a folder that already exists is
  // accepted.
  if (!MakeFolders(HostPath(layout, InBoard(layout, "GEN")), error)) return false;
  for (const Conference& conference : plan.conferences) {
    if (!MakeFolders(HostPath(layout, conference.folder), error)) return false;
  }
  for (const DownloadFolder& folder : plan.folders) {
    if (!MakeFolders(HostPath(layout, folder.location), error)) return false;
  }

  // The board's layout files.
  if (!WriteWholeFile(HostPath(layout, plan.pcboard_dat), PcboardDatText(plan, layout), error)) {
    return false;
  }
  // The binary conference file is the base location with the suffix appended, and its record size
  // comes from the options.
  if (!WriteWholeFile(HostPath(layout, plan.conference_base) + ".@@@",
                      ConferenceFileBytes(plan, layout, options.record_size), error)) {
    return false;
  }
  for (const Conference& conference : plan.conferences) {
    if (!WriteWholeFile(HostPath(layout, DirListLocation(conference)),
                        DirListBytes(plan, layout, conference), error)) {
      return false;
    }
  }
  for (size_t i = 0; i < plan.dir_files.size(); ++i) {
    if (!WriteWholeFile(HostPath(layout, plan.dir_files[i].location), DirFileText(plan, layout, i),
                        error)) {
      return false;
    }
  }
  if (!WriteWholeFile(HostPath(layout, plan.dir_header), DirHeaderText(plan), error)) return false;

  // Logs and the program's own files.
  if (!WriteWholeFile(HostPath(layout, plan.caller_log), CallerLogText(plan, options), error)) {
    return false;
  }
  if (!WriteWholeFile(HostPath(layout, plan.download_log), DownloadLogText(plan, options), error)) {
    return false;
  }
  // The database is written empty, and the truncating write means a rerun over an old board
  // replaces any database left there.
  if (!WriteWholeFile(HostPath(layout, plan.database), std::string(), error)) return false;
  if (!WriteDownloadFolders(plan, layout, error)) return false;
  // Only DOS-style boards get board.env, which holds the same mapping line that the run command
  // puts before the program.
  if (layout.style == PathStyle::kDos &&
      !WriteWholeFile(layout.out_dir + "/board.env", DriveMappingLine(layout) + "\n", error)) {
    return false;
  }

  // The configuration file last, with the date that decides the first run.
  const std::string config = HostPath(layout, plan.config_file);
  if (!WriteWholeFile(config, ConfigFileText(plan, layout, options), error)) return false;
  // This is true only when the chosen board date is the host's local date today.
  const bool real_clock = DayNumber(options.today) == DayNumber(LocalToday());
  const int64_t today = DayNumber(options.today);
  // Yesterday is one day number earlier, so month and year ends come out right. When neither
  // option value is set, the file keeps the time its write gave it.
  if (options.config_date == ConfigDate::kYesterday) {
    return SetFileTime(config, StampMoment(today - 1, real_clock), error);
  }
  if (options.config_date == ConfigDate::kToday) {
    return SetFileTime(config, StampMoment(today, real_clock), error);
  }
  return true;
}
