#pragma once
// Several files and folders saved as one without losing the old ones: they
// are written into a fresh hidden folder beside their targets and take the
// targets' names only once every one of them is whole. Every failure raises
// EInOutError with the file layer's code and text (IoErrors.h).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "IoErrors.h"

// A target's name and what it held when the caller checked it: nothing, or
// the entry of that device and inode. A commit replaces only that.
struct TChecked_Name {
  std::string Name;
  bool There = false;
  dev_t Device = 0;
  ino_t Inode = 0;
};

class TSave_Folder {
public:
  // Makes the temporary folder inside Folder, the folder of the targets,
  // marked as this run's, once another save of this user's into Folder has
  // ended (one at a time: SaveLock.h), and removes those that saves whose
  // run is gone left there; an append-only or immutable folder is refused
  // before anything is made. Where no lock can be had, nothing is removed.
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
  // name, in that order, replacing the file or folder that was checked there
  // (or taking a name that was free) and keeping its mode and group where the
  // user owns it (FileIdentity.h). Signals are held meanwhile, so that they
  // find either all old names or all new ones; a name that holds another
  // entry than was checked ends the commit as "replaced meanwhile", and when
  // a step fails, those before it are undone.
  void Commit(const std::vector<TChecked_Name>& Names);

  // The targets' folder, for files saved there directly (FilesBeneath.h).
  int Folder() const { return Folder_Fd; }

private:
  void Make_Temporary(const std::string& Shown);
  void Take_Old_Mode(const TChecked_Name& Name) const;
  void Place(const TChecked_Name& Name, bool& Swapped);
  void Remove() noexcept;

  int Folder_Fd;
  int Temporary_Fd;
  int Lock_Fd;
  std::string Temporary;  // its name inside the target folder
};
