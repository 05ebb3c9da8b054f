/*
 * Recounts each side from its piece bitboards and compares the results with what the record
 * stores, returning at the first mismatch. The bitboards are the reference, so a message about the
 * square table or the sums may equally mean that a bitboard is wrong.
 */
#include "board/checks.h"

#include "board/keys.h"
#include "board/piece_values.h"

const char* board_fault(const Board& b) {
  Bitboard all = 0;
  for (unsigned c = 0; c < 2; c++) {
    const Side& s = b.sides[c];
    Bitboard own = 0;
    int phase = 0, material = 0;
    for (unsigned p = KING; p <= PAWN; p++) {
      if (own & s.pieces[p]) return "two pieces of one side on a square";
      own |= s.pieces[p];
      for (Bitboard x = s.pieces[p]; x; x &= x - 1)
        if (b.piece_on[lsb(x)] != p) return "square table disagrees with bitboards";
      if (p != KING) {
        phase += popcount(s.pieces[p]) * EVAL_PHASE[p];
        material += popcount(s.pieces[p]) * EVAL_PIECE[p];
      }
    }
    if (all & own) return "both sides on one square";
    all |= own;
    if (popcount(s.pieces[KING]) != 1) return "not one king";
    if (s.phase != static_cast<uint8_t>(phase) || s.material != static_cast<int16_t>(material))
      return "phase or material sum wrong";
    if (s.psqt_mg != eval_count_psqt(&s, MG_TABLE[c]) ||
        s.psqt_eg != eval_count_psqt(&s, EG_TABLE[c]))
      return "square-table sums wrong";
  }
  // The loop above proved that each piece's square carries its code. This pass finds the reverse
  // case, a code left behind on a square that no bitboard holds.
  for (unsigned sq = 0; sq < 64; sq++)
    if ((b.piece_on[sq] == NO_PIECE) == ((all & bit(sq)) != 0))
      return "empty square marked occupied or the reverse";
  if (b.key() != compute_key(b)) return "position key wrong";
  return nullptr;
}
