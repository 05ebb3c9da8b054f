// The self-play random generator: SplitMix64, the same numbers on every machine, one stream per
// (seed, index) so that each game or opening can be drawn again alone.
#pragma once

#include <cstdint>

class SelfplayRandom {
 public:
  SelfplayRandom(uint64_t seed, uint64_t index) : state_(seed) {
    state_ = next() ^ (index * 0xD1B54A32D192ED03ull);
    next();
  }

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in 0..n-1 (n > 0); the bias of the multiply is far below what openings notice.
  uint32_t below(uint32_t n) {
    return static_cast<uint32_t>(((next() >> 32) * static_cast<uint64_t>(n)) >> 32);
  }

 private:
  uint64_t state_;
};
