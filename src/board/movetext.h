// UCI move text and the bestmove line.
#pragma once

#include "board/board.h"
#include "board/output.h"

// Room for the longest move text and its end: "e7e8q" and a zero byte.
constexpr int MOVE_TEXT_ROOM = 6;

Move parsing_move_from_uci(const char* text);

// The one writer of move text: four characters and, for promotion codes 1 to 5, the letter of
// "qrbnp" ("e2e4", "e7e8q"); codes 6 and 7 add nothing. Writes into `out` (MOVE_TEXT_ROOM
// characters) and returns it.
char* parsing_move_to_text(Move move, char* out);

// As parsing_move_to_text, but "none" for the word 0 (progress lines, principal variations).
const char* parsing_move_or_none_to_text(Move move, char* out);

// Appends the move text to `out`, with no line end.
void parsing_printmove(OutputText& out, Move move);

// Writes the whole line "bestmove <move>[ ponder <move>]" ("bestmove none" for the word 0)
// and flushes.
void parsing_printbestmove(Move move, Move ponder);
