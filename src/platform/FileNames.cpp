/*
 * Works on file names as plain text, without asking the file system.
 */
#include "FileNames.h"

#include <algorithm>
#include <cctype>

namespace {

// A dot before the last slash belongs to a folder: "a.b/c" has no extension, so the name's length
// is returned and a new extension is appended.
std::string::size_type Extension_Start(const std::string& FileName) {
  const auto dot = FileName.rfind('.');
  if (dot == std::string::npos) return FileName.size();
  const auto slash = FileName.rfind('/');
  return slash != std::string::npos && slash > dot ? FileName.size() : dot;
}

}  // namespace

std::string Extract_File_Ext(const std::string& FileName) {
  return FileName.substr(Extension_Start(FileName));
}

std::string Change_File_Ext(const std::string& FileName, const std::string& Extension) {
  return FileName.substr(0, Extension_Start(FileName)) + Extension;
}

std::string Descriptor_Path(int Fd) { return "/proc/self/fd/" + std::to_string(Fd); }

// Only the name's characters are lowered, so Ending must be given in lower case; the length test
// keeps the comparison from starting before the name.
bool Ends_With_Any_Case(const std::string& FileName, const std::string& Ending) {
  return FileName.size() >= Ending.size() &&
         std::equal(
             Ending.begin(), Ending.end(), FileName.end() - static_cast<long>(Ending.size()),
             [](char e, char n) { return std::tolower(static_cast<unsigned char>(n)) == e; });
}
