#include "board_checks.h"

#include <cstring>

#include "board/keys.h"
#include "board/maps.h"
#include "board/piece_values.h"
#include "eval/evaluate.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "support.h"

namespace {

// The parts of position `a` that taking a move back must restore in `b`, the halfmove clock
// among them.
bool same_position(const Board& a, const Board& b) {
  if (a.to_move != b.to_move || a.history_index != b.history_index) return false;
  if (a.halfmove_clock != b.halfmove_clock) return false;
  if (memcmp(a.piece_on, b.piece_on, sizeof a.piece_on)) return false;
  const HistoryEntry &ha = a.current(), &hb = b.current();
  if (ha.key != hb.key || ha.castling != hb.castling || ha.en_passant != hb.en_passant)
    return false;
  for (unsigned c = 0; c < 2; c++) {
    const Side &sa = a.sides[c], &sb = b.sides[c];
    if (memcmp(sa.pieces, sb.pieces, sizeof sa.pieces) || sa.occupied != sb.occupied ||
        sa.attacks != sb.attacks || sa.phase != sb.phase || sa.material != sb.material ||
        sa.psqt_mg != sb.psqt_mg || sa.psqt_eg != sb.psqt_eg)
      return false;
  }
  return true;
}

}  // namespace

void check_board(const Board& b, const std::string& input) {
  Bitboard all = 0;
  for (unsigned c = 0; c < 2; c++) {
    const Side& s = b.sides[c];
    Bitboard own = 0;
    int phase = 0, material = 0;
    for (unsigned p = KING; p <= PAWN; p++) {
      if (own & s.pieces[p]) fuzz_fail("two pieces of one side on a square", input);
      own |= s.pieces[p];
      for (Bitboard x = s.pieces[p]; x; x &= x - 1)
        if (b.piece_on[lsb(x)] != p) fuzz_fail("square table disagrees with bitboards", input);
      if (p != KING) {
        phase += popcount(s.pieces[p]) * EVAL_PHASE[p];
        material += popcount(s.pieces[p]) * EVAL_PIECE[p];
      }
    }
    if (own != s.occupied) fuzz_fail("occupied set disagrees with pieces", input);
    if (all & own) fuzz_fail("both sides on one square", input);
    all |= own;
    if (popcount(s.pieces[KING]) != 1) fuzz_fail("not one king", input);
    if (s.pieces[PAWN] & (BB_RANKS[0] | BB_RANKS[7])) fuzz_fail("pawn on an end rank", input);
    if (s.phase != static_cast<uint8_t>(phase) || s.material != material)
      fuzz_fail("phase or material sum wrong", input);
    if (s.psqt_mg != eval_count_psqt(&s, MG_TABLE[c]) ||
        s.psqt_eg != eval_count_psqt(&s, EG_TABLE[c]))
      fuzz_fail("square-table sums wrong", input);
  }
  for (unsigned sq = 0; sq < 64; sq++)
    if ((b.piece_on[sq] == NO_PIECE) == ((all & bit(sq)) != 0))
      fuzz_fail("empty square marked occupied or the reverse", input);
  if (b.key() != compute_key(b)) fuzz_fail("position key wrong", input);
  if (b.sides[b.to_move ^ 1].pieces[KING] & b.sides[b.to_move].attacks)
    fuzz_fail("side not to move is in check", input);
}

void check_one_move(Board* board, Move move, const std::string& input) {
  const Board before = *board;
  makemove_makef(board, move);
  check_board(*board, input);
  eval_evaluate(board);
  makemove_takebackf(board, move);
  makemove_genmaps(board);
  // The halfmove clock too, after pawn moves and captures as after any other move.
  if (!same_position(before, *board)) fuzz_fail("take back did not restore the position", input);
}

void check_moves(Board* board, const std::string& input) {
  uint32_t list[MAX_MOVES];
  const unsigned n = movegen_generate_all(board, list);
  if (n > MAX_MOVES) fuzz_fail("move list overflow", input);
  eval_evaluate(board);
  for (unsigned i = 0; i < n; i++) check_one_move(board, static_cast<Move>(list[i]), input);
}
