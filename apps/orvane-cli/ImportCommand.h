#pragma once
// orvane-cli import PICTURE LAYER_FILE: a PNG, JPEG, PGM/PPM or TIFF picture
// written as the layer file whose extension tells its side.

#include "CliCommand.h"

TResult Import_Command(const TArguments& Arguments);
