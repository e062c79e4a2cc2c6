#pragma once
// What the commands share in reading their words: the values of options, and
// the words as they were given.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CliCommand.h"
#include "OptionWords.h"

// A JPEG quality, 1 to 100.
std::optional<int> Quality_From_Text(const std::string& Text);

// The words as they were given, "--" put back where it stood.
std::vector<std::string> Given_Words(const TArguments& Arguments);

// What an option's value makes of the request: nothing, or the usage error's
// message.
using TTake_Option =
    std::function<std::optional<std::string>(int Option, const std::string& Value)>;

// The command's words read against its options Names, each option's value
// handed to Take in the order given: the other words, in order, or the first
// usage error's message.
std::variant<std::vector<std::string>, std::string> Read_Command_Words(
    const TArguments& Arguments, const std::vector<TOption_Name>& Names, const TTake_Option& Take);
