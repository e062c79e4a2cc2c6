/*
 * Turns byte strings into text that a shell reads back as one word or that a terminal can show.
 * Shell_Word takes the simplest form that works: the name bare, in single quotes, or as $'...'
 * with escapes. Shown_Name changes only names that are not printable, and Shown_Line does the same
 * for names found inside a longer line. Printable_Length decides for all of them, one UTF-8
 * sequence at a time.
 */
#include "ShellWord.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "Utf8.h"

namespace {

// What a terminal acts on, at Name[At]: the length of the printable
// character there, or 0 when it is a control, C1 control or no UTF-8.
std::size_t Printable_Length(const std::string& Name, std::size_t At) {
  const std::size_t length = Utf8_Sequence_Length(Name, At);
  if (length == 0) return 0;
  const char32_t point = Utf8_Code_Point(Name, At, length);
  return point < 0x20 || (point >= 0x7F && point < 0xA0) ? 0 : length;
}

bool Printable(const std::string& Name) {
  for (std::size_t i = 0; i < Name.size();) {
    const std::size_t length = Printable_Length(Name, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// A byte that a terminal would act on, as $'...' escapes it.
std::string Escape(unsigned char Byte) {
  static constexpr char Octal[] = "01234567";
  if (Byte == '\n') return "\\n";
  if (Byte == '\t') return "\\t";
  // Always three octal digits, so that a digit following in the name is not read as part of the
  // escape: 0x1B gives \033.
  return {'\\', Octal[Byte >> 6], Octal[(Byte >> 3) & 7], Octal[Byte & 7]};
}

// $'...': each byte a terminal would act on as an escape the shell reads back.
std::string Escaped_Word(const std::string& Name) {
  std::string word = "$'";
  for (std::size_t i = 0; i < Name.size();) {
    const std::size_t length = Printable_Length(Name, i);
    if (length == 0) {
      // Only one byte is passed over, so a two-byte C1 control comes out as two escapes: U+0085
      // gives \302\205.
      word += Escape(static_cast<unsigned char>(Name[i++]));
      continue;
    }
    if (Name[i] == '\'' || Name[i] == '\\') word += '\\';
    word.append(Name, i, length);
    i += length;
  }
  return word + "'";
}

}  // namespace

std::string Shell_Word(const std::string& Name) {
  const bool plain =
      !Name.empty() && Name[0] != '-' && std::all_of(Name.begin(), Name.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("._/+-,:=@%").find(c) != std::string_view::npos;
      });
  if (plain) return Name;
  if (!Printable(Name)) return Escaped_Word(Name);
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
  // again: it's becomes 'it'\''s'.
  for (const char c : Name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Shown_Name(const std::string& Name) {
  return Printable(Name) ? Name : Shell_Word(Name);
}

std::string Shown_Line(const std::string& Line, const std::vector<std::string>& Names) {
  std::vector<std::string> shown_apart;  // the names that Shown_Name changes
  // An empty name counts as printable and is not taken here; it would match at every position
  // without moving i on.
  for (const std::string& name : Names)
    if (Shown_Name(name) != name) shown_apart.push_back(name);
  // Longest first, since the search below takes the first match: a name that begins another must
  // not hide it.
  std::sort(shown_apart.begin(), shown_apart.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string shown;
  for (std::size_t i = 0; i < Line.size();) {
    const auto name =
        std::find_if(shown_apart.begin(), shown_apart.end(),
                     [&](const std::string& n) { return Line.compare(i, n.size(), n) == 0; });
    if (name != shown_apart.end()) {
      shown += Shown_Name(*name);
      i += name->size();
    } else if (const std::size_t length = Printable_Length(Line, i); length > 0) {
      shown.append(Line, i, length);
      i += length;
    } else {
      shown += Escape(static_cast<unsigned char>(Line[i++]));
    }
  }
  return shown;
}
