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
#include "search/search.h"
#include "uci/front_end.h"
#include "uci/timemanage.h"

namespace {

constexpr uint8_t DEPTH_SHORT_CLOCK = 3;
constexpr int64_t DEFAULT_MOVETIME = 1000;
constexpr int64_t CLEAN_THRESHOLD = 251;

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
void read_searchmoves(const Engine& engine, GoLine& g, char** args, int& i, int n) {
  SearchLimits& l = g.limits;
  while (i + 1 < n && !is_keyword(args[i + 1])) {
    const char* text = args[++i];
    const Move move = looks_like_move(text) ? parsing_move_from_uci(text) : MOVE_NONE;
    if (move == MOVE_NONE || !parsing_is_valid_move(&engine.curr_board, move)) {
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
// "ponder" anywhere on the line, the last word too, makes a pondering search. A first word that
// begins with "infinite", and "movetime" or "time" as the first of a line's only two words, are
// read as those words.
GoLine read_go(const Engine& engine, char** args, int n) {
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
      read_searchmoves(engine, g, args, i, n);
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
void limit_strength(Engine& engine, GoLine& g) {
  if (!engine.options.limit_strength) return;
  const LevelPlan plan = level_plan(engine.options.elo);
  g.limits.nodes = std::min(g.limits.nodes, plan.nodes);
  g.limits.level_lines = plan.lines;
  g.limits.level_temperature = plan.temperature;
  g.limits.level_random = engine.searcher.next_level_random();
}

// A level's small budget is soon spent: its answer is held, as a player would take the time,
// until the deadline that plan_level_answer sets or "stop" releases it. Only a search that
// nothing else holds (infinite or pondering) is held so.
void hold_level_answer(const Engine& engine, GoLine& g) {
  if (engine.options.limit_strength && !g.limits.hold_answer)
    g.limits.hold_answer = g.level_hold = true;
}

// A held level answer is released `ms` after `begin`.
void plan_level_answer(const GoLine& g, int64_t begin, int64_t ms, LimiterPlan& plan) {
  if (g.level_hold) plan.answer_deadline = uci_deadline_after(begin, ms);
}

// `plan` holds what the clock adds (nothing without one).
void launch(Engine& engine, const GoLine& g, uint8_t depth, LimiterPlan plan = LimiterPlan{}) {
  const int64_t begin = clock_now_ms();
  plan_movetime(g, begin, plan);
  plan_level_answer(g, begin, g.movetime, plan);
  engine.currmove = uci_launch_search(&engine.curr_board, depth, true, g.limits, plan);
  if (g.ponder) engine.pondering_launch = uci_launch_number();
}

void clean_table_for(Engine& engine, int64_t allotted) {
  if (allotted >= CLEAN_THRESHOLD) engine.searcher.clean_table_slice();
}

// The clock of the side to move, with every other limit of the line on top.
void clocked(Engine& engine, GoLine& g, uint8_t depth) {
  const Board& board = engine.curr_board;
  const bool white = board.to_move == WHITE;
  const ClockInput in{white ? g.wtime : g.btime, white ? g.winc : g.binc,
                      (board.sides[0].phase + board.sides[1].phase) & 255u,
                      engine.options.is_ponder_enabled, engine.options.configured_overhead};

  require(!engine.searcher.clocked(), "info string - time management BUG: mode was already on.\n");

  const int r = allotment_random.next();
  int64_t allotted =
      g.movestogo > 0 ? uci_control_allotment(in, g.movestogo) : uci_allotment(in, r);
  allotted = search_clock_hard_limit(engine.options.configured_search_type, in, allotted);
  engine.searcher.set_allotted(allotted);
  const bool short_clock = static_cast<__int128>(in.time) + in.increment < 50 || allotted <= 0;

  if (g.ponder) {
    engine.searcher.set_clock_start(clock_now_ms());
    clean_table_for(engine, allotted);
    engine.pondering_clocked = true;
    // "ponderhit" may put it on the clock.
    LimiterPlan plan;
    plan.watch = true;
    launch(engine, g, depth, plan);
    return;
  }
  if (short_clock) {
    launch(engine, g, std::min(depth, DEPTH_SHORT_CLOCK));
    return;
  }
  const Move only = getOnlyLegalMove(&engine.curr_board);
  if (only != MOVE_NONE) {
    parsing_printbestmove(only, MOVE_NONE);
    engine.currmove = engine.searcher.ready(only);
    return;
  }
  const int64_t begin = clock_now_ms();
  engine.searcher.start_clock(begin);
  clean_table_for(engine, allotted);
  hold_level_answer(engine, g);
  LimiterPlan plan;
  plan.stop_at(uci_deadline_after(begin, allotted));
  plan_movetime(g, begin, plan);
  plan_level_answer(g, begin, g.has_movetime ? std::min(g.movetime, allotted / 2) : allotted / 2,
                    plan);
  engine.currmove = uci_launch_search(&engine.curr_board, depth, true, g.limits, plan);
}

}  // namespace

void uci_cmd_go(Engine& engine, char** tokens, int count) {
  if (engine.searcher.searching() && !engine.searcher.stopping()) {
    output_printf("info string go ignored: search running\n");
    return;
  }
  engine.searcher.stop_and_wait();
  // No search runs now, so a clocked mode still on is stale: a "ponderhit" that raced with the
  // end of its search. Left on, it would cut the next search short (or trip the check below).
  engine.searcher.clear_clock();

  // The book reads the game's length from history_index, which wraps: a game of a full ring
  // or more is past the book whatever the index says.
  Move book = MOVE_NONE, reply = MOVE_NONE;
  if (engine.curr_plies < HISTORY_SIZE && opening_probe(&engine.curr_board, &book, &reply)) {
    engine.currmove = engine.searcher.ready(book);
    parsing_printbestmove(book, reply);
    return;
  }

  GoLine g = read_go(engine, tokens + 1, count - 1);
  // Infinite and pondering searches answer only after "stop" (or "ponderhit").
  g.limits.hold_answer = g.infinite || g.ponder;
  engine.pondering_clocked = false;
  limit_strength(engine, g);
  const uint8_t depth = g.has_depth ? g.depth : DEPTH_UNBOUNDED;
  const bool only_moves = !g.ponder && !g.infinite && !g.clock && !g.limit;
  if (count == 1 || (only_moves && g.searchmoves)) {
    g.has_movetime = true;
    g.movetime = DEFAULT_MOVETIME;
    hold_level_answer(engine, g);
    launch(engine, g, depth);
  } else if (!g.infinite && (g.clock || !g.limit)) {
    // With no limit at all the line reads as an empty clock.
    clocked(engine, g, depth);
  } else {
    // A movetime alone is a time to take; with a depth, nodes or mate the search is the user's.
    if (g.has_movetime && !g.has_depth && !g.has_nodes && g.limits.mate == 0)
      hold_level_answer(engine, g);
    launch(engine, g, depth);
  }
}

void uci_cmd_stop(Engine& engine) { engine.searcher.stop(); }

void uci_cmd_ponderhit(Engine& engine) {
  EngineSearcher& searcher = engine.searcher;
  // Only the pondering search, while it still runs, ends its pondering.
  if (uci_launch_number() != engine.pondering_launch || !searcher.searching()) return;
  // A search that is done answers now; one that goes on runs under the clock from here.
  if (searcher.ponderhit() != HeldAnswer::running || !engine.pondering_clocked) return;
  // After it has ended on its own the clocked mode must stay off, or nothing would ever switch
  // it off again.
  if (searcher.stopping() || searcher.clocked()) return;
  const int64_t began = searcher.clock_start();
  const int64_t now = clock_now_ms();
  if (getOnlyLegalMove(&engine.curr_board) != MOVE_NONE || searcher.allotted() <= 0) {
    searcher.raise_stop();
    return;
  }
  const int64_t a = uci_ponderhit_allotment(searcher.allotted(), now - began);
  searcher.set_allotted(a);
  const int64_t begin = clock_now_ms();
  searcher.start_clock(begin);
  searcher.stop_at(uci_deadline_after(begin, a));
  if (!searcher.searching()) {
    // The search ended meanwhile and may have missed the mode; leave no clock behind.
    searcher.clear_clock();
  }
}
