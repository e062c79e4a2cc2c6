#pragma once
// Saving a file without losing the old one. Every failure raises EInOutError
// with the file layer's code and text (IoErrors.h).

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "IoErrors.h"

// Saves a file the way a careful create-or-truncate would, and never worse.
// The target is opened the ordinary way, so that links are followed under the
// kernel's policies and a lease is waited for, and an existing file that may
// not be written is refused before anything is created. The bytes then go to
// a file without a name in the target's real folder, which Commit renames
// over the target, keeping its owner, group, permission bits, owner's inode
// flags and extended attributes: until then, and whenever anything fails, the
// old file stays as it was. Where a rename would change what the file is or
// could not be undone (other hard links, an owner or flag that cannot be kept,
// a folder that refuses a new file or the rename, an append-only folder, a
// file mounted over its name, a dangling link) the target is truncated and
// written in place instead, with plain writes; so is a rename refused in the
// end. Running out of descriptors or memory is an error, never a reason to
// write in place.
class TSave_File {
public:
  explicit TSave_File(const std::string& Name);
  ~TSave_File();
  TSave_File(const TSave_File&) = delete;
  TSave_File& operator=(const TSave_File&) = delete;

  // Writes exactly Count bytes at the end of what was written; fewer is "Disk full".
  void Write(const void* Buffer, std::int64_t Count);
  // Writes Count bytes over those already written from Offset on, as a file
  // whose head is known only once its body is written needs.
  void Write_Over(const void* Buffer, std::int64_t Count, std::int64_t Offset);
  // Closes the file written and, unless it was the target itself, renames it over the target.
  void Commit();
  // Closes the file written and removes it unless it was the target itself.
  void Abandon() noexcept;

private:
  void Open(const std::string& Name);
  void Write_At_End(const char* Bytes, std::int64_t Count);
  void Replace_Target();
  bool Replace_By_Rename(int Target, const struct stat& Old, const std::string& Path);
  bool Create_Temporary(int Mode);
  void Name_Temporary();
  void Write_In_Place_Instead();

  int Fd;                 // the file written: the temporary file, or the target in place
  int Target_Fd;          // the old file (a path handle) while a temporary file is to replace it
  int Folder_Fd;          // the target's real folder while a temporary file is to replace it
  std::string Name;       // the target as the caller named it, for the errors raised
  std::string Base;       // the target's name in that folder
  std::string Temporary;  // the temporary file's name in that folder, while it has one
};
