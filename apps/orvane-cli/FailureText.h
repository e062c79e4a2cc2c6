#pragma once
// What the companion says of a failed file on standard error: the error's own
// text, as the window shows it, then the system's reason when there is one,
// "File access denied (Read-only file system)".

#include <exception>
#include <string>

std::string Failure_Text(const std::exception& Error);

// The file a failure concerns: the one the file layer named in the error,
// which in a conversion may be the pyramid file rather than the layer file
// given, else Given.
std::string Failed_File(const std::exception& Error, const std::string& Given);
