/*
 * Picks one line of advice for a refused file, judging by the file's name and the command.
 * Hint_For sends convert to For_Convert; for other commands it suggests converting a layer file
 * first. Both fall back on Picture_Hint, where an empty string means there is nothing to suggest.
 */
#include "Hint.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "DefinePyramidUnit.h"
#include "FileNames.h"
#include "ShellWord.h"

namespace {

// The pictures that `import` reads, by their usual endings.
constexpr std::array<std::string_view, 10> Picture_Extensions = {
    ".png", ".jpg", ".jpeg", ".pgm", ".ppm", ".pnm", ".tif", ".tiff", ".webp", ".bmp"};

std::string Upper(std::string Text) {
  // toupper is undefined for negative values other than EOF, so bytes above 127 must arrive as
  // unsigned char.
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Text;
}

std::string For_Convert(const std::string& FileName, const std::string& Extension) {
  if (Layer_From_Extension(Extension) >= 0) return {};  // it failed for another reason
  const std::string upper = Upper(Extension);
  // The exact spelling was ruled out above, so a match here means only the case is wrong: ".16k"
  // fails, ".16K" is found.
  if (Layer_From_Extension(upper) >= 0)
    return Shown_Name(FileName) + ": layer extensions are matched exactly: " + upper + ", as in " +
           Shown_Name(Change_File_Ext(FileName, upper));
  // Testing the upper-case copy lets ".pyr" get this hint too.
  if (upper == ".PYR")
    return Shown_Name(FileName) + " is a pyramid file: convert takes layer files; orvane-cli " +
           "load, tiles or export take it";
  return Picture_Hint(FileName);
}

}  // namespace

bool Named_As_Picture(const std::string& FileName) {
  const std::string extension = Extract_File_Ext(FileName);
  return std::any_of(Picture_Extensions.begin(), Picture_Extensions.end(), [&](std::string_view e) {
    return Ends_With_Any_Case(extension, std::string(e));
  });
}

std::string Picture_Hint(const std::string& FileName) {
  if (!Named_As_Picture(FileName)) return {};
  return Shown_Name(FileName) + " is a picture: make a layer file of it with orvane-cli import " +
         Shell_Word(FileName) + " LAYER_FILE";
}

std::string Hint_For(std::string_view Command, const std::string& FileName) {
  const std::string extension = Extract_File_Ext(FileName);
  if (Command == "convert") return For_Convert(FileName, extension);
  // Here -1 means no layer extension: pictures get the import hint, other names an empty string.
  if (Layer_From_Extension(extension) < 0) return Picture_Hint(FileName);
  return Shown_Name(FileName) + " is a layer file: convert it first (orvane-cli convert " +
         Shell_Word(FileName) + " writes " + Shown_Name(Change_File_Ext(FileName, ".PYR")) +
         "), then " + std::string(Command) + " that pyramid";
}
