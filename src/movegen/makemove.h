// Make and take back in place, with incremental keys and score sums.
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

// Takes back the last move for the colour to move chosen at run time. Does not rebuild maps.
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
