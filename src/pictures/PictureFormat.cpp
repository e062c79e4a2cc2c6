/*
 * Maps the ending of a name to a picture format, or to nullopt.
 */
#include <algorithm>
#include <cctype>

#include "PictureFormat.h"

namespace {

bool Ends_With_Any_Case(const std::string& Name, const std::string& Ending) {
  // The size test goes first: a shorter name would start the comparison before its beginning. Only
  // Name is lowered, so Ending must be lower case.
  return Name.size() >= Ending.size() &&
         std::equal(
             Ending.begin(), Ending.end(), Name.end() - static_cast<long>(Ending.size()),
             [](char e, char n) { return std::tolower(static_cast<unsigned char>(n)) == e; });
}

}  // namespace

std::optional<TPicture_Format> Format_From_Name(const std::string& Name) {
  if (Ends_With_Any_Case(Name, ".pgm")) return TPicture_Format::Pgm;
  if (Ends_With_Any_Case(Name, ".png")) return TPicture_Format::Png;
  return std::nullopt;
}
