#pragma once
// How long work tells how far it has got: Done of Total steps, on the thread
// that started the work. An empty report is told nothing.

#include <cstdint>
#include <functional>

using TProgress_Report = std::function<void(std::int64_t Done, std::int64_t Total)>;
