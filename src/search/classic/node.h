// The node search and the capture search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/core/draw.h"
#include "search/core/score.h"
#include "search/core/searchstate.h"

// Mated at the node itself is MATED; the node search adds the remaining depth, so nearer mates
// score lower. In check in the capture search with no reply that saves the king:
constexpr int16_t MATED_IN_QUIESCENCE = -9999;
// The Classic search's mate scores: a mate found by the node search or the capture search.
inline bool is_mate_score(int score) {
  return score >= -MATED_IN_QUIESCENCE || score <= MATED_IN_QUIESCENCE;
}
// Plies of the capture search under a node of depth 0.
constexpr uint8_t QUIESCENCE_PLIES = 9;

template <unsigned color, bool allow_null>
int16_t search_node(Board* board, uint8_t depth, int16_t alpha, int16_t beta);

// Every move after the first, at the root (`root`) and in the node search: makes `move`, searches
// it with the null window above `alpha` (a ply less when `may_reduce` and the move is
// reducible), searches it again with the window (alpha, beta) at full depth when that beats
// alpha (at an inner node only while it stays under beta, unless it was reduced), and takes it
// back. The root keeps null moves allowed in the second search; an inner node does not.
template <unsigned color, bool root>
int search_pvs_move(Board* board, Move move, uint8_t depth, bool may_reduce, int alpha, int beta);

template <unsigned color>
int16_t quiesce(Board* board, uint8_t qdepth, int16_t alpha, int16_t beta);

// After `move` was made by `color`: quiet, gives no check, and not a pawn past its third rank.
template <unsigned color>
bool search_is_reducible(const Board* board, Move move, bool to_was_empty, unsigned mover);
