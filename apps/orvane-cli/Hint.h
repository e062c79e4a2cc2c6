#pragma once
// The hint for a file that a command refused by the design's own report
// ("Invalid File Extension", "Invalid Pyramid File Size"): what the file looks
// like it is, and the command that takes it.

#include <string>
#include <string_view>

// One line for standard error after the report's own, without the program's
// name: a picture names `import`, a pyramid given to `convert` the commands
// that read it, a layer extension in the wrong case the exact one, a layer
// file given to a pyramid command `convert` first. Empty when there is none.
std::string Hint_For(std::string_view Command, const std::string& FileName);
