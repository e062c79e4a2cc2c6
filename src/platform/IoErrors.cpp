/*
 * Turns a system error number into one of the file layer's codes and a code into its text, and
 * raises the two together with a reason. The code groups many causes under one text, so the reason
 * carries the detail that the grouping loses.
 */
#include "IoErrors.h"

#include <cerrno>
#include <cstring>

int Io_Code_From_Errno(int Errno) {
  switch (Errno) {
    case ENOENT:
      return File_Not_Found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return Invalid_Filename;
    case EMFILE:
    case ENFILE:
      return Too_Many_Open_Files;
    case EACCES:
    case EPERM:
    case ENXIO:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return Access_Denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Disk_Full;
    default:
      // Keeps the number recoverable from the code, which Io_Error_Text then prints as a plain
      // number.
      return Unnamed_Errno_Base + Errno;
  }
}

std::string Io_Error_Text(int Code) {
  switch (Code) {
    case File_Not_Found:
      return "File not found";
    case Invalid_Filename:
      return "Invalid filename";
    case Too_Many_Open_Files:
      return "Too many open files";
    case Access_Denied:
      return "File access denied";
    case Read_Beyond_End:
      return "Read beyond end of file";
    case Disk_Full:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(Code);
  }
}

// An Errno of 0 leaves the reason empty, and Io_Error_Report then gives the text alone.
void Raise_Io_Error(int Code, int Errno) {
  throw EInOutError(Code, Io_Error_Text(Code), Errno != 0 ? std::strerror(Errno) : "");
}

void Raise_Io_Error_Because(int Code, const std::string& Reason) {
  throw EInOutError(Code, Io_Error_Text(Code), Reason);
}

std::string Io_Error_Report(const EInOutError& Error) {
  const std::string text = Error.what();
  return Error.Reason.empty() || Error.Reason == text ? text : text + " (" + Error.Reason + ")";
}

void Raise_Errno() {
  // Saved first, because later calls may change errno.
  const int reason = errno;
  Raise_Io_Error(Io_Code_From_Errno(reason), reason);
}
