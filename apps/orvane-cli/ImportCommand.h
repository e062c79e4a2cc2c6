#pragma once
// orvane-cli import PICTURE LAYER_FILE: a picture of any shape written as the
// layer file whose extension tells its side, fitted as --fit says.

#include "CliCommand.h"

extern const TCommand_Table Import_Table;
TResult Import_Command(const TCommand_Words& Words);
