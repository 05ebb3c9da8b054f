// The node search and the capture search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/async.h"
#include "search/searchstate.h"

// The front end's name for the search's node count.
inline std::atomic<uint64_t>& node_count = search_state.node_count;
extern int16_t configured_contempt;  // -250..250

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

// Shared by the node search and the root.
// The iteration's node budget is spent: raises the stop flag, as a node limit ends the search.
// Without a limit the budget is UINT64_MAX, so the test never fires.
inline bool search_node_budget_spent() {
  if (search_state.node_count.load(std::memory_order_relaxed) < search_state.node_limit) [[likely]]
    return false;
  async_is_stop_command_given.store(true);
  return true;
}

// Draw score for the side to move: contempt scaled by the phase, against the root side.
int16_t search_draw_score(const Board* board);
// The current key occurred 2, 4, ..., 16 plies back in the history ring.
bool search_is_repetition(const Board* board);
// After `move` was made by `color`: quiet, gives no check, and not a pawn past its third rank.
template <unsigned color>
bool search_is_reducible(const Board* board, Move move, bool to_was_empty, unsigned mover);
