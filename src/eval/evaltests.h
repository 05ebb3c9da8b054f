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
