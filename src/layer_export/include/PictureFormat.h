#pragma once
// The picture formats a layer is exported in, told by the output's name.

#include <optional>
#include <string>

enum class TPicture_Format { Pgm, Png };

// The format that an output name asks for: ".pgm" or ".png" at its end, in
// any case (".PNG", ".Pgm").
std::optional<TPicture_Format> Format_From_Name(const std::string& Name);
