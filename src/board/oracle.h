// Attack tables, sliding rays and the position-key numbers, built once at start-up.
#pragma once

#include <cstdint>

#include "board/board.h"

extern Bitboard oracle_king_attacks[64];
extern Bitboard oracle_knight_attacks[64];
extern Bitboard oracle_sliding_attacks[64][8];
extern uint64_t hashes[832];

constexpr Bitboard BB_RANKS[8] = {
    0xFFull,         0xFF00ull,         0xFF0000ull,         0xFF000000ull,
    0xFF00000000ull, 0xFF0000000000ull, 0xFF000000000000ull, 0xFF00000000000000ull};
constexpr Bitboard BB_FILES[8] = {
    0x0101010101010101ull, 0x0202020202020202ull, 0x0404040404040404ull, 0x0808080808080808ull,
    0x1010101010101010ull, 0x2020202020202020ull, 0x4040404040404040ull, 0x8080808080808080ull};
constexpr Bitboard NOT_A_FILE = 0xFEFEFEFEFEFEFEFEull;
constexpr Bitboard NOT_H_FILE = 0x7F7F7F7F7F7F7F7Full;

enum Direction : unsigned {
  NORTH = 0,
  EAST,
  SOUTH,
  WEST,
  NORTH_EAST,
  SOUTH_EAST,
  SOUTH_WEST,
  NORTH_WEST
};

constexpr unsigned HASH_CASTLE = 768;      // + rook home square
constexpr unsigned HASH_EN_PASSANT = 768;  // + en-passant target square
constexpr unsigned HASH_BLACK_TO_MOVE = 817;

inline uint64_t piece_key(unsigned color, unsigned piece, unsigned sq) {
  return hashes[color * 384 + piece * 64 + sq];
}

// King and knight steps (first), then the rays and keys; the evaluation's shield masks are
// built in between by the caller.
void oracle_init_steps();
void oracle_init_rays_and_keys();
// Every start-up table in that order: steps, the shield masks, rays and keys.
void oracle_init_tables();

// Blocked ray from `sq` in direction `d` over occupancy `occ`: the blocker stays in the set.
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

inline Bitboard rook_attacks(unsigned sq, Bitboard occ) {
  return ray_attacks<NORTH>(sq, occ) | ray_attacks<EAST>(sq, occ) | ray_attacks<SOUTH>(sq, occ) |
         ray_attacks<WEST>(sq, occ);
}
inline Bitboard bishop_attacks(unsigned sq, Bitboard occ) {
  return ray_attacks<NORTH_EAST>(sq, occ) | ray_attacks<SOUTH_EAST>(sq, occ) |
         ray_attacks<SOUTH_WEST>(sq, occ) | ray_attacks<NORTH_WEST>(sq, occ);
}
inline Bitboard queen_attacks(unsigned sq, Bitboard occ) {
  return rook_attacks(sq, occ) | bishop_attacks(sq, occ);
}

// The position key from scratch.
uint64_t oracle_compute_key(const Board& board);
