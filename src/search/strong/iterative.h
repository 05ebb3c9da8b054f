// The Strong search's root: iterative deepening with aspiration windows and a time use that
// follows the stability of the best move.
#pragma once

#include <cstdint>

#include "board/board.h"

// The same contract as search_iterative (search/classic/iterative.h): searches a copy of `board` to
// `max_depth` or until stopped, prints the progress lines and "bestmove" when `report`, and
// returns the best move (0 only without legal moves).
Move strong_iterative(const Board* board, uint8_t max_depth, bool report);

// The score behind the last move strong_iterative returned, for the side to move at its root:
// the last whole iteration's (STRONG_MATE - n for a mate in n plies, -STRONG_MATE when mated,
// 0 in stalemate). Read on the thread that ran that search, after it returned.
int strong_last_score();

// Whether the Strong search evaluates with the network (nnue/) rather than the hand-written
// formula (eval/). Set only between searches.
extern bool strong_uses_network;
