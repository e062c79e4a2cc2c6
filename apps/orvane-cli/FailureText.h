#pragma once
// What the companion says of a failed file on standard error: the error's own
// text, as the window shows it, then the system's reason when there is one,
// "File access denied (Read-only file system)".

#include <exception>
#include <string>

std::string Failure_Text(const std::exception& Error);
