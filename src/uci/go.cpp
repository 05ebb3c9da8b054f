// "go", "stop" and "ponderhit": the book, the search limits and the clocked mode.
#include <cstdlib>
#include <cstring>

#include "board/clock.h"
#include "board/movetext.h"
#include "board/output.h"
#include "board/require.h"
#include "book/book.h"
#include "movegen/movegen.h"
#include "search/async.h"
#include "search/searchtype.h"
#include "search/timecontrol.h"
#include "search/transpositions.h"
#include "uci/engine_state.h"
#include "uci/timemanage.h"

namespace {

constexpr uint8_t DEPTH_SHORT_CLOCK = 3;
constexpr int64_t DEFAULT_MOVETIME = 1000;
constexpr int64_t CLEAN_THRESHOLD = 251;

// The launch that ponders, so that "ponderhit" acts on nothing else.
uint64_t pondering_launch = 0;

bool begins_with_digit(const char* s) { return *s >= '0' && *s <= '9'; }

void fixed_time(int64_t ms) {
  const int64_t begin = clock_now_ms();
  currmove = uci_launch_search(curr_board, DEPTH_UNBOUNDED, true);
  uci_arm_timer(uci_deadline_after(begin, ms), search_async_stop);
}

void clocked(char** args, int n) {
  bool ponder = false;
  int64_t wtime = 0, btime = 0, winc = 0, binc = 0;
  for (int i = 0; n >= 2 && i < n - 1; i++) {
    const char* w = args[i];
    if (!strcmp(w, "ponder"))
      ponder = true;
    else if (!strcmp(w, "wtime"))
      wtime = strtol(args[i + 1], nullptr, 10);
    else if (!strcmp(w, "btime"))
      btime = strtol(args[i + 1], nullptr, 10);
    else if (!strcmp(w, "winc"))
      winc = strtol(args[i + 1], nullptr, 10);
    else if (!strcmp(w, "binc"))
      binc = strtol(args[i + 1], nullptr, 10);
  }
  const bool white = curr_board->to_move == WHITE;
  const ClockInput in{white ? wtime : btime, white ? winc : binc,
                      (curr_board->sides[0].phase + curr_board->sides[1].phase) & 255u,
                      is_ponder_enabled, configured_overhead};

  require(!is_in_time_manage_mode.load(),
          "info string - time management BUG: mode was already on.\n");

  int64_t allotted = uci_allotment(in, rand());
  if (configured_search_type == SearchType::strong) allotted = uci_strong_allotment(in, allotted);
  allotted_time.store(allotted);
  const bool short_clock = static_cast<__int128>(in.time) + in.increment < 50 || allotted <= 0;

  if (ponder) {
    if (!is_ponder_enabled) {
      currmove = search_ready_handle(MOVE_NONE);
      return;
    }
    start.store(clock_now_ms());
    if (allotted >= CLEAN_THRESHOLD) {
      transpositions_clean();
      transpositions_reset_put_counter();
    }
    currmove = uci_launch_search(curr_board, DEPTH_UNBOUNDED, true);
    pondering_launch = uci_launch_number();
    return;
  }
  if (short_clock) {
    currmove = uci_launch_search(curr_board, DEPTH_SHORT_CLOCK, true);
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
  if (allotted >= CLEAN_THRESHOLD) {
    transpositions_clean();
    transpositions_reset_put_counter();
  }
  currmove = uci_launch_search(curr_board, DEPTH_UNBOUNDED, true);
  uci_arm_timer(uci_deadline_after(begin, allotted), stop_if_still_searching);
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

  Move book = MOVE_NONE, reply = MOVE_NONE;
  if (opening_probe(curr_board, &book, &reply)) {
    currmove = search_ready_handle(book);
    parsing_printbestmove(book, reply);
    return;
  }

  char** args = tokens + 1;
  const int n = count - 1;
  if (n == 0) {
    fixed_time(DEFAULT_MOVETIME);
  } else if (!strcmp(args[0], "depth") && n == 2 && begins_with_digit(args[1])) {
    const auto depth = static_cast<uint8_t>(strtol(args[1], nullptr, 10) % 256);
    currmove = uci_launch_search(curr_board, depth, true);
  } else if (!strncmp(args[0], "infinite", 8)) {
    currmove = uci_launch_search(curr_board, DEPTH_UNBOUNDED, true);
  } else if ((!strncmp(args[0], "movetime", 8) || !strncmp(args[0], "time", 4)) && n == 2 &&
             begins_with_digit(args[1])) {
    fixed_time(strtol(args[1], nullptr, 10));
  } else {
    clocked(args, n);
  }
}

void uci_cmd_stop() { async_is_stop_command_given.store(true); }

void uci_cmd_ponderhit() {
  if (!is_ponder_enabled) return;
  // Only a pondering search that still runs turns into a clocked one; after it has ended on
  // its own the clocked mode must stay off, or nothing would ever switch it off again.
  if (!async_is_currently_searching.load() || async_is_stop_command_given.load() ||
      uci_launch_number() != pondering_launch || is_in_time_manage_mode.load())
    return;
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
  uci_arm_timer(uci_deadline_after(begin, a), stop_if_still_searching);
  if (!async_is_currently_searching.load()) {
    // The search ended meanwhile and may have missed the mode; leave no clock behind.
    timecontrol_clear();
  }
}
