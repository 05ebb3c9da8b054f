// The wall clock the speed programs time with.
#pragma once

#include <chrono>

inline double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
