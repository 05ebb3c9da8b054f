// The Strong search: principal-variation search with late-move reductions, null move,
// reverse futility, late-move and SEE pruning, history ordering, and a capture search pruned
// by SEE. It reads and writes the same transposition table as the Classic search.
//
// Each technique is a step below, with what it is worth: a match of the Strong search against a
// build without that technique alone (tests/games/arena.sh, both Search=Strong, 2+0.02, 8-12
// games at a time, the built-in openings), Elo for keeping it with its 95% margin and the games
// played. The techniques that work deep in the tree (verification, singular extension, the
// reduction without a table move) have little room at that clock; none was found to cost
// strength. A technique is added as a step of its own; its numbers go in strong_params.h.
#include "search/strong/node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "board/maps.h"
#include "eval/evaluate.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "nnue/evaluate.h"
#include "search/core/draw.h"
#include "search/core/killers.h"
#include "search/core/moveclass.h"
#include "search/core/movelist.h"
#include "search/core/score.h"
#include "search/core/searchstate.h"
#include "search/core/see.h"
#include "search/core/tablebases.h"
#include "search/core/transpositions.h"
#include "search/strong/history.h"
#include "search/strong/iterative.h"
#include "search/strong/params.h"
#include "search/strong/threadstate.h"

namespace {

using namespace strong_params;

// Static evaluations stay clear of table wins and mate scores.
constexpr int STRONG_EVAL_LIMIT = STRONG_TABLE_BOUND - 1;

// Ordering bands of the packed 16-bit move score.
constexpr int ORDER_TT = 30000;
constexpr int ORDER_GOOD_CAPTURE = 20000;
constexpr int ORDER_KILLER1 = 16000;
constexpr int ORDER_KILLER2 = 15900;
constexpr int ORDER_COUNTER = 15800;
constexpr int ORDER_QUIET_LIMIT = 15000;
constexpr int ORDER_BAD_CAPTURE = -20000;

// Quiet moves looked at before the rest are pruned, by improving and depth (up to LMP_DEPTH).
constexpr int LATE_MOVES[2][9] = {{0, 3, 4, 6, 10, 14, 19, 25, 31},
                                  {0, 5, 7, 11, 17, 26, 36, 48, 61}};

// Reductions by depth and move number: LMR_BASE + ln(depth) ln(moves) / LMR_DIVISOR (both in
// hundredths: 0.75 and 2.25).
struct Reductions {
  int8_t r[64][64];
  Reductions() {
    const double base = LMR_BASE / 100.0, divisor = LMR_DIVISOR / 100.0;
    for (int d = 0; d < 64; d++)
      for (int m = 0; m < 64; m++)
        r[d][m] =
            d == 0 || m == 0 ? 0 : static_cast<int8_t>(base + std::log(d) * std::log(m) / divisor);
  }
};
#ifdef TAVREL_TUNE
Reductions REDUCTIONS;
#else
const Reductions REDUCTIONS;
#endif

inline int reduction(int depth, int moves) {
  return REDUCTIONS.r[depth < 63 ? depth : 63][moves < 63 ? moves : 63];
}

// The stop flag, or the node budget of the search spent (which raises it); not while the first
// iteration must finish.
inline bool stopping() {
  if (!async_is_stop_command_given.load(std::memory_order_relaxed) && !search_node_budget_spent())
      [[likely]]
    return false;
  return !strong_thread->finish_iteration;
}

// A bare king against a piece, or two bare kings: the network's training data leave such
// decided positions out, and the hand-written formula drives the king to the mate.
inline bool bare_king_position(const Board* board) {
  for (unsigned c = 0; c < 2; c++) {
    const Side& s = board->sides[c];
    const Side& other = board->sides[c ^ 1];
    const uint64_t others = other.occupied & ~other.pieces[KING];
    if (s.occupied == s.pieces[KING] && (others == 0 || (others & ~other.pieces[PAWN])))
      return true;
  }
  return false;
}

// The static score of the side to move at `ply`: the network's, or the hand-written formula's.
inline int static_eval(const Board* board, int ply) {
  return strong_uses_network && !bare_king_position(board)
             ? nnue_evaluate(board, strong_thread->accumulators, ply)
             : eval_evaluate(board);
}

inline int clamp_eval(int e) {
  return e > STRONG_EVAL_LIMIT    ? STRONG_EVAL_LIMIT
         : e < -STRONG_EVAL_LIMIT ? -STRONG_EVAL_LIMIT
                                  : e;
}

// Mate and endgame-table scores are stored relative to the node, read back relative to the root.
inline int16_t to_table(int s, int ply) {
  if (s >= STRONG_TABLE_BOUND) return narrow_score(s + ply);
  if (s <= -STRONG_TABLE_BOUND) return narrow_score(s - ply);
  return narrow_score(s);
}
inline int from_table(int s, int ply) {
  if (s >= STRONG_TABLE_BOUND) return s - ply;
  if (s <= -STRONG_TABLE_BOUND) return s + ply;
  return s;
}

// A score this search wrote: the Classic search's mate scores mean something else.
inline bool own_score(const TranspositionEntry& e) {
  return e.score != NO_SCORE && (e.flag & TT_STRONG) != 0;
}

// Quiet: no capture and no promotion.
inline bool is_quiet(const Board* board, Move move) {
  return move_promo(move) == 0 && !move_is_capture(*board, move);
}

// Whether the side has more than king and pawns.
inline bool has_pieces(const Side& s) {
  return (s.pieces[QUEEN] | s.pieces[ROOK] | s.pieces[BISHOP] | s.pieces[KNIGHT]) != 0;
}

// Continuation histories (+18.5 +/- 29.1 Elo, 300 games): the quiet move's history after the
// previous one and two moves adds to its butterfly history.
inline int quiet_history(const StrongHistory& h, unsigned color, const StrongPly* stack, Move move,
                         int pt) {
  int v = h.butterfly[color][move_from(move)][move_to(move)];
  if (stack[-1].piece_to >= 0) v += h.continuation[stack[-1].piece_to][pt];
  if (stack[-2].piece_to >= 0) v += h.continuation[stack[-2].piece_to][pt];
  return v;
}

// What a capture or promotion wins at first sight: the victim, a pawn for en passant, 800 for a
// promotion that takes nothing.
inline int material_gain(const Board* board, Move move) {
  const unsigned victim = board->piece_on[move_to(move)];
  return victim == NO_PIECE ? (move_promo(move) ? 800 : 100) : SEE_VALUE[victim];
}

// Scores every move of the list for the selection sort.
template <unsigned color>
void order(const Board* board, const StrongPly* stack, uint32_t* list, unsigned n, Move tt_move,
           Move counter) {
  const StrongHistory& h = strong_thread->history;
  movelist_score(list, n, [&](Move move) {
    int score;
    if (move == tt_move) {
      score = ORDER_TT;
    } else if (!is_quiet(board, move)) {
      const int gain = material_gain(board, move);
      // Victim first, then the cheaper attacker (higher piece codes are cheaper, king aside).
      const int attacker = static_cast<int>(board->piece_on[move_from(move)]);
      const int mvv = gain + (attacker == KING ? 0 : attacker);
      score = see_at_least(board, move, 0) ? ORDER_GOOD_CAPTURE + mvv / 2 : ORDER_BAD_CAPTURE + mvv;
      if (move_promo(move) == QUEEN) score = ORDER_GOOD_CAPTURE + 600;
    } else if (move == stack->killers[0]) {
      score = ORDER_KILLER1;
    } else if (move == stack->killers[1]) {
      score = ORDER_KILLER2;
    } else if (move == counter) {
      // Counter-move ordering (+6.9 +/- 16.5 Elo, 900 games).
      score = ORDER_COUNTER;
    } else {
      const int pt = piece_to(color, board->piece_on[move_from(move)], move_to(move));
      int v = quiet_history(h, color, stack, move, pt) / 2;
      score = v > ORDER_QUIET_LIMIT    ? ORDER_QUIET_LIMIT
              : v < -ORDER_QUIET_LIMIT ? -ORDER_QUIET_LIMIT
                                       : v;
    }
    return score;
  });
}

// After a quiet move cut off: it gains, the quiet moves tried before it lose.
template <unsigned color>
void reward_quiets(const Board* board, StrongPly* stack, int depth, Move best, const Move* quiets,
                   int quiet_count) {
  StrongHistory& h = strong_thread->history;
  const int bonus = depth > HISTORY_BONUS_DEPTH
                        ? HISTORY_BONUS_DEEP
                        : HISTORY_BONUS_QUADRATIC * depth * depth + HISTORY_BONUS_LINEAR * depth;
  for (int i = 0; i < quiet_count; i++) {
    const Move m = quiets[i];
    const int b = m == best ? bonus : -bonus;
    const int pt = piece_to(color, board->piece_on[move_from(m)], move_to(m));
    history_gravity(h.butterfly[color][move_from(m)][move_to(m)], b);
    if (stack[-1].piece_to >= 0) history_gravity(h.continuation[stack[-1].piece_to][pt], b);
    if (stack[-2].piece_to >= 0) history_gravity(h.continuation[stack[-2].piece_to][pt], b);
  }
  killers_push(stack->killers[0], stack->killers[1], best);
  if (stack[-1].piece_to >= 0) h.counter[stack[-1].piece_to] = best;
}

// `move` leads the node's principal variation, followed by the child's when the child was
// searched with an open window (its row is then this search's).
inline void update_pv(StrongPly* stack, Move move, bool with_child) {
  stack->pv[0] = move;
  int n = 1;
  if (with_child)
    for (int i = 0; i < stack[1].pv_length && n < STRONG_MAX_PLY; i++)
      stack->pv[n++] = stack[1].pv[i];
  stack->pv_length = n;
}

// Plays a move and fills the ply record; the derived maps are then those of the new position.
template <unsigned color>
inline void play(Board* board, StrongPly* stack, Move move) {
  stack->move = move;
  stack->piece_to = piece_to(color, board->piece_on[move_from(move)], move_to(move));
  makemove_make<color>(board, move);
  transpositions_prefetch_window(board->key());
}

// The capture search: stand pat, then captures and promotions (every evasion in check) that
// the exchange does not lose.
template <unsigned color>
int strong_quiesce(Board* board, StrongPly* stack, int alpha, int beta) {
  constexpr unsigned them = color ^ 1;
  search_count_node();
  if (stopping()) return 0;
  const int ply = stack->ply;
  search_note_ply(static_cast<unsigned>(ply));
  if (ply > 0 && search_is_rule_draw(board)) return search_draw_score(board);
  const bool check = (board->sides[color].pieces[KING] & board->sides[them].attacks) != 0;
  if (ply >= STRONG_MAX_PLY - 1) return check ? 0 : clamp_eval(static_eval(board, ply));

  Move tt_move = 0;
  if (const std::optional<TranspositionEntry> e = transpositions_lookup(board->key())) {
    tt_move = e->move;
    if (own_score(*e)) {
      const int s = from_table(e->score, ply);
      const uint8_t flag = e->flag & ~TT_STRONG;
      if ((flag == exact) || (flag == lower_bound && s >= beta) ||
          (flag == upper_bound && s <= alpha))
        return s;
    }
  }

  int best = -MATE + ply;
  int eval = NO_EVAL;
  if (!check) {
    eval = clamp_eval(static_eval(board, ply));
    if (eval >= beta) return eval;
    if (eval > alpha) alpha = eval;
    best = eval;
  }
  uint32_t list[MAX_MOVES];
  const unsigned n = movegen_generate<color, false>(board, list);
  if (n == 0) return best;
  movelist_score(list, n, [&](Move move) {
    if (move == tt_move) return ORDER_TT;
    const unsigned victim = board->piece_on[move_to(move)];
    int score = (victim == NO_PIECE ? 100 : SEE_VALUE[victim]) * 8 +
                static_cast<int>(board->piece_on[move_from(move)]);
    if (move_promo(move)) score += 4000;
    return score;
  });
  stack[1].ply = ply + 1;
  for (unsigned k = 0; k < n; k++) {
    const Move move = static_cast<Move>(movepick_next(list, k, n));
    if (!check) {
      // Delta and SEE pruning (+110.1 +/- 28.8 Elo, 300 games): captures that lose material, or
      // cannot lift the score to alpha, are left out.
      const int gain = material_gain(board, move);
      if (eval + gain + QS_DELTA_MARGIN <= alpha && move_promo(move) == 0) continue;
      if (!see_at_least(board, move, 0)) continue;
    }
    play<color>(board, stack, move);
    const int s = -strong_quiesce<them>(board, stack + 1, -beta, -alpha);
    makemove_takeback<them>(board, move);
    if (stopping()) return 0;
    if (s > best) {
      best = s;
      if (s > alpha) {
        if (s >= beta) return s;
        alpha = s;
      }
    }
  }
  return best;
}

}  // namespace

template <unsigned color>
int strong_search(Board* board, StrongPly* stack, int depth, int alpha, int beta, bool cut) {
  constexpr unsigned them = color ^ 1;
  const int ply = stack->ply;
  const bool root = ply == 0;
  const bool pv = beta - alpha > 1;
  const Move excluded = stack->excluded;
  if (pv) stack->pv_length = 0;
  if (depth <= 0) return strong_quiesce<color>(board, stack, alpha, beta);
  search_count_node();
  if (stopping()) return 0;
  search_note_ply(static_cast<unsigned>(ply));
  const uint64_t key = board->key();
  const bool check = (board->sides[color].pieces[KING] & board->sides[them].attacks) != 0;

  // Step 1. Draws by rule, the deepest ply, and mate-distance pruning (+2.3 +/- 28.6 Elo, 300
  // games): no line from here can beat a mate already found nearer the root.
  if (!root) {
    if (search_is_rule_draw(board)) return search_draw_score(board);
    if (ply >= STRONG_MAX_PLY - 1) return check ? 0 : clamp_eval(static_eval(board, ply));
    alpha = alpha > -MATE + ply ? alpha : -MATE + ply;
    beta = beta < MATE - ply - 1 ? beta : MATE - ply - 1;
    if (alpha >= beta) return alpha;
  }

  uint32_t list[MAX_MOVES];
  unsigned n = movegen_generate<color, true>(board, list);
  // A root cut down to the listed moves, or without the lines found before: its value is not the
  // position's, so not stored.
  const bool listed = root && stack->limits != nullptr && stack->limits->root_count != 0;
  const bool restricted = listed || (root && stack->skip_count != 0);
  if (listed) n = search_keep_listed(list, n, *stack->limits);

  // Step 2. The table: its move leads, its score ends a non-PV node searched deep enough.
  Move tt_move = 0;
  int tt_score = NO_EVAL;
  int tt_depth = -1;
  uint8_t tt_flag = exact;
  if (const std::optional<TranspositionEntry> e = transpositions_lookup(key)) {
    tt_move = e->move;
    if (own_score(*e)) {
      tt_score = from_table(e->score, ply);
      tt_depth = e->depth;
      tt_flag = e->flag & ~TT_STRONG;
      if (!pv && !excluded && tt_depth >= depth &&
          (tt_flag == exact || (tt_flag == lower_bound && tt_score >= beta) ||
           (tt_flag == upper_bound && tt_score <= alpha)))
        return tt_score;
    }
  }

  if (n == 0) return check ? -MATE + ply : search_draw_score(board);

  // The endgame tables' verdict: returned when it decides the window, otherwise a bound on
  // what the moves below can make of the node.
  int table_floor = -INFINITE, table_cap = INFINITE;
  if (!root && !excluded && tablebases_worth_probing(board, depth)) {
    const TableResult r = tablebases_probe(board);
    if (r != TableResult::none) {
      const int v = r == TableResult::win    ? STRONG_TABLE_WIN - ply
                    : r == TableResult::loss ? -STRONG_TABLE_WIN + ply
                                             : search_draw_score(board);
      const uint8_t bound = r == TableResult::win    ? lower_bound
                            : r == TableResult::loss ? upper_bound
                                                     : exact;
      if (bound == exact || (bound == lower_bound ? v >= beta : v <= alpha)) {
        const int stored = depth + 6 < STRONG_MAX_PLY ? depth + 6 : STRONG_MAX_PLY - 1;
        transpositions_put(key, static_cast<uint8_t>(stored), to_table(v, ply), 0,
                           bound | TT_STRONG);
        return v;
      }
      if (pv && bound == lower_bound) {
        table_floor = v;
        if (v > alpha) alpha = v;
      } else if (pv) {
        table_cap = v;
      }
    }
  }

  stack[1].ply = ply + 1;
  stack[2].killers[0] = stack[2].killers[1] = 0;

  int eval = NO_EVAL;
  bool improving = false;
  // Step 3. The static score, replaced by the table's bound when that points the same way, a
  // better guess (+29.0 +/- 27.4 Elo, 300 games).
  if (!check) {
    eval = clamp_eval(static_eval(board, ply));
    if (tt_score != NO_EVAL && tt_score > -STRONG_MATE_BOUND && tt_score < STRONG_MATE_BOUND &&
        (tt_flag == exact || (tt_flag == lower_bound && tt_score > eval) ||
         (tt_flag == upper_bound && tt_score < eval)))
      eval = tt_score;
    improving = ply >= 2 && stack[-2].eval != NO_EVAL && eval > stack[-2].eval;
  }
  stack->eval = check ? NO_EVAL : eval;

  if (!pv && !check && !excluded) {
    // Step 4. Reverse futility pruning (+39.5 +/- 29.2 Elo, 300 games): far enough above beta
    // that a shallow search will not come back.
    if (depth <= RFP_DEPTH && eval - RFP_MARGIN * (depth - improving) >= beta &&
        eval < STRONG_MATE_BOUND)
      return eval;
    // Step 5. Null move (+62.0 +/- 27.8 Elo, 300 games): passing still holds beta, so a real
    // move will; reduced by depth and margin.
    if (depth >= NMP_DEPTH && eval >= beta && stack[-1].move != 0 &&
        has_pieces(board->sides[color]) && beta > -STRONG_MATE_BOUND) {
      const int surplus = (eval - beta) / NMP_EVAL_DIVISOR;
      int r =
          NMP_BASE + depth / NMP_DEPTH_DIVISOR + (surplus < NMP_EVAL_CAP ? surplus : NMP_EVAL_CAP);
      makemove_make_null<color>(board);
      stack->move = 0;
      stack->piece_to = -1;
      int v = -strong_search<them>(board, stack + 1, depth - r, -beta, -beta + 1, !cut);
      makemove_takeback_null<color>(board);
      makemove_genmaps(board);
      if (stopping()) return 0;
      if (v >= beta) {
        if (v >= STRONG_MATE_BOUND) v = beta;
        // Its verification (+12.7 +/- 27.6 Elo, 300 games): deep down, zugzwang is checked by a
        // search without the null move.
        if (depth < NMP_VERIFY_DEPTH) return v;
        const Move keep = stack[-1].move;
        stack[-1].move = 0;  // no null move directly below
        stack->move = 0;
        const int w = strong_search<color>(board, stack, depth - r, beta - 1, beta, false);
        stack[-1].move = keep;
        makemove_genmaps(board);
        if (w >= beta) return v;
      }
    }
  }

  // Step 6. Internal iterative reduction (+1.2 +/- 27.6 Elo, 300 games): without a table move, a
  // node worth a deep search is searched a ply shallower first.
  if (tt_move == 0 && depth >= IIR_DEPTH && (pv || cut) && !excluded) depth--;
  const int root_depth = (stack - ply)->root_depth;

  // Step 7. Move ordering: the table's move, good captures, killers, the counter move, quiet
  // moves by history, bad captures.
  const StrongHistory& h = strong_thread->history;
  const Move counter = stack[-1].piece_to >= 0 ? h.counter[stack[-1].piece_to] : 0;
  if (root && stack->best_root != 0) tt_move = stack->best_root;
  order<color>(board, stack, list, n, tt_move, counter);

  int best = -INFINITE;
  Move best_move = 0;
  const int original_alpha = alpha;
  Move quiets[MAX_MOVES];
  int quiet_count = 0;
  int searched = 0;
  int quiets_seen = 0;
  bool skip_quiets = false;
  const int lmp_limit = depth <= LMP_DEPTH ? LATE_MOVES[improving][depth] : MAX_MOVES;

  for (unsigned k = 0; k < n; k++) {
    const uint32_t entry = movepick_next(list, k, n);
    const Move move = static_cast<Move>(entry);
    if (move == excluded) continue;
    if (root && std::find(stack->skip, stack->skip + stack->skip_count, move) !=
                    stack->skip + stack->skip_count)
      continue;
    const bool quiet = is_quiet(board, move);
    const int order_score = entry_score(entry);
    quiets_seen += quiet;

    // Step 8. Pruning of moves that have little chance, once a line escapes mate.
    if (!root && best > -STRONG_MATE_BOUND) {
      if (quiet) {
        if (skip_quiets) continue;
        // Late-move pruning (+43.1 +/- 27.2 Elo, 300 games): enough quiet moves were tried.
        if (quiets_seen >= lmp_limit) {
          skip_quiets = true;
          continue;
        }
        // Futility pruning (+6.9 +/- 28.6 Elo, 300 games): the static score is too far below
        // alpha for a quiet move to lift it.
        if (!check && depth <= FUTILITY_DEPTH &&
            eval + FUTILITY_BASE + FUTILITY_PER_DEPTH * depth <= alpha) {
          skip_quiets = true;
          continue;
        }
        // History pruning (+2.3 +/- 27.9 Elo, 300 games).
        if (depth <= HISTORY_PRUNING_DEPTH && order_score < -HISTORY_PRUNING_PER_DEPTH * depth)
          continue;
        // SEE pruning of quiet moves (+5.4 +/- 16.0 Elo, 900 games).
        if (depth <= SEE_QUIET_DEPTH &&
            !see_at_least(board, move, -SEE_QUIET_MARGIN * depth * depth))
          continue;
      } else if (depth <= SEE_CAPTURE_DEPTH && order_score < ORDER_GOOD_CAPTURE &&
                 !see_at_least(board, move, -SEE_CAPTURE_MARGIN * depth)) {
        // SEE pruning of captures (+44.2 +/- 29.9 Elo, 300 games).
        continue;
      }
    }

    // Step 9. Singular extension and multi-cut (+18.5 +/- 28.2 Elo, 300 games): the table move
    // is extended when every other move falls well short of its score; when even they reach
    // beta, the node is cut.
    int extension = 0;
    if (!root && move == tt_move && !excluded && depth >= SINGULAR_DEPTH &&
        tt_depth >= depth - SINGULAR_TT_DEPTH_MARGIN && tt_flag != upper_bound &&
        tt_score > -STRONG_MATE_BOUND && tt_score < STRONG_MATE_BOUND && ply < 2 * root_depth) {
      const int singular_beta = tt_score - SINGULAR_MARGIN * depth;
      makemove_genmaps(board);
      stack->excluded = move;
      const int v = strong_search<color>(board, stack, (depth - 1) / 2, singular_beta - 1,
                                         singular_beta, cut);
      stack->excluded = 0;
      makemove_genmaps(board);
      if (stopping()) return 0;
      if (v < singular_beta)
        extension = 1;
      else if (singular_beta >= beta)
        return singular_beta;
    }

    play<color>(board, stack, move);
    searched++;
    const bool gives_check = (board->sides[them].pieces[KING] & board->sides[color].attacks) != 0;
    // Step 10. Check extension (+9.8 +/- 14.0 Elo, 1200 games).
    if (extension == 0 && gives_check && ply < 2 * root_depth) extension = 1;
    const int new_depth = depth - 1 + extension;

    // Step 11. Principal-variation search: the first move with the full window, the others with
    // a null window, reduced when late, searched again when they beat alpha.
    int s;
    bool open_child = searched == 1;  // the move's last search had this node's window
    if (searched == 1) {
      s = -strong_search<them>(board, stack + 1, new_depth, -beta, -alpha, !pv && !cut);
    } else {
      // Late-move reductions (+221.6 +/- 38.2 Elo, 300 games).
      int r = 0;
      if (depth >= LMR_DEPTH && searched > 1 + (pv ? 1 : 0) && (quiet || order_score < 0)) {
        r = reduction(depth, searched);
        r += !pv;
        r += !improving;
        r += cut;
        if (quiet) {
          // One ply less for killers and the counter move (+3.8 +/- 14.4 Elo, 1200 games), and
          // by history for the other quiet moves (+46.6 +/- 29.0 Elo, 300 games).
          if (order_score >= ORDER_COUNTER)
            r--;
          else
            r -= order_score / LMR_HISTORY_DIVISOR;
        }
        if (gives_check) r--;
        if (r > new_depth - 1) r = new_depth - 1;
        if (r < 0) r = 0;
      }
      s = -strong_search<them>(board, stack + 1, new_depth - r, -alpha - 1, -alpha, true);
      if (s > alpha && r > 0) {
        makemove_genmaps(board);
        s = -strong_search<them>(board, stack + 1, new_depth, -alpha - 1, -alpha, !cut);
      }
      if (s > alpha && s < beta && pv) {
        makemove_genmaps(board);
        s = -strong_search<them>(board, stack + 1, new_depth, -beta, -alpha, false);
        open_child = true;
      }
    }
    makemove_takeback<them>(board, move);
    if (stopping()) return 0;

    if (s > best) {
      best = s;
      if (s > alpha) {
        best_move = move;
        if (pv) update_pv(stack, move, open_child);
        if (root) {
          stack->best_root = move;
          stack->best_root_score = s;
        }
        if (s >= beta) {
          // Step 12. A quiet move that cut off is rewarded in the histories.
          if (quiet) {
            quiets[quiet_count++] = move;
            reward_quiets<color>(board, stack, depth, move, quiets, quiet_count);
          }
          break;
        }
        alpha = s;
      }
    }
    if (quiet && quiet_count < MAX_MOVES) quiets[quiet_count++] = move;
  }

  // Step 13. Every move pruned: nothing is known beyond alpha; otherwise the result is stored.
  if (searched == 0) return alpha;
  best = std::clamp(best, table_floor, table_cap);

  const uint8_t flag = best >= beta ? lower_bound : best > original_alpha ? exact : upper_bound;
  if (!excluded && !restricted)
    transpositions_put(key, static_cast<uint8_t>(depth), to_table(best, ply), best_move,
                       flag | TT_STRONG);
  return best;
}

#ifdef TAVREL_TUNE
void strong_params_changed() { REDUCTIONS = Reductions(); }
#endif

template int strong_search<WHITE>(Board*, StrongPly*, int, int, int, bool);
template int strong_search<BLACK>(Board*, StrongPly*, int, int, int, bool);
