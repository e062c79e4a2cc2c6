#include "SameFile.h"

bool Same_File(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

bool Same_File(const std::string& A, const std::string& B) {
  // stat, not lstat: what a link would let a writer replace is its target.
  struct stat a {};
  struct stat b {};
  return stat(A.c_str(), &a) == 0 && stat(B.c_str(), &b) == 0 && Same_File(a, b);
}
