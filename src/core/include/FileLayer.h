#pragma once
// Untyped byte files. Every failure raises EInOutError with the code and text
// of the file layer: "File not found" (2), "Invalid filename" (3), "Too many
// open files" (4), "File access denied" (5), "Read beyond end of file" (100),
// "Disk full" (101), otherwise "I/O error " and the code.

#include <cstdint>
#include <string>

// The code for a system error number. Numbers without a code of their own are
// reported as 1000 + the number, so they never pass for one of the codes above.
int Io_Code_From_Errno(int Errno);
std::string Io_Error_Text(int Code);
[[noreturn]] void Raise_Io_Error(int Code);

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

// Replaces a file only once its new content is complete: the bytes go to a
// temporary file in the same folder, which Commit renames over the target.
// Until then, and whenever anything fails, the old file stays as it was.
class TSave_File {
public:
  explicit TSave_File(const std::string& Name);
  ~TSave_File();
  TSave_File(const TSave_File&) = delete;
  TSave_File& operator=(const TSave_File&) = delete;

  // Writes exactly Count bytes; fewer is "Disk full".
  void Write(const void* Buffer, std::int64_t Count);
  // Closes the temporary file and renames it over the target.
  void Commit();
  // Closes and removes the temporary file; the target is untouched.
  void Abandon() noexcept;

private:
  std::string Target;
  std::string Temporary;
  int Fd;
};
