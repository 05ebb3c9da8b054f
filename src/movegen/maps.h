// Occupancies, attack maps and attack lists of both sides, rebuilt from the piece bitboards,
// and the slider lookups they are built with.
#pragma once

#include "board/board.h"

void makemove_genmaps(Board* board);

// Slider targets over an occupancy: the blocked-ray sets (the blocker included) found by one
// multiply-and-shift lookup per piece. The tables are filled before main runs.
struct SliderLookup {
  Bitboard mask;  // the squares whose occupancy matters: the rays without their last square
  uint64_t magic;
  const Bitboard* table;
  unsigned shift;
};
extern SliderLookup movegen_rook_lookup[64];
extern SliderLookup movegen_bishop_lookup[64];

inline Bitboard movegen_slider_attacks(const SliderLookup& l, Bitboard occ) {
  return l.table[((occ & l.mask) * l.magic) >> l.shift];
}
inline Bitboard movegen_rook_attacks(unsigned sq, Bitboard occ) {
  return movegen_slider_attacks(movegen_rook_lookup[sq], occ);
}
inline Bitboard movegen_bishop_attacks(unsigned sq, Bitboard occ) {
  return movegen_slider_attacks(movegen_bishop_lookup[sq], occ);
}
inline Bitboard movegen_queen_attacks(unsigned sq, Bitboard occ) {
  return movegen_rook_attacks(sq, occ) | movegen_bishop_attacks(sq, occ);
}
