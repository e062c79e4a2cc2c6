#pragma once
// What a file is besides its bytes: its owner and group, permission bits,
// the inode flags its owner may set and its extended attributes.

#include <sys/stat.h>

// Gives the new file To, while it is still empty, what the old file From
// (whose status is Old) is besides its bytes; false, with errno set, when
// any of it cannot be given.
bool Take_Identity(int From, int To, const struct stat& Old);

// Gives the new file or folder Name in Folder_Fd the permission bits of the
// old one (Old), and its owner and group as far as this program may give
// them: a folder's files cannot be written in place instead. False, with
// errno set, when the permission bits cannot be given.
bool Take_Mode_And_Owner(int Folder_Fd, const char* Name, const struct stat& Old);
