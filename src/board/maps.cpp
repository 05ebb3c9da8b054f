/*
 * Rebuilds occupancy, attack union and attack list for both sides from the piece bitboards alone,
 * so earlier derived values do not matter. Both occupancies are set before either side's attacks,
 * since sliders are blocked by pieces of both colours. maps_current runs the same builder on a
 * copy and compares.
 */
#include "board/maps.h"

#include "board/attacks.h"

namespace {

// The list order is fixed: king, the two pawn entries, then queens, rooks, bishops and knights.
// The FEN reader relies on the pawn entries being at 1 and 2. Targets are not masked by the side's
// own pieces.
template <unsigned color>
inline void side_maps(Side (&sides)[2], Bitboard all) {
  Side& side = sides[color];
  const Bitboard pawns = side.pieces[PAWN];
  Bitboard west, east;
  if constexpr (color == WHITE) {
    // The mask removes pawns that wrap round the board edge: a white pawn on a2 (8) shifted by 7
    // lands on h2 (15).
    west = (pawns << 7) & NOT_H_FILE;
    east = (pawns << 9) & NOT_A_FILE;
  } else {
    west = (pawns >> 9) & NOT_H_FILE;
    east = (pawns >> 7) & NOT_A_FILE;
  }
  AttackEntry* entry = side.attack_list;
  Bitboard attacks = west | east;

  for (Bitboard b = side.pieces[KING]; b; b &= b - 1) {
    const Bitboard t = oracle_king_attacks[lsb(b)];
    *entry++ = {KING, t};
    attacks |= t;
  }
  *entry++ = {PAWN, west};
  *entry++ = {PAWN, east};

  // Sliders see through the enemy king, so it cannot step back along a checking line.
  const Bitboard occ = all ^ sides[color ^ 1].pieces[KING];
  for (Bitboard b = side.pieces[QUEEN]; b; b &= b - 1) {
    const Bitboard t = queen_attacks(lsb(b), occ);
    *entry++ = {QUEEN, t};
    attacks |= t;
  }
  for (Bitboard b = side.pieces[ROOK]; b; b &= b - 1) {
    const Bitboard t = rook_attacks(lsb(b), occ);
    *entry++ = {ROOK, t};
    attacks |= t;
  }
  for (Bitboard b = side.pieces[BISHOP]; b; b &= b - 1) {
    const Bitboard t = bishop_attacks(lsb(b), occ);
    *entry++ = {BISHOP, t};
    attacks |= t;
  }
  for (Bitboard b = side.pieces[KNIGHT]; b; b &= b - 1) {
    const Bitboard t = oracle_knight_attacks[lsb(b)];
    *entry++ = {KNIGHT, t};
    attacks |= t;
  }
  side.attack_count = static_cast<uint8_t>(entry - side.attack_list);
  side.attacks = attacks;
}

// Out of line: one copy for make and every other caller (inlined into make, it doubles make).
[[gnu::noinline]] void build_maps(Side (&sides)[2]) {
  Side& w = sides[WHITE];
  Side& b = sides[BLACK];
  w.occupied = side_pieces(w);
  b.occupied = side_pieces(b);
  const Bitboard all = w.occupied | b.occupied;
  side_maps<WHITE>(sides, all);
  side_maps<BLACK>(sides, all);
}

}  // namespace

void makemove_genmaps(Board* board) { build_maps(board->sides); }

bool maps_current(const Board& board) {
  Side fresh[2] = {board.sides[WHITE], board.sides[BLACK]};
  build_maps(fresh);
  for (unsigned c = 0; c < 2; c++) {
    const Side &have = board.sides[c], &want = fresh[c];
    if (have.occupied != want.occupied || have.attacks != want.attacks ||
        have.attack_count != want.attack_count)
      return false;
    // Slots beyond attack_count may hold entries from an earlier, longer list, so they are not
    // compared.
    for (unsigned i = 0; i < want.attack_count; i++)
      if (have.attack_list[i].piece != want.attack_list[i].piece ||
          have.attack_list[i].targets != want.attack_list[i].targets)
        return false;
  }
  return true;
}
