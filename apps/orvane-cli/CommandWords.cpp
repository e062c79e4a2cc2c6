/*
 * Turns a command's table and the words typed after it into operands and checked option values, a
 * help or version request, or a usage message. Read_Command_Words lists the table's own option
 * names before the common ones, so the index that comes back with a word tells which group it
 * belongs to; Value_Of then checks each value given. Messages and the usage text are built from
 * the same table, so they follow it when an option changes.
 */
#include "CommandWords.h"

#include <cctype>
#include <charconv>

#include "OptionWords.h"

TCommand_Option Jpeg_Quality() {
  return {"quality", '\0', TCommand_Option::TValue::Number, {}, 1, 100, 90};
}

namespace {

using TValue = TCommand_Option::TValue;

// Appended to every command's own options, in the order of TCommon_Option: an
// option that every command takes is added here.
const std::vector<TOption_Name> Common_Names = {
    {"help", 'h', false}, {"version", 0, false}, {"quiet", 'q', false}};

std::string Long_Name(const TCommand_Option& Option) { return std::string("--") + Option.Long; }

// "deflate, none or jpeg".
std::string Choice_List(const std::vector<std::string>& Choices) {
  std::string list;
  // Of three choices the second is preceded by a comma and the last by " or "; of two, only " or "
  // appears.
  for (std::size_t i = 0; i < Choices.size(); ++i)
    list += (i == 0 ? "" : i + 1 == Choices.size() ? " or " : ", ") + Choices[i];
  return list;
}

// The value Text makes of Option, or the usage error's message.
std::variant<int, std::string> Value_Of(const TCommand_Option& Option, const std::string& Text) {
  if (Option.Value == TValue::Choice) {
    // What is kept is the word's place in Choices, not the word, so code that indexes an array by
    // it must keep the table's order.
    for (std::size_t i = 0; i < Option.Choices.size(); ++i)
      if (Option.Choices[i] == Text) return static_cast<int>(i);
    return Long_Name(Option) + " must be " + Choice_List(Option.Choices) + ", not '" + Text + "'";
  }
  if (const std::optional<int> number = Number_From_Text(Text, Option.Low, Option.High))
    return *number;
  return Long_Name(Option) + " must be a number from " + std::to_string(Option.Low) + " to " +
         std::to_string(Option.High) + ", not '" + Text + "'";
}

// A dash and a digit name no option: a negative number is left to the
// command, which says what it takes.
bool Names_An_Option(const std::string& Word) {
  return Word.size() >= 2 && Word[0] == '-' && !std::isdigit(static_cast<unsigned char>(Word[1]));
}

// "PYRAMID_FILE LAYER OUTPUT" takes three operands; "LAYER_FILE..." one or more.
bool Operand_Count_Fits(const char* Operands, std::size_t Count) {
  const std::string usage = Operands;
  if (usage.ends_with("...")) return Count >= 1;
  std::size_t words = 1;
  // Two spaces make three words, so the operands text needs exactly one space between words and
  // none at its ends.
  for (const char c : usage) words += c == ' ';
  return Count == words;
}

}  // namespace

std::optional<TCommon_Option> Common_Option_Of(const std::string& Word) {
  const std::vector<TOption_Word> read = Read_Option_Words({Word}, Common_Names);
  // Word must read as exactly one option. As only Common_Names was passed, the index converts
  // straight to TCommon_Option, whose order must match that list.
  if (read.size() != 1 || read[0].Kind != TOption_Word::TKind::Option) return std::nullopt;
  return static_cast<TCommon_Option>(read[0].Option);
}

std::string Arguments_Of(const TCommand_Table& Table) {
  std::string usage = Table.Operands;
  for (const TCommand_Option& option : Table.Options) {
    usage += " [" + Long_Name(option);
    if (option.Value == TValue::Choice) {
      usage += " ";
      for (std::size_t i = 0; i < option.Choices.size(); ++i)
        usage += (i == 0 ? "" : "|") + option.Choices[i];
    } else if (option.Value == TValue::Number) {
      usage += std::string(" ") + option.Placeholder;
    }
    usage += "]";
  }
  return usage;
}

int TCommand_Words::Value(const TCommand_Table& Table, std::size_t Option) const {
  if (Given[Option]) return *Given[Option];
  // A choice that was not given yields 0, its first word, and so does an absent flag; Default
  // counts for numbers alone.
  return Table.Options[Option].Value == TValue::Number ? Table.Options[Option].Default : 0;
}

TWords_Read Read_Command_Words(const TCommand_Table& Table, const std::vector<std::string>& Words) {
  std::vector<TOption_Name> names;
  for (const TCommand_Option& option : Table.Options)
    names.push_back({option.Long, option.Letter, option.Value != TValue::None});
  names.insert(names.end(), Common_Names.begin(), Common_Names.end());

  using TKind = TOption_Word::TKind;
  TCommand_Words read{{}, std::vector<std::optional<int>>(Table.Options.size())};
  std::optional<std::string> problem;
  const std::size_t own = Table.Options.size();
  for (const TOption_Word& word : Read_Option_Words(Words, names)) {
    if (word.Kind == TKind::Option && static_cast<std::size_t>(word.Option) >= own) {
      // With two options in the table, index 2 is Help, 3 is Version and 4 is Quiet.
      const auto common = static_cast<TCommon_Option>(word.Option - own);
      if (common != TCommon_Option::Quiet) return common;
      read.Quiet = true;
      continue;
    }
    if (word.Kind == TKind::Operand || (word.Kind == TKind::Other && !Names_An_Option(word.Text))) {
      read.Operands.push_back(word.Text);
      continue;
    }
    // Reading goes on after the first problem because a later help or version must still return
    // ahead of it; operands are still collected too.
    if (problem) continue;
    if (word.Kind == TKind::Other) {
      problem = "unrecognized option '" + word.Text + "'";
    } else if (word.Kind == TKind::Missing_Value) {
      problem = Long_Name(Table.Options[word.Option]) + " needs a value";
    } else if (Table.Options[word.Option].Value == TValue::None) {
      read.Given[word.Option] = 1;
    } else {
      // An option given twice overwrites its earlier value, so the last one stands.
      const auto value = Value_Of(Table.Options[word.Option], word.Text);
      if (const auto* error = std::get_if<std::string>(&value))
        problem = *error;
      else
        read.Given[word.Option] = std::get<int>(value);
    }
  }
  if (problem) return *problem;
  if (read.Operands.empty()) return std::string("no file given");
  if (!Operand_Count_Fits(Table.Operands, read.Operands.size()))
    return std::string(Table.Word) + " takes " + Arguments_Of(Table);
  return read;
}

std::optional<int> Number_From_Text(const std::string& Text, int Low, int High) {
  int number = 0;
  // from_chars accepts no leading space or plus sign and reports an empty text or an overflow as
  // an error; comparing end with the end of Text refuses trailing characters, as in "12x".
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), number);
  if (error != std::errc() || end != Text.data() + Text.size() || number < Low || number > High)
    return std::nullopt;
  return number;
}
