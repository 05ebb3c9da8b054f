// FEN text in and out, and the board diagram.
#pragma once

#include "board/board.h"

// The starting position of a game.
constexpr const char* INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Builds a complete Board from the blank-separated FEN fields (the board field is cut in
// place). Syntax errors end the process through `require`. A position the engine cannot play
// from (not one king per side, pawns on the first or last rank, the side not to move in check,
// more material than promotions can give) is refused too: with `problem` given it is set to the
// reason and the returned Board must not be used; without it the refusal is fatal.
Board parsing_from_fen_parts(char** parts, int count, const char** problem = nullptr);

// Copies `fen`, cuts it at blanks into at most 6 fields and reads it; fewer than 4 fields end
// the process with "FEN was not comprised of at least 4 parts: '%s'\n".
Board parsing_from_fen_text(const char* fen);

// Writes the FEN (without fullmove number) into `out`, which has room for 100 characters.
void parsing_to_fen(const Board* board, char* out);

// Writes the diagram, the key, the en-passant square and the FEN as one block.
void parsing_printboard(const Board* board);
