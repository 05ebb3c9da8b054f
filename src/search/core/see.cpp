// Static exchange evaluation on the piece bitboards.
#include "search/core/see.h"

#include "board/attacks.h"
#include "search/core/moveclass.h"

// Decides whether a capture sequence on one square reaches a threshold without making moves on a
// board. It gathers the attackers of both sides once, then lets the sides take in turn, clearing
// each capturer from a local occupancy and adding sliders uncovered behind it. Only a running
// margin and a win bit are kept, so it can stop as soon as one side cannot improve the outcome.
// The table is indexed by piece code, with the empty square worth 0.
const int SEE_VALUE[7] = {20000, 950, 500, 330, 320, 100, 0};

namespace {

// Pawns of `color` that attack `sq`.
Bitboard pawn_attackers(unsigned color, unsigned sq, Bitboard pawns) {
  const Bitboard b = bit(sq);
  // Steps backwards from the target to where a pawn would stand; the file masks drop shifts that
  // wrapped round the board edge.
  const Bitboard from = color == WHITE ? ((b >> 7) & NOT_A_FILE) | ((b >> 9) & NOT_H_FILE)
                                       : ((b << 7) & NOT_H_FILE) | ((b << 9) & NOT_A_FILE);
  return from & pawns;
}

Bitboard attackers_to(const Board* board, unsigned sq, Bitboard occ) {
  const Side& w = board->sides[WHITE];
  const Side& b = board->sides[BLACK];
  const Bitboard rooks = w.pieces[ROOK] | b.pieces[ROOK] | w.pieces[QUEEN] | b.pieces[QUEEN];
  const Bitboard bishops = w.pieces[BISHOP] | b.pieces[BISHOP] | w.pieces[QUEEN] | b.pieces[QUEEN];
  return pawn_attackers(WHITE, sq, w.pieces[PAWN]) | pawn_attackers(BLACK, sq, b.pieces[PAWN]) |
         (oracle_knight_attacks[sq] & (w.pieces[KNIGHT] | b.pieces[KNIGHT])) |
         (oracle_king_attacks[sq] & (w.pieces[KING] | b.pieces[KING])) |
         (rook_attacks(sq, occ) & rooks) | (bishop_attacks(sq, occ) & bishops);
}

}  // namespace

bool see_at_least(const Board* board, Move move, int threshold) {
  const unsigned from = move_from(move), to = move_to(move);
  const unsigned mover = board->piece_on[from];
  unsigned victim = board->piece_on[to];
  if (move_promo(move) != 0 || move_is_castling(*board, move)) return 0 >= threshold;
  // A pawn changing file onto an empty square is en passant: e5 to d6 gives 36 ^ 43 = 15, whose
  // low three bits are nonzero.
  if (victim == NO_PIECE && mover == PAWN && ((from ^ to) & 7) != 0) victim = PAWN;

  int swap = SEE_VALUE[victim] - threshold;
  if (swap < 0) return false;
  // Assumes the mover is lost at once; if the threshold still holds, no recapture matters.
  swap = SEE_VALUE[mover] - swap;
  if (swap <= 0) return true;

  Bitboard own[2] = {side_pieces(board->sides[WHITE]), side_pieces(board->sides[BLACK])};
  Bitboard occ = (own[0] | own[1]) ^ bit(from) ^ bit(to);
  Bitboard attackers = attackers_to(board, to, occ);
  const Side& w = board->sides[WHITE];
  const Side& b = board->sides[BLACK];
  const Bitboard diagonal = w.pieces[BISHOP] | b.pieces[BISHOP] | w.pieces[QUEEN] | b.pieces[QUEEN];
  const Bitboard straight = w.pieces[ROOK] | b.pieces[ROOK] | w.pieces[QUEEN] | b.pieces[QUEEN];

  unsigned stm = board->to_move;
  int res = 1;
  for (;;) {
    stm ^= 1;
    // Drops pieces already used, including the original mover, which the piece bitboards still
    // show on its old square.
    attackers &= occ;
    const Bitboard mine = attackers & own[stm];
    if (!mine) break;
    res ^= 1;
    const Side& s = board->sides[stm];
    Bitboard bb;
    if ((bb = mine & s.pieces[PAWN])) {
      // A rook taking a pawn guarded by a pawn, threshold 0, arrives with swap 400; 100 - 400 =
      // -300 is below res 0, so the move fails. Comparing with res settles exact ties for the
      // original mover.
      if ((swap = SEE_VALUE[PAWN] - swap) < res) break;
      occ ^= bb & (0 - bb);
      attackers |= bishop_attacks(to, occ) & diagonal;
    } else if ((bb = mine & s.pieces[KNIGHT])) {
      if ((swap = SEE_VALUE[KNIGHT] - swap) < res) break;
      // No slider line opens when a knight leaves, so attackers stay unchanged.
      occ ^= bb & (0 - bb);
    } else if ((bb = mine & s.pieces[BISHOP])) {
      if ((swap = SEE_VALUE[BISHOP] - swap) < res) break;
      occ ^= bb & (0 - bb);
      attackers |= bishop_attacks(to, occ) & diagonal;
    } else if ((bb = mine & s.pieces[ROOK])) {
      if ((swap = SEE_VALUE[ROOK] - swap) < res) break;
      occ ^= bb & (0 - bb);
      attackers |= rook_attacks(to, occ) & straight;
    } else if ((bb = mine & s.pieces[QUEEN])) {
      if ((swap = SEE_VALUE[QUEEN] - swap) < res) break;
      occ ^= bb & (0 - bb);
      attackers |= (bishop_attacks(to, occ) & diagonal) | (rook_attacks(to, occ) & straight);
    } else {
      // The king takes last: only when the other side has nothing left to take back.
      return (attackers & ~own[stm]) ? (res ^ 1) : res;
    }
  }
  return res != 0;
}
