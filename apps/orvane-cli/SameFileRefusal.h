#pragma once
// As cp refuses to, a command does not replace its input by its output.

#include <string>

// Whether Input and Output reach one file, which is then said on standard
// error.
bool Refused_As_Same_File(const std::string& Input, const std::string& Output);
