// The Strong search's root: iterative deepening with aspiration windows and a time use that
// follows the stability of the best move.
#pragma once

#include <cstdint>

#include "board/board.h"

// search_run's Strong search (search/core/searchtype.h).
Move strong_iterative(const Board* board, uint8_t max_depth, bool report);

// Whether the Strong search evaluates with the network (nnue/) rather than the hand-written
// formula (eval/). Set only between searches.
extern bool strong_uses_network;

// The score behind the last move the Strong search returned, for the side to move at its root:
// the last whole iteration's (MATE - n for a mate in n plies, -MATE when mated, 0 in
// stalemate). Read on the thread that ran that search, after it returned.
int strong_last_score();
