#pragma once
// The values of the commands' options and operands, as numbers.

#include <cstdint>
#include <optional>
#include <string>

// A JPEG quality, 1 to 100.
std::optional<int> Quality_From_Text(const std::string& Text);

// Whether the two names are one file, as cp refuses to copy a file onto
// itself: replacing an input (through a hard link, say) by its own output
// would lose it.
bool Same_File(const std::string& A, const std::string& B);
