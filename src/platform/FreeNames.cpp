/*
 * Moves an entry to a name that must still be free, letting the kernel refuse a taken one in the
 * same step as the rename.
 */
#include "FreeNames.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "IoErrors.h"

void Raise_Replaced() { Raise_Io_Error_Because(Access_Denied, "replaced meanwhile"); }

void Rename_To_Free_Name(int From_Fd, const char* From, int To_Fd, const char* To) {
  if (renameat2(From_Fd, From, To_Fd, To, RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) Raise_Replaced();
  // EINVAL: the file system does not support the flag.
  if (errno != EINVAL) Raise_Errno();
  struct stat taken {};
  if (fstatat(To_Fd, To, &taken, AT_SYMLINK_NOFOLLOW) == 0) Raise_Replaced();
  if (renameat(From_Fd, From, To_Fd, To) != 0) Raise_Errno();
}
