#pragma once
// One conversion and its floor, timed with a chosen worker count (0: the
// default). Both write to names that do not exist yet, as the floor is
// defined, and release their buffers after the timing, as the commands'
// Free_Pyramid is left out.

#include <cstdint>
#include <optional>
#include <string>

#include "LoggedCommands.h"

class TConversion_Rounds {
public:
  explicit TConversion_Rounds(std::int32_t L);
  double Floor_Seconds(int Workers);
  // Nothing when the command failed.
  std::optional<double> Run_Seconds(int Workers);

private:
  std::int32_t L;
  std::string Layer;
  std::string Pyramid;
  std::string Floor_File;
  TLogged_Commands Commands;
};
