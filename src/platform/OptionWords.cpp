#include "OptionWords.h"

#include <getopt.h>

namespace {

using TKind = TOption_Word::TKind;

// getopt_long's own state, set up for one reading of Words.
class TReading {
public:
  TReading(const std::vector<std::string>& Words, const std::vector<TOption_Name>& Names)
      : Words(Words), Names(Names) {
    // "-": operands are returned in order, as 1; ":": a missing value is ':'.
    Letters = "-:";
    for (std::size_t i = 0; i < Names.size(); ++i) {
      Longs.push_back({Names[i].Long, Names[i].Takes_Value ? required_argument : no_argument,
                       nullptr, First_Long + static_cast<int>(i)});
      if (Names[i].Letter != '\0') Letters += Names[i].Letter;
    }
    Longs.push_back({});
    Argv.push_back(Program);
    for (std::string& word : this->Words) Argv.push_back(word.data());
    Argv.push_back(nullptr);
  }

  std::vector<TOption_Word> Read() {
    std::vector<TOption_Word> read;
    const int argc = static_cast<int>(Argv.size()) - 1;
    opterr = 0;  // the caller says what is wrong
    optind = 0;  // glibc: start afresh
    int rest = argc;
    for (;;) {
      const int at = optind == 0 ? 1 : optind;
      const int got = getopt_long(argc, Argv.data(), Letters.c_str(), Longs.data(), nullptr);
      if (got == -1) {
        rest = optind;
        break;
      }
      if (got == 1) {
        read.push_back({TKind::Operand, -1, optarg});
        continue;
      }
      const std::string word = Argv[at];
      if (optind == at) {
        // A letter of several run together: the whole word is another word.
        while (optind == at) getopt_long(argc, Argv.data(), Letters.c_str(), Longs.data(), nullptr);
        read.push_back({TKind::Other, -1, word});
        continue;
      }
      const int option = Option_Of(got == ':' ? optopt : got);
      if (option < 0 || word != Spelling(option, got)) {
        // An abbreviation may have taken the next word as its value: that
        // word is read again on its own.
        optind = at + 1;
        read.push_back({TKind::Other, -1, word});
        continue;
      }
      // The value was the next word: "--" there ends the options instead.
      if (got == ':' || (Names[option].Takes_Value && std::string(Argv[at + 1]) == "--")) {
        read.push_back({TKind::Missing_Value, option, {}});
        rest = got == ':' ? optind : at + 2;
        break;
      }
      read.push_back({TKind::Option, option, Names[option].Takes_Value ? optarg : ""});
    }
    for (int i = rest; i < argc; ++i) read.push_back({TKind::Operand, -1, Argv[i], true});
    return read;
  }

private:
  static constexpr int First_Long = 256;

  int Option_Of(int got) const {
    if (got >= First_Long) return got - First_Long;
    for (std::size_t i = 0; i < Names.size(); ++i)
      if (Names[i].Letter != '\0' && Names[i].Letter == got) return static_cast<int>(i);
    return -1;
  }

  // The word an option must have been given as: its letter, or its long name.
  std::string Spelling(int option, int got) const {
    if (got < First_Long && got != ':') return std::string("-") + Names[option].Letter;
    return std::string("--") + Names[option].Long;
  }

  std::vector<std::string> Words;
  const std::vector<TOption_Name>& Names;
  std::string Letters;
  std::vector<option> Longs;
  char Program[1] = "";
  std::vector<char*> Argv;
};

}  // namespace

std::vector<TOption_Word> Read_Option_Words(const std::vector<std::string>& Words,
                                            const std::vector<TOption_Name>& Names) {
  return TReading(Words, Names).Read();
}
