// The multiply-and-shift slider lookups against the blocked-ray rule, and the generator's
// piece targets, which it takes from the mover's attack list.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "movegen/movegen.h"

namespace {

TEST(Sliders, LookupsEqualTheBlockedRayRule) {
  std::mt19937_64 random(12345);
  for (unsigned sq = 0; sq < 64; sq++) {
    // Sparse, dense and empty boards; the slider's own square may be set or not.
    for (int i = 0; i < 3000; i++) {
      Bitboard occ = random();
      if (i % 3 == 0) occ &= random() & random();
      if (i % 3 == 1) occ |= random();
      if (i == 0) occ = 0;
      ASSERT_EQ(rook_attacks(sq, occ), rook_rays(sq, occ)) << sq << " " << occ;
      ASSERT_EQ(bishop_attacks(sq, occ), bishop_rays(sq, occ)) << sq << " " << occ;
      ASSERT_EQ(queen_attacks(sq, occ), rook_rays(sq, occ) | bishop_rays(sq, occ))
          << sq << " " << occ;
    }
  }
}

std::vector<std::string> white_moves(const Board& b) {
  uint32_t list[MAX_MOVES] = {};
  const unsigned n = movegen_generate<WHITE, true>(&b, list);
  std::vector<std::string> out;
  for (unsigned i = 0; i < n; i++) {
    char text[6];
    out.push_back(parsing_move_to_text(static_cast<Move>(list[i] & 0xFFFF), text));
  }
  return out;
}

TEST(Sliders, TargetsStopAtTheEnemyKingLikeMoves) {
  // The attack list's sliders see through the enemy king; when the side to move attacks it
  // (only possible by turning the move over by hand) the moves still stop at the king.
  Board b = parsing_from_fen_text("8/8/8/4k3/8/8/8/K3R3 b - - 0 1");
  b.to_move = WHITE;
  using Moves = std::vector<std::string>;
  EXPECT_EQ(white_moves(b), (Moves{"e1b1", "e1c1", "e1d1", "e1f1", "e1g1", "e1h1", "e1e2", "e1e3",
                                   "e1e4", "e1e5", "a1b1", "a1a2", "a1b2"}));
}

TEST(Sliders, QueenTargetsSplitBetweenTheDiagonalAndTheStraightGroup) {
  // Bishops and queens move along diagonals first, lowest square first, then rooks and queens
  // along lines: the queen on d1 comes between the bishops, then after the rook.
  const Board b = parsing_from_fen_text("4k3/8/8/8/8/8/2P5/R1BQKB2 w - - 0 1");
  using Moves = std::vector<std::string>;
  EXPECT_EQ(white_moves(b),
            (Moves{"c2c4", "c2c3", "c1b2", "c1d2", "c1a3", "c1e3", "c1f4", "c1g5", "c1h6", "d1e2",
                   "d1f3", "d1g4", "d1h5", "f1e2", "f1g2", "f1d3", "f1h3", "f1c4", "f1b5", "f1a6",
                   "a1b1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "d1d2", "d1d3",
                   "d1d4", "d1d5", "d1d6", "d1d7", "d1d8", "e1d2", "e1e2", "e1f2"}));
}

}  // namespace
