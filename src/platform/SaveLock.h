#pragma once
// One save at a time into a folder, of this user's saves.
//
// The lock is a file in a folder that only this user (and root) may enter:
// the user's runtime folder (XDG_RUNTIME_DIR, /run/user/UID), else a folder
// of the user's own made for it under /tmp, named after the target folder's
// device and inode. Another user can neither open that file nor put one in
// its place, so no one else can hold a save waiting (a lock on the target
// folder itself is open to whoever may read the folder). Saves of different
// users into one folder do not wait for each other: each removes only its own
// user's leftovers, and a commit replaces only what was checked.

#include <string>

// Takes the lock for the open folder Folder_Fd, waiting while another save
// holds it, which it says once on standard error, naming the folder as
// Shown. A signal that asks to stop (StopSignals.h) ends the wait as
// "Stopped by a signal". Returns the lock's descriptor, or -1 where no lock
// can be had (no folder for it, a file system without locks): nothing may
// then rely on being the only save.
int Lock_Saves_Into(int Folder_Fd, const std::string& Shown);
