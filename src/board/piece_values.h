// The material values, phase weights and piece-square tables that the Board's incremental sums
// are made of: FEN reading sets the sums, make and take back keep them, move ordering and the
// evaluation read them.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"

// Indexed by piece code, in the order of the table blocks below: king, queen, rook, bishop,
// knight, pawn. A full starting side without its king adds up to 940 + 2*510 + 2*320 + 2*315 +
// 8*100 = 4030. Even nine queens with the king counted give 12750, well inside int16_t, so a
// larger value here must keep that headroom.
constexpr int16_t EVAL_PIECE[6] = {2000, 940, 510, 320, 315, 100};
// Same index order. One side starts with 4 + 2*2 + 2*1 + 2*1 = 12, so both together start at 24.
// Kings and pawns weigh nothing, so pawn trades leave the sum alone, while a promotion to a queen
// adds 4 and can lift it above 24.
constexpr int16_t EVAL_PHASE[6] = {0, 4, 2, 1, 1, 0};

// clang-format off
// White's view, [piece code][square] with a1 = 0; each block lists rank 1 first.
constexpr int8_t WHITE_MG_PIECETABLE[6][64] = {
    // King
    {
         15,  15,   5, -10, -10, -15,  20,  20,
          5,   0,  -5, -20, -20, -20,   5,  10,
        -10, -20, -30, -40, -40, -30, -20, -10,
        -30, -30, -40, -40, -40, -40, -40, -30,
        -30, -40, -40, -40, -40, -40, -40, -30,
        -30, -40, -40, -40, -40, -40, -40, -30,
        -30, -30, -40, -40, -40, -40, -30, -30,
        -20, -30, -30, -30, -30, -30, -30, -20,
    },
    // Queen
    {
        -12,  -8,  -4,   0,   0,  -4,  -8, -12,
         -8,  -4,   0,   4,   4,   0,  -4,  -8,
         -4,   0,   4,   8,   8,   4,   0,  -4,
          0,   4,   8,  12,  12,   8,   4,   0,
          0,   4,   8,  12,  12,   8,   4,   0,
         -4,   0,   4,   8,   8,   8,   4,   0,
         -8,  -4,   0,   4,   4,   4,   0,  -4,
        -12,  -8,  -4,   0,   0,  -4,  -8, -12,
    },
    // Rook
    {
        -12,   0,   4,   6,   6,   4,   0, -12,
         -8,   0,   4,   4,   4,   4,   0,  -8,
         -4,   0,   4,   4,   4,   4,   0,  -4,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          4,   4,   8,   8,   8,   8,   8,   8,
          0,   0,   0,   0,   0,   0,   0,   0,
    },
    // Bishop
    {
        -12,  -8,  -4,   0,   0,  -4,  -8, -12,
         -8,  12,   4,   4,   4,   4,  12,  -8,
         -4,   4,   4,   4,   4,   4,   4,  -4,
         -4,   0,   4,   8,   8,   4,   0,  -4,
         -4,   2,   4,   8,   8,   4,   2,  -4,
         -4,   4,   6,   4,   4,   6,   4,  -4,
         -4,   6,   4,   4,   4,   4,   6,  -4,
        -12,  -4,  -4,   0,   0,  -4,  -4, -12,
    },
    // Knight
    {
        -16, -12,  -8,  -4,  -4,  -8, -12, -16,
         -8,  -8,  -4,   0,   0,  -4,  -8,  -8,
         -8,   4,   8,  12,  12,   8,   4,  -8,
         -4,   4,  16,  20,  20,  20,   4,   0,
         -8,   4,  16,  20,  20,  16,   4,  -8,
         -4,   0,   8,  12,  12,   8,   0,  -4,
         -8,  -4,   0,   4,   4,   0,  -4,  -8,
        -16,  -8,  -8,  -4,  -4,  -8,  -8, -16,
    },
    // Pawn
    {
          0,   0,   0,   0,   0,   0,   0,   0,
          3,   3,   0,  -3,  -3,   4,   3,   3,
          0,   0,   0,   5,   5,   0,   0,   0,
          3,   3,  16,  18,  18,   5,   3,   3,
         10,  10,  20,  20,  20,  10,  10,  10,
         20,  20,  25,  25,  25,  20,  20,  20,
         40,  40,  40,  40,  40,  40,  40,  40,
          0,   0,   0,   0,   0,   0,   0,   0,
    },
};
// Same layout as the middlegame table, so one index serves both: a king on e4 (square 28) gets -40
// there and +40 here. The rook block is zero, so a rook's square adds nothing in this table. Pawn
// entries on ranks 1 and 8 are zero because no pawn can stand there. Some rows differ between left
// and right, such as the king's c1 (-16) and f1 (-8), so the files cannot be swapped freely.
// Entries must fit int8_t, at most 127.
constexpr int8_t WHITE_EG_PIECETABLE[6][64] = {
    // King
    {
        -40, -24, -16,  -8,  -8,  -8, -24, -40,
        -24, -12,  -8,   0,   0,  -8, -12, -24,
        -16,  -8,   8,  24,  24,   8,  -8, -16,
         -8,   0,  24,  40,  40,  24,   0,  -8,
         -8,   0,  24,  42,  42,  24,   0,  -8,
        -16,  -6,  10,  28,  28,  10,  -6, -16,
        -24, -12,  -8,   0,   0,  -8, -12, -20,
        -40, -24, -16,  -8,  -8, -16, -24, -40,
    },
    // Queen
    {
        -20, -16,  -8,   0,   0,  -8, -16, -20,
        -16,  -8,   0,   8,   8,   0,  -8, -16,
         -8,   0,   8,  16,  16,  16,   0,  -8,
          0,   8,  16,  20,  20,  16,   8,   0,
          0,   8,  16,  20,  20,  16,   8,   0,
         -8,   0,   8,  16,  16,   8,   0,  -4,
        -16,  -8,   0,   8,   8,   0,  -8, -16,
        -20, -16,  -8,   0,   0,  -8, -16, -20,
    },
    // Rook
    {
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,
    },
    // Bishop
    {
        -20, -16,  -8,   0,   0,  -8, -16, -20,
        -16,   4,   0,   8,   8,   0,   4, -16,
         -8,   0,  20,  16,  16,  20,   0,  -8,
          0,   8,  16,  20,  20,  16,   8,   0,
          0,   8,  16,  20,  20,  16,   8,   0,
         -8,   0,  20,  16,  16,  20,   0,  -4,
        -16,   4,   0,   8,   8,   0,   4, -16,
        -20, -16,  -8,   0,   0,  -8, -16, -20,
    },
    // Knight
    {
        -24, -20, -16,  -8,  -8,  -8, -20, -24,
        -20, -16,  -8,   0,   0,  -8, -16, -20,
        -16,  -8,   4,  16,  16,   4,  -8, -16,
         -8,   0,  16,  24,  24,  16,   0,  -8,
         -8,   0,  16,  24,  24,  16,   0,  -8,
        -16,  -8,   4,  16,  16,   4,  -8, -16,
        -20, -16,  -8,   0,   0,  -8, -16, -20,
        -24, -20, -16,  -8,  -8, -16, -20, -24,
    },
    // Pawn
    {
          0,   0,   0,   0,   0,   0,   0,   0,
         18,  14,  14,  10,  10,  14,  14,  18,
         14,  10,  10,  10,  10,  10,  10,  14,
         15,  12,  10,  15,  15,  10,  12,  15,
         26,  22,  20,  20,  20,  20,  22,  26,
         40,  38,  35,  35,  35,  35,  38,  40,
         75,  65,  60,  60,  60,  60,  65,  75,
          0,   0,   0,   0,   0,   0,   0,   0,
    },
};
// clang-format on

using PieceTable = std::array<std::array<int8_t, 64>, 6>;

// Black's tables are White's mirrored top to bottom.
constexpr PieceTable mirror_table(const int8_t (&white)[6][64]) {
  // The braces zero the table first; before C++20 a constexpr function may not leave a local
  // uninitialised.
  PieceTable t{};
  // XOR with 56 flips the three rank bits and keeps the file. A black king on g8 (62) reads 62 ^
  // 56 = 6, which is g1, and gets White's 20 from the middlegame table. This works only while a1
  // is 0 and squares run along the ranks.
  for (int p = 0; p < 6; p++)
    for (int s = 0; s < 64; s++) t[p][s] = white[p][s ^ 56];
  return t;
}
// Changes no value: it turns the plain array into a PieceTable, so that both colours have one type
// and eval_count_psqt can take either.
constexpr PieceTable copy_table(const int8_t (&white)[6][64]) {
  PieceTable t{};
  // The square is kept as it is: a white pawn on e2 (12) gets -3 from the middlegame table, the
  // same as a black pawn on e7 through the mirror.
  for (int p = 0; p < 6; p++)
    for (int s = 0; s < 64; s++) t[p][s] = white[p][s];
  return t;
}

// Indexed by colour, so the unmirrored table must stay first and BLACK must select the second.
// Mirrored positions then give both sides equal sums, as in the initial position. The tables are
// computed at compile time, and inline lets every source file that includes this header share one
// object.
inline constexpr PieceTable MG_TABLE[2] = {copy_table(WHITE_MG_PIECETABLE),
                                           mirror_table(WHITE_MG_PIECETABLE)};
// Must keep the same colour order as MG_TABLE. A black pawn on a2 (8) reads White's a7 (48) and
// gets 75.
inline constexpr PieceTable EG_TABLE[2] = {copy_table(WHITE_EG_PIECETABLE),
                                           mirror_table(WHITE_EG_PIECETABLE)};
// A reference, not a second copy, so it cannot drift from the table it names.
inline constexpr const PieceTable& BLACK_MG_PIECETABLE = MG_TABLE[BLACK];
inline constexpr const PieceTable& BLACK_EG_PIECETABLE = EG_TABLE[BLACK];

// Sum of `table` over the side's pieces, wrapping in 16 bits.
int16_t eval_count_psqt(const Side* side, const PieceTable& table);
