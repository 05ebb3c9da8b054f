/*
 * Turns castling letters into a set of rook squares, filters that set against the pieces on the
 * board, and writes it back as text. Reading in standard chess looks at no pieces, so a caller
 * must pass the result through castling_sound before storing it. castling_set_board_mode runs the
 * same filter on a finished board and keeps its key in step. The mode flag kept here is a default
 * for callers to query; the other functions take the mode as an argument or from the board.
 */
#include "board/castling.h"

#include "board/keys.h"

namespace {

bool chess960_mode = false;

constexpr unsigned home_base(unsigned color) { return color == WHITE ? 0 : 56; }

// The king's square when it stands on its home rank, else 64.
unsigned home_king(const Board& b, unsigned color) {
  const Bitboard k = b.sides[color].pieces[KING] & BB_RANKS[color == WHITE ? 0 : 7];
  return k ? lsb(k) : 64;
}

// The rooks on the home rank beyond the king towards the h-file (`king_side`) or the a-file.
Bitboard wing_rooks(const Board& b, unsigned color, bool king_side) {
  const unsigned king = home_king(b, color);
  if (king == 64) return 0;
  const Bitboard rooks = b.sides[color].pieces[ROOK] & BB_RANKS[color == WHITE ? 0 : 7];
  // With the king on e1 (4), bit(4) << 1 is 32, less 1 is 31, and the complement leaves squares 5
  // and up. With the king on h8 the shift drops the bit, 0 - 1 sets all bits and the complement is
  // empty, so no rook lies beyond it.
  const Bitboard beyond = king_side ? ~((bit(king) << 1) - 1) : bit(king) - 1;
  return rooks & beyond;
}

// A king off its square costs both rights of its colour, a missing rook just its own. The final
// mask drops rights that are not on a corner, such as those left from Chess960.
Bitboard standard_sound(const Board& b, Bitboard rights) {
  const Side& w = b.sides[WHITE];
  const Side& k = b.sides[BLACK];
  if (!(w.pieces[KING] & bit(4))) rights &= ~(bit(0) | bit(7));
  if (!(k.pieces[KING] & bit(60))) rights &= ~(bit(56) | bit(63));
  if (!(w.pieces[ROOK] & bit(0))) rights &= ~bit(0);
  if (!(w.pieces[ROOK] & bit(7))) rights &= ~bit(7);
  if (!(k.pieces[ROOK] & bit(56))) rights &= ~bit(56);
  if (!(k.pieces[ROOK] & bit(63))) rights &= ~bit(63);
  return rights & (bit(0) | bit(7) | bit(56) | bit(63));
}

}  // namespace

void castling_set_chess960(bool on) { chess960_mode = on; }
bool castling_chess960() { return chess960_mode; }

bool castling_read_field(const Board& board, const char* field, bool chess960, Bitboard* rights) {
  Bitboard r = 0;
  for (const char* c = field; *c && *c != '-'; c++) {
    const unsigned color = (*c >= 'a' && *c <= 'z') ? BLACK : WHITE;
    const char upper = color == BLACK ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (upper == 'K' || upper == 'Q') {
      if (!chess960) {
        // 'K' gives square 7 and 'k' gives 56 + 7 = 63, whether or not a rook stands there. In
        // Chess960 a letter whose wing has no rook adds nothing, and the field still counts as
        // valid.
        r |= bit(home_base(color) + (upper == 'K' ? 7 : 0));
      } else if (const Bitboard w = wing_rooks(board, color, upper == 'K')) {
        r |= bit(upper == 'K' ? msb(w) : lsb(w));  // the outermost rook of the wing
      }
    } else if (chess960 && upper >= 'A' && upper <= 'H') {
      r |= bit(home_base(color) + static_cast<unsigned>(upper - 'A'));
    } else {
      return false;
    }
  }
  *rights = r;
  return true;
}

Bitboard castling_sound(const Board& board, Bitboard rights, bool chess960) {
  if (!chess960) return standard_sound(board, rights);
  Bitboard kept = 0;
  for (unsigned color = WHITE; color <= BLACK; color++) {
    const Bitboard own = rights & BB_RANKS[color == WHITE ? 0 : 7];
    // One rook a wing, the outermost when a field names two.
    if (const Bitboard k = own & wing_rooks(board, color, true)) kept |= bit(msb(k));
    if (const Bitboard q = own & wing_rooks(board, color, false)) kept |= bit(lsb(q));
  }
  return kept;
}

char* castling_write_field(const Board& board, char* out) {
  const Bitboard rights = board.current().castling;
  if (!rights) {
    *out++ = '-';
    return out;
  }
  if (!board.chess960) {
    if (rights & bit(7)) *out++ = 'K';
    if (rights & bit(0)) *out++ = 'Q';
    if (rights & bit(63)) *out++ = 'k';
    if (rights & bit(56)) *out++ = 'q';
    return out;
  }
  for (unsigned color = WHITE; color <= BLACK; color++) {
    const char a = color == WHITE ? 'A' : 'a';
    // From the h-file down: the king side first.
    for (Bitboard own = rights & BB_RANKS[color == WHITE ? 0 : 7]; own; own ^= bit(msb(own)))
      *out++ = static_cast<char>(a + msb(own) % 8);
  }
  return out;
}

void castling_set_board_mode(Board* board, bool chess960) {
  board->chess960 = chess960;
  HistoryEntry& h = board->current();
  const Bitboard kept = castling_sound(*board, h.castling, chess960);
  // XOR is its own inverse, so applying a right's number again removes it from the key. This needs
  // a key that already counts every right in h.castling.
  for (Bitboard lost = h.castling & ~kept; lost; lost &= lost - 1)
    h.key ^= hashes[HASH_CASTLE + lsb(lost)];
  h.castling = kept;
}
