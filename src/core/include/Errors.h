#pragma once
// The three kinds of error that end a command. Expected failures (a bad
// extension, a failed allocation) are caught and logged by the commands; I/O
// and range errors reach the main window's general error handler.

#include <stdexcept>

#include "Heap.h"      // EOutOfMemory
#include "IoErrors.h"  // EInOutError

class ERangeError : public std::runtime_error {
public:
  ERangeError() : std::runtime_error("Range check error") {}
};
