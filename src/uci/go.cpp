// "go", "stop" and "ponderhit": the book, the search limits and the clocked mode.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/clock.h"
#include "board/movetext.h"
#include "board/output.h"
#include "board/require.h"
#include "book/book.h"
#include "movegen/movegen.h"
#include "search/core/level.h"
#include "search/core/searcher.h"
#include "search/core/transpositions.h"
#include "search/search.h"
#include "uci/engine_state.h"
#include "uci/timemanage.h"

namespace {

constexpr uint8_t DEPTH_SHORT_CLOCK = 3;
constexpr int64_t DEFAULT_MOVETIME = 1000;
constexpr int64_t CLEAN_THRESHOLD = 251;

// The launch that ponders, so that "ponderhit" acts on nothing else, and whether its line runs
// on a clock that "ponderhit" starts.
uint64_t pondering_launch = 0;
bool pondering_clocked = false;

// One draw for each clocked "go".
AllotmentRandom allotment_random;

// What a "go" line asks for.
struct GoLine {
  bool ponder = false;
  bool infinite = false;
  bool clock = false;  // a clock word was read
  bool limit = false;  // depth, nodes, mate or movetime was read
  bool searchmoves = false;
  int64_t wtime = 0, btime = 0, winc = 0, binc = 0, movestogo = 0;
  bool has_depth = false;
  uint8_t depth = 0;
  bool has_movetime = false;
  bool has_nodes = false;
  int64_t movetime = 0;
  SearchLimits limits;
  bool level_hold = false;  // the answer waits for the level's time (hold_level_answer)
};

bool begins_with_digit(const char* s) { return *s >= '0' && *s <= '9'; }

constexpr const char* KEYWORDS[] = {"searchmoves", "ponder", "wtime",     "btime",
                                    "winc",        "binc",   "movestogo", "depth",
                                    "nodes",       "mate",   "movetime",  "infinite"};

bool is_keyword(const char* word) {
  for (const char* k : KEYWORDS)
    if (!strcmp(word, k)) return true;
  return false;
}

// Two squares and maybe a promotion letter (either case): text that the move reader takes.
bool looks_like_move(const char* t) {
  const auto square = [](const char* q) {
    return q[0] >= 'a' && q[0] <= 'h' && q[1] >= '1' && q[1] <= '8';
  };
  const size_t length = strlen(t);
  if (length != 4 && length != 5) return false;
  return square(t) && square(t + 2) && (length == 4 || strchr("qrbnQRBN", t[4]) != nullptr);
}

// The move texts after "searchmoves", up to the next keyword, as root moves; a text that is no
// legal move here is reported and skipped, and a repeated one counts once.
void read_searchmoves(GoLine& g, char** args, int& i, int n) {
  SearchLimits& l = g.limits;
  while (i + 1 < n && !is_keyword(args[i + 1])) {
    const char* text = args[++i];
    const Move move = looks_like_move(text) ? parsing_move_from_uci(text) : MOVE_NONE;
    if (move == MOVE_NONE || !parsing_is_valid_move(curr_board, move)) {
      // The text may be as long as the line, more than an OutputText holds.
      output_printf("info string searchmoves: illegal move %s skipped\n", text);
      continue;
    }
    if (std::find(l.root_moves, l.root_moves + l.root_count, move) == l.root_moves + l.root_count)
      l.root_moves[l.root_count++] = move;
  }
}

// Reads the words in any order. The clock values are read as the standard conversion reads
// them; depth, nodes, mate, movetime and movestogo only with a value that begins with a digit.
// "ponder" anywhere on the line, the last word too, makes a pondering search. As before, a first
// word beginning with "infinite", or "movetime" or "time" as the whole line's first of two words,
// is read as such.
GoLine read_go(char** args, int n) {
  GoLine g;
  for (int i = 0; i < n; i++) {
    const char* w = args[i];
    const bool has_value = i + 1 < n;
    const char* v = has_value ? args[i + 1] : "";
    const bool number = has_value && begins_with_digit(v);
    if (i == 0 && !strncmp(w, "infinite", 8)) {
      g.infinite = true;
    } else if (i == 0 && n == 2 && (!strncmp(w, "movetime", 8) || !strncmp(w, "time", 4)) &&
               number) {
      g.has_movetime = g.limit = true;
      g.movetime = strtol(v, nullptr, 10);
      i++;
    } else if (!strcmp(w, "searchmoves")) {
      g.searchmoves = true;
      read_searchmoves(g, args, i, n);
    } else if (!strcmp(w, "ponder")) {
      g.ponder = true;
    } else if (!strcmp(w, "infinite")) {
      g.infinite = true;
    } else if (!strcmp(w, "wtime") || !strcmp(w, "btime") || !strcmp(w, "winc") ||
               !strcmp(w, "binc")) {
      if (!has_value) continue;
      const int64_t value = strtol(v, nullptr, 10);
      (w[0] == 'w' ? (w[1] == 't' ? g.wtime : g.winc) : (w[1] == 't' ? g.btime : g.binc)) = value;
      g.clock = true;
      i++;
    } else if (!number) {
      // A keyword without its number is passed over, as any unknown word.
    } else if (!strcmp(w, "movestogo")) {
      g.movestogo = strtol(v, nullptr, 10);
      g.clock = true;
      i++;
    } else if (!strcmp(w, "depth")) {
      g.depth = static_cast<uint8_t>(strtol(v, nullptr, 10) % 256);
      g.has_depth = g.limit = true;
      i++;
    } else if (!strcmp(w, "nodes")) {
      g.limits.nodes = strtoull(v, nullptr, 10);
      g.limit = g.has_nodes = true;
      i++;
    } else if (!strcmp(w, "mate")) {
      const long moves = strtol(v, nullptr, 10);
      g.limits.mate = moves > 1000 ? 1000 : static_cast<int>(moves);
      g.limit = true;
      i++;
    } else if (!strcmp(w, "movetime")) {
      g.movetime = strtol(v, nullptr, 10);
      g.has_movetime = g.limit = true;
      i++;
    }
  }
  return g;
}

void plan_movetime(const GoLine& g, int64_t begin, LimiterPlan& plan) {
  if (g.has_movetime) plan.stop_at(uci_deadline_after(begin, g.movetime));
}

// With the strength limited: the level's node budget (a smaller "nodes" wins), its lines and
// this move's draw from the game's generator.
void limit_strength(GoLine& g) {
  if (!level_limit_strength) return;
  const LevelPlan plan = level_plan(level_elo);
  g.limits.nodes = std::min(g.limits.nodes, plan.nodes);
  g.limits.level_lines = plan.lines;
  g.limits.level_temperature = plan.temperature;
  g.limits.level_random = level_next_random();
}

// A level's small budget is soon spent: its answer is held, as a player would take the time,
// until the deadline that plan_level_answer sets or "stop" releases it. Only a search that
// nothing else holds (infinite or pondering) is held so.
void hold_level_answer(GoLine& g) {
  if (level_limit_strength && !g.limits.hold_answer) g.limits.hold_answer = g.level_hold = true;
}

// A held level answer is released `ms` after `begin`.
void plan_level_answer(const GoLine& g, int64_t begin, int64_t ms, LimiterPlan& plan) {
  if (g.level_hold) plan.answer_deadline = uci_deadline_after(begin, ms);
}

// `plan` holds what the clock adds (nothing without one).
void launch(const GoLine& g, uint8_t depth, LimiterPlan plan = LimiterPlan{}) {
  const int64_t begin = clock_now_ms();
  plan_movetime(g, begin, plan);
  plan_level_answer(g, begin, g.movetime, plan);
  currmove = uci_launch_search(curr_board, depth, true, g.limits, plan);
  if (g.ponder) pondering_launch = uci_launch_number();
}

void clean_table_for(int64_t allotted) {
  if (allotted >= CLEAN_THRESHOLD) transpositions_clean_slice();
}

// The clock of the side to move, with every other limit of the line on top.
void clocked(GoLine& g, uint8_t depth) {
  const bool white = curr_board->to_move == WHITE;
  const ClockInput in{white ? g.wtime : g.btime, white ? g.winc : g.binc,
                      (curr_board->sides[0].phase + curr_board->sides[1].phase) & 255u,
                      is_ponder_enabled, configured_overhead};

  require(!is_in_time_manage_mode.load(),
          "info string - time management BUG: mode was already on.\n");

  const int r = allotment_random.next();
  int64_t allotted =
      g.movestogo > 0 ? uci_control_allotment(in, g.movestogo) : uci_allotment(in, r);
  allotted = search_clock_hard_limit(configured_search_type, in, allotted);
  allotted_time.store(allotted);
  const bool short_clock = static_cast<__int128>(in.time) + in.increment < 50 || allotted <= 0;

  if (g.ponder) {
    start.store(clock_now_ms());
    clean_table_for(allotted);
    pondering_clocked = true;
    // "ponderhit" may put it on the clock.
    LimiterPlan plan;
    plan.watch = true;
    launch(g, depth, plan);
    return;
  }
  if (short_clock) {
    launch(g, std::min(depth, DEPTH_SHORT_CLOCK));
    return;
  }
  const Move only = getOnlyLegalMove(curr_board);
  if (only != MOVE_NONE) {
    parsing_printbestmove(only, MOVE_NONE);
    currmove = search_ready_handle(only);
    return;
  }
  is_in_time_manage_mode.store(true);
  const int64_t begin = clock_now_ms();
  start.store(begin);
  clean_table_for(allotted);
  hold_level_answer(g);
  LimiterPlan plan;
  plan.stop_at(uci_deadline_after(begin, allotted));
  plan_movetime(g, begin, plan);
  plan_level_answer(g, begin, g.has_movetime ? std::min(g.movetime, allotted / 2) : allotted / 2,
                    plan);
  currmove = uci_launch_search(curr_board, depth, true, g.limits, plan);
}

}  // namespace

void uci_cmd_go(char** tokens, int count) {
  if (async_is_currently_searching.load() && !async_is_stop_command_given.load()) {
    output_printf("info string go ignored: search running\n");
    return;
  }
  uci_stop_search_and_wait();
  // No search runs now, so a clocked mode still on is stale: a "ponderhit" that raced with the
  // end of its search. Left on, it would cut the next search short (or trip the check below).
  timecontrol_clear();

  // The book reads the game's length from history_index, which wraps: a game of a full ring
  // or more is past the book whatever the index says.
  Move book = MOVE_NONE, reply = MOVE_NONE;
  if (curr_plies < HISTORY_SIZE && opening_probe(curr_board, &book, &reply)) {
    currmove = search_ready_handle(book);
    parsing_printbestmove(book, reply);
    return;
  }

  GoLine g = read_go(tokens + 1, count - 1);
  // Infinite and pondering searches answer only after "stop" (or "ponderhit").
  g.limits.hold_answer = g.infinite || g.ponder;
  pondering_clocked = false;
  limit_strength(g);
  const uint8_t depth = g.has_depth ? g.depth : DEPTH_UNBOUNDED;
  const bool only_moves = !g.ponder && !g.infinite && !g.clock && !g.limit;
  if (count == 1 || (only_moves && g.searchmoves)) {
    g.has_movetime = true;
    g.movetime = DEFAULT_MOVETIME;
    hold_level_answer(g);
    launch(g, depth);
  } else if (!g.infinite && (g.clock || !g.limit)) {
    // With no limit at all the line reads as an empty clock, as it always has.
    clocked(g, depth);
  } else {
    // A movetime alone is a time to take; with a depth, nodes or mate the search is the user's.
    if (g.has_movetime && !g.has_depth && !g.has_nodes && g.limits.mate == 0) hold_level_answer(g);
    launch(g, depth);
  }
}

void uci_cmd_stop() { searcher.stop(); }

void uci_cmd_ponderhit() {
  // Only the pondering search, while it still runs, ends its pondering.
  if (uci_launch_number() != pondering_launch || !async_is_currently_searching.load()) return;
  // A search that is done answers now; one that goes on runs under the clock from here.
  if (searcher.ponderhit() != HeldAnswer::running || !pondering_clocked) return;
  // After it has ended on its own the clocked mode must stay off, or nothing would ever switch
  // it off again.
  if (async_is_stop_command_given.load() || is_in_time_manage_mode.load()) return;
  const int64_t began = start.load();
  const int64_t now = clock_now_ms();
  if (getOnlyLegalMove(curr_board) != MOVE_NONE || allotted_time.load() <= 0) {
    async_is_stop_command_given.store(true);
    return;
  }
  const int64_t a = uci_ponderhit_allotment(allotted_time.load(), now - began);
  allotted_time.store(a);
  is_in_time_manage_mode.store(true);
  const int64_t begin = clock_now_ms();
  start.store(begin);
  search_limiter.stop_at(uci_deadline_after(begin, a));
  if (!async_is_currently_searching.load()) {
    // The search ended meanwhile and may have missed the mode; leave no clock behind.
    timecontrol_clear();
  }
}
