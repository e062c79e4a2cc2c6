#pragma once
// orvane-cli export PYRAMID_FILE LAYER OUTPUT: loads the pyramid as the load
// command does, then writes one of its layers as a PGM or PNG picture, or it
// and every coarser layer as a pyramidal TIFF.

#include "CliCommand.h"

extern const TCommand_Table Export_Table;
TResult Export_Command(const TCommand_Words& Words, const TLoad& Load);
