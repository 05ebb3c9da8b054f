// The position record, the move word and the codes they are built from.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/bitboards.h"

using Move = uint16_t;

enum Color : unsigned { WHITE = 0, BLACK = 1 };
enum PieceCode : unsigned {
  KING = 0,
  QUEEN = 1,
  ROOK = 2,
  BISHOP = 3,
  KNIGHT = 4,
  PAWN = 5,
  NO_PIECE = 6
};

// One king, two pawn entries and up to 15 other pieces: every material set a game can reach.
constexpr int ATTACK_SLOTS = 18;
// Legal positions reach 218 moves; every move list in the engine has this many entries.
constexpr int MAX_MOVES = 256;
constexpr int HISTORY_SIZE = 256;

constexpr Move MOVE_NONE = 0;
constexpr Move WHITE_SHORT_CASTLE = 388;   // e1g1
constexpr Move WHITE_LONG_CASTLE = 132;    // e1c1
constexpr Move BLACK_SHORT_CASTLE = 4028;  // e8g8
constexpr Move BLACK_LONG_CASTLE = 3772;   // e8c8
// Chess960 castling is the king's move onto its own rook; its history entry holds this
// instead of a piece code, for the take back.
constexpr uint32_t CASTLING_MARK = 7;

constexpr unsigned move_from(Move m) { return m & 63u; }
constexpr unsigned move_to(Move m) { return (m >> 6) & 63u; }
constexpr unsigned move_promo(Move m) { return (m >> 12) & 7u; }
constexpr Move make_move(unsigned from, unsigned to, unsigned promo = 0) {
  return static_cast<Move>(from | (to << 6) | (promo << 12));
}

struct AttackEntry {
  uint32_t piece;
  uint64_t targets;
};

struct Side {
  uint64_t pieces[6];
  uint64_t occupied;
  uint64_t attacks;
  AttackEntry attack_list[ATTACK_SLOTS];
  uint8_t attack_count;
  uint8_t phase;
  int16_t material;
  int16_t psqt_mg;
  int16_t psqt_eg;
};

struct HistoryEntry {
  uint32_t captured;
  // The halfmove clock before the move that led here, so that taking it back restores it.
  int32_t halfmove_clock_before;
  uint64_t en_passant;
  uint64_t castling;
  uint64_t key;
};

struct Board {
  uint32_t to_move;
  uint32_t root_color;
  Side sides[2];
  HistoryEntry history[HISTORY_SIZE];
  uint8_t history_index;
  int32_t halfmove_clock;
  uint32_t piece_on[64];
  // Chess960: castling from any start, written as the king taking its own rook.
  bool chess960;

  const HistoryEntry& current() const { return history[history_index]; }
  HistoryEntry& current() { return history[history_index]; }
  uint64_t key() const { return history[history_index].key; }
};

// Every piece of a side, from its piece sets; `occupied` holds the same set as the derived maps
// last took it.
inline Bitboard side_pieces(const Side& s) {
  return s.pieces[0] | s.pieces[1] | s.pieces[2] | s.pieces[3] | s.pieces[4] | s.pieces[5];
}

// The king square of a side; positions always hold exactly one king per side.
inline unsigned king_square(const Side& s) { return lsb(s.pieces[KING]); }

// True when the derived maps (occupied, attacks, the attack list) describe the pieces as
// makemove_genmaps builds them (board/maps.h): what the in-check test, the move generator and
// the evaluation assert before they read them.
bool maps_current(const Board& board);

inline bool in_check(const Board& b) {
  assert(maps_current(b));
  const Side& us = b.sides[b.to_move];
  const Side& them = b.sides[b.to_move ^ 1];
  return (us.pieces[KING] & them.attacks) != 0;
}
