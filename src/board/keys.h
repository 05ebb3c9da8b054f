// The position-key numbers and the key of a position computed from scratch.
#pragma once

#include <cstdint>

#include "board/board.h"

// Drawn by a static initialiser that runs before every ordinary one: ready before main.
extern uint64_t hashes[832];

constexpr unsigned HASH_CASTLE = 768;      // + rook home square
constexpr unsigned HASH_EN_PASSANT = 768;  // + en-passant target square
constexpr unsigned HASH_BLACK_TO_MOVE = 817;

inline uint64_t piece_key(unsigned color, unsigned piece, unsigned sq) {
  return hashes[color * 384 + piece * 64 + sq];
}

uint64_t compute_key(const Board& board);
