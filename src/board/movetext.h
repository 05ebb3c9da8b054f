// UCI move text, the bestmove line and the legality test of a move word.
#pragma once

#include "board/board.h"

Move parsing_move_from_uci(const char* text);

// Writes the move's text ("e2e4", "e7e8q") into `out` (room for 6) and returns `out`.
char* parsing_move_to_text(Move move, char* out);

void parsing_printmove(Move move);
void parsing_printbestmove(Move move, Move ponder);

// True when `move` is one of the legal moves of the position for the colour to move.
bool parsing_is_valid_move(const Board* board, Move move);
