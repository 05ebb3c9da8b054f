// Iterative deepening at the root, with the UCI progress lines and the final best move.
#include "search/classic/iterative.h"

#include <algorithm>

#include "board/clock.h"
#include "board/maps.h"
#include "board/movetext.h"
#include "board/output.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/classic/movepick.h"
#include "search/classic/node.h"
#include "search/classic/threadstate.h"
#include "search/core/level.h"
#include "search/core/limits.h"
#include "search/core/rootline.h"
#include "search/core/score.h"
#include "search/core/searchstate.h"
#include "search/core/transpositions.h"
#include "threads/pool.h"

namespace {

constexpr uint64_t CURRMOVE_NODES = 2500000;
// Scores from a mate the node search found; the capture search's MATED_IN_QUIESCENCE is not one.
constexpr int MATE_SCORE = -MATED;

bool list_holds(const uint32_t* list, unsigned n, Move move) {
  for (unsigned i = 0; i < n; i++)
    if (static_cast<Move>(list[i]) == move) return true;
  return false;
}

// Plies to the mate that the line from `move` (the table's moves, or the only legal one) ends
// in; 0 when it ends anywhere else. Ages are left alone.
int mate_plies(const Board* board, Move move) {
  Board b = *board;
  for (int plies = 1; plies < 256; plies++) {
    makemove_makef(&b, move);
    uint32_t list[MAX_MOVES];
    const unsigned n = movegen_generate_all(&b, list);
    if (n == 0) return in_check(b) ? plies : 0;
    if (n == 1) {
      move = static_cast<Move>(list[0]);
      continue;
    }
    const TranspositionEntry& e = transpositions_entry(transpositions_probe(b.key()));
    if (e.key != b.key() || e.move == 0 || !parsing_is_valid_move(&b, e.move)) return 0;
    move = e.move;
  }
  return 0;
}

// The root score as moves to a mate (negative when the side to move is mated), or 0 when the
// score is no proven mate or the line does not show it.
int mate_moves(const Board* board, Move move, int score) {
  if (score > -MATE_SCORE && score < MATE_SCORE) return 0;
  if (move == 0) return 0;
  const int plies = mate_plies(board, move);
  if (plies == 0 || (plies % 2 == 1) != (score > 0)) return 0;
  return score > 0 ? (plies + 1) / 2 : -plies / 2;
}

void print_currmove(uint8_t depth, Move move, unsigned number) {
  char text[6];
  if (!search_standard_info) {
    output_printf("info depth %hhu currmove %s currmovenumber %d\n", depth,
                  parsing_move_to_text(move, text), static_cast<int>(number));
    return;
  }
  const uint64_t nodes = search_nodes();
  const int64_t elapsed = clock_now_ms() - search_state.search_start;
  output_printf("info depth %hhu currmove %s currmovenumber %d nodes %llu nps %llu time %lld\n",
                depth, parsing_move_to_text(move, text), static_cast<int>(number),
                static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(nodes * 1000 /
                                                static_cast<uint64_t>(elapsed > 0 ? elapsed : 1)),
                static_cast<long long>(elapsed));
}

constexpr int ROOT_JITTER = 128;

int root_jitter(uint32_t entry, int helper) {
  const uint32_t h =
      (static_cast<Move>(entry) * 0x9E3779B1u) ^ (static_cast<uint32_t>(helper) * 0x85EBCA6Bu);
  return static_cast<int>((h * 0xC2B2AE35u) >> 25) % ROOT_JITTER;
}

// The plies to the mate of a root move's score `s` that the move's search just returned, or -1
// when the score is no mate.
int root_mate_plies(int s) {
  const uint8_t p = classic_thread->mate_plies;
  return is_mate_score(s) ? (p == 255 ? p : p + 1) : -1;
}

// Usable table answer for the whole root at `depth`, or NO_SCORE.
int16_t root_table_value(const TranspositionEntry& e, uint8_t depth) {
  if (e.depth < depth) return NO_SCORE;
  if (e.flag == exact && e.score != NO_SCORE) return e.score;
  if (e.flag == lower_bound && e.score >= INFINITE) return INFINITE;
  if (e.flag == upper_bound && e.score <= -INFINITE) return -INFINITE;
  return NO_SCORE;
}

// The root move and score that entry `e` of the root gives for the whole iteration at `depth`,
// or 0. A table move that is not a root move can only come from a key collision or a torn
// entry.
Move root_answer(const std::optional<TranspositionEntry>& e, const Board* root_board,
                 const uint32_t* root, unsigned n, uint8_t depth, int16_t* value, int* mate_plies) {
  if (!e) return 0;
  *value = root_table_value(*e, depth);
  *mate_plies = is_mate_score(*value) ? e->mate_plies : -1;
  if (*value != NO_SCORE && root_board->halfmove_clock < FIFTY_MOVE_PLIES &&
      !search_is_repetition(root_board) && list_holds(root, n, e->move))
    return e->move;
  return 0;
}

// Lines 1..count-1 of a MultiPV iteration whose line 0 is found: each the best of the root
// moves `rest` (m of them) not yet chosen, searched with an open window so that its score is
// exact. False when a stop or the node budget cut the iteration short.
template <unsigned color>
bool search_lines(Board* copy, uint32_t* rest, unsigned m, uint8_t depth, bool check,
                  RootLine* lines, unsigned count) {
  constexpr unsigned them = color ^ 1;
  for (unsigned l = 1; l < count; l++) {
    // The line just chosen leaves the list.
    unsigned kept = 0;
    for (unsigned i = 0; i < m; i++)
      if (static_cast<Move>(rest[i]) != lines[l - 1].move) rest[kept++] = rest[i];
    m = kept;
    if (async_is_stop_command_given.load() || search_node_budget_spent()) return false;
    Move move = static_cast<Move>(movepick_next(rest, 0, m));
    makemove_make<color>(copy, move);
    int best = -search_node<them, false>(copy, depth - 1, -INFINITE, INFINITE);
    makemove_takeback<them>(copy, move);
    Move line_move = move;
    int line_plies = root_mate_plies(best);
    for (unsigned k = 1; k < m; k++) {
      if (async_is_stop_command_given.load() || search_node_budget_spent()) return false;
      move = static_cast<Move>(movepick_next(rest, k, m));
      const int s = search_pvs_move<color, true>(copy, move, depth, !check, best, INFINITE);
      if (s > best) {
        best = s;
        line_move = move;
        line_plies = root_mate_plies(s);
      }
    }
    lines[l] = {line_move, best, line_plies};
  }
  return !search_node_budget_spent();
}

// Prints the lines, best first, "multipv 1" first; `result` takes line 1's move and ponder. A
// level searches more lines than the MultiPV option shows: only as many as it asks are printed,
// and one without "multipv" when it asks for one.
template <unsigned color>
void report_lines(SearchResult& result, Board* board, uint8_t depth, const RootLine* lines,
                  unsigned count, int64_t start) {
  SearchResult other;
  const unsigned shown = std::min<unsigned>(count, static_cast<unsigned>(search_multipv));
  for (unsigned i = 0; i < shown; i++)
    search_set_results<color, true>(i == 0 ? result : other, board, depth,
                                    narrow_score(lines[i].score), lines[i].move, start,
                                    search_multipv > 1 ? i + 1 : 0, lines[i].mate_plies);
}

// The level's answer among the lines of the last whole iteration (best first).
Move level_answer(const RootLine* lines, unsigned count, const SearchLimits& limits) {
  int scores[MAX_MOVES];
  for (unsigned i = 0; i < count; i++) scores[i] = lines[i].score;
  return lines[level_pick(scores, count, limits.level_temperature, limits.level_random)].move;
}

// The main search (helper 0) or helper thread `helper`. A helper reports nothing, searches until
// the stop flag is raised and counts its nodes over the whole search; every other helper runs
// its iterations a ply deeper than the main search, so that the threads' trees differ.
template <unsigned color>
Move iterate(Board* copy, uint8_t max_depth, bool report, const SearchLimits& limits, int helper) {
  constexpr unsigned them = color ^ 1;
  classic_thread = &classic_threads[helper];
  const int64_t search_start = search_thread_begin(limits, helper);
  const bool restricted = limits.root_count != 0;
  SearchResult result;
  Move best_move = 0;
  int best_score = NO_SCORE;

  classic_thread->root_index = copy->history_index;
  uint32_t root[MAX_MOVES];
  const unsigned n = search_keep_listed(root, movegen_generate<color, true>(copy, root), limits);
  const bool check = in_check(*copy);
  const int16_t no_move_score = check ? MATED : 0;
  // MultiPV lines, printed by the main search alone; without `multi` the plain search. A level
  // searches its own number of lines, and keeps those of the last whole iteration to choose from.
  const unsigned wanted = std::max<unsigned>(limits.level_lines, search_multipv);
  const bool multi = helper == 0 && report && wanted > 1 && n > 0;
  const unsigned lines = multi ? std::min<unsigned>(wanted, n) : 1;
  RootLine last[MAX_MOVES];
  unsigned last_count = 0;

  // Depth 1: the capture search orders the root.
  int best_plies = -1;  // plies to the mate of best_score, -1 for none
  if (n > 0) {
    int best = NO_SCORE;
    int plies[MAX_MOVES];
    for (unsigned i = 0; i < n; i++) {
      const Move move = static_cast<Move>(root[i]);
      makemove_make<color>(copy, move);
      const int s = -quiesce<them>(copy, QUIESCENCE_PLIES, -INFINITE, INFINITE);
      makemove_takeback<them>(copy, move);
      root[i] = with_score(move, s);
      plies[i] = root_mate_plies(s);
      if (s > best) {
        best = s;
        best_move = move;
        best_plies = plies[i];
      }
    }
    best_score = best;
    makemove_genmaps(copy);
    if (multi) {
      // The capture search's scores are exact for every move.
      RootLine order[MAX_MOVES];
      for (unsigned i = 0; i < n; i++)
        order[i] = {static_cast<Move>(root[i]), entry_score(root[i]), plies[i]};
      sort_root_lines(order, n);
      report_lines<color>(result, copy, 1, order, lines, search_start);
      std::copy(order, order + lines, last);
      last_count = lines;
    } else if (report)
      search_set_results<color, true>(result, copy, 1, narrow_score(best), best_move, search_start,
                                      0, best_plies);
    else
      search_reply_move<color>(copy, best_move);
  } else if (report) {
    search_set_results<color, true>(result, copy, 1, no_move_score, 0, search_start);
  }
  makemove_genmaps(copy);
  if (helper == 0) {
    search_add_total_nodes(search_state.node_count.load());
    search_state.nodes_before = search_state.node_count.load();
  }
  // A helper varies the root order by up to ROOT_JITTER so that it reaches other moves' trees
  // first and leaves their results in the table for the main search; each iteration's table
  // move still comes first.
  if (helper != 0)
    for (unsigned i = 0; i < n; i++)
      root[i] = with_score(root[i], entry_score(root[i]) + root_jitter(root[i], helper));

  uint64_t previous_nodes = 0;
  for (int d = 2; d <= max_depth &&
                  (helper != 0 || search_state.nodes_before + search_helper_nodes() < limits.nodes);
       d++) {
    const uint8_t depth = static_cast<uint8_t>(helper != 0 && d < 255 ? d + (helper & 1) : d);
    if (helper == 0) {
      search_state.node_limit = search_iteration_node_limit(limits);
      search_begin_iteration();
    }
    const int64_t t0 = clock_now_ms();
    bool finished = false;

    if (n == 0) {
      if (report)
        search_set_results<color, true>(result, copy, depth, no_move_score, 0, search_start);
      finished = true;
    }

    // A root cut down to the listed moves has a value of its own: the table's root entry is
    // neither answered from nor written, and the last best move leads the order instead.
    Move tt_move = restricted ? best_move : 0;
    if (!finished && !restricted) {
      const std::optional<TranspositionEntry> e = transpositions_lookup(copy->key());
      if (e) tt_move = e->move;
      int16_t value;
      int value_plies;
      // The table holds one line: MultiPV searches every iteration.
      if (!multi && root_answer(e, copy, root, n, depth, &value, &value_plies) != 0) {
        if (report)
          search_set_results<color, true>(result, copy, depth, value, tt_move, t0, 0, value_plies);
        else
          search_reply_move<color>(copy, tt_move);
        best_move = tt_move;
        best_score = value;
        finished = true;
      }
    }

    if (!finished) {
      copy->root_color = color;
      uint32_t work[MAX_MOVES];
      for (unsigned i = 0; i < n; i++) {
        work[i] = root[i];
        if (tt_move != 0 && static_cast<Move>(root[i]) == tt_move)
          work[i] = with_score(tt_move, entry_score(root[i]) + TT_MOVE_BONUS);
      }

      Move move = static_cast<Move>(movepick_next(work, 0, n));
      makemove_make<color>(copy, move);
      int best = -search_node<them, false>(copy, depth - 1, -INFINITE, INFINITE);
      makemove_takeback<them>(copy, move);
      Move iteration_move = move;
      int iteration_plies = root_mate_plies(best);
      bool stopped = false;
      Move adopted = 0;
      int16_t adopted_value = NO_SCORE;
      int adopted_plies = -1;

      for (unsigned k = 1; k < n; k++) {
        if (async_is_stop_command_given.load() || search_node_budget_spent()) {
          stopped = true;
          break;
        }
        // A helper that has completed this depth or a deeper one answers the iteration.
        if (helper == 0 && !restricted && !multi && pool_helpers() > 0) {
          adopted = root_answer(transpositions_lookup(copy->key()), copy, root, n, depth,
                                &adopted_value, &adopted_plies);
          if (adopted != 0) break;
        }
        move = static_cast<Move>(movepick_next(work, k, n));
        if (report && previous_nodes > CURRMOVE_NODES) print_currmove(depth, move, k + 1);
        const int s = search_pvs_move<color, true>(copy, move, depth, !check, best, INFINITE);
        if (s > best) {
          best = s;
          iteration_move = move;
          iteration_plies = root_mate_plies(s);
        }
      }

      if (adopted != 0) {
        makemove_genmaps(copy);
        if (report)
          search_set_results<color, true>(result, copy, depth, adopted_value, adopted, t0, 0,
                                          adopted_plies);
        else
          search_reply_move<color>(copy, adopted);
        best_move = adopted;
        best_score = adopted_value;
      } else if (multi) {
        RootLine found[MAX_MOVES];
        found[0] = {iteration_move, best, iteration_plies};
        if (!stopped && search_lines<color>(copy, work, n, depth, check, found, lines) &&
            !async_is_stop_command_given.load()) {
          sort_root_lines(found, lines);
          if (!restricted)
            transpositions_put(
                copy->key(), depth, narrow_score(found[0].score), found[0].move, exact,
                static_cast<uint8_t>(found[0].mate_plies < 0 ? 0 : found[0].mate_plies));
          makemove_genmaps(copy);
          report_lines<color>(result, copy, depth, found, lines, t0);
          std::copy(found, found + lines, last);
          last_count = lines;
          best_move = found[0].move;
          best_score = found[0].score;
        }
      } else if (!stopped && !async_is_stop_command_given.load()) {
        // A stop raised during the last root move leaves a half-searched score: thrown away too.
        if (!restricted)
          transpositions_put(copy->key(), depth, narrow_score(best), iteration_move, exact,
                             static_cast<uint8_t>(iteration_plies < 0 ? 0 : iteration_plies));
        makemove_genmaps(copy);
        if (report)
          search_set_results<color, true>(result, copy, depth, narrow_score(best), iteration_move,
                                          t0, 0, iteration_plies);
        else
          search_reply_move<color>(copy, iteration_move);
        best_move = iteration_move;
        best_score = best;
      }
      makemove_genmaps(copy);
    }

    if (helper != 0) {
      if (async_is_stop_command_given.load()) break;
      continue;
    }
    previous_nodes = search_state.node_count.load();
    search_add_total_nodes(previous_nodes);
    search_state.nodes_before += previous_nodes;
    if (d == 255 || async_is_stop_command_given.load()) break;
    if (search_limiter.soft_stop_classic()) break;
    if (limits.mate > 0 && n > 0 &&
        search_mate_limit_reached(limits, mate_moves(copy, best_move, best_score)))
      break;
  }
  if (helper != 0) return best_move;
  if (limits.level_lines > 0 && last_count > 0) {
    // Read before the search ends and lets the helpers go, as the ponder move of every line.
    // Among the level's own lines, however many more MultiPV shows.
    const Move chosen = level_answer(last, std::min(last_count, limits.level_lines), limits);
    if (chosen != result.move) {
      result.move = chosen;
      result.ponder = search_reply_move<color>(copy, chosen);
    }
  }
  return search_finish(limits, result, best_move, report, 0);
}

}  // namespace

Move search_iterative(const Board* board, uint8_t max_depth, bool report) {
  return search_launch(board, max_depth, report, iterate<WHITE>, iterate<BLACK>);
}
