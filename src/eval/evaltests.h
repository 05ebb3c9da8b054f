// The fixed evaluation test positions with their target bounds.
#pragma once

#include <cstdint>
#include <span>

struct EvalTestRow {
  const char* label;
  const char* fen;
  int16_t lower;  // inclusive bounds, side to move's view
  int16_t upper;
};

std::span<const EvalTestRow> eval_test_rows();

// How a run of tests went; distance sums each test's distance from the middle of its bounds.
struct EvalTally {
  int64_t fail = 0;
  int64_t success = 0;
  int64_t total = 0;
  int32_t distance = 0;
};

// Runs one test, prints its result and adds it to `tally`.
void test_eval(const char* label, const char* fen, int16_t lower, int16_t upper, EvalTally& tally);
// Runs the 31 rows, prints "EVAL TESTS %ld/%ld (total dist = %d) " and returns the tally.
EvalTally testsuite_eval();
