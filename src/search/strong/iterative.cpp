// Iterative deepening of the Strong search.
#include "search/strong/iterative.h"

#include <algorithm>

#include "board/clock.h"
#include "board/maps.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "nnue/evaluate.h"
#include "search/core/launch.h"
#include "search/core/limits.h"
#include "search/core/report.h"
#include "search/core/rootline.h"
#include "search/core/score.h"
#include "search/core/searchstate.h"
#include "search/core/tablebases.h"
#include "search/strong/node.h"
#include "search/strong/params.h"
#include "search/strong/threadstate.h"

namespace {

using namespace strong_params;

int last_score = 0;

// The score as the info line gives it: Standard Info shows a table win as GUIs read it, 20000
// less the plies to the position the tables decided (a mate goes by its plies, below); the
// engine's own lines keep the Strong score.
int16_t reported_score(int score) {
  if (!search_standard_info || score >= STRONG_MATE_BOUND || score <= -STRONG_MATE_BOUND)
    return narrow_score(score);
  if (score >= STRONG_TABLE_BOUND)
    return narrow_score(TABLE_SHOWN_WIN - (STRONG_TABLE_WIN - score));
  if (score <= -STRONG_TABLE_BOUND)
    return narrow_score(-TABLE_SHOWN_WIN + (STRONG_TABLE_WIN + score));
  return narrow_score(score);
}

// The plies to the mate that a score counts (it counts from the root), -1 for none.
int mate_plies(int score) {
  if (score >= STRONG_MATE_BOUND) return MATE - score;
  if (score <= -STRONG_MATE_BOUND) return MATE + score;
  return -1;
}

// The search was asked to stop and may: not while its first iteration must finish.
bool stopped() { return async_is_stop_command_given.load() && !strong_thread->finish_iteration; }

// One root move's line of an iteration with its principal variation.
struct StrongLine : RootLine {
  Move pv[STRONG_MAX_PLY];
  int pv_length;
};

// The line of the root's best move as the search left it: its variation when the root's row
// begins with it (the last pass found it), the move alone otherwise.
StrongLine line_of(const StrongPly* root, int score) {
  StrongLine line{{root->best_root, score, mate_plies(score)}, {}, 1};
  line.pv[0] = root->best_root;
  if (root->pv_length > 0 && root->pv[0] == root->best_root) {
    std::copy(root->pv, root->pv + root->pv_length, line.pv);
    line.pv_length = root->pv_length;
  }
  return line;
}

// The info line of `line` (MultiPV line `multipv`, 0 without MultiPV).
template <unsigned color>
void report_line(SearchResult& result, Board* copy, int depth, const StrongLine& line,
                 unsigned multipv, int64_t search_start) {
  search_set_results<color, true>(result, copy, static_cast<uint8_t>(depth),
                                  reported_score(line.score), line.move, search_start, multipv,
                                  line.mate_plies, line.pv, static_cast<unsigned>(line.pv_length));
}

// Aspiration windows (+93.7 +/- 27.9 Elo, 300 games): the root searched at `depth` in windows
// around `guess`, widened until the score falls inside; `first` leads the order. The best move
// found is left in root->best_root (`first` while none beat the window); the score means nothing
// once the search was stopped.
template <unsigned color>
int aspiration_search(Board* copy, StrongPly* root, int depth, int guess, Move first) {
  int delta = ASPIRATION_DELTA;
  int alpha = -INFINITE, beta = INFINITE;
  if (depth >= ASPIRATION_DEPTH) {
    alpha = std::max(guess - delta, -INFINITE);
    beta = std::min<int>(guess + delta, INFINITE);
  }
  Move best = first;
  for (;;) {
    root->best_root = best;
    root->ply = 0;
    root->root_depth = depth;
    const int s = strong_search<color>(copy, root, depth, alpha, beta, false);
    makemove_genmaps(copy);
    if (stopped()) return s;
    if (s <= alpha) {
      beta = (alpha + beta) / 2;
      alpha = std::max(s - delta, -INFINITE);
    } else if (s >= beta) {
      best = root->best_root;
      beta = std::min<int>(s + delta, INFINITE);
    } else {
      return s;
    }
    delta += delta / 2;
  }
}

// The main search (helper 0) or helper thread `helper`. A helper reports nothing, searches until
// the stop flag is raised and counts its nodes over the whole search; every other helper runs
// its iterations a ply deeper than the main search, so that the threads' trees differ. The main
// search's count, too, runs over the whole search. With MultiPV the main search finds the best
// `lines` root moves one after the other, each line leaving out the moves of the lines before.
template <unsigned color>
Move iterate(Board* copy, uint8_t max_depth, bool report, const SearchLimits& limits, int helper) {
  strong_thread = &strong_threads[helper];
  const int64_t search_start = search_thread_begin(limits, helper);
  SearchResult result;
  copy->root_color = color;
  nnue_stack_reset(strong_thread->accumulators);

  StrongPly stack_storage[STRONG_STACK_BEFORE + STRONG_MAX_PLY + 2];
  for (StrongPly& p : stack_storage) {
    p.eval = NO_EVAL;
    p.piece_to = -1;
  }
  StrongPly* root = stack_storage + STRONG_STACK_BEFORE;
  root->limits = &limits;
  // The rows of the principal variations, one a ply from the root.
  Move pv_rows[STRONG_MAX_PLY + 2][STRONG_MAX_PLY];
  for (int i = 0; i < STRONG_MAX_PLY + 2; i++) root[i].pv = pv_rows[i];

  uint32_t moves[MAX_MOVES];
  const unsigned n = search_keep_listed(moves, movegen_generate<color, true>(copy, moves), limits);
  Move best_move = n > 0 ? static_cast<Move>(moves[0]) : 0;
  if (n == 0 && report)
    search_set_results<color, true>(result, copy, 1, in_check(*copy) ? MATED : 0, 0, search_start);
  const bool multi = helper == 0 && report && search_multipv > 1 && n > 0;
  const unsigned count = multi ? std::min<unsigned>(static_cast<unsigned>(search_multipv), n) : 1;
  // The lines of the last whole iteration, best first; each line's guess for the next one.
  StrongLine lines[MAX_MOVES];
  for (unsigned i = 0; i < count; i++) lines[i] = {{0, 0}, {}, 0};
  Move chosen[MAX_MOVES];

  int score = 0;
  double changes = 0;
  int stable = 0;
  int best_score_seen = -INFINITE;
  // Depth 1 at least: "go depth 0" too has the move of a whole iteration.
  const int last_depth = max_depth < 1                    ? 1
                         : max_depth < STRONG_MAX_PLY - 8 ? max_depth
                                                          : STRONG_MAX_PLY - 8;
  for (int d = 1; n > 0 && d <= last_depth; d++) {
    const int depth = helper != 0 && d < last_depth ? d + (helper & 1) : d;
    const Move previous = best_move;
    // The main search's first iteration ends whole whatever stops it: a stop or a budget before
    // it ends would leave a move no iteration chose.
    strong_thread->finish_iteration = helper == 0 && d == 1;
    const int s = aspiration_search<color>(copy, root, depth, score, best_move);
    // A stopped iteration still names a move that beat the window it was searched with; a
    // MultiPV iteration counts only whole.
    if (!multi) best_move = root->best_root;
    if (stopped()) {
      // That move gets its line, so that the last line begins with the answer.
      if (report && !multi && best_move != previous)
        report_line<color>(result, copy, depth, line_of(root, root->best_root_score), 0,
                           search_start);
      break;
    }
    if (multi) {
      StrongLine found[MAX_MOVES];
      found[0] = line_of(root, s);
      chosen[0] = root->best_root;
      unsigned done = 1;
      for (; done < count; done++) {
        root->skip = chosen;
        root->skip_count = done;
        // The best line of the last iteration not yet chosen leads, its score the guess.
        const StrongLine* lead = nullptr;
        for (unsigned i = 0; i < count && lines[i].move != 0; i++)
          if (std::find(chosen, chosen + done, lines[i].move) == chosen + done) {
            lead = &lines[i];
            break;
          }
        const int line_score = aspiration_search<color>(copy, root, depth, lead ? lead->score : s,
                                                        lead ? lead->move : 0);
        if (stopped()) break;
        found[done] = line_of(root, line_score);
        chosen[done] = root->best_root;
      }
      root->skip_count = 0;
      if (done < count) break;
      sort_root_lines(found, count);
      std::copy(found, found + count, lines);
      best_move = lines[0].move;
      score = lines[0].score;
    } else {
      score = s;
      lines[0] = line_of(root, s);
    }
    if (helper != 0) continue;
    if (best_score_seen < score) best_score_seen = score;
    changes = changes / 2 + (best_move != previous && depth > 1 ? 1 : 0);
    stable = best_move == previous ? stable + 1 : 0;
    if (report) {
      SearchResult other;
      for (unsigned i = 0; i < count; i++)
        report_line<color>(i == 0 ? result : other, copy, depth, lines[i], multi ? i + 1 : 0,
                           search_start);
    }
    // Time use by the best move's stability (+9.3 +/- 16.6 Elo, 900 games, measured as the
    // steps of strong/node.cpp are): the limiter's soft stop for this search.
    if (depth >= 4 && search_limiter.soft_stop_stability(changes, stable, best_score_seen - score))
      break;
    if (score >= STRONG_MATE_BOUND && depth > 2 * (MATE - score) + 4 &&
        is_in_time_manage_mode.load())
      break;  // a mate found and confirmed
    // "go mate N": a mate in N moves or fewer found.
    if (search_mate_limit_reached(limits, score >= STRONG_MATE_BOUND ? (MATE - score + 1) / 2 : 0))
      break;
  }
  strong_thread->finish_iteration = false;
  if (helper != 0) return best_move;
  last_score = n > 0 ? score : in_check(*copy) ? -MATE : 0;
  // The ponder move is read from the table before the search ends and lets it go.
  if (report && result.move != best_move) {
    result.move = best_move;
    result.ponder = search_reply_move<color>(copy, best_move);
  }
  return search_finish(limits, result, best_move, report, search_state.node_count.load());
}

}  // namespace

int strong_last_score() { return last_score; }

bool strong_uses_network = true;

Move strong_iterative(const Board* board, uint8_t max_depth, bool report) {
  return search_launch(board, max_depth, report, iterate<WHITE>, iterate<BLACK>);
}
