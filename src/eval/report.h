// The term-by-term evaluation report.
#pragma once

#include "board/board.h"
#include "eval/evaltests.h"  // for the command loop, which runs the test list as well

// Prints the report for `board`, always from White's view.
void eval_print_report(const Board* board);
