// The attack tables and the position keys: known entries, and that every table is ready before
// main without a start-up call (the values below are taken while static objects are built).
#include "board/attacks.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/keys.h"
#include "eval/tables.h"

namespace {

// Checks the attack tables, the ray functions and the position keys against literal bitboards,
// sets built from single squares and index ranges. The constants at namespace scope are filled
// before main runs, and the first test compares them afterwards; the other tests read the tables
// directly. Squares count from a1 = 0 along the ranks, so C3 is 2 + 8 * 2 = 18.
constexpr unsigned A1 = 0, B1 = 1, D2 = 11, A2 = 8, B2 = 9, A3 = 16, C3 = 18, A4 = 24, E4 = 28,
                   H4 = 31, A5 = 32, A6 = 40, G6 = 46, F7 = 53, G7 = 54, H7 = 55, E8 = 60, G8 = 62,
                   H8 = 63;

// Read during the dynamic initialisation of this file, in no particular order with the others.
const uint64_t start_key_before_main =
    parsing_from_fen_text("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").key();
const Bitboard rook_a1_before_main = rook_attacks(A1, bit(A4));
const Bitboard knight_a1_before_main = oracle_knight_attacks[A1];
const Bitboard shield_g1_before_main = oracle_king_pawn_shield[6];

TEST(Attacks, ReadyBeforeMainWithoutAStartUpCall) {
  EXPECT_EQ(start_key_before_main, 15793853166376870906ull);
  // The rook's file ends at the occupied a4, which is included, while its rank is open to h1.
  EXPECT_EQ(rook_a1_before_main, bit(A2) | bit(A3) | bit(A4) | (BB_RANKS[0] & ~bit(A1)));
  // Bits 10 and 17, the squares c2 and b3.
  EXPECT_EQ(knight_a1_before_main, 0x20400u);
  EXPECT_EQ(shield_g1_before_main, oracle_king_pawn_shield[6]);
  // Two zeros would satisfy the comparison above, so an empty entry is ruled out separately.
  EXPECT_NE(shield_g1_before_main, 0u);
}

TEST(Attacks, StepTables) {
  struct Row {
    const SquareTable& table;
    unsigned sq;
    Bitboard expected;
  };
  // Corner and edge squares catch steps that wrap round the board. The first value, 0x302, is bits
  // 1, 8 and 9: b1, a2 and b2.
  const Row rows[] = {
      {oracle_king_attacks, A1, 0x302},
      {oracle_king_attacks, E4, 0x3828380000ull},
      {oracle_king_attacks, H8, bit(G8) | bit(G7) | bit(H7)},
      {oracle_knight_attacks, A1, 0x20400},
      {oracle_knight_attacks, H8, bit(F7) | bit(G6)},
      {oracle_knight_attacks, B1, bit(A3) | bit(C3) | bit(D2)},
      {oracle_knight_attacks, E4, 0x284400442800ull},
  };
  for (const Row& r : rows) EXPECT_EQ(r.table[r.sq], r.expected) << r.sq;
  // Eight is only an upper bound, as squares near the edge have fewer steps.
  for (unsigned s = 0; s < 64; s++) {
    EXPECT_LE(popcount(oracle_king_attacks[s]), 8);
    EXPECT_LE(popcount(oracle_knight_attacks[s]), 8);
  }
}

TEST(Attacks, RaysStopAtTheEdge) {
  // The long diagonal from b2 to h8, without the starting square itself.
  EXPECT_EQ(oracle_sliding_attacks[A1][NORTH_EAST], 0x8040201008040200ull);
  for (unsigned d : {NORTH, EAST, NORTH_EAST, NORTH_WEST})
    EXPECT_EQ(oracle_sliding_attacks[H8][d], 0u);
  for (unsigned d : {SOUTH, WEST, SOUTH_EAST, SOUTH_WEST})
    EXPECT_EQ(oracle_sliding_attacks[A1][d], 0u);
  EXPECT_EQ(oracle_sliding_attacks[H4][EAST], 0u);
  EXPECT_EQ(oracle_sliding_attacks[E8][NORTH], 0u);
  EXPECT_EQ(oracle_sliding_attacks[H4][WEST], BB_RANKS[3] & ~bit(H4));
  EXPECT_EQ(oracle_sliding_attacks[A2][SOUTH_EAST], bit(B1));
}

TEST(Attacks, BlockedRayKeepsTheBlockerOfEitherColour) {
  const Bitboard occ = bit(A4) | bit(A6);
  EXPECT_EQ(ray_attacks<NORTH>(A1, occ), bit(A2) | bit(A3) | bit(A4));
  // Southward the nearest blocker is the highest occupied square on the ray, northward the lowest,
  // so both directions need a test.
  EXPECT_EQ(ray_attacks<SOUTH>(A6, occ), bit(A4) | bit(A5));
  EXPECT_EQ(ray_attacks<NORTH_EAST>(A1, 0), oracle_sliding_attacks[A1][NORTH_EAST]);
  // The ray ends on b2, which leaves out only a1 behind it.
  EXPECT_EQ(ray_attacks<SOUTH_WEST>(H8, bit(B2)),
            oracle_sliding_attacks[H8][SOUTH_WEST] & ~bit(A1));
  EXPECT_EQ(rook_attacks(A1, occ) & BB_FILES[0], bit(A2) | bit(A3) | bit(A4));
  // With every square occupied, each ray ends after one step.
  EXPECT_EQ(bishop_attacks(E4, ~0ull), 0x2800280000ull);  // d3, f3, d5, f5
}

TEST(Keys, OnlyTheUsedSlotsAreDrawn) {
  int drawn = 0;
  for (unsigned i = 0; i < 832; i++) {
    const bool piece = i < 768;
    // Castling rights on every home-rank square: the corners, and Chess960's inner rooks.
    const bool castle = (i >= 768 && i <= 775) || (i >= 824 && i <= 831);
    const bool en_passant = (i >= 784 && i <= 791) || (i >= 808 && i <= 815);
    const bool used = piece || castle || en_passant || i == HASH_BLACK_TO_MOVE;
    // A zero marks an unused slot, so the test fails both for a missing key and for a stray one.
    EXPECT_EQ(hashes[i] != 0, used) << i;
    drawn += hashes[i] != 0;
  }
  // 768 piece slots, 16 for castling, 16 for en passant and one for the side to move.
  EXPECT_EQ(drawn, 801);
  // The last piece slot, 12 * 64 - 1 = 767, fixes the end of the piece range.
  EXPECT_EQ(piece_key(BLACK, PAWN, H8), hashes[767]);
}

}  // namespace
