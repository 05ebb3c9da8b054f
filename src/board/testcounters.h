// Pass/fail counters shared by the built-in perft, evaluation and search suites.
#pragma once

#include <cstdint>

struct TestCounters {
  int64_t fail = 0;
  int64_t success = 0;
  int64_t total = 0;
  void reset() { fail = success = total = 0; }
};

inline TestCounters test_counters;
