// The conference file (the conference file base name with ".@@@"): a 2-byte
// record size R (least significant byte first), then one record of R bytes
// per conference, conference 0 first. Of a record the first 548 bytes are
// read; the name (14 bytes at 0), the upload DIR file (29 bytes at 156) and
// the directory-list file (33 bytes at 482) are used.
#pragma once

#include <cstdint>
#include <string>

#include "bbs/board_layout.h"

constexpr int32_t kConferenceRecordBytes = 548;

// The path of the conference file: RunConfig.ConferenceFileBase + ".@@@".
std::string ConferenceFilePath();

// The number of the conference at DriverProgress.ConferenceIndex: the digits of its
// CONFS entry taken as an unsigned 16-bit number (an empty entry, or an index
// outside the list, gives 0).
uint16_t CurrentConferenceNumber();

// Reads the record of conference `number` from the conference file into
// *fields, each field without its trailing padding, through the retrying DOS
// operations: a missing file is no handle, and the two reads and the seek
// then each report a bad handle with their pause; bytes a read does not
// deliver (past the end of the file) count as zero, so a record that is not
// there gives empty fields. A stored record size below 515 bytes (too small
// for the directory-list field), or a conference file that is a FIFO or a
// device, stops the run with a message naming the file and exit code 92.
void ReadConferenceRecord(uint16_t number, ConferenceFields* fields);

// Reads the record of the conference at DriverProgress.ConferenceIndex into
// ConferenceInfo (ReadConferenceRecord). Answers true.
// A conference whose record names no directory-list file (a number past the
// end of the file, a missing file, an unused record) stops the run with a
// message naming the conference and the file, and exit code 92.
bool ReadConference();
