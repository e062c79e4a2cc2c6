#pragma once
// orvane-cli tiles PYRAMID_FILE OUTPUT.dzi [--format png|jpeg] [--quality N]:
// loads the pyramid as the load command does, then writes every layer as a
// Deep Zoom image with a page that shows it in a browser.

#include "CliCommand.h"

extern const TCommand_Table Tiles_Table;
TResult Tiles_Command(const TCommand_Words& Words, const TLoad& Load);
