// Attack tables: king and knight steps, sliding rays, and the slider lookups. One static
// initialiser fills them all before main and before any ordinary static initialiser; nothing
// needs a start-up call, and nothing changes them afterwards.
#pragma once

#include <array>

#include "board/bitboards.h"

using SquareTable = std::array<Bitboard, 64>;
using RayTable = std::array<std::array<Bitboard, 8>, 64>;  // [square][Direction]

extern SquareTable oracle_king_attacks;
extern SquareTable oracle_knight_attacks;
// The ray from a square to the edge in one direction, without the square itself.
extern RayTable oracle_sliding_attacks;

// A slider's attacks exist twice on purpose. The lookup gives all of a piece's targets in one
// read (derived maps, move generation, move text); the blocked-ray rule below gives one
// direction alone, which pin finding and pinned-piece moves need and the lookup cannot split.

// Blocked ray from `sq` in direction `d` over occupancy `occ`: the blocker stays in the set.
// The sentinel bit keeps the empty ray free of branches.
template <unsigned d>
inline Bitboard ray_attacks(unsigned sq, Bitboard occ) {
  const Bitboard ray = oracle_sliding_attacks[sq][d];
  const Bitboard blockers = ray & occ;
  unsigned b;
  if constexpr (d == NORTH || d == EAST || d == NORTH_EAST || d == NORTH_WEST)
    b = lsb(blockers | bit(63));
  else
    b = msb(blockers | 1ull);
  return ray ^ oracle_sliding_attacks[b][d];
}

// Whole-piece sets by the blocked-ray rule: what the lookups below are built from and agree with.
inline Bitboard rook_rays(unsigned sq, Bitboard occ) {
  return ray_attacks<NORTH>(sq, occ) | ray_attacks<EAST>(sq, occ) | ray_attacks<SOUTH>(sq, occ) |
         ray_attacks<WEST>(sq, occ);
}
inline Bitboard bishop_rays(unsigned sq, Bitboard occ) {
  return ray_attacks<NORTH_EAST>(sq, occ) | ray_attacks<SOUTH_EAST>(sq, occ) |
         ray_attacks<SOUTH_WEST>(sq, occ) | ray_attacks<NORTH_WEST>(sq, occ);
}

// Slider targets over an occupancy, the blocked-ray sets of all four directions (the blockers
// included), found by one multiply-and-shift lookup per piece.
struct SliderLookup {
  Bitboard mask;  // the squares whose occupancy matters: the rays without their last square
  uint64_t magic;
  const Bitboard* table;
  unsigned shift;
};
extern SliderLookup oracle_rook_lookup[64];
extern SliderLookup oracle_bishop_lookup[64];

inline Bitboard slider_attacks(const SliderLookup& l, Bitboard occ) {
  return l.table[((occ & l.mask) * l.magic) >> l.shift];
}
inline Bitboard rook_attacks(unsigned sq, Bitboard occ) {
  return slider_attacks(oracle_rook_lookup[sq], occ);
}
inline Bitboard bishop_attacks(unsigned sq, Bitboard occ) {
  return slider_attacks(oracle_bishop_lookup[sq], occ);
}
inline Bitboard queen_attacks(unsigned sq, Bitboard occ) {
  return rook_attacks(sq, occ) | bishop_attacks(sq, occ);
}
