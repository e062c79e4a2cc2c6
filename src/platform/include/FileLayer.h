#pragma once
// Untyped byte files for reading. Every failure raises EInOutError with the
// file layer's code and text (IoErrors.h).

#include <cstdint>
#include <string>

#include "IoErrors.h"

// Closes Fd, raising what close reports; Linux releases Fd even then.
void Close_Checked(int Fd);

// Opens Name with Flags (its access mode among them) when it is a regular
// file, waiting as a plain open does for the holder of a lease on it to let
// go. Anything else (a pipe, a device, a folder) is refused as access denied,
// naming why, without blocking on it. -1 with errno set when the open itself
// fails otherwise.
int Open_Regular_File(const std::string& Name, int Flags);

// A regular file opened for reading only. Anything else (a pipe, a device, a
// folder) is refused as access denied, without blocking on it.
class TRead_File {
public:
  explicit TRead_File(const std::string& Name);
  ~TRead_File();
  TRead_File(const TRead_File&) = delete;
  TRead_File& operator=(const TRead_File&) = delete;

  std::int64_t Size() const;
  // Reads exactly Count bytes; fewer is "Read beyond end of file".
  void Read(void* Buffer, std::int64_t Count);
  void Close();

private:
  std::string Name;  // for the errors it raises
  int Fd;
};

// The whole of the regular file Name, as big as it is when opened: for small
// files read at once (a page's script and pictures).
std::string Read_Whole_File(const std::string& Name);
