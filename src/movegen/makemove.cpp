/*
 * Plays and undoes moves in place, changing only what a move touches: the square array, piece
 * bitboards, material, phase, piece-square sums and hash key. Make fills the next entry of the
 * history ring with the new key, rights and en passant square, plus the captured piece and old
 * clock. Take back reads that entry and steps the index back, which brings the old key, rights and
 * en passant square into force without recomputing them. Moves must therefore be undone in reverse
 * order, each with the word it was made with. A king moving onto its own rook goes through a
 * separate pair of functions.
 */
#include "movegen/makemove.h"

#include <cassert>

#include "board/castling.h"
#include "board/checks.h"
#include "board/keys.h"
#include "board/maps.h"
#include "board/piece_values.h"
#include "board/require.h"

namespace {

// Adding and removing use the same table entries, so a take back restores both sums exactly.
template <unsigned color>
inline void add_psqt(Side& s, unsigned piece, unsigned sq) {
  s.psqt_mg = static_cast<int16_t>(s.psqt_mg + MG_TABLE[color][piece][sq]);
  s.psqt_eg = static_cast<int16_t>(s.psqt_eg + EG_TABLE[color][piece][sq]);
}
template <unsigned color>
inline void remove_psqt(Side& s, unsigned piece, unsigned sq) {
  s.psqt_mg = static_cast<int16_t>(s.psqt_mg - MG_TABLE[color][piece][sq]);
  s.psqt_eg = static_cast<int16_t>(s.psqt_eg - EG_TABLE[color][piece][sq]);
}

// The rook's part of a castling move: corner and destination for each of the four words.
struct RookHop {
  unsigned from, to;
};
template <unsigned color, bool king_side>
constexpr RookHop rook_hop() {
  // White's king side gives 7 to 5 (h1 to f1), Black's 63 to 61; the queen sides give 0 to 3 and
  // 56 to 59.
  constexpr unsigned base = color == WHITE ? 0 : 56;
  return king_side ? RookHop{base + 7, base + 5} : RookHop{base + 0, base + 3};
}

// Chess960 castling, the king's move onto its own rook: both leave their squares, then the
// king lands on its target and the rook on its own (either may be where the other started).
// Out of line and cold, so that the standard make and take back carry none of it.
template <unsigned color>
[[gnu::noinline, gnu::cold]] void castle_chess960(Board* board, unsigned king, unsigned rook) {
  Side& us = board->sides[color];
  const unsigned king_to = castling_king_target(king, rook);
  const unsigned rook_to = castling_rook_target(king, rook);
  const HistoryEntry& cur = board->history[board->history_index];
  // The cast wraps the ring, so entry 0 follows entry 255.
  HistoryEntry& next = board->history[static_cast<uint8_t>(board->history_index + 1)];

  uint64_t k = cur.key ^ hashes[HASH_BLACK_TO_MOVE];
  if (cur.en_passant) k ^= hashes[HASH_EN_PASSANT + lsb(cur.en_passant)];
  constexpr Bitboard home = color == WHITE ? BB_RANKS[0] : BB_RANKS[7];
  // Rights are kept as a bitboard of squares, and each one still held on the home rank is XORed
  // out of the key once. The other side's rights stay.
  for (Bitboard c = cur.castling & home; c; c &= c - 1) k ^= hashes[HASH_CASTLE + lsb(c)];
  next.castling = cur.castling & ~home;
  next.en_passant = 0;
  // Take back recognises this kind of castling by the mark, so it must be tested before the field
  // is used as a piece.
  next.captured = CASTLING_MARK;
  next.halfmove_clock_before = board->halfmove_clock;

  // Both squares are emptied before either target is filled. With the king on f1 and the rook on
  // g1 the two swap places, and clearing afterwards would erase a piece just placed.
  board->piece_on[king] = board->piece_on[rook] = NO_PIECE;
  us.pieces[KING] ^= bit(king);
  us.pieces[ROOK] ^= bit(rook);
  remove_psqt<color>(us, KING, king);
  remove_psqt<color>(us, ROOK, rook);
  board->piece_on[king_to] = KING;
  board->piece_on[rook_to] = ROOK;
  us.pieces[KING] |= bit(king_to);
  us.pieces[ROOK] |= bit(rook_to);
  add_psqt<color>(us, KING, king_to);
  add_psqt<color>(us, ROOK, rook_to);
  // If a piece already stands on its target, its two equal keys cancel and the key stays right.
  next.key = k ^ piece_key(color, KING, king) ^ piece_key(color, KING, king_to) ^
             piece_key(color, ROOK, rook) ^ piece_key(color, ROOK, rook_to);

  makemove_genmaps(board);
  board->to_move = color ^ 1;
  board->history_index++;
  board->halfmove_clock++;
  assert(!board_fault(*board));
}

// `color` castled; its move is taken back.
template <unsigned color>
[[gnu::noinline, gnu::cold]] void uncastle_chess960(Board* board, unsigned king, unsigned rook) {
  Side& us = board->sides[color];
  const unsigned king_to = castling_king_target(king, rook);
  const unsigned rook_to = castling_rook_target(king, rook);
  // The targets are cleared first for the same reason as when castling: a target may be the other
  // piece's starting square. The key needs no work, since the previous entry still holds it.
  board->piece_on[king_to] = board->piece_on[rook_to] = NO_PIECE;
  us.pieces[KING] ^= bit(king_to);
  us.pieces[ROOK] ^= bit(rook_to);
  remove_psqt<color>(us, KING, king_to);
  remove_psqt<color>(us, ROOK, rook_to);
  board->piece_on[king] = KING;
  board->piece_on[rook] = ROOK;
  us.pieces[KING] |= bit(king);
  us.pieces[ROOK] |= bit(rook);
  add_psqt<color>(us, KING, king);
  add_psqt<color>(us, ROOK, rook);
  // The clock is read before the index steps back, because it is stored in the entry of the move
  // being undone.
  board->halfmove_clock = board->history[board->history_index].halfmove_clock_before;
  board->history_index--;
  board->to_move = color;
  assert(!board_fault(*board));
}

}  // namespace

template <unsigned color>
void makemove_make(Board* board, Move move) {
  constexpr unsigned opp = color ^ 1;
  constexpr Move short_castle = color == WHITE ? WHITE_SHORT_CASTLE : BLACK_SHORT_CASTLE;
  constexpr Move long_castle = color == WHITE ? WHITE_LONG_CASTLE : BLACK_LONG_CASTLE;
  const unsigned from = move_from(move), to = move_to(move), promo = move_promo(move);
  Side& us = board->sides[color];
  Side& them = board->sides[opp];

  // Both pieces are read before the board changes; the capture and clock code below rely on these
  // saved values.
  const unsigned moving = board->piece_on[from];
  const unsigned taken = board->piece_on[to];
  if (moving == KING && (us.pieces[ROOK] & bit(to))) [[unlikely]]
    return castle_chess960<color>(board, from, to);
  const HistoryEntry& cur = board->history[board->history_index];
  HistoryEntry& next = board->history[static_cast<uint8_t>(board->history_index + 1)];

  next.castling = cur.castling;
  // An en passant capture stores NO_PIECE here, as its target square is empty. Take back finds
  // that case from the en passant square instead.
  next.captured = taken;
  next.halfmove_clock_before = board->halfmove_clock;
  uint64_t k = cur.key ^ hashes[HASH_BLACK_TO_MOVE];

  // A move from or onto a rook's home square ends that right; most moves touch none.
  if (const Bitboard lost = next.castling & (bit(from) | bit(to))) [[unlikely]] {
    // A right is lost whether its rook moves away or is captured at home; a rook taking a rook can
    // end one on each side at once.
    next.castling &= ~lost;
    for (Bitboard l = lost; l; l &= l - 1) k ^= hashes[HASH_CASTLE + lsb(l)];
  }
  next.en_passant = 0;
  if (cur.en_passant) k ^= hashes[HASH_EN_PASSANT + lsb(cur.en_passant)];

  board->piece_on[from] = NO_PIECE;
  us.pieces[moving] ^= bit(from);
  k ^= piece_key(color, moving, from);
  remove_psqt<color>(us, moving, from);

  if (taken != NO_PIECE) {
    them.pieces[taken] ^= bit(to);
    them.material = static_cast<int16_t>(them.material - EVAL_PIECE[taken]);
    them.phase = static_cast<uint8_t>(them.phase - EVAL_PHASE[taken]);
    k ^= piece_key(opp, taken, to);
    remove_psqt<opp>(them, taken, to);
  }

  const unsigned placed = promo ? promo : moving;
  board->piece_on[to] = placed;
  us.pieces[placed] |= bit(to);
  k ^= piece_key(color, placed, to);
  add_psqt<color>(us, placed, to);

  if (promo) {
    // The promoted piece's value comes in and the pawn's 100 goes out.
    us.material = static_cast<int16_t>(us.material + EVAL_PIECE[promo] - 100);
    us.phase = static_cast<uint8_t>(us.phase + EVAL_PHASE[promo]);
  }

  // An empty en passant board never matches, since bit(to) is not zero. The victim stands one rank
  // behind the target: White's e5 to d6 is 36 to 43, and the pawn removed is on 35, d5.
  if (placed == PAWN && bit(to) == cur.en_passant) {
    const unsigned victim = color == WHITE ? to - 8 : to + 8;
    board->piece_on[victim] = NO_PIECE;
    them.pieces[PAWN] ^= bit(victim);
    them.material = static_cast<int16_t>(them.material - 100);
    k ^= piece_key(opp, PAWN, victim);
    remove_psqt<opp>(them, PAWN, victim);
  } else if (placed == KING) {
    // The king has already been moved by the general code above; only the rook is left to move.
    if (move == short_castle || move == long_castle) {
      const RookHop hop = move == short_castle ? rook_hop<color, true>() : rook_hop<color, false>();
      board->piece_on[hop.from] = NO_PIECE;
      board->piece_on[hop.to] = ROOK;
      us.pieces[ROOK] ^= bit(hop.from) | bit(hop.to);
      k ^= piece_key(color, ROOK, hop.from) ^ piece_key(color, ROOK, hop.to);
      remove_psqt<color>(us, ROOK, hop.from);
      add_psqt<color>(us, ROOK, hop.to);
    }
    // Every right of the side goes: its rooks may stand anywhere on the home rank (Chess960).
    constexpr Bitboard home = color == WHITE ? BB_RANKS[0] : BB_RANKS[7];
    // This walks next.castling, not cur.castling: a right already ended by the from or to square
    // was XORed out above, and a second XOR would put it back into the key.
    for (Bitboard c = next.castling & home; c; c &= c - 1) k ^= hashes[HASH_CASTLE + lsb(c)];
    next.castling &= ~home;
  }
  next.key = k;

  // The maps must be rebuilt before the en passant test below, which reads the opponent's new
  // attack list.
  makemove_genmaps(board);

  if (placed == PAWN && (color == WHITE ? to - from : from - to) == 16) {
    const unsigned passed = color == WHITE ? from + 8 : from - 8;
    // Entries 1 and 2 are the opponent's pawn attacks, behind its one king entry. The square is
    // recorded only if a pawn attacks it, so a double step no pawn can answer leaves the same key
    // as a position without one. For e2 to e4 (12 to 28) the square is 20, e3.
    if (bit(passed) & (them.attack_list[1].targets | them.attack_list[2].targets)) {
      next.en_passant = bit(passed);
      next.key ^= hashes[HASH_EN_PASSANT + passed];
    }
  }

  board->to_move = opp;
  board->history_index++;
  // Testing the piece that left, not the one placed, makes a promotion reset the clock too.
  board->halfmove_clock = (moving == PAWN || taken != NO_PIECE) ? 0 : board->halfmove_clock + 1;
  assert(!board_fault(*board));
}

template <unsigned color>
void makemove_takeback(Board* board, Move move) {
  constexpr unsigned mover = color ^ 1;
  constexpr Move short_castle = mover == WHITE ? WHITE_SHORT_CASTLE : BLACK_SHORT_CASTLE;
  constexpr Move long_castle = mover == WHITE ? WHITE_LONG_CASTLE : BLACK_LONG_CASTLE;
  const unsigned from = move_from(move), to = move_to(move), promo = move_promo(move);
  Side& us = board->sides[mover];
  Side& them = board->sides[color];

  const HistoryEntry& undone = board->history[board->history_index];
  const unsigned taken = undone.captured;
  if (taken == CASTLING_MARK) [[unlikely]]
    return uncastle_chess960<mover>(board, from, to);
  // After a promotion this is the promoted piece, not the pawn.
  const unsigned placed = board->piece_on[to];
  board->halfmove_clock = undone.halfmove_clock_before;

  // The mover leaves the square before a captured piece is put back there, or clearing the square
  // would erase the restored piece.
  us.pieces[placed] ^= bit(to);
  board->piece_on[to] = NO_PIECE;
  remove_psqt<mover>(us, placed, to);

  if (taken != NO_PIECE) {
    board->piece_on[to] = taken;
    them.pieces[taken] |= bit(to);
    them.material = static_cast<int16_t>(them.material + EVAL_PIECE[taken]);
    them.phase = static_cast<uint8_t>(them.phase + EVAL_PHASE[taken]);
    add_psqt<color>(them, taken, to);
  }

  const unsigned restored = promo ? static_cast<unsigned>(PAWN) : placed;
  board->piece_on[from] = restored;
  us.pieces[restored] |= bit(from);
  add_psqt<mover>(us, restored, from);

  if (promo) {
    us.material = static_cast<int16_t>(us.material - (EVAL_PIECE[promo] - 100));
    us.phase = static_cast<uint8_t>(us.phase - EVAL_PHASE[promo]);
  }

  // The index must step back before the next test: the en passant square that allowed the capture
  // belongs to the position before the move.
  board->history_index--;

  if (placed == PAWN && bit(to) == board->history[board->history_index].en_passant) {
    const unsigned victim = mover == WHITE ? to - 8 : to + 8;
    board->piece_on[victim] = PAWN;
    them.pieces[PAWN] |= bit(victim);
    them.material = static_cast<int16_t>(them.material + 100);
    add_psqt<color>(them, PAWN, victim);
  } else if (placed == KING && (move == short_castle || move == long_castle)) {
    const RookHop hop = move == short_castle ? rook_hop<mover, true>() : rook_hop<mover, false>();
    board->piece_on[hop.to] = NO_PIECE;
    board->piece_on[hop.from] = ROOK;
    us.pieces[ROOK] ^= bit(hop.from) | bit(hop.to);
    remove_psqt<mover>(us, ROOK, hop.to);
    add_psqt<mover>(us, ROOK, hop.from);
  }

  board->to_move = mover;
  assert(!board_fault(*board));
}

// The templates are defined in this source file, so other files can link only to the versions
// instantiated here.
template void makemove_make<WHITE>(Board*, Move);
template void makemove_make<BLACK>(Board*, Move);
template void makemove_takeback<WHITE>(Board*, Move);
template void makemove_takeback<BLACK>(Board*, Move);

void makemove_makef(Board* board, Move move) {
  require(move != MOVE_NONE, "invalid move");
  if (board->to_move == WHITE)
    makemove_make<WHITE>(board, move);
  else
    makemove_make<BLACK>(board, move);
}

void makemove_takebackf(Board* board, Move move) {
  if (board->to_move == WHITE)
    makemove_takeback<WHITE>(board, move);
  else
    makemove_takeback<BLACK>(board, move);
}
