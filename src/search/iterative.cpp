// Iterative deepening at the root, with the UCI progress lines and the final best move.
#include "search/iterative.h"

#include <atomic>
#include <cstdio>

#include "board/castling.h"
#include "board/clock.h"
#include "board/movetext.h"
#include "movegen/makemove.h"
#include "movegen/maps.h"
#include "movegen/movegen.h"
#include "search/async.h"
#include "search/movepick.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/transpositions.h"

namespace {

constexpr int16_t INFINITE = 12345;
constexpr int16_t ROOT_MATED = -10000;
constexpr int16_t NO_SCORE = -32768;
constexpr uint8_t QUIESCENCE_PLIES = 9;
constexpr int TT_MOVE_BONUS = 2000;
constexpr uint64_t CURRMOVE_NODES = 2500000;

std::atomic<uint64_t> total_nodes{0};

inline int16_t s16(int v) { return static_cast<int16_t>(v); }
inline int16_t entry_score(uint32_t entry) { return static_cast<int16_t>(entry >> 16); }

void print_move_or_none(Move move) {
  if (move == 0)
    std::printf("none");
  else
    parsing_printmove(move);
}

// The table move of the position after `move`, refreshing that entry; 0 without a hit.
template <unsigned color>
Move reply_move(Board* board, Move move) {
  if (move == 0) return 0;
  makemove_make<color>(board, move);
  const TranspositionEntry* e = transpositions_lookup(board->key());
  const Move reply = e ? e->move : 0;
  makemove_takeback<color ^ 1>(board, move);
  makemove_genmaps(board);
  return reply;
}

bool list_holds(const uint32_t* list, unsigned n, Move move) {
  for (unsigned i = 0; i < n; i++)
    if (static_cast<Move>(list[i]) == move) return true;
  return false;
}

// Usable table answer for the whole root at `depth`, or NO_SCORE.
int16_t root_table_value(const TranspositionEntry* e, uint8_t depth) {
  if (e->depth < depth) return NO_SCORE;
  if (e->flag == exact && e->score != NO_SCORE) return e->score;
  if (e->flag == lower_bound && e->score >= INFINITE) return INFINITE;
  if (e->flag == upper_bound && e->score <= -INFINITE) return -INFINITE;
  return NO_SCORE;
}

template <unsigned color>
Move iterate(Board* copy, uint8_t max_depth, bool report) {
  constexpr unsigned them = color ^ 1;
  // Reports made without a timed iteration count from the start of the whole search.
  const int64_t search_start = clock_now_ms();
  SearchResult result;
  Move best_move = 0;

  node_count.store(1);
  uint32_t root[MAX_MOVES];
  const unsigned n = movegen_generate<color, true>(copy, root);
  const bool check = in_check(*copy);
  const int16_t no_move_score = check ? ROOT_MATED : 0;

  // Depth 1: the capture search orders the root.
  if (n > 0) {
    int best = NO_SCORE;
    for (unsigned i = 0; i < n; i++) {
      const Move move = static_cast<Move>(root[i]);
      makemove_make<color>(copy, move);
      const int s = -quiesce<them>(copy, QUIESCENCE_PLIES, -INFINITE, INFINITE);
      makemove_takeback<them>(copy, move);
      root[i] = move | (static_cast<uint32_t>(static_cast<uint16_t>(s)) << 16);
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
  total_nodes.fetch_add(node_count.load());

  uint64_t previous_nodes = 0;
  for (int d = 2; d <= max_depth; d++) {
    const uint8_t depth = static_cast<uint8_t>(d);
    node_count.store(1);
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
        tt_move = e->move;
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
        work[i] = root[i];
        if (tt_move != 0 && static_cast<Move>(root[i]) == tt_move)
          work[i] =
              tt_move |
              (static_cast<uint32_t>(static_cast<uint16_t>(entry_score(root[i]) + TT_MOVE_BONUS))
               << 16);
      }

      Move move = static_cast<Move>(movepick_next(work, 0, n));
      makemove_make<color>(copy, move);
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
          flockfile(stdout);
          std::printf("info depth %hhu currmove ", depth);
          print_move_or_none(move);
          std::printf(" currmovenumber %d\n", static_cast<int>(k + 1));
          std::fflush(stdout);
          funlockfile(stdout);
        }
        int s;
        if (check) {
          makemove_make<color>(copy, move);
          s = -search_node<them, true>(copy, depth - 1, s16(-best - 1), s16(-best));
          if (s > best) {
            makemove_genmaps(copy);
            s = -search_node<them, true>(copy, depth - 1, -INFINITE, s16(-best));
          }
          makemove_takeback<them>(copy, move);
        } else {
          const unsigned mover = copy->piece_on[move_from(move)];
          const bool to_was_empty = castling_target_free(*copy, color, move);
          makemove_make<color>(copy, move);
          const int r = search_is_reducible<color>(copy, move, to_was_empty, mover) ? 1 : 0;
          s = -search_node<them, true>(copy, static_cast<uint8_t>(depth - 1 - r), s16(-best - 1),
                                       s16(-best));
          if (s > best) {
            makemove_genmaps(copy);
            s = -search_node<them, true>(copy, depth - 1, -INFINITE, s16(-best));
          }
          makemove_takeback<them>(copy, move);
        }
        if (s > best) {
          best = s;
          iteration_move = move;
        }
      }

      // A stop raised during the last root move leaves a half-searched score: thrown away too.
      if (!stopped && !async_is_stop_command_given.load()) {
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

    previous_nodes = node_count.load();
    total_nodes.fetch_add(previous_nodes);
    if (d == 255 || async_is_stop_command_given.load()) break;
    if (is_in_time_manage_mode.load() &&
        clock_now_ms() - start.load() > (allotted_time.load() / 4) * 3)
      break;
  }

  if (is_in_time_manage_mode.load()) {
    is_in_time_manage_mode.store(false);
    allotted_time.store(-1);
    start.store(-1);
  }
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
  const uint64_t nodes = node_count.load();
  const uint64_t nps = ((nodes | 1) / ((static_cast<uint64_t>(elapsed) & ~uint64_t{1}) | 1)) * 1000;
  // The line is written in pieces; holding the stream keeps the command thread's replies
  // ("readyok") from landing inside it.
  flockfile(stdout);
  std::printf("info depth %d score cp %d nodes %llu nps %llu", depth, score,
              static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(nps));
  std::printf(" pv ");
  parsing_printpv(board, move, depth);
  std::printf("\n");
  std::fflush(stdout);
  funlockfile(stdout);
  result.move = move;
  result.ponder = reply_move<color>(board, move);
  result.score = score;
  result.time = elapsed;
}

template void search_set_results<WHITE, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t);
template void search_set_results<BLACK, true>(SearchResult&, Board*, uint8_t, int16_t, uint16_t,
                                              int64_t);

void parsing_printpv(Board* board, uint16_t move, uint8_t depth) {
  if (depth == 0) return;
  if (move == 0) {
    std::printf("none");
    return;
  }
  parsing_printmove(move);
  makemove_makef(board, move);
  if (const TranspositionEntry* e = transpositions_lookup(board->key())) {
    // The walk trusts the key; a move that is not legal here would come from a collision.
    if (e->move != 0 && parsing_is_valid_move(board, e->move)) {
      std::printf(" ");
      parsing_printpv(board, e->move, static_cast<uint8_t>(depth - 1));
    }
  }
  makemove_takebackf(board, move);
}
