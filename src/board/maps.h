// Occupancies, attack maps and attack lists of both sides, rebuilt from the piece bitboards.
#pragma once

#include "board/board.h"

void makemove_genmaps(Board* board);

// True when the maps describe the pieces as makemove_genmaps would build them: what the move
// generator and the evaluation assert before they read the maps (a debug-build check).
bool maps_current(const Board& board);
