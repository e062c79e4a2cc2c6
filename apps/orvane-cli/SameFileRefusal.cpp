/*
 * Tests both paths with Same_File; true tells the caller to stop before writing.
 */
#include "SameFileRefusal.h"

#include "FailureText.h"
#include "SameFile.h"

bool Refused_As_Same_File(const std::string& Input, const std::string& Output) {
  if (!Same_File(Input, Output)) return false;
  Report_Line("'" + Input + "' and '" + Output + "' are the same file");
  return true;
}
