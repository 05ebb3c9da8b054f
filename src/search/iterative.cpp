// Iterative deepening at the root, with the UCI progress lines and the final best move.
#include "search/iterative.h"

#include <atomic>

#include "board/clock.h"
#include "board/movetext.h"
#include "board/output.h"
#include "board/workers.h"
#include "movegen/makemove.h"
#include "movegen/maps.h"
#include "movegen/movegen.h"
#include "search/async.h"
#include "search/movepick.h"
#include "search/score.h"
#include "search/search.h"
#include "search/searchstate.h"
#include "search/timecontrol.h"
#include "search/transpositions.h"

namespace {

constexpr uint64_t CURRMOVE_NODES = 2500000;

std::atomic<uint64_t> total_nodes{0};

// The table move of the position after `move`, refreshing that entry; 0 without a hit.
template <unsigned color>
Move reply_move(Board* board, Move move) {
  if (move == 0) return 0;
  makemove_make<color>(board, move);
  const std::optional<TranspositionEntry> e = transpositions_lookup(board->key());
  // Another thread's store or a key collision may leave a move that is not legal here.
  const Move reply = e && e->move != 0 && parsing_is_valid_move(board, e->move) ? e->move : 0;
  makemove_takeback<color ^ 1>(board, move);
  makemove_genmaps(board);
  return reply;
}

bool list_holds(const uint32_t* list, unsigned n, Move move) {
  for (unsigned i = 0; i < n; i++)
    if (static_cast<Move>(list[i]) == move) return true;
  return false;
}

constexpr int ROOT_JITTER = 128;

int root_jitter(uint32_t entry, int helper) {
  const uint32_t h =
      (static_cast<Move>(entry) * 0x9E3779B1u) ^ (static_cast<uint32_t>(helper) * 0x85EBCA6Bu);
  return static_cast<int>((h * 0xC2B2AE35u) >> 25) % ROOT_JITTER;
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
                 const uint32_t* root, unsigned n, uint8_t depth, int16_t* value) {
  if (!e) return 0;
  *value = root_table_value(*e, depth);
  if (*value != NO_SCORE && root_board->halfmove_clock < 100 && !search_is_repetition(root_board) &&
      list_holds(root, n, e->move))
    return e->move;
  return 0;
}

// The main search (helper 0) or helper thread `helper`. A helper reports nothing, searches until
// the stop flag is raised and counts its nodes over the whole search; every other helper runs
// its iterations a ply deeper than the main search, so that the threads' trees differ.
template <unsigned color>
Move iterate(Board* copy, uint8_t max_depth, bool report, int helper) {
  constexpr unsigned them = color ^ 1;
  SearchState& state = *this_search;
  // Reports made without a timed iteration count from the start of the whole search.
  const int64_t search_start = clock_now_ms();
  SearchResult result;
  Move best_move = 0;

  if (helper == 0) search_begin_iteration();
  uint32_t root[MAX_MOVES];
  const unsigned n = movegen_generate<color, true>(copy, root);
  const bool check = in_check(*copy);
  const int16_t no_move_score = check ? MATED : 0;

  // Depth 1: the capture search orders the root.
  if (n > 0) {
    int best = NO_SCORE;
    for (unsigned i = 0; i < n; i++) {
      const Move move = static_cast<Move>(root[i]);
      makemove_make<color>(copy, move);
      const int s = -quiesce<them>(copy, QUIESCENCE_PLIES, -INFINITE, INFINITE);
      makemove_takeback<them>(copy, move);
      root[i] = with_score(move, s);
      if (s > best) {
        best = s;
        best_move = move;
      }
    }
    makemove_genmaps(copy);
    if (report)
      search_set_results<color, true>(result, copy, 1, s16(best), best_move, search_start);
    else
      reply_move<color>(copy, best_move);
  } else if (report) {
    search_set_results<color, true>(result, copy, 1, no_move_score, 0, search_start);
  }
  makemove_genmaps(copy);
  if (helper == 0) total_nodes.fetch_add(state.node_count.load());
  // A helper varies the root order by up to ROOT_JITTER so that it reaches other moves' trees
  // first and leaves their results in the table for the main search; each iteration's table
  // move still comes first.
  if (helper != 0)
    for (unsigned i = 0; i < n; i++)
      root[i] = with_score(root[i], entry_score(root[i]) + root_jitter(root[i], helper));

  uint64_t previous_nodes = 0;
  for (int d = 2; d <= max_depth; d++) {
    const uint8_t depth = static_cast<uint8_t>(helper != 0 && d < 255 ? d + (helper & 1) : d);
    if (helper == 0) search_begin_iteration();
    const int64_t t0 = clock_now_ms();
    bool finished = false;

    if (n == 0) {
      if (report)
        search_set_results<color, true>(result, copy, depth, no_move_score, 0, search_start);
      finished = true;
    }

    Move tt_move = 0;
    if (!finished) {
      const std::optional<TranspositionEntry> e = transpositions_lookup(copy->key());
      if (e) tt_move = e->move;
      int16_t value;
      if (root_answer(e, copy, root, n, depth, &value) != 0) {
        if (report)
          search_set_results<color, true>(result, copy, depth, value, tt_move, t0);
        else
          reply_move<color>(copy, tt_move);
        best_move = tt_move;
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
      bool stopped = false;
      Move adopted = 0;
      int16_t adopted_value = NO_SCORE;

      for (unsigned k = 1; k < n; k++) {
        if (async_is_stop_command_given.load()) {
          stopped = true;
          break;
        }
        // A helper that has completed this depth or a deeper one answers the iteration.
        if (helper == 0 && workers_count() > 0) {
          adopted =
              root_answer(transpositions_lookup(copy->key()), copy, root, n, depth, &adopted_value);
          if (adopted != 0) break;
        }
        move = static_cast<Move>(movepick_next(work, k, n));
        if (report && previous_nodes > CURRMOVE_NODES) {
          char text[6];
          output_printf("info depth %hhu currmove %s currmovenumber %d\n", depth,
                        parsing_move_to_text(move, text), static_cast<int>(k + 1));
        }
        const int s = search_pvs_move<color, true>(copy, move, depth, !check, best, INFINITE);
        if (s > best) {
          best = s;
          iteration_move = move;
        }
      }

      if (adopted != 0) {
        makemove_genmaps(copy);
        if (report)
          search_set_results<color, true>(result, copy, depth, adopted_value, adopted, t0);
        else
          reply_move<color>(copy, adopted);
        best_move = adopted;
      } else if (!stopped && !async_is_stop_command_given.load()) {
        // A stop raised during the last root move leaves a half-searched score: thrown away too.
        transpositions_put(copy->key(), depth, s16(best), iteration_move, exact);
        makemove_genmaps(copy);
        if (report)
          search_set_results<color, true>(result, copy, depth, s16(best), iteration_move, t0);
        else
          reply_move<color>(copy, iteration_move);
        best_move = iteration_move;
      }
      makemove_genmaps(copy);
    }

    if (helper != 0) {
      if (async_is_stop_command_given.load()) break;
      continue;
    }
    previous_nodes = state.node_count.load();
    total_nodes.fetch_add(state.node_count.load());
    if (d == 255 || async_is_stop_command_given.load()) break;
    if (search_state.is_in_time_manage_mode.load() &&
        clock_now_ms() - search_state.start.load() > (search_state.allotted_time.load() / 4) * 3)
      break;
  }
  if (helper != 0) return best_move;

  // Every helper has stopped before the search counts as ended.
  if (workers_count() > 0) {
    async_is_stop_command_given.store(true);
    workers_wait();
    total_nodes.fetch_add(search_helper_nodes());
  }
  timecontrol_clear();
  async_is_currently_searching.store(false);
  async_is_stop_command_given.store(false);
  if (report) {
    parsing_printbestmove(result.move, result.ponder);
    return result.move;
  }
  return best_move;
}

// A helper thread's part: its own copy of the root, its own state.
void helper_search(int index, void* root) {
  this_search = &search_helper_state(index);
  transpositions_set_writer(index);
  Board copy = *static_cast<const Board*>(root);
  if (copy.to_move == WHITE)
    iterate<WHITE>(&copy, 255, false, index);
  else
    iterate<BLACK>(&copy, 255, false, index);
}

}  // namespace

uint64_t search_total_nodes() { return total_nodes.load(); }

Move search_iterative(const Board* board, uint8_t max_depth, bool report) {
  Board copy = *board;
  if (workers_count() > 0) {
    // Zeroed while the helpers sleep, so every count the main search reads is of this search.
    for (int i = 1; i <= workers_count(); i++) search_helper_state(i).node_count.store(0);
    workers_start(helper_search, const_cast<Board*>(board));
  }
  return copy.to_move == WHITE ? iterate<WHITE>(&copy, max_depth, report, 0)
                               : iterate<BLACK>(&copy, max_depth, report, 0);
}

template <unsigned color, bool always_true>
void search_set_results(SearchResult& result, Board* board, uint8_t depth, int16_t score,
                        uint16_t move, int64_t start_ms) {
  const int64_t now = clock_now_ms();
  const int64_t elapsed = now - start_ms;
  const uint64_t nodes = search_reported_nodes();
  const uint64_t nps = ((nodes | 1) / ((static_cast<uint64_t>(elapsed) & ~uint64_t{1}) | 1)) * 1000;
  // Collected whole, so the command thread's replies ("readyok") never land inside it.
  OutputText out;
  out.printf("info depth %d score cp %d nodes %llu nps %llu pv ", depth, score,
             static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(nps));
  parsing_printpv(out, board, move, depth);
  out.text("\n");
  out.write();
  result.move = move;
  result.ponder = reply_move<color>(board, move);
  result.score = score;
  result.time = elapsed;
}

template void search_set_results<WHITE, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t);
template void search_set_results<BLACK, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t);

void parsing_printpv(OutputText& out, Board* board, uint16_t move, uint8_t depth) {
  if (depth == 0) return;
  if (move == 0) {
    out.text("none");
    return;
  }
  char text[6];
  out.text(parsing_move_to_text(move, text));
  makemove_makef(board, move);
  if (const std::optional<TranspositionEntry> e = transpositions_lookup(board->key())) {
    // The walk trusts the key; a move that is not legal here would come from a collision.
    if (e->move != 0 && parsing_is_valid_move(board, e->move)) {
      out.text(" ");
      parsing_printpv(out, board, e->move, static_cast<uint8_t>(depth - 1));
    }
  }
  makemove_takebackf(board, move);
}
