#pragma once
// A command's table, its words, options and usage, and its words read once
// against it: the operands, each option's value checked as it comes, and the
// options every command takes.

#include <optional>
#include <string>
#include <variant>
#include <vector>

// One option of a command: a flag, one word of a few, or a whole number.
struct TCommand_Option {
  enum class TValue { None, Choice, Number };
  const char* Long;  // without its "--"
  char Letter = '\0';
  TValue Value = TValue::None;
  std::vector<std::string> Choices = {};  // Choice: the words it takes, the default first
  int Low = 0, High = 0, Default = 0;     // Number: its range and default
  const char* Placeholder = "N";          // Number: what the usage calls it
};

// --quality: a JPEG quality, 1 to 100, 90 unless given. A function, as the
// commands' tables are made as the program starts.
TCommand_Option Jpeg_Quality();

struct TCommand_Table {
  const char* Word;      // "export"
  const char* Operands;  // for the usage: "PYRAMID_FILE LAYER OUTPUT", "LAYER_FILE..."
  std::vector<TCommand_Option> Options = {};
};

// The options every command takes, before or after its other words: help
// and version answer at once, quiet is recorded and the reading goes on.
enum class TCommon_Option { Help, Version, Quiet };

// The common option that Word spells, as the one word before a command.
std::optional<TCommon_Option> Common_Option_Of(const std::string& Word);

// What follows the command word in its usage line:
// "PYRAMID_FILE LAYER OUTPUT [--compression deflate|none|jpeg] [--quality N]".
std::string Arguments_Of(const TCommand_Table& Table);

// A command's words as read: its operands, and each option of its table by
// its place there, empty when not given.
struct TCommand_Words {
  std::vector<std::string> Operands;
  std::vector<std::optional<int>> Given;  // a choice's place, a number, 1 for a flag
  bool Quiet = false;                     // -q or --quiet given

  // The choice's place or the number given, else the option's default.
  int Value(const TCommand_Table& Table, std::size_t Option) const;
};

// What the words ask for besides the command: help or version, or the usage
// error's message.
using TWords_Read = std::variant<TCommand_Words, TCommon_Option, std::string>;

// Words (those after the command word) read against Table in the order
// given. Help or version, where no option takes them as a value, wins over
// any problem; else the first problem in the order of the words, then the
// count of operands.
TWords_Read Read_Command_Words(const TCommand_Table& Table, const std::vector<std::string>& Words);

// The whole of Text as a decimal number from Low to High, or nothing.
std::optional<int> Number_From_Text(const std::string& Text, int Low, int High);
