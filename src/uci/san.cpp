// Reading standard algebraic notation into a move word.
#include "uci/san.h"

#include <cstring>

#include "board/attacks.h"
#include "board/movetext.h"
#include "board/require.h"
#include "movegen/movegen.h"

namespace {

// Turns one move text into a move word. Castling texts return at once; for the others a scan
// gathers square characters, the capture mark and the promotion, and the origin is then sought
// backwards from the target. That search intersects the mover's pieces of the named kind with the
// squares that could reach the target, without looking at checks or pins, so the finished move
// still has to pass parsing_is_valid_move.
constexpr size_t SAN_MAX = 8;

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

unsigned piece_from_letter(char c) {
  switch (c) {
    case 'K':
      return KING;
    case 'Q':
      return QUEEN;
    case 'R':
      return ROOK;
    case 'B':
      return BISHOP;
    case 'N':
      return KNIGHT;
    case 'P':
      return PAWN;
    default:
      return NO_PIECE;
  }
}

unsigned promotion_from_letter(char c) {
  switch (c) {
    case 'Q':
      return QUEEN;
    case 'R':
      return ROOK;
    case 'B':
      return BISHOP;
    case 'N':
      return KNIGHT;
    case 'P':
      return PAWN;
    case 'K':
      return 0;
    default:
      return NO_PIECE;  // names no piece: the validity test refuses it
  }
}

// A square named by a file letter and a rank digit; anything else is not a square.
unsigned square_of(const char* two) {
  require(is_file(two[0]) && is_rank(two[1]), "san parse error\n");
  // Squares count from a1 = 0 along the ranks: e4 gives 4 + 8 * 3 = 28.
  return static_cast<unsigned>(two[0] - 'a') + 8u * static_cast<unsigned>(two[1] - '1');
}

// These pieces attack symmetrically, so the squares attacked from the target are the ones they can
// come from. Pawns do not, and the caller finds their origins by rank and file.
Bitboard attackers_to(unsigned piece, unsigned target, Bitboard occupied) {
  switch (piece) {
    case KING:
      return oracle_king_attacks[target];
    case KNIGHT:
      return oracle_knight_attacks[target];
    case BISHOP:
      return bishop_attacks(target, occupied);
    case ROOK:
      return rook_attacks(target, occupied);
    default:
      return queen_attacks(target, occupied);
  }
}

}  // namespace

Move parsing_move_from_san(const Board* board, const char* text) {
  const unsigned us = board->to_move;
  // The longer text is tested first because "O-O" is also its prefix. Comparing prefixes lets a
  // check sign follow.
  if (!strncmp(text, "O-O-O", 5)) return us == WHITE ? WHITE_LONG_CASTLE : BLACK_LONG_CASTLE;
  if (!strncmp(text, "O-O", 3)) return us == WHITE ? WHITE_SHORT_CASTLE : BLACK_SHORT_CASTLE;
  require(strlen(text) < SAN_MAX, "san parse error: move string was too long");

  unsigned piece = piece_from_letter(text[0]);
  const char* p = text;
  // Without a piece letter the first character belongs to a square, as in "e4", so the scan must
  // still see it.
  if (piece == NO_PIECE)
    piece = PAWN;
  else
    p++;

  char squares[SAN_MAX] = {};
  int collected = 0;
  bool capture = false;
  unsigned promotion = 0;
  // Characters not named here, such as + and #, are passed over.
  for (; *p; p++) {
    if (is_file(*p) || is_rank(*p)) {
      require(collected < 4, "san parse error\n");
      squares[collected++] = *p;
    } else if (*p == 'x') {
      capture = true;
    } else if (*p == '=') {
      promotion = promotion_from_letter(p[1]);
      break;
    }
  }
  require(collected < 5, "san parse error\n");

  unsigned from, to;
  if (collected == 4) {
    from = square_of(squares);
    to = square_of(squares + 2);
  } else {
    Bitboard restriction = ~Bitboard{0};
    const char* target = squares;
    // With three characters the first narrows the origin: "Nbd2" gives b, d, 2, so only knights on
    // the b file count and the target is d2.
    if (collected == 3) {
      restriction = is_rank(squares[0]) ? BB_RANKS[squares[0] - '1'] : BB_FILES[squares[0] - 'a'];
      target = squares + 1;
    } else if (collected < 2) {
      require(false, "illegal uci square: %s", squares);
    }
    to = square_of(target);
    const Side& side = board->sides[us];
    const Bitboard candidates = side.pieces[piece] & restriction;
    const int rank = static_cast<int>(to / 8);
    const int behind = us == WHITE ? -1 : 1;
    Bitboard origins;
    if (piece == PAWN) {
      // A pawn never stands on its first rank, so it cannot reach its first two.
      const int own_second = us == WHITE ? 1 : 6;
      require(us == WHITE ? rank > own_second : rank < own_second, "san parse error\n");
      const Bitboard one = BB_RANKS[rank + behind];
      if (capture) {
        origins = candidates & one;
      } else {
        // For White's e4 the target's rank index is 3, so pawns on e3 and e2 are considered.
        origins = candidates & BB_FILES[to % 8] & (one | BB_RANKS[rank + 2 * behind]);
        // Tested before msb, which needs a non-empty set.
        require(origins != 0, "san parse error\n");
        // The pawn nearest the target: the higher square for White, the lower for Black.
        if (us == WHITE) origins = bit(msb(origins));
      }
    } else {
      const Bitboard occupied = board->sides[WHITE].occupied | board->sides[BLACK].occupied;
      origins = candidates & attackers_to(piece, to, occupied);
    }
    require(origins != 0, "san parse error\n");
    from = lsb(origins);
  }
  // Origin in bits 0 to 5, target from bit 6, promotion from bit 12: e2e4 is 12 + 28 * 64 = 1804.
  const Move move = static_cast<Move>(from | (to << 6) | (promotion << 12));
  require(parsing_is_valid_move(board, move), "san parse error\n");
  return move;
}
