#pragma once
// What convert says of a layer file whose size is not its layer's: it is
// converted all the same, as the window converts it, and standard error
// gets one line with both sizes.

#include <string>

// Says on standard error, in one line, when File holds more or fewer bytes
// than the layer its extension names; says nothing when it cannot tell.
void Tell_Layer_File_Size(const std::string& File);
