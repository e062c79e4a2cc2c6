#pragma once
// orvane-cli info PYRAMID_FILE... [--json]: what each pyramid file holds, as
// its size tells it: its size, its finest layer and side, and each layer's
// side, first byte and byte count. Nothing but the size is read.

#include "CliCommand.h"

extern const TCommand_Table Info_Table;
TResult Info_Command(const TCommand_Words& Words);
