/*
 * Picks the picture format by the name's ending, or nothing for other endings.
 */
#include "PictureWriter.h"

std::optional<TPicture_Format> Format_From_Name(const std::string& Name) {
  if (Name.ends_with(".pgm")) return TPicture_Format::Pgm;
  if (Name.ends_with(".png")) return TPicture_Format::Png;
  return std::nullopt;
}
