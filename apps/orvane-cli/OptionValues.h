#pragma once
// What the commands share in reading their words: the values of options, and
// the words as they were given.

#include <optional>
#include <string>
#include <vector>

#include "CliCommand.h"

// A JPEG quality, 1 to 100.
std::optional<int> Quality_From_Text(const std::string& Text);

// The words as they were given, "--" put back where it stood.
std::vector<std::string> Given_Words(const TArguments& Arguments);
