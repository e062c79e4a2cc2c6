#pragma once
// orvane-cli import PICTURE LAYER_FILE: a PNG, JPEG, PGM/PPM or TIFF picture
// written as the layer file whose extension tells its side.

#include "CliCommand.h"

extern const TCommand_Table Import_Table;
TResult Import_Command(const TCommand_Words& Words);
