// Make and take back in place, with incremental keys and score sums.
#pragma once

#include "board/board.h"

template <unsigned color>
void makemove_make(Board* board, Move move);

// `color` is the colour to move when called: the opponent of the side whose move is undone.
template <unsigned color>
void makemove_takeback(Board* board, Move move);

// Plays `move` for the colour to move; the null move word ends the process ("invalid move").
void makemove_makef(Board* board, Move move);

// Takes back the last move for the colour to move chosen at run time. Does not rebuild maps.
void makemove_takebackf(Board* board, Move move);
