// The node search and the capture search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"

extern std::atomic<uint64_t> node_count;
extern int16_t configured_contempt;  // -250..250

template <unsigned color, bool allow_null>
int16_t search_node(Board* board, uint8_t depth, int16_t alpha, int16_t beta);

template <unsigned color>
int16_t quiesce(Board* board, uint8_t qdepth, int16_t alpha, int16_t beta);

// Shared by the node search and the root.
// Draw score for the side to move: contempt scaled by the phase, against the root side.
int16_t search_draw_score(const Board* board);
// The current key occurred 2, 4, ..., 16 plies back in the history ring.
bool search_is_repetition(const Board* board);
// After `move` was made by `color`: quiet, gives no check, and not a pawn past its third rank.
template <unsigned color>
bool search_is_reducible(const Board* board, Move move, bool to_was_empty, unsigned mover);
