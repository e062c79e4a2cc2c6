#pragma once
// What the companion's commands share: how one ends, and the loading they
// start with, which prints its log as the load command does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TOutcome { Done, Failed, Usage_Error };

struct TResult {
  TOutcome Outcome;
  std::string Problem;  // the usage error's message
};

// Loads a pyramid file into the pyramid state; false when it failed, which it
// has then reported.
using TLoad = std::function<bool(const std::string& FileName)>;

// The words after the command, "--" taken out. Those from Operands_From on
// came after it: file names, whatever they look like.
struct TArguments {
  std::vector<std::string> Words;
  std::size_t Operands_From = SIZE_MAX;
};
