#pragma once
// What the companion's commands share: their words, how one ends, and the
// loading they start with, which prints its log as the load command does.

#include <functional>
#include <string>

#include "CommandWords.h"

enum class TOutcome { Done, Failed, Usage_Error };

struct TResult {
  TOutcome Outcome;
  std::string Problem;  // the usage error's message
};

// Loads a pyramid file into the pyramid state; false when it failed, which it
// has then reported.
using TLoad = std::function<bool(const std::string& FileName)>;
