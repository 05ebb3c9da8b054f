// Legal move generation in a fixed order.
#pragma once

#include <cstdint>

#include "board/board.h"

// Writes the legal moves of `color` (the colour to move) into `list` (MAX_MOVES entries) and
// returns their number. With `all` false: the quiescence set (every evasion when in check,
// otherwise captures and queen/knight promotions). The derived maps must be current.
template <unsigned color, bool all>
unsigned movegen_generate(const Board* board, uint32_t* list);

// The number of legal moves, without writing them (perft's last level).
template <unsigned color>
unsigned movegen_count(const Board* board);

// All legal moves for the colour to move, chosen at run time.
unsigned movegen_generate_all(const Board* board, uint32_t* list);

// The only legal move, or 0 when there are none or several.
Move getOnlyLegalMove(const Board* board);

// True when `move` is one of the legal moves of the position for the colour to move (move text
// read from outside, a move from the table or the book).
bool parsing_is_valid_move(const Board* board, Move move);
