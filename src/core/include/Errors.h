#pragma once
// The three kinds of error that end a command. Expected failures (a bad
// extension, a failed allocation) are caught and logged by the commands; I/O
// and range errors reach the main window's general error handler.

#include <stdexcept>
#include <string>

// A failed open, size, read, write or close, carrying the file layer's code.
class EInOutError : public std::runtime_error {
public:
  EInOutError(int Code, const std::string& Text) : std::runtime_error(Text), ErrorCode(Code) {}
  int ErrorCode;
};

class EOutOfMemory : public std::runtime_error {
public:
  EOutOfMemory() : std::runtime_error("Out of memory") {}
};

class ERangeError : public std::runtime_error {
public:
  ERangeError() : std::runtime_error("Range check error") {}
};
