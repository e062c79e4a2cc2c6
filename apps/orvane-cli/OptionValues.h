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

// The whole of Text as a decimal number from Low to High, or nothing.
std::optional<int> Number_From_Text(const std::string& Text, int Low, int High);

// A JPEG quality, 1 to 100.
std::optional<int> Quality_From_Text(const std::string& Text);

// Whether Input and Output reach one file, which is then said on standard
// error: as cp refuses to, a command does not replace its input by its output.
bool Refused_As_Same_File(const std::string& Input, const std::string& Output);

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
