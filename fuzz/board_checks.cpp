/*
 * Tests a position's consistency, then plays moves on it and demands that taking each back
 * restores it. check_moves generates the list and hands every entry to check_one_move, which calls
 * check_board on the position reached and same_position after the take-back. A mismatch ends in
 * fuzz_fail, which aborts, so later steps can rely on earlier checks.
 */
#include "board_checks.h"

#include <cstring>

#include "board/checks.h"
#include "board/maps.h"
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
  if (const char* fault = board_fault(b)) fuzz_fail(fault, input);
  // Must precede the in-check test below, which reads the stored attacks and means nothing if they
  // are stale.
  if (!maps_current(b)) fuzz_fail("maps disagree with the pieces", input);
  for (const Side& s : b.sides)
    if (s.pieces[PAWN] & (BB_RANKS[0] | BB_RANKS[7])) fuzz_fail("pawn on an end rank", input);
  // The side that has just moved may not leave its king where the opponent could take it.
  if (b.sides[b.to_move ^ 1].pieces[KING] & b.sides[b.to_move].attacks)
    fuzz_fail("side not to move is in check", input);
}

void check_one_move(Board* board, Move move, const std::string& input) {
  const Board before = *board;
  makemove_makef(board, move);
  check_board(*board, input);
  eval_evaluate(board);
  makemove_takebackf(board, move);
  // same_position compares attacks as well, so the maps are regenerated before it runs.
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
