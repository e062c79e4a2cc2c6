#pragma once
// orvane-cli page FOLDER: writes the pyramid viewer page, its scripts and
// OpenSeadragon into FOLDER, so that the pyramids beside it can be shown by
// a browser from a web server, or any pyramid chosen from the disk.

#include "CliCommand.h"

extern const TCommand_Table Page_Table;
TResult Page_Command(const TCommand_Words& Words);
