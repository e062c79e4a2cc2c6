#include "SameFileRefusal.h"

#include <cstdio>

#include "SameFile.h"

bool Refused_As_Same_File(const std::string& Input, const std::string& Output) {
  if (!Same_File(Input, Output)) return false;
  std::fprintf(stderr, "orvane-cli: '%s' and '%s' are the same file\n", Input.c_str(),
               Output.c_str());
  return true;
}
