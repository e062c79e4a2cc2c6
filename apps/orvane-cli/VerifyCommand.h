#pragma once
// orvane-cli verify PYRAMID_FILE...: loads each file as the load command
// does, then checks that every coarser cell is the rounded mean of its four
// children. Prints the file's name and "OK", or the first cell that is not.

#include "CliCommand.h"

extern const TCommand_Table Verify_Table;
TResult Verify_Command(const TCommand_Words& Words, const TLoad& Load);
