// The one place where Linux errno values become DOS error codes.
#include <cerrno>

#include "host/host_file.h"

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EBADF:
      return kDosBadHandle;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return kDosSharingViolation;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case EROFS:
      return kDosAccessDenied;
    default:
      // DOS knows no finer distinction; "access denied" is what it answers
      // for a refusal it cannot explain.
      return kDosAccessDenied;
  }
}
