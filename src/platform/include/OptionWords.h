#pragma once
// A program's words read with glibc's getopt_long, in the order given: each
// an option, a value an option is missing, another word that looks like an
// option, or an operand. "--" ends the options: every word after it is an
// operand, and an option's value never comes from beyond it. Only an option's
// exact spelling is taken ("--help", "-h"): abbreviations ("--he"), values
// joined by "=" and letters run together ("-hx") are words like any other.

#include <string>
#include <vector>

struct TOption_Name {
  const char* Long;  // without its "--"
  char Letter;       // '\0' for none; a letter takes no value
  bool Takes_Value;  // the next word, for the long name
};

struct TOption_Word {
  enum class TKind { Option, Missing_Value, Other, Operand };
  TKind Kind;
  int Option = -1;         // Option, Missing_Value: which of the names
  std::string Text;        // Option: its value; Other, Operand: the word
  bool After_End = false;  // an operand after "--"
};

std::vector<TOption_Word> Read_Option_Words(const std::vector<std::string>& Words,
                                            const std::vector<TOption_Name>& Names);
