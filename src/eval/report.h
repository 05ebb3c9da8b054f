// The term-by-term evaluation report and the evaluation test list.
#pragma once

#include <cstdint>

#include "board/board.h"

// Prints the report for `board`, always from White's view.
void eval_print_report(const Board* board);

void test_eval(const char* label, const char* fen, int16_t lower, int16_t upper);
// Runs the 31 rows and prints "EVAL TESTS %ld/%ld (total dist = %d) ".
void testsuite_eval();
