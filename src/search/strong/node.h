// The Strong search's node and capture search, shared with its root (strong/iterative.cpp).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/core/limits.h"
#include "search/core/score.h"

// Plies from the root the Strong search goes at most, captures included.
constexpr int STRONG_MAX_PLY = 128;
// Mates count from the root (search/core/score.h): a mate n plies away scores MATE - n.
// Scores beyond this are mates.
constexpr int STRONG_MATE_BOUND = MATE - 2 * STRONG_MAX_PLY;
// An endgame-table win n plies from the root scores STRONG_TABLE_WIN - n: below every mate,
// above every evaluation.
constexpr int STRONG_TABLE_WIN = STRONG_MATE_BOUND - 1;
constexpr int STRONG_TABLE_BOUND = STRONG_TABLE_WIN - STRONG_MAX_PLY;

// One ply of the search: what the plies below read of the plies above.
struct StrongPly {
  int ply = 0;
  int eval = 0;       // static evaluation, or NO_EVAL in check
  Move move = 0;      // the move played from here, 0 for a null move
  int piece_to = -1;  // its piece and target (strong/history.h), -1 for none
  Move killers[2] = {0, 0};
  Move excluded = 0;   // a move the singular-extension search leaves out
  int root_depth = 0;  // at the root: the iteration's depth
  Move best_root = 0;  // at the root: the best move of the iteration so far
  int best_root_score = 0;
  // At the root: the limits of the search, whose listed moves ("searchmoves") it keeps to.
  const SearchLimits* limits = nullptr;
  // At the root: moves left out, those of the lines MultiPV has already found.
  const Move* skip = nullptr;
  unsigned skip_count = 0;
  // The principal variation from here as this node's search found it (a row of STRONG_MAX_PLY
  // moves, kept at nodes searched with an open window; empty elsewhere).
  Move* pv = nullptr;
  int pv_length = 0;
};

constexpr int NO_EVAL = -32000;

// Stack entries before the root that the plies read back to.
constexpr int STRONG_STACK_BEFORE = 4;

// Fail-soft principal-variation search of the side `color` to move at `stack` (ply > 0 reads
// stack[-1] and stack[-2]). At ply 0 it is the root: every move searched and the best stored
// in stack->best_root.
template <unsigned color>
int strong_search(Board* board, StrongPly* stack, int depth, int alpha, int beta, bool cut);
