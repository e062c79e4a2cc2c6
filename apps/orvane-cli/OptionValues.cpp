/*
 * Holds the strict number reading, the same-file refusal and the option loop that commands share.
 * The loop rebuilds the words with "--" in place, has them classified, and passes each option
 * value to the command's own callback.
 */
#include "OptionValues.h"

#include <charconv>
#include <cstddef>
#include <cstdio>

#include "SameFile.h"

std::optional<int> Number_From_Text(const std::string& Text, int Low, int High) {
  int number = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), number);
  // Stopping short of the end refuses "12x"; an empty text, or a number too large for int, is
  // refused through error.
  if (error != std::errc() || end != Text.data() + Text.size() || number < Low || number > High)
    return std::nullopt;
  return number;
}

std::optional<int> Quality_From_Text(const std::string& Text) {
  return Number_From_Text(Text, 1, 100);
}

bool Refused_As_Same_File(const std::string& Input, const std::string& Output) {
  if (!Same_File(Input, Output)) return false;
  std::fprintf(stderr, "orvane-cli: '%s' and '%s' are the same file\n", Input.c_str(),
               Output.c_str());
  return true;
}

std::vector<std::string> Given_Words(const TArguments& Arguments) {
  std::vector<std::string> words = Arguments.Words;
  // Without a "--" Operands_From is SIZE_MAX and nothing is inserted. With words a, -b and
  // Operands_From 1 the result is a, --, -b.
  if (Arguments.Operands_From <= words.size())
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(Arguments.Operands_From), "--");
  return words;
}

std::variant<std::vector<std::string>, std::string> Read_Command_Words(
    const TArguments& Arguments, const std::vector<TOption_Name>& Names, const TTake_Option& Take) {
  using TKind = TOption_Word::TKind;
  std::vector<std::string> operands;
  for (const TOption_Word& word : Read_Option_Words(Given_Words(Arguments), Names)) {
    if (word.Kind == TKind::Other || word.Kind == TKind::Operand) {
      // Words of kind Other are kept among the operands, so the command's own count or checks must
      // deal with them.
      operands.push_back(word.Text);
    } else if (word.Kind == TKind::Missing_Value) {
      return std::string("--") + Names[word.Option].Long + " needs a value";
    } else if (std::optional<std::string> error = Take(word.Option, word.Text)) {
      // Options before this one have already been passed to Take, so the caller must drop its
      // half-filled request.
      return *error;
    }
  }
  return operands;
}
