/*
 * Builds a one-line suggestion from a file's extension and the command that refused it; the file
 * itself is not opened. For convert it tries a wrongly cased layer extension, then a pyramid, then
 * a picture; for other commands it speaks only when the extension is a layer's.
 */
#include "Hint.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "DefinePyramidUnit.h"
#include "FileNames.h"

namespace {

// The pictures that `import` reads, by their usual endings.
constexpr std::array<std::string_view, 8> Picture_Extensions = {".png", ".jpg", ".jpeg", ".pgm",
                                                                ".ppm", ".pnm", ".tif",  ".tiff"};

// The lambda takes unsigned char because toupper is undefined for negative char values.
std::string Upper(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Text;
}

// A name as the shell takes it back: as it is when that is safe, else quoted.
std::string Shell_Word(const std::string& Name) {
  const bool plain = !Name.empty() && std::all_of(Name.begin(), Name.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("._/+-,:=@%").find(c) != std::string_view::npos;
  });
  if (plain && Name[0] != '-') return Name;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : Name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string For_Convert(const std::string& FileName, const std::string& Extension) {
  if (Layer_From_Extension(Extension) >= 0) return {};  // it failed for another reason
  const std::string upper = Upper(Extension);
  // The exact match failed above, so a match now means that only the case was wrong: ".1k" fails,
  // ".1K" passes.
  if (Layer_From_Extension(upper) >= 0)
    return FileName + ": layer extensions are matched exactly: " + upper + ", as in " +
           Change_File_Ext(FileName, upper);
  if (upper == ".PYR")
    return FileName + " is a pyramid file: convert takes layer files; orvane-cli load, " +
           "tiles or export take it";
  if (std::any_of(Picture_Extensions.begin(), Picture_Extensions.end(), [&](std::string_view e) {
        return Ends_With_Any_Case(Extension, std::string(e));
      }))
    return FileName + " is a picture: make a layer file of it with orvane-cli import " +
           Shell_Word(FileName) + " LAYER_FILE";
  return {};
}

}  // namespace

std::string Hint_For(std::string_view Command, const std::string& FileName) {
  const std::string extension = Extract_File_Ext(FileName);
  if (Command == "convert") return For_Convert(FileName, extension);
  // An empty result tells the caller there is nothing to suggest, so it must be tested before
  // printing.
  if (Layer_From_Extension(extension) < 0) return {};
  return FileName + " is a layer file: convert it first (orvane-cli convert " +
         Shell_Word(FileName) + " writes " + Change_File_Ext(FileName, ".PYR") + "), then " +
         std::string(Command) + " that pyramid";
}
