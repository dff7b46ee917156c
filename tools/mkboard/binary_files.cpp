/*
 * Builds the bytes of the board's two binary layout files from a plan and a layout: the conference
 * file, a two-byte record size followed by one fixed-size record per conference, and the DIR.LST
 * of one conference, one record per DIR file. Paths in both go through FieldPath with the field's
 * width, so a Linux path too long for its field is written relative to the board's folder.
 */
#include "mkboard/binary_files.h"

#include "mkboard/text_util.h"

namespace {

// Copies `text` into `record` at `offset`; the rest of the field stays zero
// (a text field keeps its last byte for the terminating zero).
void PutText(std::string* record, size_t offset, size_t width, const std::string& text) {
  // Text shorter than the field is copied whole; longer text is cut to width - 1, so the last byte
  // stays zero. With width 14, a 20-character name puts 13 bytes and byte 13 stays zero.
  const size_t length = text.size() < width ? text.size() : width - 1;
  record->replace(offset, length, text, 0, length);
}

}  // namespace

std::string ConferenceFileBytes(const BoardPlan& plan, const BoardLayout& layout, int record_size) {
  const size_t size = static_cast<size_t>(record_size);
  std::string out;
  // The record size goes out least significant byte first, so 512 becomes 0x00 then 0x02.
  out.push_back(static_cast<char>(record_size & 0xFF));
  out.push_back(static_cast<char>((record_size >> 8) & 0xFF));
  for (const Conference& conference : plan.conferences) {
    std::string record(size, '\0');
    PutText(&record, kConferenceNameOffset, kConferenceNameWidth, conference.name);
    // A few small settings between the fields: public flag, security
    // levels, message counts.
    record[14] = 1;
    record[16] = static_cast<char>(conference.number == 0 ? 0 : 10);
    record[18] = static_cast<char>(conference.number % 3);
    record[150] = 1;
    record[152] = static_cast<char>(20 + conference.number);
    PutText(&record, kUploadDirOffset, kUploadDirWidth,
            FieldPath(layout, plan.dir_files[static_cast<size_t>(conference.upload_dir)].location,
                      kUploadDirWidth - 1));
    // Only the low seven bits of the count are kept, so 130 DIR files would be written as 2.
    record[190] = static_cast<char>(conference.dir_files.size() & 0x7F);
    record[200] = 1;
    PutText(&record, kDirListOffset, kDirListWidth,
            FieldPath(layout, DirListLocation(conference), kDirListWidth - 1));
    record[478] = 2;
    out += record;
  }
  return out;
}

std::string DirListBytes(const BoardPlan& plan, const BoardLayout& layout,
                         const Conference& conference) {
  std::string out;
  for (int index : conference.dir_files) {
    const DirFile& dir = plan.dir_files[static_cast<size_t>(index)];
    const Location& folder = plan.folders[static_cast<size_t>(dir.home_folder)].location;
    // Blank-padded widths 30 + 30 + 35 plus the sort byte make 96, and the substr below keeps each
    // record at no more than that; the sort byte is 1 for a by-name DIR file, 0 otherwise.
    std::string record = PadRight(FieldPath(layout, dir.location, kDirPathWidth), kDirPathWidth);
    record += PadRight(FieldPath(layout, folder, kDirFolderWidth), kDirFolderWidth);
    record += PadRight(dir.topic, kDirTopicWidth);
    record.push_back(static_cast<char>(dir.by_name ? 1 : 0));
    out += record.substr(0, kDirListRecordSize);
  }
  return out;
}
