// The node search (fail-soft principal-variation alpha-beta) and the capture search.
#include "search/classic/node.h"

#include <atomic>

#include "board/castling.h"
#include "board/maps.h"
#include "eval/evaluate.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/classic/movepick.h"
#include "search/classic/threadstate.h"
#include "search/core/score.h"
#include "search/core/searchstate.h"
#include "search/core/transpositions.h"

namespace {

// Walks the game tree on one board changed in place: search_node recurses move by move and at
// depth 0 hands over to quiesce, which goes on with check evasions and high-scoring moves only.
// Scores are seen from the side to move, so a child gets its parent's window negated and swapped,
// and its result is negated back. Each make is paired with a takeback before the node returns. The
// distance of a mate travels beside the score in the thread's mate_plies, which a parent has to
// read before it searches another child.
constexpr int CHECK_EXTENSION_MATERIAL = 930;
constexpr int FUTILITY_MARGIN[3] = {0, 320, 510};
constexpr int NULL_MOVE_MATERIAL = 501;
constexpr int QUIESCENCE_THRESHOLD = 500;

// Plies to a mate one ply further from the node than its child's.
inline uint8_t one_more(uint8_t plies) {
  // Sticks at 255, since a wrap to 0 would read as mated at this very node.
  return plies == 255 ? plies : static_cast<uint8_t>(plies + 1);
}

// A beta cut-off: the table entry and the killers. Once a stop is requested the children
// return 0 instead of scores, so what they produced is kept out of the table and the killers;
// later searches would otherwise trust it.
inline void record_cut(const Board* board, uint64_t key, uint8_t depth, int score, Move move,
                       Move tt_move) {
  if (async_is_stop_command_given.load()) return;
  transpositions_put(key, depth, narrow_score(score), move, lower_bound);
  movepick_store_killer(board, move, tt_move);
}

// search_pvs_move, kept inline in the node loop as it was before the root shared it.
template <unsigned color, bool root>
[[gnu::always_inline]] inline int pvs_move(Board* board, Move move, uint8_t depth, bool may_reduce,
                                           int alpha, int beta) {
  constexpr unsigned them = color ^ 1;
  int r = 0;
  if (may_reduce) {
    const unsigned mover = board->piece_on[move_from(move)];
    const bool to_was_empty = castling_target_free(*board, color, move);
    makemove_make<color>(board, move);
    r = search_is_reducible<color>(board, move, to_was_empty, mover) ? 1 : 0;
  } else {
    makemove_make<color>(board, move);
  }
  // The null window asks only whether the move beats alpha: alpha 30 gives the child (-31, -30).
  // At depth 6 the child gets 5 plies, or 4 when the move is reduced.
  int s = -search_node<them, true>(board, static_cast<uint8_t>(depth - 1 - r),
                                   narrow_score(-alpha - 1), narrow_score(-alpha));
  // A reduced move that beats alpha is looked at again at full depth even above beta.
  if (s > alpha && (root || r == 1 || s < beta)) {
    makemove_genmaps(board);
    s = -search_node<them, root>(board, depth - 1, narrow_score(-beta), narrow_score(-alpha));
  }
  makemove_takeback<them>(board, move);
  return s;
}

}  // namespace

// Reads the attack maps as they stand after the move, and takes the mover as an argument because
// its origin square has been vacated by then.
template <unsigned color>
bool search_is_reducible(const Board* board, Move move, bool to_was_empty, unsigned mover) {
  if (!to_was_empty) return false;
  if (board->sides[color].attacks & board->sides[color ^ 1].pieces[KING]) return false;
  if (mover == PAWN) {
    const unsigned rank = move_from(move) >> 3;
    // Ranks count from 0: a white pawn leaving square 12 has rank 12 >> 3 = 1 and may be reduced.
    // An en passant capture also lands on an empty square, but it starts from rank 4 (black: 3),
    // so this test keeps it at full depth.
    return color == WHITE ? (rank == 1 || rank == 2) : (rank == 6 || rank == 5);
  }
  return true;
}

template bool search_is_reducible<WHITE>(const Board*, Move, bool, unsigned);
template bool search_is_reducible<BLACK>(const Board*, Move, bool, unsigned);

template <unsigned color, bool root>
int search_pvs_move(Board* board, Move move, uint8_t depth, bool may_reduce, int alpha, int beta) {
  return pvs_move<color, root>(board, move, depth, may_reduce, alpha, beta);
}

template <unsigned color>
int16_t quiesce(Board* board, uint8_t qdepth, int16_t alpha, int16_t beta) {
  constexpr unsigned them = color ^ 1;
  search_count_node();
  // The capture search holds the deepest nodes.
  ClassicThread& state = *classic_thread;
  search_note_ply(static_cast<uint8_t>(board->history_index - state.root_index));
  const bool check = (board->sides[color].pieces[KING] & board->sides[them].attacks) != 0;
  int best;
  if (check) {
    best = MATED_IN_QUIESCENCE;
    // Gives back the ply the evasion will use, so checks cost no depth. At qdepth 0 it also keeps
    // the qdepth - 1 below from wrapping to 255.
    qdepth++;
  } else {
    const int e = eval_evaluate(board);
    if (qdepth == 0) return narrow_score(e);
    if (e >= beta) return beta;
    if (e > alpha) alpha = narrow_score(e);
    best = alpha;
  }
  uint32_t list[MAX_MOVES];
  const unsigned n = movegen_generate<color, false>(board, list);
  if (n == 0) {
    // In check every evasion is generated: mated here.
    if (check) state.mate_plies = 0;
    return narrow_score(best);
  }
  movepick_annotate<color>(board, list, n, 0);
  // The mated score was meant for an empty list only. With an evasion at hand the loop starts from
  // alpha, which is also the result when no evasion improves on it.
  if (check) best = alpha;
  uint8_t best_plies = 0;
  for (unsigned k = 0; k < n; k++) {
    const uint32_t entry = movepick_next(list, k, n);
    // Relies on movepick_next handing out moves in falling score, so the first one under the
    // threshold ends the loop. A capture starts from CAPTURE_BONUS, 510, and drops out once its
    // other terms add up to less than -10.
    if (!check && entry_score(entry) < QUIESCENCE_THRESHOLD) break;
    const Move move = static_cast<Move>(entry);
    makemove_make<color>(board, move);
    const int s = -quiesce<them>(board, qdepth - 1, narrow_score(-beta), narrow_score(-best));
    makemove_takeback<them>(board, move);
    if (s >= beta) return beta;
    if (s > best) {
      best = s;
      if (is_mate_score(s)) best_plies = one_more(state.mate_plies);
    }
  }
  // Moves searched after the best one may have overwritten mate_plies, so the distance saved with
  // the best move is put back.
  if (is_mate_score(best)) state.mate_plies = best_plies;
  return narrow_score(best);
}

template <unsigned color, bool allow_null>
int16_t search_node(Board* board, uint8_t depth, int16_t alpha, int16_t beta) {
  constexpr unsigned them = color ^ 1;
  if (depth == 0) return quiesce<color>(board, QUIESCENCE_PLIES, alpha, beta);
  search_count_node();
  const uint64_t key = board->key();
  transpositions_prefetch(key);

  // Tested before the table probe, so that a stored score cannot hide a draw by rule.
  if (search_is_rule_draw(board)) return search_draw_score(board);

  // Generating before the probe gives the table's cache line time to arrive; the generator
  // changes nothing, so a cut-off below only wastes the list.
  uint32_t list[MAX_MOVES];
  const unsigned n = movegen_generate<color, true>(board, list);

  uint16_t tt_move = 0;
  if (const std::optional<TranspositionEntry> e = transpositions_lookup(key)) {
    // Kept even when the entry is too shallow to end the node, because it still orders the moves
    // below.
    tt_move = e->move;
    if (e->depth >= depth) {
      if (e->flag == exact) {
        if (e->score != NO_SCORE) {
          if (is_mate_score(e->score)) classic_thread->mate_plies = e->mate_plies;
          return e->score;
        }
      } else if (e->flag == upper_bound) {
        if (e->score <= alpha && alpha != NO_SCORE) return alpha;
      } else if (e->flag == lower_bound) {
        if (e->score >= beta && beta != NO_SCORE) return beta;
      }
    }
  }

  const bool check = (board->sides[color].pieces[KING] & board->sides[them].attacks) != 0;

  if (n == 1) {
    // A forced reply costs no depth.
    const Move move = static_cast<Move>(list[0]);
    makemove_make<color>(board, move);
    const int16_t s = narrow_score(
        -search_node<them, allow_null>(board, depth, narrow_score(-beta), narrow_score(-alpha)));
    makemove_takeback<them>(board, move);
    if (is_mate_score(s)) classic_thread->mate_plies = one_more(classic_thread->mate_plies);
    return s;
  }
  if (n == 0) {
    // A mate nearer the root has more depth left: MATED - 5 is below MATED - 2, so the winning
    // side prefers the quicker one.
    const int16_t s = check ? narrow_score(MATED - depth) : search_draw_score(board);
    if (check) classic_thread->mate_plies = 0;
    transpositions_put(key, depth, s, 0, exact);
    return s;
  }

  if (check) {
    if (board->sides[them].material > CHECK_EXTENSION_MATERIAL && depth < 255) depth++;
  } else {
    if (depth <= 2 && beta >= MATED_IN_QUIESCENCE) {
      // With depth 1, beta 100 and an evaluation of 450, s is 450 - 320 = 130, which still beats
      // beta and is returned without searching a move.
      const int s = eval_evaluate(board) - FUTILITY_MARGIN[depth];
      if (s > beta) return narrow_score(s);
    }
    if constexpr (allow_null) {
      // Passing the turn and still reaching beta is taken as proof that a real move would too.
      // That fails where having to move is itself the harm, hence the material floor; in check a
      // pass would leave the king hanging.
      if (depth >= 3 && board->sides[color].material >= NULL_MOVE_MATERIAL) {
        makemove_make_null<color>(board);
        // Depth 3 leaves 3 - 3 - 0 = 0 and depth 10 leaves 10 - 3 - 2 = 5. The child may not pass
        // in its turn, so two null moves never follow each other.
        const int v = -search_node<them, false>(board, static_cast<uint8_t>(depth - 3 - depth / 5),
                                                narrow_score(-beta), narrow_score(-beta + 1));
        makemove_takeback_null<color>(board);
        if (v >= beta) return beta;
      }
    }
  }

  movepick_annotate<color>(board, list, n, tt_move);

  // First move: full window, no reduction.
  Move move = static_cast<Move>(movepick_next(list, 0, n));
  makemove_make<color>(board, move);
  int s = -search_node<them, false>(board, depth - 1, narrow_score(-beta), narrow_score(-alpha));
  makemove_takeback<them>(board, move);
  if (s >= beta) {
    record_cut(board, key, depth, s, move, tt_move);
    return narrow_score(s);
  }
  int best = s;
  Move best_move = move;
  uint8_t best_plies = is_mate_score(s) ? one_more(classic_thread->mate_plies) : 0;
  int a = s > alpha ? s : alpha;
  uint8_t flag = s <= alpha ? upper_bound : exact;

  // Depth 1 must not be reduced: 1 - 1 - 1 would wrap to 255 plies.
  const bool plain = check || depth < 2;
  for (unsigned k = 1; k < n; k++) {
    if (async_is_stop_command_given.load()) return 0;
    if (search_node_budget_spent()) return 0;
    move = static_cast<Move>(movepick_next(list, k, n));
    s = pvs_move<color, false>(board, move, depth, !plain, a, beta);
    if (s > best) {
      best = s;
      best_move = move;
      if (is_mate_score(s)) best_plies = one_more(classic_thread->mate_plies);
    }
    if (s >= beta) {
      record_cut(board, key, depth, s, move, tt_move);
      return narrow_score(s);
    }
    if (s > a) {
      a = s;
      flag = exact;
    }
  }
  if (!async_is_stop_command_given.load())
    transpositions_put(key, depth, narrow_score(best), best_move, flag, best_plies);
  if (is_mate_score(best)) classic_thread->mate_plies = best_plies;
  return narrow_score(best);
}

// The templates are defined here, so the combinations callers link to are instantiated here. Only
// the root form is listed, as search_node uses the inline pvs_move directly.
template int search_pvs_move<WHITE, true>(Board*, Move, uint8_t, bool, int, int);
template int search_pvs_move<BLACK, true>(Board*, Move, uint8_t, bool, int, int);
template int16_t quiesce<WHITE>(Board*, uint8_t, int16_t, int16_t);
template int16_t quiesce<BLACK>(Board*, uint8_t, int16_t, int16_t);
template int16_t search_node<WHITE, false>(Board*, uint8_t, int16_t, int16_t);
template int16_t search_node<WHITE, true>(Board*, uint8_t, int16_t, int16_t);
template int16_t search_node<BLACK, false>(Board*, uint8_t, int16_t, int16_t);
template int16_t search_node<BLACK, true>(Board*, uint8_t, int16_t, int16_t);
