#include "bulletin/bulletin.h"

#include <functional>

#include "base/numbers.h"
#include "base/text.h"
#include "bbs/caller_log.h"
#include "console/console.h"
#include "counting/count_store.h"
#include "fileio/dos_file.h"
#include "fileio/runtime_error.h"
#include "fileio/text_file.h"
#include "host/host_file.h"
#include "run/end_run.h"
#include "run/run_state.h"

namespace {

constexpr size_t kCentreCut = 90;
constexpr size_t kCentreWidth = 86;
// The run-time library's code for a text-file write that did not store all
// its bytes.
constexpr int kDiskWriteError = 101;
// The code the text layer keeps when the DOS layer has already reported the
// failure on the console.
constexpr int kAlreadyReported = 65535;

constexpr std::string_view kHeading =
    "@X0DRank    FileName   Cnt  Rank    FileName   Cnt Rank    FileName    Cnt@X07";

// Stops the program when the bulletin's work file could not be created. The
// DOS layer has usually shown the failure already; the box then names the DOS
// error it met.
void StopOnCreateFailure(int code, const std::string& work_name) {
  if (code == 0) return;
  if (code == kAlreadyReported && DosLastError() != 0) code = DosLastError();
  RunTimeError(code, work_name);
}

// Shows on the screen that a cell has been written.
void ShowCellProgress() {
  GoToXY(2, 7);
  TextColor(11);
  ConsoleWrite("\rWriting out the Popular Files Report....");
}

// The work file this run has made and not yet renamed into place; empty
// when there is none.
std::string g_work_name;

// The bulletin's part of every end of a run: a work file not yet in place
// goes, so that an ended run leaves the earlier bulletin and nothing else.
void DiscardBulletinWork(int /*code*/) {
  if (g_work_name.empty()) return;
  HostDelete(g_work_name);
  g_work_name.clear();
}

// Writes the whole file into `work_name`, a new file whose identity goes to
// *id, leaving it closed. Returns only when every byte reached the disk;
// otherwise the program stops (and its end deletes the work file).
void WriteWorkFile(const std::string& work_name, HostFileId* id,
                   const std::function<void(TextFileRecord*)>& write) {
  TextFileRecord file;
  AssignShared(&file, work_name);
  TextRewriteWork(&file);
  StopOnCreateFailure(TextResult(&file), work_name);
  *id = file.work_id;
  g_work_name = work_name;
  RegisterEndStep(EndStepKind::kDiscardWork, DiscardBulletinWork);

  write(&file);

  const int sync_error = TextSync(&file);
  TextClose(&file);
  const int result = TextResult(&file);
  if (file.write_failed || sync_error != 0 || result != 0) {
    RunTimeError(file.write_failed ? kDiskWriteError
                 : sync_error != 0 ? sync_error
                                   : result,
                 work_name);
  }
}

}  // namespace

std::string CentredBulletinText(std::string_view text) {
  std::string cut = Cut(text, kCentreCut);
  if (cut.size() >= kCentreWidth) return cut;
  const size_t front = (kCentreWidth - cut.size()) / 2;
  const size_t back = kCentreWidth - cut.size() - front;
  return std::string(front, ' ') + cut + std::string(back, ' ');
}

std::string BulletinRating(int32_t over) {
  if (over <= 2) return "@X0B     ";
  if (over <= 6) return "@X0A   * ";
  if (over <= 12) return "@X0C  ** ";
  if (over <= 24) return "@X0E *** ";
  return "@X0F**** ";
}

std::string BulletinCellText(const CountNode& node, int16_t threshold) {
  // The difference is taken in 32 bits so that a count above 32767 keeps
  // its four stars instead of turning negative.
  const int32_t over = static_cast<int32_t>(node.Count) - threshold;
  return BulletinRating(over) + PadLeft(node.FileName, 12) + PadLeft(WordText(node.Count), 5);
}

std::vector<std::string> BulletinHeaderLines() {
  return {
      "\x1B[2J",
      CentredBulletinText("@X0AThis HOT FILES list was last updated on @X0F" + RunConfig.TodayText +
                          "@X0A at@X0F " + StartTimeText),
      CentredBulletinText("@X0Aand includes files downloaded (@X0F" + RunConfig.MinDownload +
                          "@X0A) times or more.@X07"),
      "",
      std::string(kHeading),
      "@X0F" + std::string(78, '\xDF') + "@X07",
  };
}

std::string BulletinClosingLine(bool omit_credit) {
  const std::string_view notice = omit_credit ? kBulletinShortNotice : kBulletinCreditNotice;
  return "@X0F\xFE " + VersionText + std::string(notice) + "@X07";
}

void WriteBulletinCells(TextFileRecord* file, const std::vector<const CountNode*>& nodes,
                        int16_t threshold, int* cell_number) {
  for (const CountNode* node : nodes) {
    if (node == nullptr || !node->OnDisk) continue;
    if (static_cast<int32_t>(node->Count) < static_cast<int32_t>(threshold)) continue;
    TextWrite(file, BulletinCellText(*node, threshold));
    ShowCellProgress();
    TextWrite(file, *cell_number % 3 == 0 ? "\r\n" : "  ");
    ++*cell_number;
  }
}

void WriteThroughWorkFile(const std::string& path,
                          const std::function<void(TextFileRecord*)>& write) {
  const std::string work_name = path + ".$$$";
  // A replaced file keeps the old one's owner; a new one gets its folder's,
  // so that a bulletin first written by root stays the board's.
  const bool is_new = !DosFileExists(path);
  HostFileId work_id;
  WriteWorkFile(work_name, &work_id, write);
  if (is_new) HostTakeFolderOwner(work_name);
  const int error = HostReplaceWork(work_name, path, work_id);
  if (error != 0) RunTimeError(error, path);
  g_work_name.clear();
}

void WriteHotFilesBulletin() {
  if (!RunConfig.BulletinPath.empty()) {
    const std::string& path = RunConfig.BulletinPath;
    int listed = 0;
    WriteThroughWorkFile(path, [&listed](TextFileRecord* file) {
      for (const std::string& line : BulletinHeaderLines()) TextWriteLine(file, line);
      int cell_number = 1;
      WriteBulletinCells(file, CountStoreInNameOrder(), DigitsValueShort(RunConfig.MinDownload),
                         &cell_number);
      TextWriteLine(file);
      TextWriteLine(file);
      TextWriteLine(file, BulletinClosingLine(RunConfig.OmitCredit));
      listed = cell_number - 1;
    });
    ConsoleLog(PreviewWording("Bulletin written: ", "Bulletin would be written: ") + path + ", " +
               std::to_string(listed) + " files listed");
  }
  WriteCallerLogLine("      Popular Files Bulletin Updated.");
}
