// Counting the leaves of the legal-move tree, and the built-in perft suite.
#pragma once

#include <cstdint>
#include <span>

#include "board/board.h"

int64_t perft(const Board* board, int depth, bool report);

template <bool unused, unsigned color>
int64_t perft_templ(Board* board, int depth);

// One row of the perft suite: the expected leaf counts for depths 1, 2, ...; the depths a row
// does not check hold 0.
struct PerftRow {
  const char* label;
  const char* fen;
  int64_t counts[8];
};
std::span<const PerftRow> perft_test_rows();

struct PerftTally {
  int64_t fail = 0;
  int64_t success = 0;
  int64_t total = 0;
};
// Runs every row at every listed depth, prints each result and the summary line.
PerftTally testsuite_perft();
