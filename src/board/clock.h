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

// Clock arithmetic is done in 128 bits, as the times a GUI sends can be near either end of
// int64_t; this brings a result back into int64_t's range.
inline int64_t clamp64(__int128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}
