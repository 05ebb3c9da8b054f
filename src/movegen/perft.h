// Counting the leaves of the legal-move tree, and the built-in perft suite.
#pragma once

#include <cstdint>

#include "board/board.h"

int64_t perft(const Board* board, int depth, bool report);

template <bool unused, unsigned color>
int64_t perft_templ(Board* board, int depth);

void testsuite_perft();
