/*
 * Rebuilds what a run of the program should read and write, so that tests can compare its files
 * byte for byte. LoadModelBoard reads the configuration, the fixed lines of the main
 * configuration, the download folders and the conference records into a ModelBoard.
 * CountModelDownloads then parses the download log into a ModelLog tree keyed by file name. The
 * database records, both bulletins, the rewritten DIR listings and the windowed statistics are all
 * derived from these two structures. Board paths in DOS form reach the host through ModelHostPath,
 * which matches folder names without regard to case.
 */
#include "reference_model.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/dir_lines_model.h"

const char kModelVersionText[] = "QUIBO Ver " QUIBO_VERSION_STRING "\xE1";
// The prefix and the suffix bracket the bulletin's closing line; tests compare each of them and
// not what lies between.
const char kBulletinClosingPrefix[] = "@X0F\xFE QUIBO Ver " QUIBO_VERSION_STRING "\xE1";
const char kBulletinClosingSuffix[] = "@X07\r\n";

// Orders by year, then month, then day; with no operator== available, callers test equality as
// neither a < b nor b < a.
bool operator<(const ModelDate& a, const ModelDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

namespace {

const char kCtrlZ = '\x1A';

// Reads the whole file in binary so that CR, LF and Ctrl-Z bytes reach the parsers unchanged;
// returns false only when the file cannot be opened.
bool ReadBytes(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *bytes = buffer.str();
  return true;
}

std::string Cut(const std::string& text, size_t n) {
  return text.size() > n ? text.substr(0, n) : text;
}

std::string Trim(const std::string& text) {
  // Only blanks are trimmed; tabs and CRs stay.
  size_t b = 0;
  size_t e = text.size();
  while (e > b && text[e - 1] == ' ') --e;
  while (b < e && text[b] == ' ') ++b;
  return text.substr(b, e - b);
}

// Trailing bytes 0..32 removed (fixed-width fields of the binary files).
std::string TrimControl(const std::string& text) {
  size_t e = text.size();
  while (e > 0 && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(0, e);
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return AsciiUpper(a) == AsciiUpper(b);
}

// All decimal digits of the text read as one number, kept to 16 bits, signed.
int DigitsShort(const std::string& text) {
  // Digits anywhere count and every other character is skipped, so "1a2" gives 12. Only the low 16
  // bits are kept and read as signed, so "40000" gives -25536.
  uint32_t value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

std::string Two(int n) {
  // Keeps only the last two digits: 2024 gives "24" and 7 gives "07".
  char buffer[3] = {static_cast<char>('0' + (n / 10) % 10), static_cast<char>('0' + n % 10), 0};
  return buffer;
}

std::string PadLeftTo(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Lines of a DOS text file as the program reads them: a line ends at LF, CRs
// are dropped, a Ctrl-Z ends its line and, at the start of a line, the file.
// `limit` > 0 keeps only that many characters of a longer line.
std::vector<std::string> TextLines(const std::string& bytes, size_t limit) {
  std::vector<std::string> lines;
  std::string line;
  bool started = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (!started && c == kCtrlZ) return lines;
    started = true;
    if (c == '\n' || c == kCtrlZ) {
      lines.push_back(line);
      line.clear();
      started = false;
    } else if (c != '\r') {
      // A line past the limit loses its extra characters but still ends at the next LF, so the
      // number of lines is unchanged.
      if (limit == 0 || line.size() < limit) line += c;
    }
  }
  // A last line with no LF is kept; a file that is empty or ends in LF adds no empty line.
  if (started) lines.push_back(line);
  return lines;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat counts a symbolic link as existing even when its target is missing.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // Sorted so that folder scans, and the first case-insensitive match in ModelHostPath, do not
  // depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Avoids a double slash when joining onto the root.
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// A name a DOS directory search shows: 1 to 8 characters, optionally a point
// and 1 to 3 more, of the characters DOS allows in names.
bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A trailing point with no extension is refused, so "A." fails and "A.B" passes. A second point
  // leaves a '.' in the extension, which fails the character check.
  if (dot != std::string::npos && ext.empty()) return false;
  for (const std::string& part : {base, ext}) {
    for (char c : part) {
      const bool ok = std::isalnum(static_cast<unsigned char>(c)) ||
                      std::string("!#$%&'()-@^_`{}~").find(c) != std::string::npos;
      if (!ok) return false;
    }
  }
  return true;
}

// The file's date on disk as yy/mm/dd, from the local modification time.
std::string DiskDateText(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "";
  struct tm parts {};
  localtime_r(&st.st_mtime, &parts);
  int year = parts.tm_year + 1900;
  int month = parts.tm_mon + 1;
  int day = parts.tm_mday;
  // Dates outside the range a DOS directory entry can hold are clamped to that range's first or
  // last day.
  if (year < 1980) year = 1980, month = 1, day = 1;
  if (year > 2107) year = 2107, month = 12, day = 31;
  // Two keeps the year's last two digits, so a file of 2024-03-05 gives "24/03/05".
  return Two(year) + "/" + Two(month) + "/" + Two(day);
}

// The CONFS value split into words at single blanks, commas and semicolons.
std::vector<std::string> SplitConferences(const std::string& value) {
  std::vector<std::string> words;
  std::string word;
  for (char c : value) {
    // Every separator ends a word, so two in a row give an empty word: "1, 2" gives "1", "" and
    // "2".
    if (c == ' ' || c == ',' || c == ';') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word is always added, so an empty value gives one empty word.
  words.push_back(word);
  return words;
}

bool ReadConfig(const std::string& host_path, ModelConfig* config, std::string* error) {
  std::string bytes;
  if (!ReadBytes(host_path, &bytes)) {
    *error = "cannot read " + host_path;
    return false;
  }
  // Lines of any length; paths are taken whole.
  for (std::string line : TextLines(bytes, 0)) {
    const size_t semicolon = line.find(';');
    if (semicolon != std::string::npos) line.resize(semicolon);
    line = Trim(line);
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    // The keyword matches in any case; its value is the rest of the line with blanks trimmed from
    // both ends.
    const std::string keyword = AsciiUpper(line.substr(0, blank));
    const std::string value = blank == std::string::npos ? "" : Trim(line.substr(blank + 1));
    if (keyword == "DLFILE") {
      config->dlfiles.push_back(value);
    } else if (keyword == "CONFS") {
      config->confs = SplitConferences(value);
    } else if (keyword == "PCB") {
      config->pcb = value;
    } else if (keyword == "CALLERLOG") {
      config->caller_log = true;
    } else if (keyword == "MAINBOARD" || keyword == "DISKFILEDATE") {
    } else if (keyword == "OUTFILE") {
      config->outfile = value;
    } else if (keyword == "USERSTRING") {
      // The value is cut before it is trimmed, so USERSTRING keeps its first 100 characters and
      // then loses blanks at the ends.
      config->user_string = Trim(Cut(value, 100));
    } else if (keyword == "PIPE") {
      config->pipe = DigitsShort(value);
    } else if (keyword == "BLT") {
      config->blt = AsciiUpper(value);
    } else if (keyword == "MIN_DOWNLOAD") {
      config->min_download = Trim(Cut(value, 2));
    } else if (keyword == "MIN_DLCOUNT") {
      config->min_dlcount = DigitsShort(value);
    } else if (keyword == "BAKS") {
      config->baks = Trim(Cut(AsciiUpper(value), 3));
    } else if (keyword == "RECENT_DAYS") {
      // std::stoi reads a leading number and throws when there is none.
      config->recent_days = std::stoi(value);
    } else if (keyword == "RECENT_TOP") {
      config->recent_top = std::stoi(value);
    } else if (keyword == "RECENT_BLT") {
      config->recent_blt = value;
    } else if (keyword == "HTML") {
      config->html = value;
    } else {
      *error = "unknown keyword " + keyword;
      return false;
    }
  }
  return true;
}

// Letters A to Z that a character stands for after code-page-437 folding; 0
// for any other character.
char FoldedLetter(unsigned char c) {
  // Plain letters fold to upper case; each listed byte above 127 folds to the letter its case
  // returns, and every other byte gives 0.
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c);
  switch (c) {
    case 0x83:
    case 0x85:
    case 0xA0:
    case 0xA6:
      return 'A';
    case 0x88:
    case 0x89:
    case 0x8A:
      return 'E';
    case 0x8B:
    case 0x8C:
    case 0x8D:
    case 0xA1:
      return 'I';
    case 0x93:
    case 0x95:
    case 0xA2:
    case 0xA7:
      return 'O';
    case 0x96:
    case 0x97:
    case 0xA3:
      return 'U';
    case 0x98:
      return 'Y';
    default:
      return 0;
  }
}

// A 26-bit set with bit 0 for A, so "Cab" gives bits 0, 1 and 2, which is 7.
uint32_t Letters(const std::string& text) {
  uint32_t set = 0;
  for (char c : text) {
    const char letter = FoldedLetter(static_cast<unsigned char>(c));
    if (letter != 0) set |= 1u << (letter - 'A');
  }
  return set;
}

// Replaces `macro` by `value` up to 10 times, each search from the start.
void ReplaceMacro(std::string* text, const std::string& macro, const std::string& value) {
  // Each replacement result is cut to 255 characters, and no more than 10 occurrences are
  // replaced.
  for (int i = 0; i < 10; ++i) {
    const size_t at = text->find(macro);
    if (at == std::string::npos) return;
    *text = Cut(text->substr(0, at) + value + text->substr(at + macro.size()), 255);
  }
}

// The file name of a listing's head line.
std::string BlockName(const std::string& head) {
  // The name lies in the head line's first 12 characters, and after a point only three more are
  // kept; "A.ZIPX" gives "A.ZIP".
  std::string name = Cut(head, 12);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name = Cut(name, dot + 4);
  return Trim(name);
}

bool StartsFileName(char c) {
  // Only digits, capital letters and these symbols start a file's head line; any other first
  // character, a blank included, marks a header line or a continuation line.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         std::string("!#$&()*^").find(c) != std::string::npos;
}

std::string Centred(const std::string& assembled) {
  // Text is cut to 90. Text shorter than 86 is centred with blanks, the odd one going behind, and
  // filled to 86: 80 characters get 3 blanks in front and 3 behind, and 81 get 2 in front and 3
  // behind. Text of 86 to 90 characters stays as it is.
  std::string text = Cut(assembled, 90);
  if (text.size() < 86) {
    const size_t front = (86 - text.size()) / 2;
    text = std::string(front, ' ') + text;
    text += std::string(86 - text.size(), ' ');
  }
  return text;
}

// A length-prefixed field: one length byte at offset, then up to max bytes of text. The record
// must have room for max + 1 bytes from offset.
void PutText(std::string* record, size_t offset, size_t max, const std::string& text) {
  const std::string value = Cut(text, max);
  (*record)[offset] = static_cast<char>(value.size());
  for (size_t i = 0; i < value.size(); ++i) (*record)[offset + 1 + i] = value[i];
}

std::string GetText(const std::string& record, size_t offset, size_t max) {
  size_t n = static_cast<unsigned char>(record[offset]);
  // A stored length above max is capped, so a bad length byte cannot read into the next field.
  if (n > max) n = max;
  return record.substr(offset + 1, n);
}

}  // namespace

std::string ModelHostPath(const std::string& board_path, const std::string& drive_c,
                          const std::string& folder) {
  // "C:" maps to drive_c and any other drive letter gives an empty result. A leading '/' starts at
  // the host root, a leading backslash starts at drive_c (or '/' when it is empty), and anything
  // else is relative to folder.
  std::string root;
  std::string rest = board_path;
  if (board_path.size() >= 2 && std::isalpha(static_cast<unsigned char>(board_path[0])) &&
      board_path[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(board_path[0])) != 'C' || drive_c.empty()) {
      return "";
    }
    root = drive_c;
    rest = board_path.substr(2);
  } else if (!board_path.empty() && board_path[0] == '/') {
    root = "/";
  } else if (!board_path.empty() && board_path[0] == '\\') {
    root = drive_c.empty() ? "/" : drive_c;
  } else {
    root = folder;
  }
  std::vector<std::string> parts;
  std::string part;
  // Splits at either kind of slash. ".." drops the last component but never goes above the root,
  // and "." and empty parts are skipped, so "C:\A\..\B\x.dat" gives drive_c/B/x.dat.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '/' || rest[i] == '\\') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += rest[i];
    }
  }
  std::string path = root;
  for (const std::string& component : parts) {
    std::string chosen = component;
    // A component that does not exist as written is looked up case-insensitively among the
    // folder's sorted names. When nothing matches, the name is kept as given and later components
    // build on it.
    if (!Exists(JoinPath(path, component))) {
      for (const std::string& name : FolderNames(path)) {
        if (SameIgnoringCase(name, component)) {
          chosen = name;
          break;
        }
      }
    }
    path = JoinPath(path, chosen);
  }
  return path;
}

bool LoadModelBoard(const std::string& config_path, const std::string& drive_c, ModelBoard* board,
                    std::string* error) {
  *board = ModelBoard();
  board->drive_c = drive_c;
  const std::string config_host = ModelHostPath(config_path, drive_c);
  if (!ReadConfig(config_host, &board->config, error)) return false;
  // Relative names are taken from the configuration file's folder.
  const size_t slash = config_host.rfind('/');
  // The configuration file's folder: "." when the path has no slash, "/" when the file sits at the
  // root.
  board->config_folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : config_host.substr(0, slash);
  const std::string& folder = board->config_folder;

  std::string dat;
  if (!ReadBytes(ModelHostPath(board->config.pcb, drive_c, folder), &dat)) {
    *error = "cannot read the main configuration " + board->config.pcb;
    return false;
  }
  // Lines of any length: a path is its whole line without trailing blanks.
  const std::vector<std::string> lines = TextLines(dat, 0);
  // Lines are counted from 1, and a line past the end reads as a single Ctrl-Z.
  auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(1, kCtrlZ); };
  auto path_line = [&](size_t n) {
    std::string text = line(n);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  // The paths come from fixed line numbers of the main configuration: the caller log, the
  // conference base and the download log, with the board name cut to 80.
  board->caller_log_path = path_line(30);
  board->conference_base = path_line(31);
  board->download_log_path = path_line(46);
  board->board_name = Cut(line(94), 80);

  for (std::string dlfile : board->config.dlfiles) {
    // A trailing backslash is dropped so the folder test sees the folder itself.
    if (!dlfile.empty() && dlfile.back() == '\\') dlfile.pop_back();
    const std::string host = ModelHostPath(dlfile, drive_c, folder);
    if (!IsFolder(host)) continue;
    for (const std::string& name : FolderNames(host)) {
      struct stat st {};
      const std::string path = JoinPath(host, name);
      // Only regular files with short names are kept, keyed in upper case; log names are looked up
      // against these keys as written.
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !IsShortName(name)) continue;
      board->disk_dates[AsciiUpper(name)] = DiskDateText(path);
    }
  }

  std::string conferences;
  if (!ReadBytes(ModelHostPath(board->conference_base + ".@@@", drive_c, folder), &conferences) ||
      conferences.size() < 2) {
    *error = "cannot read the conference file " + board->conference_base;
    return false;
  }
  // The file starts with a little-endian 16-bit record size, and record n begins at 2 + n * size.
  const uint32_t record_size =
      static_cast<unsigned char>(conferences[0]) | static_cast<unsigned char>(conferences[1]) << 8;
  for (const std::string& word : board->config.confs) {
    ModelConference conference;
    conference.number = static_cast<uint16_t>(DigitsShort(word));
    const size_t offset = 2 + static_cast<size_t>(conference.number) * record_size;
    // A record that is cut off by the file's end is padded with zeros, so that the fixed offsets
    // below stay readable.
    std::string record(548, '\0');
    for (size_t i = 0; i < 548 && offset + i < conferences.size(); ++i) {
      record[i] = conferences[offset + i];
    }
    // The record has fixed fields: the name at 0, the upload DIR path at 156 and the DIR list path
    // at 482, each with trailing control bytes and blanks removed.
    conference.name = Cut(TrimControl(record.substr(0, 14)), 14);
    const std::string upload = Cut(TrimControl(record.substr(156, 29)), 30);
    const std::string list_path = Cut(TrimControl(record.substr(482, 33)), 65);
    conference.dir_list = list_path;
    std::string list;
    if (list_path.empty() || !ReadBytes(ModelHostPath(list_path, drive_c, folder), &list)) {
      *error = "cannot read the directory list of conference " + word;
      return false;
    }
    // The list file holds 96-byte entries with a DIR path in the first 30 bytes of each, and an
    // incomplete last entry is ignored. The upload DIR is appended after the listed ones.
    for (size_t at = 0; at + 96 <= list.size(); at += 96) {
      conference.dir_files.push_back(TrimControl(list.substr(at, 30)));
    }
    conference.dir_files.push_back(upload);
    board->conferences.push_back(conference);
  }
  return true;
}

bool CountModelDownloads(const ModelBoard& board, ModelLog* log, std::string* error) {
  *log = ModelLog();
  std::string bytes;
  if (!ReadBytes(ModelHostPath(board.download_log_path, board.drive_c, board.config_folder),
                 &bytes)) {
    *error = "cannot read " + board.download_log_path;
    return false;
  }
  log->size = static_cast<int64_t>(bytes.size());
  std::set<std::string> missing;
  // Log lines are cut to 80 characters before their fields are split.
  for (const std::string& line : TextLines(bytes, 80)) {
    ++log->lines;
    // Fields at commas: leading commas skipped, a run of commas is one
    // separator, a comma at the end gives one last empty field.
    std::vector<std::string> fields;
    // For example, ",,a,,b," gives "a", "b" and a last empty field.
    size_t i = 0;
    while (i < line.size() && line[i] == ',') ++i;
    while (i < line.size()) {
      const size_t comma = line.find(',', i);
      if (comma == std::string::npos) {
        fields.push_back(line.substr(i));
        break;
      }
      fields.push_back(line.substr(i, comma - i));
      i = comma;
      while (i < line.size() && line[i] == ',') ++i;
      if (i == line.size()) fields.emplace_back();
    }
    auto field = [&](size_t n) { return n <= fields.size() ? fields[n - 1] : std::string(); };
    const std::string date = Cut(field(3), 16);
    const std::string time = Cut(field(4), 5);
    const std::string name = Cut(field(5), 12);
    // A line counts as a download when its first field's second character is 'D', as in "(D)".
    const uint32_t count = field(1).size() >= 2 && field(1)[1] == 'D' ? 1 : 0;
    auto node = log->tree.find(name);
    // A name seen before keeps its disk date. Every later line naming it, download or not, moves
    // its last date and time, and its count stops at 65535.
    if (node != log->tree.end()) {
      node->second.last_date = date;
      node->second.last_time = time;
      node->second.count = std::min<uint32_t>(65535, node->second.count + count);
      log->downloads += count;
      if (count == 1) log->download_dates[name].push_back(date);
      continue;
    }
    auto disk = board.disk_dates.find(name);
    // A name with no file on disk gets no node and is listed in not_on_disk once, in first-seen
    // order.
    if (disk == board.disk_dates.end()) {
      if (!name.empty() && missing.insert(name).second) log->not_on_disk.push_back(name);
      continue;
    }
    // Any line naming a file on disk makes a node, an upload included, so nodes with a count of 0
    // can exist.
    log->downloads += count;
    ModelNode fresh;
    fresh.last_date = date;
    fresh.last_time = time;
    fresh.disk_date = disk->second;
    fresh.count = count;
    log->tree[name] = fresh;
    if (count == 1) log->download_dates[name].push_back(date);
  }
  return true;
}

bool ModelReadLogDate(const std::string& text, ModelDate* date) {
  // Month, day and year come from the first 10 characters, split at '-' or '/', and any other
  // character rejects the date. Two-digit years 80 to 99 become 19xx and 00 to 79 become 20xx, so
  // "03-05-24" is 2024-03-05; a four-digit 1924 also becomes 2024.
  const std::string head = Cut(text, 10);
  std::vector<std::string> parts(1);
  for (char c : head) {
    if (c == '-' || c == '/') {
      parts.emplace_back();
    } else if (c >= '0' && c <= '9') {
      parts.back() += c;
    } else {
      return false;
    }
  }
  if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 2 || parts[1].empty() ||
      parts[1].size() > 2 || (parts[2].size() != 2 && parts[2].size() != 4)) {
    return false;
  }
  int year = std::stoi(parts[2]);
  if (parts[2].size() == 2) {
    year += year >= 80 ? 1900 : 2000;
  } else if (year >= 1900 && year <= 1979) {
    year += 100;  // a fixed "19" written before a two-digit year of the 2000s
  }
  date->year = year;
  date->month = std::stoi(parts[0]);
  date->day = std::stoi(parts[1]);
  return true;
}

std::vector<ModelRecord> ModelRecords(const ModelBoard& board, const ModelTree& tree,
                                      bool update_only, const ModelDate& reference) {
  std::vector<ModelRecord> records;
  for (const auto& [name, node] : tree) {
    // The count is compared as a signed value, so a negative MIN_DLCOUNT admits every node.
    if (static_cast<int32_t>(node.count) < board.config.min_dlcount) continue;
    if (update_only) {
      ModelDate last;
      // With update_only set, unreadable last dates are kept, and only readable ones before
      // reference drop out.
      if (ModelReadLogDate(node.last_date, &last) && last < reference) continue;
    }
    ModelRecord record;
    record.name = name;
    record.count = static_cast<uint16_t>(node.count);
    record.last_date = Cut(node.last_date, 10);
    record.last_time = node.last_time;
    record.disk_date = node.disk_date;
    records.push_back(record);
  }
  return records;
}

std::string DatabaseBytes(const std::vector<ModelRecord>& records) {
  std::string bytes;
  for (const ModelRecord& r : records) {
    // A record is 43 bytes: the name at 0 (12), the count little-endian at 13, the last date at 15
    // (10), the last time at 26 (6), the disk date at 33 (8) and the mark at 42.
    std::string record(43, '\0');
    PutText(&record, 0, 12, r.name);
    record[13] = static_cast<char>(r.count & 0xFF);
    record[14] = static_cast<char>(r.count >> 8);
    PutText(&record, 15, 10, r.last_date);
    PutText(&record, 26, 6, r.last_time);
    PutText(&record, 33, 8, r.disk_date);
    record[42] = static_cast<char>(r.mark);
    bytes += record;
  }
  return bytes;
}

bool ParseDatabase(const std::string& bytes, std::vector<ModelRecord>* records) {
  records->clear();
  // A size that is not a multiple of 43 is rejected as a whole, and records is left empty.
  if (bytes.size() % 43 != 0) return false;
  for (size_t at = 0; at < bytes.size(); at += 43) {
    const std::string record = bytes.substr(at, 43);
    ModelRecord r;
    r.name = GetText(record, 0, 12);
    r.count = static_cast<uint16_t>(static_cast<unsigned char>(record[13]) |
                                    static_cast<unsigned char>(record[14]) << 8);
    r.last_date = GetText(record, 15, 10);
    r.last_time = GetText(record, 26, 6);
    r.disk_date = GetText(record, 33, 8);
    r.mark = static_cast<uint8_t>(record[42]);
    records->push_back(r);
  }
  return true;
}

std::string ExpectedBulletinBody(const ModelBoard& board, const ModelTree& tree,
                                 const std::string& today_text, const std::string& start_time) {
  const std::string crlf = "\r\n";
  std::string out = "\x1B[2J" + crlf;
  out += Centred("@X0AThis HOT FILES list was last updated on @X0F" + today_text + "@X0A at@X0F " +
                 start_time) +
         crlf;
  out += Centred("@X0Aand includes files downloaded (@X0F" + board.config.min_download +
                 "@X0A) times or more.@X07") +
         crlf;
  out += crlf;
  out += "@X0DRank    FileName   Cnt  Rank    FileName   Cnt Rank    FileName    Cnt@X07" + crlf;
  out += "@X0F" + std::string(78, '\xDF') + "@X07" + crlf;
  // MIN_DOWNLOAD's digits give the numeric threshold, while its text is what the heading shows.
  const int threshold = DigitsShort(board.config.min_download);
  int cell = 1;
  for (const auto& [name, node] : tree) {
    if (static_cast<int32_t>(node.count) < threshold) continue;
    // d is how far the count exceeds the threshold: 25 or more gives four stars, and 13, 7 and 3
    // give three, two and one. Threshold 5 with count 18 gives d = 13 and " *** ".
    const int d = static_cast<int16_t>(static_cast<uint16_t>(node.count - threshold));
    std::string code = "@X0B";
    std::string rating = "     ";
    if (d >= 25) {
      code = "@X0F", rating = "**** ";
    } else if (d >= 13) {
      code = "@X0E", rating = " *** ";
    } else if (d >= 7) {
      code = "@X0C", rating = "  ** ";
    } else if (d >= 3) {
      code = "@X0A", rating = "   * ";
    }
    out += code + rating + PadLeftTo(name, 12) + PadLeftTo(std::to_string(node.count), 5);
    // Three cells go on a line: a line break follows every third cell and two blanks follow the
    // others.
    out += cell % 3 == 0 ? crlf : "  ";
    ++cell;
  }
  out += crlf + crlf;
  return out;
}

std::string CallerLine(const std::string& text) {
  // Caller-log lines are 62 characters, cut or padded with blanks, followed by CRLF.
  std::string line = Cut(text, 62);
  line += std::string(62 - line.size(), ' ');
  return line + "\r\n";
}

std::string CallerEstimateLine(const ModelBoard& board, int64_t log_size) {
  // Divides the log size by 57.65 and rounds, so 5765 bytes give 100.
  const long long estimate = std::llround(static_cast<double>(log_size) / 57.65);
  return CallerLine("     " + PadLeftTo(std::to_string(estimate), 5) + " Total records found in " +
                    board.download_log_path);
}

std::string CallerDateText(const ModelDate& date) {
  // Gives MM-DD-YY through Two, so 2024-03-05 gives "03-05-24".
  return Two(date.month) + "-" + Two(date.day) + "-" + Two(date.year % 100);
}

std::string ModelTagLine(const ModelConfig& config, uint16_t count, const std::string& last_date,
                         const std::string& last_time) {
  std::string text;
  if (config.user_string.empty()) {
    text = "Downloaded -> " + std::to_string(count) + " Time(s)";
  } else {
    text = config.user_string;
    ReplaceMacro(&text, "@DLTIME@", Cut(last_time, 5));
    ReplaceMacro(&text, "@DLDATE@", last_date);
    // The count is printed as a signed 16-bit value and cut to 4 characters, so 40000 shows as
    // "-255".
    ReplaceMacro(&text, "@USERCOUNT@", Cut(std::to_string(static_cast<int16_t>(count)), 4));
  }
  // PIPE n puts n - 1 blanks before "| ", and a PIPE of 1 or less puts none; the whole line is cut
  // to 100.
  const int blanks = config.pipe > 1 ? config.pipe - 1 : 0;
  return Cut(std::string(static_cast<size_t>(blanks), ' ') + "| " + text, 100);
}

bool ModelIsTagLine(const std::string& line, const std::string& tag) {
  // A line is a tag line when it has at least one letter and each of its letters also occurs in
  // the tag, so a tag whose count, date or time changed still matches.
  const uint32_t letters = Letters(line);
  return letters != 0 && (letters & ~Letters(tag)) == 0;
}

bool ModelDirPass(const ModelBoard& board, const std::vector<ModelRecord>& records, bool clearing,
                  ModelDirResult* result, std::string* error,
                  const std::map<std::string, std::string>* dir_bytes) {
  *result = ModelDirResult();
  std::map<std::string, const ModelRecord*> by_name;
  // Records are looked up by trimmed name, and with duplicate names the last record wins.
  for (const ModelRecord& r : records) by_name[Trim(r.name)] = &r;
  std::map<std::string, std::set<std::string>> listed_in;  // name -> host paths
  for (const ModelConference& conference : board.conferences) {
    for (const std::string& dir_file : conference.dir_files) {
      const std::string host = ModelHostPath(dir_file, board.drive_c, board.config_folder);
      std::string bytes;
      // A DIR file named twice is taken from its earlier rewrite, so the second visit sees the
      // first visit's changes.
      auto earlier = result->rewritten.find(host);
      if (earlier != result->rewritten.end()) {
        bytes = earlier->second;
      } else if (dir_bytes != nullptr && dir_bytes->count(host) != 0) {
        bytes = dir_bytes->at(host);
      } else if (!ReadBytes(host, &bytes)) {
        *error = "cannot read DIR file " + dir_file;
        return false;
      }
      const std::vector<std::string> lines = DirTextLines(bytes);
      std::string out;
      unsigned updated = 0;
      size_t i = 0;
      // Lines before the first file head line are copied unchanged.
      while (i < lines.size() && (lines[i].empty() || !StartsFileName(lines[i][0]))) {
        out += lines[i++] + "\r\n";
      }
      while (i < lines.size()) {
        std::vector<std::string> block = {lines[i++]};
        // A block is a head line followed by the lines that start with a blank.
        while (i < lines.size() && !lines[i].empty() && lines[i][0] == ' ') {
          block.push_back(lines[i++]);
        }
        const std::string name = BlockName(block[0]);
        ++result->blocks_read;
        std::set<std::string>& dirs = listed_in[name];
        dirs.insert(host);
        // A name joins listed_in_several when a second distinct host path is added for it.
        if (dirs.size() == 2) result->listed_in_several.insert(name);
        auto found = by_name.find(name);
        if (found != by_name.end()) {
          ++updated;
          ++result->total_updated;
          result->matched_names.insert(name);
          const ModelRecord& r = *found->second;
          const std::string tag = ModelTagLine(board.config, r.count, r.last_date, r.last_time);
          std::vector<std::string> placed = {block[0]};
          bool seen = false;
          // The head line names the file and is never taken for a tag line.
          for (size_t k = 1; k < block.size(); ++k) {
            // Each existing tag line is replaced in place by the new tag, or dropped when
            // clearing; a block without one gets the tag appended at its end.
            if (ModelIsTagLine(block[k], tag)) {
              seen = true;
              if (!clearing) placed.push_back(tag);
            } else {
              placed.push_back(block[k]);
            }
          }
          if (!seen && !clearing) placed.push_back(tag);
          block = placed;
        }
        // Lines are always written back with CRLF, whatever line ends the input used.
        for (const std::string& line : block) out += line + "\r\n";
      }
      ++result->files_read;
      // A rewrite that would change no byte leaves the file (and its date
      // and backup) as it is.
      if (updated > 0 && out != bytes) {
        ++result->files_rewritten;
        result->rewritten[host] = out;
        // A host rewritten now is taken out of untouched, even if an earlier visit put it there.
        result->untouched.erase(host);
      } else if (result->rewritten.count(host) == 0) {
        result->untouched.insert(host);
      }
    }
  }
  return true;
}

namespace {

// A log date as a calendar day: the first 10 characters without blanks at
// their ends, month and day in range; nullopt otherwise.
std::optional<std::chrono::sys_days> ModelLogDay(const std::string& text) {
  std::string head = Cut(text, 10);
  head = Trim(head);
  ModelDate date;
  if (!ModelReadLogDate(head, &date)) return std::nullopt;
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(date.year),
                                        std::chrono::month(static_cast<unsigned>(date.month)),
                                        std::chrono::day(static_cast<unsigned>(date.day))};
  // A day past its month's end (02-30) is taken as the month's last day:
  // generated logs hold none, and where the program puts one is not modelled.
  if (!ymd.ok()) {
    const std::chrono::year_month_day_last last{ymd.year(),
                                                std::chrono::month_day_last(ymd.month())};
    return std::chrono::sys_days(last);
  }
  return std::chrono::sys_days(ymd);
}

std::chrono::sys_days ModelDay(const ModelDate& date) {
  return std::chrono::sys_days(std::chrono::year_month_day{
      std::chrono::year(date.year), std::chrono::month(static_cast<unsigned>(date.month)),
      std::chrono::day(static_cast<unsigned>(date.day))});
}

}  // namespace

std::map<std::string, uint32_t> ModelRecentCounts(const ModelLog& log, const ModelDate& today,
                                                  int days) {
  std::map<std::string, uint32_t> counts;
  const std::chrono::sys_days last = ModelDay(today);
  // The window is the days days ending today: 30 runs from 29 days ago through today, and 1 is
  // today only.
  const std::chrono::sys_days first = last - std::chrono::days(days - 1);
  for (const auto& [name, dates] : log.download_dates) {
    uint32_t n = 0;
    for (const std::string& date : dates) {
      const std::optional<std::chrono::sys_days> day = ModelLogDay(date);
      if (day && *day >= first && *day <= last) ++n;
    }
    // Names with no download in the window get no entry, and counts stop at 65535.
    if (n > 0) counts[name] = std::min<uint32_t>(n, 65535);
  }
  return counts;
}

std::vector<std::pair<std::string, uint64_t>> ModelMonthTotals(const ModelLog& log,
                                                               const ModelDate& today) {
  std::vector<std::pair<std::string, uint64_t>> months;
  std::map<std::string, uint64_t> totals;
  const std::chrono::sys_days last = ModelDay(today);
  for (const auto& [name, dates] : log.download_dates) {
    for (const std::string& date : dates) {
      const std::optional<std::chrono::sys_days> day = ModelLogDay(date);
      // Unparsable dates and dates after today are skipped; earlier dates of any age are totalled
      // under their year-month key.
      if (!day || *day > last) continue;
      const std::chrono::year_month_day ymd(*day);
      char key[16];
      std::snprintf(key, sizeof key, "%04d-%02u", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()));
      ++totals[key];
    }
  }
  std::chrono::year_month month{std::chrono::year(today.year),
                                std::chrono::month(static_cast<unsigned>(today.month))};
  // The result is the 24 months ending with today's month, oldest first, with 0 for a month that
  // has no downloads.
  month -= std::chrono::months(23);
  for (int i = 0; i < 24; ++i, month += std::chrono::months(1)) {
    char key[16];
    std::snprintf(key, sizeof key, "%04d-%02u", static_cast<int>(month.year()),
                  static_cast<unsigned>(month.month()));
    months.emplace_back(key, totals[key]);
  }
  return months;
}

std::vector<std::string> ModelRecentRanking(const ModelLog& log, const ModelDate& today, int days,
                                            int top) {
  std::vector<std::pair<std::string, uint32_t>> ranked;
  for (const auto& [name, n] : ModelRecentCounts(log, today, days)) ranked.emplace_back(name, n);
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    // More downloads in the window come first, and equal counts go in name order, so the ranking
    // is the same on every run.
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::vector<std::string> names;
  for (const auto& entry : ranked) {
    // top 0 gives an empty list, and a negative top never equals the size, so every name is kept.
    if (static_cast<int>(names.size()) == top) break;
    names.push_back(entry.first);
  }
  return names;
}

std::string ExpectedRecentBulletinBody(const ModelLog& log, const ModelDate& today,
                                       const std::string& today_text, const std::string& start_time,
                                       int days, int top) {
  const std::string crlf = "\r\n";
  // The singular is used only for 1: "last 1 day" against "last 30 days".
  const std::string window = "last " + std::to_string(days) + (days == 1 ? " day" : " days");
  const std::string heading = "Last " + std::to_string(days) + (days == 1 ? " Day" : " Days");
  const std::string indent(15, ' ');
  std::string out = "\x1B[2J" + crlf;
  out += Centred("@X0AThis RECENT FILES list was last updated on @X0F" + today_text +
                 "@X0A at@X0F " + start_time) +
         crlf;
  out += Centred("@X0Aand ranks the files downloaded in the @X0F" + window + "@X0A.@X07") + crlf;
  out += crlf;
  out +=
      indent + "@X0D" + " Rank   FileName    " + PadLeftTo(heading, 15) + "    All Time@X07" + crlf;
  out += "@X0F" + std::string(78, '\xDF') + "@X07" + crlf;
  const std::map<std::string, uint32_t> counts = ModelRecentCounts(log, today, days);
  const std::vector<std::string> ranked = ModelRecentRanking(log, today, days, top);
  // An empty window gets a centred notice in place of rows.
  if (ranked.empty()) {
    out += Centred("@X0ENo files were downloaded in the " + window + ".@X07") + crlf;
  }
  int rank = 0;
  for (const std::string& name : ranked) {
    // Names in download_dates are cut to 12 by the log parser, so padding them to 12 always fits.
    std::string padded_name = name + std::string(12 - name.size(), ' ');
    out += indent + "@X0F" + PadLeftTo(std::to_string(++rank), 5) + "   @X0E" + padded_name +
           "@X0A" + PadLeftTo(std::to_string(counts.at(name)), 15) + "@X0B" +
           PadLeftTo(std::to_string(log.tree.at(name).count), 12) + "@X07" + crlf;
  }
  out += crlf + crlf;
  return out;
}
