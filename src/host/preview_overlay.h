// The preview overlay: a copy-on-write layer in memory over the disk, for a
// run that reads and decides everything as usual but writes nothing.
//
// While it is on, the host routines hand every file operation to it. A file
// opened for reading is read from the disk until the run changes it; the
// first change (a write, a truncation, a new date) copies it into memory, and
// from then on every handle on it sees the copy. Creating, deleting, renaming,
// replacing and linking change only the overlay's view of the names; name
// lookups, searches, sizes and dates see that view. Nothing on the disk is
// created, changed or deleted; a file is only opened for reading, and only
// while the run holds a handle on it.
//
// Paths are the Linux paths HostResolvePath answers. Where the real run would
// be refused (a read-only file, a folder it may not write), the system is
// asked whether the access would be allowed, without doing it, and the same
// DOS error is answered; a full disk cannot be foreseen. Folders are never
// created, renamed or removed here (the program does none of that): renaming
// a folder answers kDosAccessDenied.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Switches the overlay on, empty. Meant for start-up, before any file is
// opened (handles opened before stay plain disk handles).
void PreviewOverlayStart();
bool PreviewOverlayActive();
// Switches the overlay off, closing its handles and forgetting everything.
// For tests.
void PreviewOverlayReset();

// How a path after the run differs from the disk.
enum class PreviewChangeKind {
  kCreated,  // no file on the disk, one after the run
  kChanged,  // new contents (a file written, or another file put in its place)
  kDeleted,  // a file on the disk, none after the run
  kDated,    // the same contents with a new modification time
};

struct PreviewChange {
  std::string path;
  PreviewChangeKind kind = PreviewChangeKind::kChanged;
  time_t mtime = 0;  // the modification time after the run (not for kDeleted)
};

// Every path whose state after the run differs from the disk, in byte order
// of the paths. A file that was created and deleted again is not listed.
std::vector<PreviewChange> PreviewChanges();

// The contents `path` has after the run (the overlay's view); false when no
// regular file is there or it cannot be read.
bool PreviewContentsAfter(const std::string& path, std::string* bytes);
// The contents of `path` on the disk; false when none is there or it cannot
// be read.
bool PreviewContentsBefore(const std::string& path, std::string* bytes);
// HostResolvePath as it would answer on the disk alone, without the overlay.
int PreviewResolveBefore(const std::string& name, std::string* linux_path);

// --- Used by the host layer itself ------------------------------------------

// A path as the overlay sees it.
struct OverlayEntry {
  bool exists = false;
  int64_t size = 0;
  struct timespec mtime {};
  mode_t mode = 0;  // permission bits
};

// True when the overlay decides what is at `path` (then *entry tells whether a
// file is there and its facts); false when it leaves the path to the disk
// (always while the overlay is off).
bool OverlayHolds(const std::string& path, OverlayEntry* entry);
// The names of the files the overlay has in the Linux folder `folder`.
std::vector<std::string> OverlayNamesIn(const std::string& folder);

// True for a handle the overlay gave out.
bool IsOverlayHandle(int handle);

// The handle and name operations of host_file.h on the overlay, called after
// the fault seam and the checks of arguments that need no file. Names are
// resolved Linux paths.
int OverlayOpen(const std::string& path, int access, int* handle);
int OverlayCreate(const std::string& path, int* handle);
int OverlayRead(int handle, void* buffer, int32_t count, int32_t* got);
int OverlayWrite(int handle, const void* buffer, int32_t count, int32_t* written);
// From now on every write through the handle goes to the end of the file.
int OverlayAppendAtEnd(int handle);
int OverlaySeek(int handle, int64_t offset, int method, int64_t* position);
int OverlayClose(int handle);
int OverlaySync(int handle);
int OverlayTruncate(int handle, int64_t size);
int OverlaySetFileTime(int handle, time_t seconds);
int OverlayDelete(const std::string& path);
int OverlayRename(const std::string& from, const std::string& to);
int OverlayReplace(const std::string& from, const std::string& to);
int OverlayLink(const std::string& from, const std::string& to);
