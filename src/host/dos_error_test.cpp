/*
 * Checks DosErrorFromErrno against a table, including errno values that have no case of their own
 * and must fall through to access denied.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "host/host_file.h"

TEST(DosErrorFromErrnoTest, MapsEachErrnoToItsDosCode) {
  struct Case {
    int err;
    int want;
  };
  const Case cases[] = {
      {0, kDosOk},
      {ENOENT, kDosFileNotFound},
      {ENOTDIR, kDosPathNotFound},
      {EMFILE, kDosTooManyOpenFiles},
      {ENFILE, kDosTooManyOpenFiles},
      {EACCES, kDosAccessDenied},
      {EPERM, kDosAccessDenied},
      {EEXIST, kDosAccessDenied},
      {EISDIR, kDosAccessDenied},
      {EROFS, kDosAccessDenied},
      {EBADF, kDosBadHandle},
      // Everything DOS has no word for is "access denied".
      {EIO, kDosAccessDenied},
      {EINVAL, kDosAccessDenied},
      {ENOSPC, kDosAccessDenied},
      {EXDEV, kDosAccessDenied},
  };
  for (const Case& c : cases) {
    // The errno is streamed into the failure message because the table entries carry no names.
    EXPECT_EQ(DosErrorFromErrno(c.err), c.want) << "errno " << c.err;
  }
}
