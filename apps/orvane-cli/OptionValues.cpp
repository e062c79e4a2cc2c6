#include "OptionValues.h"

#include <charconv>
#include <cstddef>

std::optional<int> Quality_From_Text(const std::string& Text) {
  int quality = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), quality);
  if (error != std::errc() || end != Text.data() + Text.size() || quality < 1 || quality > 100)
    return std::nullopt;
  return quality;
}

std::vector<std::string> Given_Words(const TArguments& Arguments) {
  std::vector<std::string> words = Arguments.Words;
  if (Arguments.Operands_From <= words.size())
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(Arguments.Operands_From), "--");
  return words;
}
