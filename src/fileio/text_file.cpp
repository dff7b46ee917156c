/*
 * Implements buffered text files over a record whose behaviour comes from four function-pointer
 * driver operations. AssignShared or AssignStandard binds a record with Bind; every open then goes
 * through OpenText, which resets the buffer state and calls open_op, and the driver's open
 * installs inout_op, flush_op and close_op for the mode. TextWrite, TextFlush, TextEof and
 * TextClose act only through those operations, while the line readers refill the buffer themselves
 * with plain host reads. An error waits in the record's result (the first code wins) and makes
 * later reads and writes do nothing until TextResult clears it.
 */
#include "fileio/text_file.h"

#include <algorithm>
#include <cstring>

#include "fileio/dos_file.h"
#include "host/host_file.h"

namespace {

// Resets every field except result, create_work and work_id, so a code already waiting survives a
// new assign until TextResult fetches it.
void Bind(TextFileRecord* file, std::string_view name, TextDriverOp open_op) {
  file->handle = -1;
  file->mode = TextMode::kClosed;
  file->buffer_size = kTextOwnBufferSize;
  file->buffer = file->own_buffer;
  file->buffer_pos = 0;
  file->buffer_end = 0;
  file->open_op = open_op;
  file->inout_op = nullptr;
  file->flush_op = nullptr;
  file->close_op = nullptr;
  file->write_failed = false;
  file->read_failed = false;
  file->overwrite_left = 0;
  file->append_at_end = false;
  file->owed_empty_lines = 0;
  file->after_mark = false;
  file->name.assign(name);
}

// Sets the result code unless one is already waiting.
void SetResult(TextFileRecord* file, int code) {
  // Example: a write refused with 105 followed by a close failing with 103 leaves 105; a zero code
  // never changes anything.
  if (code != 0 && file->result == 0) file->result = code;
}

void OpenText(TextFileRecord* file, TextMode mode) {
  // TextClose always leaves the mode closed, so the check below then passes whenever an open_op is
  // bound.
  if (file->mode == TextMode::kInput || file->mode == TextMode::kOutput) TextClose(file);
  // Unassigned records and records with no open operation get 102.
  if (file->mode != TextMode::kClosed || file->open_op == nullptr) {
    SetResult(file, kTextNotAssigned);
    return;
  }
  // The mode is set before open_op because the driver chooses what to open by it; kInOut is turned
  // into kOutput by the driver.
  file->mode = mode;
  file->buffer_pos = 0;
  file->buffer_end = 0;
  file->write_failed = false;
  file->read_failed = false;
  file->overwrite_left = 0;
  file->append_at_end = false;
  file->owed_empty_lines = 0;
  file->after_mark = false;
  const int answer = file->open_op(file);
  if (answer != 0) {
    // Assigned directly, so the open's code replaces any code that was waiting.
    file->result = answer;
    file->mode = TextMode::kClosed;
    file->handle = -1;
  }
}

// --- The standard driver: the host directly, no retries, no messages -------

int StandardTextRead(TextFileRecord* file) {
  // A failed read counts as the end of the data and answers 0, so no result code is set; TextEof
  // then answers true.
  int32_t got = 0;
  if (HostRead(file->handle, file->buffer, file->buffer_size, &got) != 0) {
    got = 0;
    file->read_failed = true;
  }
  file->buffer_end = got;
  file->buffer_pos = 0;
  return 0;
}

int StandardTextWrite(TextFileRecord* file) {
  if (file->buffer_pos > 0) {
    int32_t written = 0;
    const int error = HostWrite(file->handle, file->buffer, file->buffer_pos, &written);
    // A short or failed write only marks write_failed; the buffer is emptied either way, so those
    // bytes are not retried.
    if (error != 0 || written != file->buffer_pos) file->write_failed = true;
  }
  file->buffer_pos = 0;
  file->buffer_end = 0;
  return 0;
}

// Nothing to do: TextWrite calls this after every write, so text stays in the buffer until it
// fills or is flushed or closed.
int StandardTextFlush(TextFileRecord*) {
  return 0;
}

int StandardTextClose(TextFileRecord* file) {
  HostClose(file->handle);
  file->buffer_pos = 0;
  file->buffer_end = 0;
  return 0;
}

// Places the pointer in front of a Ctrl-Z in the last 128-byte block, or at
// the end of the file.
int StandardSeekEofMark(int handle) {
  int64_t size = 0;
  int error = HostSeek(handle, 0, 2, &size);
  if (error != 0 || size == 0) return error;
  // Example: a 300-byte file gives (299 / 128) * 128 = 256, so the last 44 bytes are searched;
  // sizes 1 to 128 give block 0. An empty file stays at its end, 0.
  const int64_t block_start = (size - 1) / 128 * 128;
  char block[128];
  int32_t got = 0;
  int64_t position = 0;
  error = HostSeek(handle, block_start, 0, &position);
  if (error == 0) error = HostRead(handle, block, sizeof block, &got);
  // When the block cannot be read the pointer goes to the end of the file.
  if (error != 0) return HostSeek(handle, 0, 2, &position);
  const int64_t keep = EofMarkOffset(block, got);
  return HostSeek(handle, block_start + keep, 0, &position);
}

int StandardTextOpen(TextFileRecord* file) {
  file->flush_op = StandardTextFlush;
  file->close_op = StandardTextClose;
  const std::string name = TextName(*file);
  int handle = -1;
  int error = 0;
  switch (file->mode) {
    case TextMode::kInput:
      error = HostOpen(name, 0, &handle);
      file->inout_op = StandardTextRead;
      break;
    case TextMode::kOutput:
      error = file->create_work ? HostCreateWork(name, &handle, &file->work_id)
                                : HostCreate(name, &handle);
      file->inout_op = StandardTextWrite;
      break;
    // The append case: an existing file is opened and positioned in front of its end mark; a
    // missing file fails, as no create is tried.
    default:
      error = HostOpen(name, 2, &handle);
      if (error == 0) {
        error = StandardSeekEofMark(handle);
        if (error != 0) {
          HostClose(handle);
          handle = -1;
        }
      }
      file->mode = TextMode::kOutput;
      file->inout_op = StandardTextWrite;
      break;
  }
  // A name that is not a regular file is reported by RefuseNonRegularFile, and its answer becomes
  // the open's code.
  if (error == kDosNotRegularFile) error = RefuseNonRegularFile(name);
  file->handle = error == 0 ? handle : -1;
  file->buffer_pos = 0;
  file->buffer_end = 0;
  return error;
}

// --- Line reading -----------------------------------------------------------

// Refills the buffer with one plain read; false at the end of the data.
bool RefillPlain(TextFileRecord* file) {
  int32_t got = 0;
  if (HostRead(file->handle, file->buffer, file->buffer_size, &got) != 0) {
    got = 0;
    file->read_failed = true;
  }
  file->buffer_pos = 0;
  file->buffer_end = got;
  return got > 0;
}

enum class Overflow {
  kEndLine,   // the character that finds the line full is dropped and ends the line
  kSkipRest,  // the rest of the physical line is read and dropped
};

// Scans each buffer for the first LF, then for a Ctrl-Z before it, and copies the text between CRs
// into the line. Example: buffer "ab\rc\nxy" with room to spare stores "abc", stops at the LF and
// leaves buffer_pos on 'x'.
bool ReadLineCore(TextFileRecord* file, std::string* line, size_t max, Overflow overflow) {
  line->clear();
  if (file->result != 0 || file->mode != TextMode::kInput) {
    if (file->mode != TextMode::kInput) SetResult(file, kTextNotInput);
    line->assign(1, kCtrlZ);
    return false;
  }
  bool skipping = false;
  bool had_text = false;  // a character was stored or dropped
  bool ended = false;     // a line feed or Ctrl-Z was found
  bool line_feed = false;
  while (!ended) {
    // Running out of data leaves ended false, so the loop stops with whatever was gathered.
    if (file->buffer_pos >= file->buffer_end && !RefillPlain(file)) break;
    const char* base = file->buffer;
    const size_t pos = static_cast<size_t>(file->buffer_pos);
    const size_t end = static_cast<size_t>(file->buffer_end);
    size_t stop = end;
    const void* lf = std::memchr(base + pos, '\n', end - pos);
    if (lf != nullptr) stop = static_cast<size_t>(static_cast<const char*>(lf) - base);
    // The Ctrl-Z search stops at the LF, so a mark after it belongs to a later line.
    const void* eof = std::memchr(base + pos, kCtrlZ, stop - pos);
    if (eof != nullptr) stop = static_cast<size_t>(static_cast<const char*>(eof) - base);
    ended = stop < end;
    line_feed = ended && base[stop] == '\n';

    size_t i = pos;
    while (!skipping && i < stop) {
      const void* cr = std::memchr(base + i, '\r', stop - i);
      const size_t chunk_end =
          cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - base) : stop;
      // With max at npos nothing is ever capped. A CR met on a full line is skipped, not counted
      // as overflow: the chunk before it is then empty.
      const size_t n = std::min(chunk_end - i, max - line->size());
      line->append(base + i, n);
      i += n;
      if (n > 0) had_text = true;
      if (i < chunk_end) {  // the line is full and another character came
        had_text = true;
        // Example: max 3 and "abcd\n" store "abc", consume 'd' and leave the LF, so the next call
        // answers an empty line with true.
        if (overflow == Overflow::kEndLine) {
          file->buffer_pos = static_cast<int32_t>(i + 1);
          return true;
        }
        // The skipped rest may span several refills; stored characters stay and the loop keeps
        // consuming until an LF or Ctrl-Z.
        skipping = true;
        break;
      }
      i = chunk_end + (cr != nullptr ? 1 : 0);
    }
    // Past the LF or Ctrl-Z when one was found, otherwise the whole buffer is used up and the next
    // pass refills it.
    file->buffer_pos = static_cast<int32_t>(ended ? stop + 1 : end);
  }
  // An empty line ended by LF is a line; a Ctrl-Z or end of data with nothing before it means
  // exhausted. A Ctrl-Z is consumed either way, so a later call reads past it.
  if (line_feed || had_text) return true;
  line->assign(1, kCtrlZ);
  return false;
}

// A write at the end of an appended file stored only the first `written`
// bytes of its buffer: the file is cut back to its length before them, so
// that no piece of a line stays in it. When the file has grown past the
// piece since (another process appended to it), the piece is left, as
// cutting would take the other's text with it.
void TakeBackPiece(int handle, int32_t written) {
  int64_t piece_end = 0;
  int64_t size = 0;
  // Origin 1 reads the position the short write left, origin 2 the file size. Example: a 1000-byte
  // file where a 512-byte write stored 300 is at 1300 with size 1300 and is cut back to 1000.
  if (HostSeek(handle, 0, 1, &piece_end) != 0 || HostSeek(handle, 0, 2, &size) != 0) return;
  if (size == piece_end && piece_end >= written) HostTruncate(handle, piece_end - written);
}

}  // namespace

void AssignShared(TextFileRecord* file, std::string_view name) {
  Bind(file, name, SharedTextOpen);
  SetDosCurrentName(name);
}

void AssignStandard(TextFileRecord* file, std::string_view name) {
  Bind(file, name, StandardTextOpen);
}

std::string TextName(const TextFileRecord& file) {
  // Without a zero byte find gives npos and the whole name is kept.
  return file.name.substr(0, file.name.find('\0'));
}

void TextSetBuffer(TextFileRecord* file, char* buffer, int32_t size) {
  // Resetting the positions discards anything waiting in the old buffer, so it belongs before an
  // open.
  if (buffer == nullptr || size < 1) {
    buffer = file->own_buffer;
    size = kTextOwnBufferSize;
  }
  file->buffer = buffer;
  file->buffer_size = size;
  file->buffer_pos = 0;
  file->buffer_end = 0;
}

void TextReset(TextFileRecord* file) {
  OpenText(file, TextMode::kInput);
}

void TextRewrite(TextFileRecord* file) {
  OpenText(file, TextMode::kOutput);
}

void TextRewriteWork(TextFileRecord* file) {
  // Cleared first so a failed create leaves an empty identity, and create_work is reset afterwards
  // so a later TextRewrite creates a normal file.
  file->work_id = HostFileId{};
  file->create_work = true;
  OpenText(file, TextMode::kOutput);
  file->create_work = false;
}

void TextAppend(TextFileRecord* file) {
  OpenText(file, TextMode::kInOut);
}

void TextWrite(TextFileRecord* file, std::string_view text) {
  if (file->result != 0) return;
  if (file->mode != TextMode::kOutput) {
    SetResult(file, kTextNotOutput);
    return;
  }
  while (!text.empty()) {
    // Example: a 128-byte buffer holding 100 and a 60-byte text: 28 bytes fill it, it is written
    // out, and the other 32 wait.
    const size_t room = static_cast<size_t>(file->buffer_size - file->buffer_pos);
    const size_t n = std::min(room, text.size());
    std::memcpy(file->buffer + file->buffer_pos, text.data(), n);
    file->buffer_pos += static_cast<int32_t>(n);
    text.remove_prefix(n);
    if (file->buffer_pos >= file->buffer_size) {
      const int answer = file->inout_op(file);
      if (answer != 0) {
        SetResult(file, answer);
        return;
      }
    }
  }
  SetResult(file, file->flush_op(file));
}

void TextWriteLine(TextFileRecord* file, std::string_view text) {
  TextWrite(file, text);
  // If the first write leaves a code waiting, the line end is not written.
  TextWrite(file, "\r\n");
}

void TextFlush(TextFileRecord* file) {
  if (file->result != 0) return;
  if (file->mode == TextMode::kOutput) {
    SetResult(file, file->inout_op(file));
  } else if (file->mode != TextMode::kInput) {
    SetResult(file, kTextNotOpen);
  }
}

bool TextEof(TextFileRecord* file) {
  if (file->result != 0) return true;
  if (file->mode != TextMode::kInput) {
    SetResult(file, kTextNotInput);
    return true;
  }
  // Refills through the driver's read, not RefillPlain; nothing is consumed, as buffer_pos is
  // unchanged.
  if (file->buffer_pos >= file->buffer_end) {
    const int answer = file->inout_op(file);
    if (answer != 0) {
      SetResult(file, answer);
      return true;
    }
    if (file->buffer_pos >= file->buffer_end) return true;
  }
  return file->buffer[file->buffer_pos] == kCtrlZ;
}

void TextClose(TextFileRecord* file) {
  if (file->mode != TextMode::kInput && file->mode != TextMode::kOutput) {
    SetResult(file, kTextNotOpen);
    return;
  }
  // The buffer is written out before close_op, and the record ends closed with handle -1 even when
  // either step set a code.
  if (file->mode == TextMode::kOutput) SetResult(file, file->inout_op(file));
  SetResult(file, file->close_op(file));
  file->mode = TextMode::kClosed;
  file->handle = -1;
}

int TextResult(TextFileRecord* file) {
  const int code = file->result;
  file->result = 0;
  return code;
}

int TextSync(TextFileRecord* file) {
  // Ignores a waiting result code: the buffer is still written out and the sync still done.
  if (file->mode != TextMode::kOutput) return kDosBadHandle;
  SetResult(file, file->inout_op(file));
  return HostSync(file->handle);
}

int SharedTextOpen(TextFileRecord* file) {
  file->flush_op = SharedTextFlush;
  file->close_op = SharedTextClose;
  const std::string name = TextName(*file);
  switch (file->mode) {
    case TextMode::kInput:
      file->handle = DosOpen(name, 0);
      file->inout_op = SharedTextRead;
      break;
    case TextMode::kOutput:
      file->handle = file->create_work ? DosCreateWork(name, &file->work_id) : DosCreate(name);
      file->inout_op = SharedTextWrite;
      break;
    default:
      // Existing file: reopened with overwrite_left from DosSeekEofMark. Special file: refused.
      // Otherwise created, so appending to a missing file makes it.
      if (DosFileExists(name)) {
        file->handle = DosOpen(name, 2);
        if (file->handle != -1) file->overwrite_left = DosSeekEofMark(file->handle);
      } else if (HostIsSpecialFile(name)) {
        // A directory search sees only files and folders: a FIFO or a device
        // under the name would otherwise be "created" and written into.
        RefuseNonRegularFile(name);
        file->handle = -1;
      } else {
        file->handle = DosCreate(name);
      }
      // overwrite_left was zeroed by OpenText, so append_at_end is set here only when no bytes of
      // the old end await overwriting.
      if (file->handle != -1 && file->overwrite_left == 0) {
        file->append_at_end = DosAppendAtEnd(file->handle);
      }
      file->mode = TextMode::kOutput;
      file->inout_op = SharedTextWrite;
      break;
  }
  file->buffer_pos = 0;
  file->buffer_end = 0;
  if (file->handle != -1) return 0;
  // After a reported failure the result is the DOS error itself (the last
  // result is then -1, which would read as no known error at all).
  if (DosLastResult() == -1 && DosLastError() != 0) return DosLastError();
  // Example: a last result of -1 with no DOS error becomes 65535 through the 16-bit cast.
  return static_cast<int>(static_cast<uint16_t>(DosLastResult()));
}

int SharedTextRead(TextFileRecord* file) {
  const int32_t got = DosRead(file->handle, file->buffer, file->buffer_size);
  // A negative count is a failure and is read as no data.
  if (got < 0) file->read_failed = true;
  file->buffer_end = got < 0 ? 0 : got;
  file->buffer_pos = 0;
  return 0;
}

int SharedTextWrite(TextFileRecord* file) {
  const char* data = file->buffer;
  int32_t count = file->buffer_pos;
  if (count > 0 && file->overwrite_left > 0) {
    // The old end of an appended file, from its Ctrl-Z mark on, is written
    // over in place; after it every write goes to the end.
    const int32_t over = static_cast<int32_t>(std::min<int64_t>(count, file->overwrite_left));
    const int32_t written = DosWrite(file->handle, data, over);
    if (written != over) {
      file->write_failed = true;
      // If the in-place part falls short, the rest of the buffer is dropped.
      count = 0;
    } else {
      file->overwrite_left -= over;
      if (file->overwrite_left == 0) file->append_at_end = DosAppendAtEnd(file->handle);
      data += over;
      count -= over;
    }
  }
  if (count > 0) {
    const int32_t written = DosWrite(file->handle, data, count);
    if (written != count) {
      file->write_failed = true;
      // Only a write at the file's end that stored some bytes leaves a piece to take back.
      if (file->append_at_end && written > 0) TakeBackPiece(file->handle, written);
    }
  }
  file->buffer_pos = 0;
  file->buffer_end = 0;
  return 0;
}

int SharedTextFlush(TextFileRecord*) {
  return 0;
}

int SharedTextClose(TextFileRecord* file) {
  DosClose(file->handle);
  file->buffer_pos = 0;
  file->buffer_end = 0;
  return 0;
}

bool ReadLineFast(TextFileRecord* file, std::string* line, int size) {
  // Example: size 256 allows 255 characters; a size of 1 or less gives 0, so every line is empty
  // and its first character is dropped.
  const size_t max = size > 1 ? static_cast<size_t>(size - 1) : 0;
  return ReadLineCore(file, line, max, Overflow::kEndLine);
}

bool ReadLineWhole(TextFileRecord* file, std::string* line) {
  return ReadLineCore(file, line, std::string::npos, Overflow::kSkipRest);
}

bool ReadLineCapped(TextFileRecord* file, std::string* line, size_t max) {
  return ReadLineCore(file, line, max, Overflow::kSkipRest);
}

bool ReadDirLine(TextFileRecord* file, std::string* line) {
  line->clear();
  if (file->result != 0 || file->mode != TextMode::kInput) {
    if (file->mode != TextMode::kInput) SetResult(file, kTextNotInput);
    line->assign(1, kCtrlZ);
    return false;
  }
  // Lines owed for an earlier run of lone CRs are handed out first, as empty lines.
  if (file->owed_empty_lines > 0) {
    --file->owed_empty_lines;
    return true;
  }
  bool had_text = false;
  for (;;) {
    if (file->buffer_pos >= file->buffer_end && !RefillPlain(file)) break;
    const char* base = file->buffer;
    const size_t pos = static_cast<size_t>(file->buffer_pos);
    const size_t end = static_cast<size_t>(file->buffer_end);
    size_t stop = end;
    const void* lf = std::memchr(base + pos, '\n', end - pos);
    if (lf != nullptr) stop = static_cast<size_t>(static_cast<const char*>(lf) - base);
    const void* mark = std::memchr(base + pos, kCtrlZ, stop - pos);
    if (mark != nullptr) stop = static_cast<size_t>(static_cast<const char*>(mark) - base);
    // The line stops at the first LF, Ctrl-Z or CR in the buffer.
    const void* cr = std::memchr(base + pos, '\r', stop - pos);
    if (cr != nullptr) stop = static_cast<size_t>(static_cast<const char*>(cr) - base);
    line->append(base + pos, stop - pos);
    if (stop > pos) {
      had_text = true;
      file->after_mark = false;
    }
    // No line end in this buffer: the text so far is kept and the next buffer continues the same
    // line.
    if (stop == end) {
      file->buffer_pos = static_cast<int32_t>(end);
      continue;
    }
    const char c = base[stop];
    file->buffer_pos = static_cast<int32_t>(stop + 1);
    if (c == kCtrlZ) {
      // A mark at the start of a line is consumed, and the search for the line goes on.
      if (!had_text) continue;  // a mark at the start of a line is skipped
      // The next line end right after this mark belongs to this line's end; e.g. "ab", mark, CR
      // LF, "cd" gives "ab" then "cd".
      file->after_mark = true;
      return true;
    }
    if (c == '\r') {
      // The CRs of a run, and what follows them (refilling as needed).
      int64_t crs = 1;
      bool line_feed = false;
      for (;;) {
        if (file->buffer_pos >= file->buffer_end && !RefillPlain(file)) break;
        const char next = file->buffer[file->buffer_pos];
        if (next == '\r') {
          ++crs;
          ++file->buffer_pos;
          continue;
        }
        if (next == '\n') {
          line_feed = true;
          ++file->buffer_pos;
        }
        break;
      }
      // A run of k lone CRs ends k lines: this one plus k - 1 owed. Example: "a" and three CRs
      // then "b" give "a", two empty lines, "b"; CRs followed by LF owe nothing.
      file->owed_empty_lines = line_feed ? 0 : crs - 1;
    }
    // A line end: the end of a line, unless it directly follows a mark that
    // ended the line before.
    if (!had_text && file->after_mark) {
      file->after_mark = false;
      if (file->owed_empty_lines > 0) {
        --file->owed_empty_lines;
        return true;
      }
      continue;
    }
    file->after_mark = false;
    return true;
  }
  // Unended text at the end of the data is the last line; a mark alone at the end gives nothing,
  // so the answer is false.
  file->after_mark = false;
  if (had_text) return true;
  line->assign(1, kCtrlZ);
  return false;
}
