// Quiet-move statistics of the Strong search: butterfly history by side and squares, a
// counter move per previous move, and continuation histories keyed by the previous one and
// two moves (piece and target). Values decay towards zero as they grow ("gravity"), so they
// stay within +-HISTORY_MAX.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int HISTORY_MAX = 16384;
// A piece of a colour: color * 6 + piece code.
constexpr int COLORED_PIECES = 12;
// Index of a (coloured piece, target) pair in the continuation tables.
inline int piece_to(unsigned color, unsigned piece, unsigned to) {
  return static_cast<int>((color * 6 + piece) * 64 + to);
}

struct StrongHistory {
  int16_t butterfly[2][64][64] = {};
  Move counter[COLORED_PIECES * 64] = {};
  // [previous piece_to][this piece_to]; the same table serves one and two plies back.
  int16_t continuation[COLORED_PIECES * 64][COLORED_PIECES * 64] = {};
};

// Moves `entry` towards +-HISTORY_MAX by `bonus`, less the more it already holds.
inline void history_gravity(int16_t& entry, int bonus) {
  const int b = bonus > HISTORY_MAX ? HISTORY_MAX : bonus < -HISTORY_MAX ? -HISTORY_MAX : bonus;
  const int mag = b < 0 ? -b : b;
  entry = static_cast<int16_t>(entry + b - entry * mag / HISTORY_MAX);
}

// Emptied, for a search that starts from nothing (search_forget).
void strong_history_clear(StrongHistory& h);
