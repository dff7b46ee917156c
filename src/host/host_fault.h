// Fault seam of the host layer, for tests.
//
// A test arms a fault: the Nth call (counting from 1 after arming) of one kind
// of operation fails with the chosen DOS error, optionally for `times` calls in
// a row (or for ever with times < 0). HostResetFaults() disarms everything.
// Writes can also be made short, as on a full disk.
#pragma once

#include <cstdint>
#include <functional>

enum class HostOp {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kSeek,
  kClose,
  kSync,
  kTruncate,
  kSetTime,
  kFind,
  kDelete,
  kRename,
  kReplace,
  kLink,
  kStat,  // a file's identity, size and date looked up by its name
  kCount,
};

// The `nth` next call of `op` (nth < 1 counts as 1) and the `times - 1` calls
// after it fail with `error`; times < 0 fails every call from the nth on. Arming
// an operation again replaces its earlier fault.
void HostFailNth(HostOp op, int nth, int error, int times = 1);
// From the `nth` next write on, writes store no byte and report no error, as a
// full disk does under DOS.
void HostDiskFullAfter(int nth_write);
// Runs `action` once, just before the `nth` next call of `op` is made: what
// another process does to the board at that moment (appends to a file).
void HostRunBefore(HostOp op, int nth, std::function<void()> action);
void HostResetFaults();
// Number of calls of `op` since the last reset.
int64_t HostCallCount(HostOp op);

// Used by the host layer itself: counts the call and answers the DOS error to
// fail it with, or 0.
int HostFaultCheck(HostOp op);
// Used by HostWrite after its HostFaultCheck: true when this write is to be
// cut to nothing.
bool HostDiskFull();
