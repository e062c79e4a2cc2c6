#pragma once
// The benchmarks' one source of noise: xorshift64*, cheap, and with no
// pattern that a pass or a compressor could profit from. The same seed
// always gives the same bytes, so runs compare.

#include <cstdint>

class TPseudo_Random {
public:
  explicit TPseudo_Random(std::uint64_t Seed) : State(Seed) {}

  std::uint64_t Next() {
    State ^= State >> 12;
    State ^= State << 25;
    State ^= State >> 27;
    return State * 0x2545F4914F6CDD1Dull;
  }

private:
  std::uint64_t State;
};
