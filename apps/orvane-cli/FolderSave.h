#pragma once
// The end that tiles and page share: files saved into a folder as one, under
// the stop signals, then each one named.

#include <functional>
#include <string>
#include <vector>

#include "CliCommand.h"

// Runs Write, which saves files into Folder and returns their names there;
// prints "File Saved (FOLDER/NAME)" for each, or says on standard error why
// it failed (Output standing for the file when the failure names none).
TResult Save_Into_Folder(const std::string& Folder, const std::string& Output,
                         const std::function<std::vector<std::string>()>& Write);
