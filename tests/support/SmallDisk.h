#pragma once
// A tiny tmpfs mounted on an empty folder for as long as this lives, so that
// a test can fill a disk for real; or another memory file system, such as
// ramfs, which cannot reserve room for a file. Mounting needs privileges that
// a test machine may lack: check Mounted and skip the test with Error then.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

class TSmall_Disk {
public:
  TSmall_Disk(const std::string& Folder, const std::string& Size, const std::string& Type = "tmpfs")
      : Folder(Folder) {
    Mounted = mount(Type.c_str(), Folder.c_str(), Type.c_str(), 0, ("size=" + Size).c_str()) == 0;
    if (!Mounted)
      Error = "cannot mount a small " + Type + " here: " + std::string(std::strerror(errno));
  }
  ~TSmall_Disk() {
    if (Mounted) umount2(Folder.c_str(), MNT_DETACH);
  }
  TSmall_Disk(const TSmall_Disk&) = delete;
  TSmall_Disk& operator=(const TSmall_Disk&) = delete;

  bool Mounted;
  std::string Error;

private:
  std::string Folder;
};
