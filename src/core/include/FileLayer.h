#pragma once
// Untyped byte files. Every failure raises EInOutError with the code and text
// of the file layer: "File not found" (2), "Invalid filename" (3), "Too many
// open files" (4), "File access denied" (5), "Read beyond end of file" (100),
// "Disk full" (101), otherwise "I/O error " and the code.

#include <sys/stat.h>

#include <cstdint>
#include <string>

// The code for a system error number. Numbers without a code of their own are
// reported as 1000 + the number, so they never pass for one of the codes above.
int Io_Code_From_Errno(int Errno);
std::string Io_Error_Text(int Code);
[[noreturn]] void Raise_Io_Error(int Code);
// Raises the I/O error of the current errno.
[[noreturn]] void Raise_Errno();
// Closes Fd, raising what close reports; Linux releases Fd even then.
void Close_Checked(int Fd);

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
  int Fd;
};

// Saves a file the way a careful create-or-truncate would. The target is
// opened the ordinary way, so that links are followed under the kernel's
// policies, and an existing file that may not be written is refused before
// anything is created. The bytes then go to a file without a name in the
// target's real folder, which Commit renames over the target, keeping its
// owner, group, permission bits and extended attributes: until then, and
// whenever anything fails, the old file stays as it was. Where a rename would
// change what the file is (other hard links, an owner that cannot be kept, a
// folder that refuses a new file or the rename, a dangling link) the target is
// truncated and written in place instead.
class TSave_File {
public:
  explicit TSave_File(const std::string& Name);
  ~TSave_File();
  TSave_File(const TSave_File&) = delete;
  TSave_File& operator=(const TSave_File&) = delete;

  // Writes exactly Count bytes at the end of what was written; fewer is "Disk full".
  void Write(const void* Buffer, std::int64_t Count);
  // Closes the file written and, unless it was the target itself, renames it over the target.
  void Commit();
  // Closes the file written and removes it unless it was the target itself.
  void Abandon() noexcept;

private:
  void Open(const std::string& Name);
  bool Replace_By_Rename(int Target, const struct stat& Old, const std::string& Path);
  bool Create_Temporary(int Mode);
  void Name_Temporary();

  int Fd;                 // the file written: the temporary file, or the target in place
  int Folder_Fd;          // the target's real folder while a temporary file is to replace it
  std::string Base;       // the target's name in that folder
  std::string Temporary;  // the temporary file's name in that folder, while it has one
};
