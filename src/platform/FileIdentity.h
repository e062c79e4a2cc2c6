#pragma once
// What a file is besides its bytes: its owner and group, permission bits,
// the inode flags its owner may set and its extended attributes.

#include <sys/stat.h>

// Gives the new file To, while it is still empty, what the old file From
// (whose status is Old) is besides its bytes; false, with errno set, when
// any of it cannot be given.
bool Take_Identity(int From, int To, const struct stat& Old);

// Gives the new file or folder Fd the owner and group of the old one (Old)
// as far as this program may give them (a folder's files cannot be written
// in place instead), and its permission bits where it then has the old one's
// owner: a user's own entry keeps its mode, root keeps a user's, but another
// user's mode is never given to an entry of this user's. False, with errno
// set, when the permission bits cannot be given.
bool Take_Mode_And_Owner(int Fd, const struct stat& Old);
