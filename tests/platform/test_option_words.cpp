// A program's words as getopt_long reads them, with only exact spellings
// taken as options and nothing taken from beyond "--".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionWords.h"

namespace {

// Each word read as a short text: "option N[=VALUE]", "missing N",
// "other WORD", "operand WORD", "after WORD" (an operand after "--").
std::string Read(const std::vector<std::string>& Words) {
  static const std::vector<TOption_Name> names = {
      {"help", 'h', false}, {"format", 0, true}, {"quality", 0, true}};
  std::string read;
  for (const TOption_Word& word : Read_Option_Words(Words, names)) {
    using TKind = TOption_Word::TKind;
    if (!read.empty()) read += ", ";
    if (word.Kind == TKind::Option)
      read += "option " + std::to_string(word.Option) +
              (names[word.Option].Takes_Value ? "=" + word.Text : "");
    else if (word.Kind == TKind::Missing_Value)
      read += "missing " + std::to_string(word.Option);
    else
      read += (word.Kind == TKind::Other ? "other "
               : word.After_End          ? "after "
                                         : "operand ") +
              word.Text;
  }
  return read;
}

TEST(Option_Words, ReadInOrderExactSpellingsOnlyNothingFromBeyondTheEnd) {
  const struct {
    std::vector<std::string> words;
    std::string read;
  } cases[] = {
      {{}, ""},
      {{"a", "-h", "b", "--help"}, "operand a, option 0, operand b, option 0"},
      {{"--format", "jpeg", "x", "--quality", "7"}, "option 1=jpeg, operand x, option 2=7"},
      {{"-", ""}, "operand -, operand "},
      // A value is the next word, whatever it looks like, but never "--".
      {{"--format", "-h", "x"}, "option 1=-h, operand x"},
      {{"--format", "--", "png", "-h"}, "missing 1, after png, after -h"},
      {{"x", "--quality"}, "operand x, missing 2"},
      // After "--" every word is an operand, "--" too.
      {{"a", "--", "-h", "--", "--format"}, "operand a, after -h, after --, after --format"},
      // No abbreviation, value after "=", run of letters, or unknown option
      // is an option; an abbreviation takes no value.
      {{"--hel", "--help=1", "-hh", "-x", "--bogus"},
       "other --hel, other --help=1, other -hh, other -x, other --bogus"},
      {{"--form", "jpeg", "--format=png"}, "other --form, operand jpeg, other --format=png"},
      {{"--qual"}, "other --qual"},
      {{"---h", "-h"}, "other ---h, option 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(Read(c.words), c.read);
  }
}

// getopt_long keeps its state between calls: each reading starts afresh.
TEST(Option_Words, EachReadingStartsAfresh) {
  EXPECT_EQ(Read({"--", "c"}), "after c");
  EXPECT_EQ(Read({"x", "y", "z"}), "operand x, operand y, operand z");
  EXPECT_EQ(Read({"-h", "a"}), "option 0, operand a");
  EXPECT_EQ(Read({"--format"}), "missing 1");
  EXPECT_EQ(Read({"-hh"}), "other -hh");
}

}  // namespace
