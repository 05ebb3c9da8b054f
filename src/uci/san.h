// Standard algebraic notation, as EPD files write their best moves.
#pragma once

#include "board/board.h"

// Reads one move for the side to move of `board`; text it cannot read, or a move that is not
// legal there, ends the process through `require`. Castling is returned untested.
Move parsing_move_from_san(const Board* board, const char* text);
