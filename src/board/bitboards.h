// Squares as bits: the set type, ranks, files, directions and bit scans.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;

constexpr Bitboard bit(unsigned sq) { return Bitboard{1} << sq; }

// Square of a one-bit or many-bit set: lowest and highest member.
inline unsigned lsb(Bitboard b) { return static_cast<unsigned>(__builtin_ctzll(b)); }
inline unsigned msb(Bitboard b) { return 63u ^ static_cast<unsigned>(__builtin_clzll(b)); }
inline int popcount(Bitboard b) { return __builtin_popcountll(b); }

constexpr Bitboard BB_RANKS[8] = {
    0xFFull,         0xFF00ull,         0xFF0000ull,         0xFF000000ull,
    0xFF00000000ull, 0xFF0000000000ull, 0xFF000000000000ull, 0xFF00000000000000ull};
constexpr Bitboard BB_FILES[8] = {
    0x0101010101010101ull, 0x0202020202020202ull, 0x0404040404040404ull, 0x0808080808080808ull,
    0x1010101010101010ull, 0x2020202020202020ull, 0x4040404040404040ull, 0x8080808080808080ull};
constexpr Bitboard NOT_A_FILE = 0xFEFEFEFEFEFEFEFEull;
constexpr Bitboard NOT_H_FILE = 0x7F7F7F7F7F7F7F7Full;

// Ray directions; 0, 1, 4 and 7 step to higher square numbers, the others to lower.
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
