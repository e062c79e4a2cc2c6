#pragma once
// The hint for a file that a command refused by the design's own report
// ("Invalid File Extension", "Invalid Pyramid File Size"): what the file looks
// like it is, and the companion's command that takes it. The window and the
// companion give the same hints.

#include <string>
#include <string_view>

// Whether FileName ends as the pictures that `orvane-cli import` reads do.
bool Named_As_Picture(const std::string& FileName);

// For a file named as a picture: that `orvane-cli import` makes a layer file
// of it. Empty for any other name.
std::string Picture_Hint(const std::string& FileName);

// One line for standard error after the report's own, without the program's
// name: a picture names `import`, a pyramid given to `convert` the commands
// that read it, a layer extension in the wrong case the exact one, a layer
// file given to a pyramid command `convert` first. Empty when there is none.
std::string Hint_For(std::string_view Command, const std::string& FileName);
