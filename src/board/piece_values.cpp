/*
 * Visits each piece by clearing the lowest set bit until its bitboard is empty.
 */
#include "board/piece_values.h"

int16_t eval_count_psqt(const Side* side, const PieceTable& table) {
  uint16_t sum = 0;
  for (unsigned p = 0; p < 6; p++)
    for (Bitboard b = side->pieces[p]; b; b &= b - 1)
      sum = static_cast<uint16_t>(sum + table[p][lsb(b)]);
  return static_cast<int16_t>(sum);
}
