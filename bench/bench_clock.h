// The wall clock the speed programs time with, and a barrier against caching what they time.
#pragma once

#include <chrono>

inline double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double now_ns() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the compiler from caching results across calls on an unchanged board.
inline void clobber(const void* p) { asm volatile("" : : "g"(p) : "memory"); }
