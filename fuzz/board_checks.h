// Invariants of a playable position, checked on whatever the readers accept.
#pragma once

#include <string>

#include "board/board.h"

// The bitboards, the square table, the key and the score sums agree; one king each; the side
// not to move is not in check. `input` is shown when a check fails.
void check_board(const Board& board, const std::string& input);

// Every legal move made and taken back: each position reached passes check_board and is
// evaluated, and taking the move back restores the position exactly.
void check_moves(Board* board, const std::string& input);

// Makes `move` (legal in `board`), checks the result and takes it back, restoring the board.
void check_one_move(Board* board, Move move, const std::string& input);
