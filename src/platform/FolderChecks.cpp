#include "FolderChecks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "IoErrors.h"

bool Resource_Error(int Errno) { return Errno == EMFILE || Errno == ENFILE || Errno == ENOMEM; }

// statx tells without reading the folder (which its flags would need); where
// the file system does not tell, the names are taken to go, and a refused
// rename of a file save still ends in place.
bool Names_May_Go(int Folder_Fd) {
  constexpr auto Fixed = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  struct statx folder {};
  if (statx(Folder_Fd, "", AT_EMPTY_PATH, STATX_TYPE, &folder) != 0) {
    if (Resource_Error(errno)) Raise_Errno();
    return true;
  }
  return (folder.stx_attributes_mask & Fixed) != Fixed || (folder.stx_attributes & Fixed) == 0;
}
