#pragma once
// The end that tiles and page share: the files a folder save made, each one
// named, or why the save failed; the save itself runs under the stop signals.

#include <functional>
#include <string>
#include <vector>

#include "CliCommand.h"

// Runs Write, which saves files into Folder and returns their names there;
// prints "File Saved (FOLDER/NAME)" for each, or says on standard error why
// it failed (Output standing for the file when the failure names none).
TResult Report_Saved_Files(const std::string& Folder, const std::string& Output,
                           const std::function<std::vector<std::string>()>& Write);
