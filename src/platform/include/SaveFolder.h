#pragma once
// Several files and folders saved as one without losing the old ones: they
// are written into a fresh hidden folder beside their targets and take the
// targets' names only once every one of them is whole. Every failure raises
// EInOutError with the file layer's code and text (IoErrors.h).

#include <cstdint>
#include <string>
#include <vector>

#include "IoErrors.h"

class TSave_Folder {
public:
  // Makes the temporary folder inside Folder, the folder of the targets,
  // once a save into Folder that is under way has ended (one at a time), and
  // removes those that killed saves left there; an append-only or immutable
  // folder is refused before anything is made.
  explicit TSave_Folder(const std::string& Folder);
  // Removes the temporary folder with all it holds: what was written, unless
  // it was committed, else the old files and folders it replaced; then the
  // next save into Folder may begin.
  ~TSave_Folder();
  TSave_Folder(const TSave_Folder&) = delete;
  TSave_Folder& operator=(const TSave_Folder&) = delete;

  // A new folder, or a new file of exactly these bytes, at Name relative to
  // the temporary folder, whose own folders must be made first. Several
  // threads may call these at once.
  void Make_Folder(const std::string& Name) const;
  void Write_File(const std::string& Name, const void* Bytes, std::int64_t Count) const;

  // Gives each of Names, written at the temporary folder's top, its target's
  // name, in that order, replacing whatever file or folder had it and
  // keeping its mode (and its owner, where this program may give it). Signals are
  // held meanwhile, so that they find either all old names or all new ones;
  // when a step fails, those before it are undone.
  void Commit(const std::vector<std::string>& Names);

private:
  void Make_Temporary();
  void Take_Old_Mode(const std::string& Name) const;
  void Remove() noexcept;

  int Folder_Fd;
  int Temporary_Fd;
  std::string Temporary;  // its name inside the target folder
};
