// Occupancies, attack maps and attack lists of both sides, rebuilt from the piece bitboards.
#pragma once

#include "board/board.h"

void makemove_genmaps(Board* board);
