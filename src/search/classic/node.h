// The node search and the capture search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/core/searchstate.h"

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
// The search's node budget is spent: raises the stop flag, as a node limit ends the search.
// Without a limit (and on helper threads) the iteration's limit is UINT64_MAX, so the first test
// never fires; reaching it, the main search counts the helpers' nodes too and goes on with what
// is left of the budget.
inline bool search_node_budget_spent() {
  const SearchState& state = *this_search;
  if (state.node_count.load(std::memory_order_relaxed) < state.node_limit) [[likely]]
    return false;
  return search_node_budget_recheck();
}

// Draw score for the side to move: contempt scaled by the phase, against the root side.
int16_t search_draw_score(const Board* board);
// The current key occurred 2, 4, ..., 16 plies back in the history ring.
bool search_is_repetition(const Board* board);

// Plies without a capture or pawn move after which a position is drawn (the fifty-move rule).
constexpr int FIFTY_MOVE_PLIES = 100;
// The side to move is in check and has no legal move (the derived maps must be current).
bool search_is_checkmate(const Board* board);
// The node is drawn by the fifty-move rule or by a repetition 2..16 plies back. A move that
// mates wins even when it reaches the fifty-move count; that test is paid only past the count.
inline bool search_is_rule_draw(const Board* board) {
  if (board->halfmove_clock >= FIFTY_MOVE_PLIES) [[unlikely]]
    return !search_is_checkmate(board);
  return search_is_repetition(board);
}
// After `move` was made by `color`: quiet, gives no check, and not a pawn past its third rank.
template <unsigned color>
bool search_is_reducible(const Board* board, Move move, bool to_was_empty, unsigned mover);
