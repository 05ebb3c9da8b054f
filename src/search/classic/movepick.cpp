// Move ordering: one cheap static score per move, lazy selection, two killers per absolute ply.
#include "search/classic/movepick.h"

#include "board/castling.h"
#include "board/movetext.h"
#include "board/output.h"
#include "board/piece_values.h"
#include "movegen/movegen.h"
#include "search/classic/threadstate.h"
#include "search/core/killers.h"
#include "search/core/movelist.h"
#include "search/core/score.h"

namespace {

constexpr int CAPTURE_BONUS = 510;
constexpr int EN_PASSANT_BONUS = 610;
constexpr int KILLER_BONUS = 400;

// Chess960 castling takes no piece: scored as the king's move to its target. Out of line, so
// that the standard score stays as small as it was.
template <unsigned color>
[[gnu::noinline, gnu::cold]] int castling_score(unsigned king, unsigned rook) {
  return MG_TABLE[color][KING][castling_king_target(king, rook)] - MG_TABLE[color][KING][king];
}

// Material won and square gain, less half the mover when it lands on an attacked square.
template <unsigned color>
inline int static_score(const Board* board, Move move) {
  const unsigned from = move_from(move), to = move_to(move), promo = move_promo(move);
  const unsigned mover = board->piece_on[from];
  const int v = EVAL_PIECE[mover];
  const PieceTable& table = MG_TABLE[color];
  int base = table[mover][to] - table[mover][from];
  if (board->sides[color ^ 1].attacks & bit(to)) base -= v / 2;
  if (promo != 0 && promo < 6) base += EVAL_PIECE[promo];
  const unsigned victim = board->piece_on[to];
  if (victim == NO_PIECE)
    return mover == PAWN && ((from ^ to) & 7) != 0 ? base + EN_PASSANT_BONUS : base;
  if (mover == KING && (board->sides[color].pieces[ROOK] & bit(to))) [[unlikely]]
    return castling_score<color>(from, to);
  return base - v / 16 + EVAL_PIECE[victim] + CAPTURE_BONUS;
}

}  // namespace

template <unsigned color>
void movepick_annotate(const Board* board, uint32_t* list, unsigned count, uint16_t tt_move) {
  const ClassicThread& state = *classic_thread;
  const uint16_t k1 = state.movepick_killer1[board->history_index];
  const uint16_t k2 = state.movepick_killer2[board->history_index];
  movelist_score(list, count, [&](Move move) {
    int score = static_score<color>(board, move);
    if (move == tt_move)
      score += TT_MOVE_BONUS;
    else if (move == k1 || move == k2)
      score += KILLER_BONUS;
    return score;
  });
}

template void movepick_annotate<WHITE>(const Board*, uint32_t*, unsigned, uint16_t);
template void movepick_annotate<BLACK>(const Board*, uint32_t*, unsigned, uint16_t);

void movepick_store_killer(const Board* board, uint16_t move, uint16_t tt_move) {
  const uint8_t ply = board->history_index;
  ClassicThread& state = *classic_thread;
  if (move == tt_move) return;
  killers_push(state.movepick_killer1[ply], state.movepick_killer2[ply], move);
}

void movepick_print_order(const Board* board) {
  static constexpr char PIECE_LETTER[] = "kqrbnp";
  uint32_t list[MAX_MOVES];
  const unsigned n = movegen_generate_all(board, list);
  movelist_score(list, n, [&](Move move) {
    return board->to_move == WHITE ? static_score<WHITE>(board, move)
                                   : static_score<BLACK>(board, move);
  });
  for (unsigned k = 0; k < n; k++) {
    const uint32_t entry = movepick_next(list, k, n);
    const Move move = static_cast<Move>(entry);
    const unsigned from = move_from(move), to = move_to(move);
    char text[6];
    OutputText out;  // a line at a time: the whole list can outgrow one text
    out.printf("%s %c [value = %d]", parsing_move_to_text(move, text),
               PIECE_LETTER[board->piece_on[from] % 6], entry_score(entry));
    if (!castling_target_free(*board, board->to_move, move))
      out.printf(" [capture = %c]", PIECE_LETTER[board->piece_on[to] % 6]);
    out.text("\n");
  }
}
