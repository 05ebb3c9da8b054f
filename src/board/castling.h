// Chess960 castling: the mode, the squares a castling move needs, and the FEN castling field
// in its X-FEN and Shredder-FEN forms. A right is the home square of its rook, in every mode.
#pragma once

#include "board/board.h"

// The UCI_Chess960 mode: positions read while it is on castle from any start, and the boards
// they give write castling as the king taking its own rook.
void castling_set_chess960(bool on);
bool castling_chess960();

// Squares between `a` and `b` on one rank, both included.
inline Bitboard castling_span(unsigned a, unsigned b) {
  const unsigned lo = a < b ? a : b, hi = a < b ? b : a;
  return (bit(hi) - bit(lo)) | bit(hi);
}

// Where king and rook end: g-file and f-file when the rook stands on the king's h-file side,
// c-file and d-file otherwise.
inline unsigned castling_king_target(unsigned king, unsigned rook) {
  return (king & 56u) | (rook > king ? 6u : 2u);
}
inline unsigned castling_rook_target(unsigned king, unsigned rook) {
  return (king & 56u) | (rook > king ? 5u : 3u);
}

// Whether `move` of `color` lands on a square with no piece to take: an empty one, or the
// side's own rook in Chess960 castling.
inline bool castling_target_free(const Board& board, unsigned color, Move move) {
  const unsigned to = move_to(move);
  return board.piece_on[to] == NO_PIECE || (board.sides[color].pieces[ROOK] & bit(to)) != 0;
}

// Reads a castling field into the set of rook home squares: "-", the letters KQkq (the
// outermost rook of that wing) and, in Chess960, file letters naming the rook (A-H White,
// a-h Black). False for any other symbol.
bool castling_read_field(const Board& board, const char* field, bool chess960, Bitboard* rights);

// Keeps the rights whose king and rook stand where castling needs them: in standard chess
// king on e1/e8 and rooks in the corners; in Chess960 king and rook on the home rank, at most
// one rook a wing.
Bitboard castling_sound(const Board& board, Bitboard rights, bool chess960);

// Writes the castling field ("-" or letters, no blank) at `out` and returns the end: KQkq, or
// in Chess960 the rooks' file letters, king side first ("HAha").
char* castling_write_field(const Board& board, char* out);

// Switches a board between the modes: the flag, and in standard chess only the rights that
// standard castling can use, with the key to match.
void castling_set_board_mode(Board* board, bool chess960);
