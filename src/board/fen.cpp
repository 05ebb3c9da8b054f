/*
 * Builds a board from FEN text and writes boards back as FEN or as a diagram. Reading goes in a
 * fixed order: pieces, side to move, castling letters and clock, then the tests of the material,
 * then the attack maps, which the check test and the en-passant field read, and last the key and
 * the sums. Malformed text stops at `require`, while a well-formed but unplayable position goes
 * through refuse. Writing takes piece codes from the square table and colours from `occupied`, so
 * the derived maps must be current.
 */
#include "board/fen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/keys.h"
#include "board/maps.h"
#include "board/output.h"
#include "board/piece_values.h"
#include "board/require.h"

namespace {

constexpr const char* PIECE_LETTERS = "kqrbnp";
// The largest halfmove clock read: far past the fifty-move count, far below INT32_MAX.
constexpr long CLOCK_MAX = 1000000000;

// The letters stand in PieceCode order, White's six first: 'n' is at index 10, so it is BLACK and
// 10 % 6 = 4, KNIGHT. strchr also finds the terminating zero, hence the separate test for it. On
// -1 the colour is left unset.
int piece_from_letter(char c, unsigned* color) {
  const char* p = strchr("KQRBNPkqrbnp", c);
  if (c == '\0' || p == nullptr) return -1;
  const int index = static_cast<int>(p - "KQRBNPkqrbnp");
  *color = index >= 6 ? BLACK : WHITE;
  return index % 6;
}

// The material a side holds must be reachable by promotions from the starting set; this also
// bounds the attack list and the move list.
bool material_reachable(const Side& s) {
  auto extra = [](int have, int start) { return have > start ? have - start : 0; };
  // Each piece above its starting count must have cost a pawn. Three queens mean two promotions,
  // so at most six pawns may remain; eight pawns and two queens add up to 9 and are refused.
  const int promoted = extra(popcount(s.pieces[QUEEN]), 1) + extra(popcount(s.pieces[ROOK]), 2) +
                       extra(popcount(s.pieces[BISHOP]), 2) + extra(popcount(s.pieces[KNIGHT]), 2);
  return popcount(s.pieces[PAWN]) + promoted <= 8;
}

const char* unsupported_position(const Board& b) {
  for (const Side& s : b.sides) {
    if (popcount(s.pieces[KING]) != 1) return "FEN position needs exactly one king per side";
    if (s.pieces[PAWN] & (BB_RANKS[0] | BB_RANKS[7]))
      return "FEN position has a pawn on the first or last rank";
    if (!material_reachable(s)) return "FEN position has more pieces than a game can reach";
  }
  return nullptr;
}

// An en-passant square is kept only where a double push just passed over it: on the sixth
// rank (White to move) with the pushed pawn in front and both squares it crossed empty.
bool plausible_en_passant(const Board& b, unsigned sq) {
  // Reads `occupied`, so the maps must be built first. For White to move and d6 (43), the pushed
  // black pawn must stand on d5 (35), and d6 and d7 (51) must be empty. Black's case mirrors this
  // on the third rank.
  const unsigned mover = b.to_move;
  const Bitboard all = b.sides[WHITE].occupied | b.sides[BLACK].occupied;
  if (mover == WHITE) {
    if (sq / 8 != 5) return false;
    return (b.sides[BLACK].pieces[PAWN] & bit(sq - 8)) && !(all & (bit(sq) | bit(sq + 8)));
  }
  if (sq / 8 != 2) return false;
  return (b.sides[WHITE].pieces[PAWN] & bit(sq + 8)) && !(all & (bit(sq) | bit(sq - 8)));
}

Board refuse(const char* reason, const char** problem) {
  // Without a `problem` pointer nobody could learn of the refusal, so it becomes fatal here.
  // Otherwise the caller must look at *problem before it touches the zeroed board.
  require(problem != nullptr, "%s\n", reason);
  *problem = reason;
  return Board{};
}

}  // namespace

Board parsing_from_fen_parts(char** parts, int count, const char** problem) {
  // Cleared first, so that a reason left by an earlier call is not taken for a refusal of this
  // position.
  if (problem) *problem = nullptr;
  require(count >= 4, "FEN was not comprised of at least 4 parts\n");

  char* ranks[8];
  int rank_count = 0;
  for (char *save = nullptr, *t = strtok_r(parts[0], "/", &save); t != nullptr;
       t = strtok_r(nullptr, "/", &save)) {
    // Tested before the store, so a ninth rank cannot write past the end of `ranks`.
    require(rank_count < 8, "FEN board was not comprised of 8 ranks: '%s'\n", parts[0]);
    ranks[rank_count++] = t;
  }
  require(rank_count == 8, "FEN board was not comprised of 8 ranks: '%s'\n", parts[0]);

  Board b{};
  // Zero is the code of KING, so the zeroed board would show a king on every square without this
  // loop.
  for (auto& p : b.piece_on) p = NO_PIECE;

  for (int i = 0; i < 8; i++) {
    const char* text = ranks[i];
    const size_t len = strlen(text);
    require(len >= 1 && len <= 8, "FEN rank could not be parsed\n");
    const unsigned rank = static_cast<unsigned>(7 - i);
    unsigned file = 0;
    for (const char* c = text; *c; c++) {
      unsigned color;
      const int piece = piece_from_letter(*c, &color);
      if (piece >= 0) {
        // A rank that overflows its eight squares is refused before anything leaves it.
        require(file < 8, "FEN rank could not be parsed\n");
        const unsigned sq = rank * 8 + file;
        b.sides[color].pieces[piece] |= bit(sq);
        b.piece_on[sq] = static_cast<uint32_t>(piece);
        file++;
      } else if (*c >= '1' && *c <= '8') {
        file += static_cast<unsigned>(*c - '0');
      } else {
        require(false, "FEN unknown symbol: %c\n", *c);
      }
    }
    require(file <= 8, "FEN rank could not be parsed\n");
  }

  if (parts[1][0] == 'w')
    b.to_move = WHITE;
  else if (parts[1][0] == 'b')
    b.to_move = BLACK;
  else
    require(false, "FEN unknown symbol: %s\n", parts[1]);
  b.root_color = b.to_move;

  const bool chess960 = castling_chess960();
  b.chess960 = chess960;
  Bitboard castling = 0;
  // Must follow the placing of the pieces: in Chess960 the letters K and Q are resolved by looking
  // for the outermost rook beyond the king.
  require(castling_read_field(b, parts[2], chess960, &castling), "FEN unknown symbol(s): %s\n",
          parts[2]);

  if (count >= 5 && parts[4][0] != '-') {
    // Held in full; only a count no game reaches is cut, so that the moves played on top
    // cannot overflow it. A negative count reads as none.
    const long clock = strtol(parts[4], nullptr, 10);
    b.halfmove_clock = static_cast<int32_t>(clock < 0 ? 0 : clock > CLOCK_MAX ? CLOCK_MAX : clock);
  }

  if (const char* reason = unsupported_position(b)) return refuse(reason, problem);
  // Rights whose king or rook is not at home cannot be used; drop them.
  b.history[0].castling = castling_sound(b, castling, chess960);

  // Comes after unsupported_position, whose limits keep the attack list within bounds: one king,
  // two pawn entries and at most 7 + 8 = 15 other pieces fill its 18 slots.
  makemove_genmaps(&b);
  if (b.sides[b.to_move ^ 1].pieces[KING] & b.sides[b.to_move].attacks)
    return refuse("FEN position has the side not to move in check", problem);

  const char* ep = parts[3];
  if (ep[0] != '-') {
    require(strlen(ep) >= 2, "illegal uci square: %s", ep);
    // A field that names no square reads as no en-passant square.
    if (ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8') {
      const unsigned sq = static_cast<unsigned>((ep[0] - 'a') + 8 * (ep[1] - '1'));
      const Side& mover = b.sides[b.to_move];
      // Entries 1 and 2 are the pawn targets, because the map builder writes the single king entry
      // first and both pawn entries even when they are empty. The square is therefore kept only if
      // a pawn of the side to move attacks it; whether the capture would expose the king is not
      // tested.
      if ((bit(sq) & (mover.attack_list[1].targets | mover.attack_list[2].targets)) &&
          plausible_en_passant(b, sq))
        b.history[0].en_passant = bit(sq);
    }
  }

  // The key covers castling rights, en-passant square and side to move, so it is computed once all
  // three are final.
  b.history[0].key = compute_key(b);

  for (unsigned c = 0; c < 2; c++) {
    Side& s = b.sides[c];
    int phase = 0, material = 0;
    for (unsigned p = QUEEN; p <= PAWN; p++) {
      phase += popcount(s.pieces[p]) * EVAL_PHASE[p];
      material += popcount(s.pieces[p]) * EVAL_PIECE[p];
    }
    s.phase = static_cast<uint8_t>(phase);
    s.material = static_cast<int16_t>(material);
    s.psqt_mg = eval_count_psqt(&s, MG_TABLE[c]);
    s.psqt_eg = eval_count_psqt(&s, EG_TABLE[c]);
  }
  return b;
}

Board parsing_from_fen_text(const char* fen) {
  char buffer[256];
  // strtok_r writes zero bytes into the text it cuts, so it works on a copy. Text beyond 255
  // characters is dropped. The fields point into this buffer, which lives until the board has been
  // built.
  snprintf(buffer, sizeof buffer, "%s", fen);
  char* parts[6];
  int count = 0;
  for (char *save = nullptr, *t = strtok_r(buffer, " ", &save); t != nullptr && count < 6;
       t = strtok_r(nullptr, " ", &save))
    parts[count++] = t;
  require(count >= 4, "FEN was not comprised of at least 4 parts: '%s'\n", fen);
  return parsing_from_fen_parts(parts, count);
}

void parsing_to_fen(const Board* board, char* out) {
  char* o = out;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const unsigned sq = static_cast<unsigned>(rank * 8 + file);
      const unsigned piece = board->piece_on[sq];
      if (piece == NO_PIECE) {
        empty++;
        continue;
      }
      // A run of empty squares is written when a piece ends it or, below, when the rank ends: a
      // lone pawn on the d-file gives "3p4".
      if (empty) *o++ = static_cast<char>('0' + empty);
      empty = 0;
      const bool white = board->sides[WHITE].occupied & bit(sq);
      const char letter = PIECE_LETTERS[piece];
      *o++ = white ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
    if (empty) *o++ = static_cast<char>('0' + empty);
    if (rank) *o++ = '/';
  }
  *o++ = ' ';
  *o++ = board->to_move == WHITE ? 'w' : 'b';
  *o++ = ' ';
  const HistoryEntry& h = board->current();
  o = castling_write_field(*board, o);
  *o++ = ' ';
  if (h.en_passant) {
    const unsigned sq = lsb(h.en_passant);
    *o++ = static_cast<char>('a' + sq % 8);
    *o++ = static_cast<char>('1' + sq / 8);
  } else {
    *o++ = '-';
  }
  // The largest clock the reader stores has ten digits, so with the blank and the zero byte it
  // needs 12 of these 16 characters. This also ends the string, which nothing before has done.
  snprintf(o, 16, " %d", board->halfmove_clock);
}

void parsing_printboard(const Board* board) {
  OutputText out;
  out.printf("  -----------------\n");
  for (int rank = 7; rank >= 0; rank--) {
    out.printf("%d| ", rank + 1);
    for (int file = 0; file < 8; file++) {
      const unsigned sq = static_cast<unsigned>(rank * 8 + file);
      const unsigned piece = board->piece_on[sq];
      char c;
      if (piece < NO_PIECE) {
        c = PIECE_LETTERS[piece];
        if (board->sides[WHITE].occupied & bit(sq)) c = static_cast<char>(c - 'a' + 'A');
      } else {
        // An even sum marks a dark square: a1 is 0 + 0 and shows '+'.
        c = (rank + file) % 2 == 0 ? '+' : ' ';
      }
      out.printf("%c ", c);
    }
    out.printf("|\n");
  }
  out.printf("  -----------------\n");
  out.printf("   A B C D E F G H\n");
  out.printf("\nhash: %llu", static_cast<unsigned long long>(board->key()));
  if (const Bitboard ep = board->current().en_passant) {
    const unsigned sq = lsb(ep);
    out.printf("\nen passant: %c%c", 'a' + sq % 8, '1' + sq / 8);
  }
  char fen[100];
  parsing_to_fen(board, fen);
  out.printf("\nfen: %s\n", fen);
}
