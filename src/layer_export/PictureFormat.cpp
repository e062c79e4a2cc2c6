/*
 * Only the name's end picks the picture format: "a.pgm.png" gives Png, "a.txt" nullopt.
 */
#include "PictureFormat.h"

#include "FileNames.h"

std::optional<TPicture_Format> Format_From_Name(const std::string& Name) {
  if (Ends_With_Any_Case(Name, ".pgm")) return TPicture_Format::Pgm;
  if (Ends_With_Any_Case(Name, ".png")) return TPicture_Format::Png;
  return std::nullopt;
}
