// Make and take back in place, with incremental keys and score sums.
//
// Make rebuilds the derived maps (board/maps.h); take back does not: afterwards the occupancies,
// attack maps and attack lists still describe the position that was taken back (the child), and
// the in-check test, the generator and the evaluation would read the child's attacks. Whoever
// generates, evaluates or tests for check after a take back first calls makemove_genmaps: the
// searches do so at each such place (a call after each take back that is followed by one of
// those); a loop that only makes the next move, as perft's, needs none, since make rebuilds the
// maps. Debug builds assert maps_current in the in-check test, the generator and the
// evaluation, and that make and take back leave a sound record (board_fault, board/checks.h).
#pragma once

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"

template <unsigned color>
void makemove_make(Board* board, Move move);

// `color` is the colour to move when called: the opponent of the side whose move is undone.
template <unsigned color>
void makemove_takeback(Board* board, Move move);

// Plays `move` for the colour to move; the null move word ends the process ("invalid move").
void makemove_makef(Board* board, Move move);

// Takes back the last move for the colour to move chosen at run time. Does not rebuild the maps.
void makemove_takebackf(Board* board, Move move);

// The null move of `color`: the other side is to move, with the key and the history ring
// stepped on and no en passant; pieces, maps and the fifty-move clock stay as they are.
template <unsigned color>
inline void makemove_make_null(Board* board) {
  const HistoryEntry& cur = board->current();
  HistoryEntry& next = board->history[static_cast<uint8_t>(board->history_index + 1)];
  uint64_t key = cur.key ^ hashes[HASH_BLACK_TO_MOVE];
  if (cur.en_passant) key ^= hashes[HASH_EN_PASSANT + lsb(cur.en_passant)];
  next.captured = NO_PIECE;
  next.en_passant = 0;
  next.castling = cur.castling;
  next.key = key;
  board->history_index++;
  board->to_move = color ^ 1;
}

// Takes back the null move of `color`.
template <unsigned color>
inline void makemove_takeback_null(Board* board) {
  board->to_move = color;
  board->history_index--;
}
