// Static exchange evaluation: the material balance of the captures on one square, each side
// taking with its least valuable piece and free to stop. Pins are not considered.
#pragma once

#include "board/board.h"

// Exchange values: pawn 100, knight 320, bishop 330, rook 500, queen 950.
extern const int SEE_VALUE[7];

// Whether `move` of the side to move wins at least `threshold` by the exchange on its target.
// Reads only the piece bitboards and squares, so it works with stale derived maps. Castling
// and promotions count as winning nothing; en passant as a pawn.
bool see_at_least(const Board* board, Move move, int threshold);
