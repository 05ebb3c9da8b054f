// Wall-clock readings used for reports and time management.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t clock_now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
inline int64_t clock_now_ms() { return clock_now_us() / 1000; }
