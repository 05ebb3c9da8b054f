// The bit counting under the evaluation's terms, in plain 64-bit operations. A build with
// AVX2 counts in the vector unit instead (eval/counting_avx2.h); this version is always built
// so that the tests can hold the two against each other. Included by eval/evaluate.cpp only.
#pragma once

#include "board/bitboards.h"
#include "board/board.h"
#include "eval/terms.h"

namespace eval_counting {

inline Bitboard north_fill(Bitboard b) {
  b |= b << 8;
  b |= b << 16;
  return b | (b << 32);
}
inline Bitboard south_fill(Bitboard b) {
  b |= b >> 8;
  b |= b >> 16;
  return b | (b >> 32);
}
inline Bitboard east_west(Bitboard b) { return ((b << 1) & NOT_A_FILE) | ((b >> 1) & NOT_H_FILE); }

// The squares 1 to 6 ranks beyond `b` in the pawn's direction of travel.
inline Bitboard north_1_to_6(Bitboard b) {
  const Bitboard one_two = (b << 8) | (b << 16);
  return one_two | (one_two << 16) | (one_two << 32);
}
inline Bitboard south_1_to_6(Bitboard b) {
  const Bitboard one_two = (b >> 8) | (b >> 16);
  return one_two | (one_two >> 16) | (one_two >> 32);
}

// What one side's attack list is scored against. An empty square counts once, twice in the
// central block and three times in the centre; as two bit planes that is weight 1 on the
// empty squares outside the block and on the empty centre, weight 2 on the empty block.
struct Targets {
  Bitboard free_once, free_twice;
  Bitboard queens, rooks, minors, pawns;  // the enemy's
  Bitboard own_zone, enemy_zone;
};

struct ListSums {
  int activity = 0, threats = 0, defence = 0, attack = 0;
};

struct ScalarCounting {
  // Activity and king-zone hits of a side's attack list, entry by entry.
  struct SquareCounts {
    Bitboard free_once, free_twice, own_zone, enemy_zone;
    int activity = 0, defence = 0, attack = 0;
  };

  static SquareCounts square_counts(const Targets& t) {
    return {t.free_once, t.free_twice, t.own_zone, t.enemy_zone};
  }

  template <unsigned code>
  static void count_squares(Bitboard a, SquareCounts& c) {
    c.activity +=
        ACTIVITYVALUE[code] * (popcount(a & c.free_once) + 2 * popcount(a & c.free_twice));
    c.defence += popcount(a & c.own_zone);
    c.attack += popcount(a & c.enemy_zone);
  }

  static void add_square_counts(const SquareCounts& w, const SquareCounts& b, ListSums& w_sums,
                                ListSums& b_sums) {
    w_sums.activity += w.activity;
    w_sums.defence += w.defence;
    w_sums.attack += w.attack;
    b_sums.activity += b.activity;
    b_sums.defence += b.defence;
    b_sums.attack += b.attack;
  }

  // Each side's pawn-structure counts; caps are the sides' pawn capture squares.
  static void pawn_counts(Bitboard wp, Bitboard bp, Bitboard w_caps, Bitboard b_caps,
                          EvalSideTerms& w, EvalSideTerms& b) {
    const Bitboard w_front = north_fill(wp << 8), w_rear = south_fill(wp >> 8);
    const Bitboard b_front = south_fill(bp >> 8), b_rear = north_fill(bp << 8);
    w.protected_pawns = popcount(wp & w_caps);
    b.protected_pawns = popcount(bp & b_caps);
    const Bitboard w_passed = wp & ~(b_front | east_west(b_front));
    const Bitboard b_passed = bp & ~(w_front | east_west(w_front));
    w.passers = popcount(w_passed) + popcount(w_passed & w_caps);
    b.passers = popcount(b_passed) + popcount(b_passed & b_caps);
    w.doubled = popcount(wp & (w_front | w_rear));
    b.doubled = popcount(bp & (b_front | b_rear));
    w.isolated = popcount(wp & ~east_west(w_front | w_rear | wp));
    b.isolated = popcount(bp & ~east_west(b_front | b_rear | bp));
    w.backward = popcount(wp & ((b_caps & ~north_1_to_6(w_caps)) >> 8));
    b.backward = popcount(bp & ((w_caps & ~south_1_to_6(b_caps)) << 8));
  }
};

}  // namespace eval_counting
