// Killer moves, two a ply: quiet moves that cut off there lately, tried early at the next node
// of that ply.
#pragma once

#include "board/board.h"

// `move` cut off: it becomes the first killer and the first becomes the second, unless it is
// the first already.
inline void killers_push(Move& first, Move& second, Move move) {
  if (move == first) return;
  second = first;
  first = move;
}
