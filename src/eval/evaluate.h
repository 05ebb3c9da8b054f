// The tapered static evaluation, from the side to move's view.
#pragma once

#include <cstdint>

#include "board/board.h"

// Bound of every static score, either side: far below the mate scores (9999 and up) and the
// search window (12345), which positions with many queens would otherwise reach.
constexpr int EVAL_LIMIT = 9000;

// Needs current derived maps and incremental sums; a pure function of the Board.
int16_t eval_evaluate(const Board* board);
// The same score counted without the vector unit. Where the build has AVX2, eval_evaluate
// counts in it and this is the otherwise unused scalar code, kept for the tests; elsewhere
// the two are one.
int16_t eval_evaluate_scalar(const Board* board);
// Whether eval_evaluate counts in the vector unit.
bool eval_counts_in_vector_unit();

// The material term with the drawish-endgame corrections; difference = white - black.
int16_t adjust_for_drawish_endgames(int16_t white_material, int16_t black_material,
                                    int16_t difference);
