// Names as the terminal and scripts get them: the shell's quoting, and JSON
// strings, for names that need not be text.
#include <gtest/gtest.h>

#include <string>

#include "JsonString.h"
#include "ShellWord.h"

namespace {

TEST(Names_Shown, ShellWordsAreQuotedAsMuchAsTheirCharactersNeed) {
  const struct {
    std::string name, word, shown;
  } cases[] = {
      {"face.PYR", "face.PYR", "face.PYR"},
      {"dir/a_b-1,2:3=4@5%6+7.png", "dir/a_b-1,2:3=4@5%6+7.png", "dir/a_b-1,2:3=4@5%6+7.png"},
      {"", "''", ""},
      {"-x.256", "'-x.256'", "-x.256"},
      {"my face.png", "'my face.png'", "my face.png"},
      {"it's.png", "'it'\\''s.png'", "it's.png"},
      {"caf\xc3\xa9.png", "'caf\xc3\xa9.png'", "caf\xc3\xa9.png"},
      // What a terminal acts on: controls, DEL, C1 controls, bytes of no UTF-8.
      {"a\nb", "$'a\\nb'", "$'a\\nb'"},
      {"a\tb", "$'a\\tb'", "$'a\\tb'"},
      {"\x1b[31mred", "$'\\033[31mred'", "$'\\033[31mred'"},
      {"del\x7f", "$'del\\177'", "$'del\\177'"},
      {"c1\xc2\x9b", "$'c1\\302\\233'", "$'c1\\302\\233'"},
      {"lone\x9b", "$'lone\\233'", "$'lone\\233'"},
      {"caf\xe9", "$'caf\\351'", "$'caf\\351'"},
      {"it's\n\\", "$'it\\'s\\n\\\\'", "$'it\\'s\\n\\\\'"},
      {"over\xc0\xaf", "$'over\\300\\257'", "$'over\\300\\257'"},
      {"cut\xe2\x82", "$'cut\\342\\202'", "$'cut\\342\\202'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(Shell_Word(c.name), c.word);
    EXPECT_EQ(Shown_Name(c.name), c.shown);
  }
}

// Each name in a line is shown whole, the longest first where one begins
// another; what else a terminal would act on is escaped.
TEST(Names_Shown, LinesShowTheirNamesWholeAndEscapeTheRest) {
  const struct {
    std::string line;
    std::vector<std::string> names;
    std::string shown;
  } cases[] = {
      {"File Loaded (face.PYR)", {"face.PYR"}, "File Loaded (face.PYR)"},
      {"File Loaded (a\nb)", {"a\nb"}, "File Loaded ($'a\\nb')"},
      {"Output a\nb.PYR from a\nb", {"a\nb", "a\nb.PYR"}, "Output $'a\\nb.PYR' from $'a\\nb'"},
      {"Invalid File Extension: .\x1b", {"x.\x1b", ".\x1b"}, "Invalid File Extension: $'.\\033'"},
      {"stray\x1b[2J here", {}, "stray\\033[2J here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(Shown_Line(c.line, c.names), c.shown);
  }
}

TEST(Names_Shown, JsonStringsAreValidUtf8WithTheirControlsEscaped) {
  const struct {
    std::string text, json;
  } cases[] = {
      {"face.PYR", "\"face.PYR\""},
      {"", "\"\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\nb\tc\rd\x1b\x01", "\"a\\nb\\tc\\u000dd\\u001b\\u0001\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"del\x7f", "\"del\x7f\""},
      // No UTF-8: each such byte is the replacement character.
      {"caf\xe9", "\"caf\\ufffd\""},
      {"over\xc0\xaf", "\"over\\ufffd\\ufffd\""},
      {"sur\xed\xa0\x80", "\"sur\\ufffd\\ufffd\\ufffd\""},
      {"big\xf4\x90\x80\x80", "\"big\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"cut\xe2\x82", "\"cut\\ufffd\\ufffd\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Json_String(c.text), c.json);
  }
}

}  // namespace
