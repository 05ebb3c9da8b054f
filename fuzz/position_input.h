// Inputs of the move readers: an optional FEN line, then the move text.
#pragma once

#include <string>

#include "board/board.h"

// Splits `input` at its first newline: the part before is a FEN (the initial position when
// there is no newline), the rest is the move text. False when the FEN is refused.
bool split_position_input(const std::string& input, Board* board, std::string* move_text);
