#pragma once
// Whether two names or two status records stand for one file.

#include <sys/stat.h>

#include <string>

// Whether A and B are the status of one file: the same device and inode.
bool Same_File(const struct stat& A, const struct stat& B);

// Whether the names A and B reach one file, links followed to the files they
// name (a link to a file is that file, as for cp); false when either cannot
// be reached.
bool Same_File(const std::string& A, const std::string& B);
