// What a move does, in both castling forms (the king's two-square step, and in Chess960 the
// king onto its own rook): for the orderings and exchange tests that must not count castling
// as a capture.
#pragma once

#include "board/board.h"
#include "board/castling.h"

// A king move of two files, or onto the side's own rook.
inline bool move_is_castling(const Board& board, Move move) {
  const unsigned from = move_from(move), to = move_to(move);
  if (board.piece_on[from] != KING) return false;
  return (from > to ? from - to : to - from) == 2 ||
         (board.sides[board.to_move].pieces[ROOK] & bit(to)) != 0;
}

// Takes a piece: lands on one of the other side's, or is a pawn's step to another file (en
// passant).
inline bool move_is_capture(const Board& board, Move move) {
  const unsigned from = move_from(move), to = move_to(move);
  if (!castling_target_free(board, board.to_move, move)) return true;
  return board.piece_on[from] == PAWN && ((from ^ to) & 7) != 0;
}
