// Clock readings for reports and time management: a monotonic clock, so that a change of the
// system's time of day never stretches or cuts a search. Only differences of readings mean
// anything.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t clock_now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
inline int64_t clock_now_ms() { return clock_now_us() / 1000; }
