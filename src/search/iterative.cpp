// Iterative deepening at the root, with the UCI progress lines and the final best move.
#include "search/iterative.h"

#include <atomic>

#include "board/clock.h"
#include "board/movetext.h"
#include "board/output.h"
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

// Root moves are announced with "currmove" only when the iteration before took more nodes than
// this, so quick iterations print none.
constexpr uint64_t CURRMOVE_NODES = 2500000;

// Grows by each iteration's count as the iteration ends, and by what search_add_total_nodes
// brings; no search here resets it.
std::atomic<uint64_t> total_nodes{0};

// The table move of the position after `move`, refreshing that entry; 0 without a hit.
template <unsigned color>
Move reply_move(Board* board, Move move) {
  // Move 0 stands for "no move" (a root that is mate or stalemate) and must not be made on the
  // board.
  if (move == 0) return 0;
  makemove_make<color>(board, move);
  const TranspositionEntry* e = transpositions_lookup(board->key());
  const Move reply = e ? e->move : 0;
  makemove_takeback<color ^ 1>(board, move);
  makemove_genmaps(board);
  return reply;
}

// The list words carry a score beside the move; the cast drops it, so only the moves are compared.
bool list_holds(const uint32_t* list, unsigned n, Move move) {
  for (unsigned i = 0; i < n; i++)
    if (static_cast<Move>(list[i]) == move) return true;
  return false;
}

// Usable table answer for the whole root at `depth`, or NO_SCORE.
int16_t root_table_value(const TranspositionEntry* e, uint8_t depth) {
  // The root is searched with a full window, so a bound settles it only at the very end of the
  // range. At depth 8, an exact 30 from depth 9 is an answer; a lower bound of 30 is not, as the
  // true score may be higher.
  if (e->depth < depth) return NO_SCORE;
  if (e->flag == exact && e->score != NO_SCORE) return e->score;
  if (e->flag == lower_bound && e->score >= INFINITE) return INFINITE;
  if (e->flag == upper_bound && e->score <= -INFINITE) return -INFINITE;
  return NO_SCORE;
}

// Runs depth 1 by captures alone, then deepens until max_depth, a stop or the clock ends it. An
// iteration changes the answer only when it finishes, so a stop falls back on the last whole one.
template <unsigned color>
Move iterate(Board* copy, uint8_t max_depth, bool report) {
  constexpr unsigned them = color ^ 1;
  // Reports made without a timed iteration count from the start of the whole search.
  const int64_t search_start = clock_now_ms();
  SearchResult result;
  Move best_move = 0;

  search_state.node_count.store(1);
  uint32_t root[MAX_MOVES];
  const unsigned n = movegen_generate<color, true>(copy, root);
  const bool check = in_check(*copy);
  // Used only when the root has no moves: in check that is checkmate, otherwise stalemate, worth
  // 0.
  const int16_t no_move_score = check ? MATED : 0;

  // Depth 1: the capture search orders the root.
  if (n > 0) {
    // This pass ignores max_depth and the stop flag, so later iterations have a result to fall
    // back on.
    int best = NO_SCORE;
    for (unsigned i = 0; i < n; i++) {
      const Move move = static_cast<Move>(root[i]);
      makemove_make<color>(copy, move);
      const int s = -quiesce<them>(copy, QUIESCENCE_PLIES, -INFINITE, INFINITE);
      makemove_takeback<them>(copy, move);
      // These scores stay in the root list and are the base order of every later iteration.
      root[i] = with_score(move, s);
      if (s > best) {
        best = s;
        best_move = move;
      }
    }
    makemove_genmaps(copy);
    // Without a report, reply_move is called for its side effect alone: it refreshes the reply's
    // table entry, as search_set_results does in the other branch.
    if (report)
      search_set_results<color, true>(result, copy, 1, s16(best), best_move, search_start);
    else
      reply_move<color>(copy, best_move);
  } else if (report) {
    search_set_results<color, true>(result, copy, 1, no_move_score, 0, search_start);
  }
  makemove_genmaps(copy);
  total_nodes.fetch_add(search_state.node_count.load());

  uint64_t previous_nodes = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never pass a max_depth of
  // 255.
  for (int d = 2; d <= max_depth; d++) {
    const uint8_t depth = static_cast<uint8_t>(d);
    // Nodes and time restart here, so a searched depth's info line covers that iteration alone.
    search_state.node_count.store(1);
    const int64_t t0 = clock_now_ms();
    bool finished = false;

    if (n == 0) {
      if (report)
        search_set_results<color, true>(result, copy, depth, no_move_score, 0, search_start);
      finished = true;
    }

    Move tt_move = 0;
    if (!finished) {
      if (const TranspositionEntry* e = transpositions_lookup(copy->key())) {
        // Kept even when the score below is unusable, since the move still leads the order.
        tt_move = e->move;
        // An entry holds nothing of the game's history, so near a fifty-move or repetition draw
        // its score is passed over and the root is searched.
        const int16_t value = root_table_value(e, depth);
        // A table move that is not a root move can only come from a key collision.
        if (value != NO_SCORE && copy->halfmove_clock < 100 && !search_is_repetition(copy) &&
            list_holds(root, n, tt_move)) {
          if (report)
            search_set_results<color, true>(result, copy, depth, value, tt_move, t0);
          else
            reply_move<color>(copy, tt_move);
          best_move = tt_move;
          finished = true;
        }
      }
    }

    if (!finished) {
      copy->root_color = color;
      uint32_t work[MAX_MOVES];
      for (unsigned i = 0; i < n; i++) {
        // Ordering works on a fresh copy, so the table move's bonus does not carry over into the
        // next depth.
        work[i] = root[i];
        if (tt_move != 0 && static_cast<Move>(root[i]) == tt_move)
          work[i] = with_score(tt_move, entry_score(root[i]) + TT_MOVE_BONUS);
      }

      Move move = static_cast<Move>(movepick_next(work, 0, n));
      makemove_make<color>(copy, move);
      // The full window gives the first move a true score, which the remaining moves then have to
      // beat.
      int best = -search_node<them, false>(copy, depth - 1, -INFINITE, INFINITE);
      makemove_takeback<them>(copy, move);
      Move iteration_move = move;
      bool stopped = false;

      for (unsigned k = 1; k < n; k++) {
        if (async_is_stop_command_given.load()) {
          stopped = true;
          break;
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

      // A stop raised during the last root move leaves a half-searched score: thrown away too.
      if (!stopped && !async_is_stop_command_given.load()) {
        // Gives the next iteration its first move. An entry stored at depth 7 is too shallow to
        // answer depth 8 by itself, so that depth is still searched.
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

    previous_nodes = search_state.node_count.load();
    total_nodes.fetch_add(previous_nodes);
    if (d == 255 || async_is_stop_command_given.load()) break;
    // A new iteration starts only while at most three quarters of the time is used: with 1000 ms
    // allotted, none starts after 750 ms.
    if (search_state.is_in_time_manage_mode.load() &&
        clock_now_ms() - search_state.start.load() > (search_state.allotted_time.load() / 4) * 3)
      break;
  }

  // The clock and both flags are reset before "bestmove" is printed, so a command sent in reply to
  // it does not meet the state of the finished search.
  timecontrol_clear();
  async_is_currently_searching.store(false);
  async_is_stop_command_given.store(false);
  if (report) {
    parsing_printbestmove(result.move, result.ponder);
    return result.move;
  }
  return best_move;
}

}  // namespace

uint64_t search_total_nodes() { return total_nodes.load(); }

void search_add_total_nodes(uint64_t nodes) { total_nodes.fetch_add(nodes); }

// Moves are made and taken back on a copy, which leaves the caller's board alone.
Move search_iterative(const Board* board, uint8_t max_depth, bool report) {
  Board copy = *board;
  return copy.to_move == WHITE ? iterate<WHITE>(&copy, max_depth, report)
                               : iterate<BLACK>(&copy, max_depth, report);
}

template <unsigned color, bool always_true>
void search_set_results(SearchResult& result, Board* board, uint8_t depth, int16_t score,
                        uint16_t move, int64_t start_ms) {
  const int64_t now = clock_now_ms();
  const int64_t elapsed = now - start_ms;
  const uint64_t nodes = search_state.node_count.load();
  // Setting the lowest bit keeps the divisor from being 0. The division comes first, so the result
  // is in whole thousands: 50000 nodes in 20 ms give 50001 / 21 = 2381, shown as 2381000.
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

// The template's body is in this file, so callers elsewhere link to these two instances.
template void search_set_results<WHITE, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t);
template void search_set_results<BLACK, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t);

void parsing_printpv(OutputText& out, Board* board, uint16_t move, uint8_t depth) {
  // The depth bounds the recursion, which could otherwise circle forever through table moves that
  // repeat a position.
  if (depth == 0) return;
  if (move == 0) {
    out.text("none");
    return;
  }
  // Room for the longest move text, such as "e7e8q", and its terminating zero.
  char text[6];
  out.text(parsing_move_to_text(move, text));
  makemove_makef(board, move);
  if (const TranspositionEntry* e = transpositions_lookup(board->key())) {
    // The walk trusts the key; a move that is not legal here would come from a collision.
    if (e->move != 0 && parsing_is_valid_move(board, e->move)) {
      out.text(" ");
      parsing_printpv(out, board, e->move, static_cast<uint8_t>(depth - 1));
    }
  }
  // Each level takes back its own move after the deeper ones, so the board returns to where the
  // walk began.
  makemove_takebackf(board, move);
}
