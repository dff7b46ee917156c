// The host layer: what Linux provides in place of the DOS file services.
//
// Every file name the program uses passes through HostResolvePath, which maps
// DOS names (drive letters through QUIBO_DRIVE_X, "\" or "/" separators,
// case-insensitive components, ".." floored at a drive's root) onto the Linux
// file system. Every routine answers a DOS error code: 0 for success, otherwise
// one of the codes below (errno values are mapped in one place, DosErrorFromErrno).
//
// This is the one place that calls the operating system for files. A fault
// seam (host_fault.h) can make any call fail with a chosen DOS error. With the
// preview overlay on (preview_overlay.h), every call acts on the overlay and
// nothing on the disk changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// DOS error codes the program meets.
enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosBadHandle = 6,
  kDosBadAccessCode = 12,
  kDosSharingViolation = 32,  // another process holds the file in a way that bars this use
  kDosLockViolation = 33,     // another process holds a lock (the board's lock)
  // Not a DOS code: the name is a FIFO, a device or a socket, which the
  // program never reads or writes. The file layer answers it as access
  // denied (5) after saying why; it never reaches an exit code.
  kDosNotRegularFile = 0x105,
  // Not a DOS code either: the name is a folder where a file was wanted. The
  // host answers a folder as access denied; the file layer says which it is.
  kDosIsFolder = 0x106,
};

// Maps an errno value to the DOS error code the program reports
// (0 0, ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4, EACCES/EPERM/EEXIST/EISDIR/EROFS 5,
// EBADF 6, EAGAIN/EBUSY/ETXTBSY 32 -- another process holds the file; anything
// else 5). A bad access code is caught before any system
// call and answered with kDosBadAccessCode directly.
int DosErrorFromErrno(int err);

// Resolves `name` (DOS or Linux form) to a Linux path. "X:" selects drive X
// (QUIBO_DRIVE_X, read at each call; "C:NAME" means "C:\NAME"); a name starting
// with "/" is a Linux path; one starting with "\" starts at drive C:'s root (or
// "/" when C: is not mapped); others are relative to the current directory.
// Each component is looked up exactly, else ignoring ASCII case (first in
// byte order). ".." never climbs above the root the name starts from; "." and
// empty components are ignored; a NUL byte ends the name. When the last
// component does not exist, it is kept as written (for creation); missing
// folders on the way give kDosPathNotFound, an unmapped drive kDosPathNotFound,
// an empty name kDosFileNotFound. Counts no call on the fault seam.
int HostResolvePath(const std::string& name, std::string* linux_path);

// What a name leads to, for messages that say what is wrong with a file.
enum class HostNameState {
  kRegularFile,    // a regular file (symbolic links followed)
  kFolder,         // a folder
  kSpecial,        // a FIFO, a device or a socket
  kMissing,        // nothing at the name; its folder is there
  kFolderMissing,  // a folder on the way is missing (or is no folder)
  kDriveUnmapped,  // a DOS drive letter with no QUIBO_DRIVE_<letter>
  kNoAccess,       // the process may not look (a folder it may not search)
};
struct HostNameFacts {
  HostNameState state = HostNameState::kMissing;
  std::string linux_path;  // as HostResolvePath answers it ("" when it fails)
  char drive = 0;          // the drive letter, upper case, for kDriveUnmapped
  bool readable = false;   // a regular file this process may read
};
// Looks `name` up (as HostResolvePath does) and says what is there. Under the
// preview overlay the disk is asked. Counts no call on the fault seam.
HostNameFacts HostLookUpName(const std::string& name);

// Makes the folder holding `name` (resolved as HostResolvePath does) the
// current folder, so that relative names resolve from there on; *linux_path
// gets the absolute Linux path of `name`. Counts no call on the fault seam.
int HostEnterFolderOf(const std::string& name, std::string* linux_path);

// Handles are small non-negative integers; -1 is "no handle".
// access: 0 read only, 1 write only, 2 read and write. Other values give
// kDosBadAccessCode. Files are opened without locks (DOS deny-none). Only a
// regular file is opened (symbolic links followed): a folder answers
// kDosAccessDenied, anything else kDosNotRegularFile, without waiting for a
// FIFO's other end.
int HostOpen(const std::string& name, int access, int* handle);
// True when `name` resolves to an existing entry that is neither a regular
// file nor a folder (a FIFO, a device, a socket; symbolic links followed):
// what HostOpen refuses with kDosNotRegularFile, asked before a file that
// seems missing is created. Counts no call on the fault seam.
bool HostIsSpecialFile(const std::string& name);
// Creates (or empties) a file for reading and writing.
int HostCreate(const std::string& name, int* handle);
// The identity of a file on its disk: its device and inode numbers.
struct HostFileId {
  uint64_t device = 0;
  uint64_t inode = 0;
};
// Creates a work file, a new file this run alone writes, for reading and
// writing. A regular file already at the name (the work file of an earlier
// run) is deleted first; anything else there (a symbolic link, a folder, a
// FIFO) is neither followed nor opened and gives kDosAccessDenied. *id is the
// new file's identity, for HostReplaceWork. Under the preview overlay the file
// is created as HostCreate does and *id stays zero. Counts a kCreate call on
// the fault seam.
int HostCreateWork(const std::string& name, int* handle, HostFileId* id);
// What tells one state of a file's contents from another: its identity, its
// size and its modification time (nanoseconds). A file another program has
// written to, or put in place of the old one, reads differently.
struct HostFileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const HostFileStamp&) const = default;
};
// The stamp of the open file `handle`. Under the preview overlay every stamp
// is all zero. Counts no call on the fault seam.
int HostStampOf(int handle, HostFileStamp* stamp);
// The stamp of the file `name` names now (symbolic links followed). Under the
// preview overlay every stamp is all zero. Counts a kStat call on the fault
// seam.
int HostStampAt(const std::string& name, HostFileStamp* stamp);
// Reads up to `count` bytes (fewer only at end of file); *got is 0 at end of
// file. A negative or unopened handle gives kDosBadHandle.
int HostRead(int handle, void* buffer, int32_t count, int32_t* got);
// Reads up to `count` bytes from byte `offset` of the file without moving
// its pointer (fewer only at end of file), so that several threads may read
// one file at once. A file of the preview overlay answers kDosAccessDenied.
int HostReadAt(int handle, int64_t offset, void* buffer, int32_t count, int32_t* got);
// Writes `count` bytes; *written may be short when the disk is full (no
// error), as it is after any failure once part of the data is written. A file
// that has reached the largest size allowed to it (a file-size limit) counts
// as a full disk. A failure before any byte is written answers its DOS error.
int HostWrite(int handle, const void* buffer, int32_t count, int32_t* written);
// From now on every write through the handle goes to the end of the file as
// it is at that moment, found and written in one step, so that lines other
// processes append to the same file are never written over. Seeks still move
// the pointer for reading. Counts a kSeek call on the fault seam.
int HostAppendAtEnd(int handle);
// method 0 from start, 1 from current, 2 from end; *position is the new
// offset (set only on success). Another method gives kDosInvalidFunction.
int HostSeek(int handle, int64_t offset, int method, int64_t* position);
int HostClose(int handle);
// Flushes the file's data to the disk.
int HostSync(int handle);
// Cuts the file to `size` bytes.
int HostTruncate(int handle, int64_t size);
// Sets the modification time (and the access time) from a DOS date word and
// time word read as local time.
int HostSetFileTime(int handle, uint16_t dos_date, uint16_t dos_time);

// DOS attribute bits of a directory entry.
enum DosAttribute : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// One entry found by a directory search.
struct HostFindData {
  std::string name;  // 8.3 name, upper case
  uint32_t size = 0;
  uint16_t dos_date = 0;
  uint16_t dos_time = 0;
  uint8_t attributes = 0;
};

// A directory search in progress (find first / find next).
struct HostFindState {
  std::vector<HostFindData> found;
  size_t next = 0;
};

// Starts a search for `pattern` (a folder and a name that may hold the
// wildcards "*" and "?", matched as DOS matches 8.3 names). Regular files with
// valid 8.3 names are returned upper-cased; with kAttrDirectory in `attributes`
// folders are returned too. Results come in the order of names as bytes.
// A name without wildcards looks that one entry up directly (through the case
// rules of HostResolvePath) and finds it whatever its name; a valid 8.3 name
// is returned upper-cased, any other as it is on disk. Sizes above 4 GiB read
// 0xFFFFFFFF; kAttrReadOnly is set when the owner may not write the entry.
// kDosFileNotFound when nothing matches, kDosPathNotFound when the folder is
// missing. Counts a kFind call on the fault seam (find next does not).
int HostFindFirst(const std::string& pattern, uint8_t attributes, HostFindState* state,
                  HostFindData* data);
// Next match; kDosFileNotFound when there is none left (DOS answers 18 there,
// the program only tests for non-zero).
int HostFindNext(HostFindState* state, HostFindData* data);

// The regular files of a directory search, listed without reading each
// file's details: for folders of tens of thousands of files whose dates are
// wanted for only some of them.
struct HostListedFile {
  std::string name;     // 8.3 name, upper case
  std::string on_disk;  // the entry's name in the folder
};
struct HostListing {
  std::string folder;  // the folder's Linux path
  std::vector<HostListedFile> files;
};
// Lists the regular files a search for `pattern` with wildcards finds
// (HostFindFirst without kAttrDirectory): the same files, names and order.
// The folder's own listing tells which entries are regular files; only an
// entry it does not tell (a symbolic link, a file system without entry types)
// is looked up. Errors and the fault seam as HostFindFirst; besides, a folder
// that may not be read answers its error (kDosAccessDenied), not "nothing
// found".
int HostListFiles(const std::string& pattern, HostListing* listing);
// A Linux folder held open, so that its entries are looked up without walking
// its path again. Closed by HostCloseFolder; -1 when it cannot be opened.
int HostOpenFolder(const std::string& folder);
void HostCloseFolder(int folder_fd);
// The DOS date and time of the entry `on_disk` of `folder` (open as
// `folder_fd`, or -1 to go by the path), followed through symbolic links.
// False when it is no longer a regular file there.
bool HostListedFileTime(int folder_fd, const std::string& folder, const std::string& on_disk,
                        uint16_t* dos_date, uint16_t* dos_time);

// Deletes a file; a folder gives kDosAccessDenied, a missing file
// kDosFileNotFound.
int HostDelete(const std::string& name);
// DOS rename: fails with kDosAccessDenied when `to` exists (in any letter
// case), kDosFileNotFound when `from` is missing. Never replaces a file.
int HostRename(const std::string& from, const std::string& to);
// Atomic replacement: renames `from` over `to` in one step. The new file takes
// the permission bits (and, where allowed, the owner and group) of the file it
// replaces. `to` names an existing file in any letter case, which keeps its
// spelling on disk.
int HostReplace(const std::string& from, const std::string& to);
// HostReplace for a work file made by HostCreateWork: `from` is renamed only
// while it is still the regular file `id` names -- not a symbolic link, nor
// another file put at its name since -- else kDosAccessDenied and neither name
// changes. Under the preview overlay as HostReplace.
int HostReplaceWork(const std::string& from, const std::string& to, const HostFileId& id);
// The file that rewriting `name` replaces: `name` itself, unless it resolves to
// a symbolic link; then the Linux path of the file the link leads to (through
// any further links), so that the link stays a link. A link that leads
// nowhere gives kDosFileNotFound. Counts no call on the fault seam.
int HostLinkTarget(const std::string& name, std::string* target);
// True in *same when the files `a` and `b` hold the same bytes (symbolic
// links followed). A file that cannot be read answers its DOS error and
// *same false. Under the preview overlay the files are compared as the run
// has left them. Counts no call on the fault seam.
int HostSameContents(const std::string& a, const std::string& b, bool* same);
// Makes `to` a hard link to `from`, or a complete synced copy when linking is
// not possible; `to` must not exist (kDosAccessDenied when it does).
int HostLinkOrCopy(const std::string& from, const std::string& to);
// Gives the existing file `name` the owner and group of the folder that holds
// it, so that a file created by root in a board's folder stays writable for
// the board. Where the process may not give the file away it takes at least
// the folder's group if it can (else kDosAccessDenied, the file unchanged).
// Does nothing under the preview overlay; counts no call on the fault seam.
int HostTakeFolderOwner(const std::string& name);
