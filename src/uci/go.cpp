// "go", "stop" and "ponderhit": the book, the search limits, the clock and the timers.
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "board/clock.h"
#include "board/movetext.h"
#include "board/require.h"
#include "book/book.h"
#include "movegen/movegen.h"
#include "search/async.h"
#include "search/timecontrol.h"
#include "search/transpositions.h"
#include "uci/frontend.h"
#include "uci/timemanage.h"

namespace {

constexpr uint8_t DEPTH_UNBOUNDED = 128;
constexpr uint8_t DEPTH_SHORT_CLOCK = 3;
constexpr int64_t DEFAULT_MOVETIME = 1000;
constexpr int64_t CLEAN_THRESHOLD = 251;

// Number of the most recent launch; timers compare it with the launch they were armed for.
std::atomic<uint64_t> launch_number{0};
// Timers wait on this, so that a new launch ends the timers of the searches before it instead of
// leaving one sleeping thread behind per search. Never destroyed: detached timers may still wait
// on them while the process exits, and destroying a waited-on condition blocks.
std::mutex& timer_mutex = *new std::mutex;
std::condition_variable& timer_wake = *new std::condition_variable;
// Whether the latest search ends by a limit of its own (a depth below the unbounded one or a
// timer) rather than only by "stop". Command thread only.
bool search_has_limit = false;
// The launch that ponders, so that "ponderhit" acts on nothing else.
uint64_t pondering_launch = 0;

int64_t clamp64(__int128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}

int64_t deadline_after(int64_t from, int64_t ms) {
  return clamp64(static_cast<__int128>(from) + ms);
}

bool begins_with_digit(const char* s) { return *s >= '0' && *s <= '9'; }

void fixed_time(int64_t ms) {
  const int64_t begin = clock_now_ms();
  currmove = uci_launch_search(curr_board, DEPTH_UNBOUNDED, true);
  uci_arm_timer(deadline_after(begin, ms), search_async_stop);
}

// The factor's divisor as the game phase and the increment set it.
int64_t divisor(const ClockInput& in) {
  int64_t d = in.phase > 18 ? 50 : in.phase > 6 ? 40 : 30;
  if (in.increment > 50) d -= 5;
  if (in.increment > 250) d -= 5;
  if (in.ponder_enabled) d -= 10;
  return d;
}

// The share before the random variation: increment plus a slice of the clock, less overheads.
__int128 base_share(const ClockInput& in) {
  return static_cast<__int128>(in.increment) + in.time / divisor(in) - in.overhead - 10;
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

  const int64_t allotted = uci_allotment(in, rand());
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
    pondering_launch = launch_number.load();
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
  uci_arm_timer(deadline_after(begin, allotted), stop_if_still_searching);
}

}  // namespace

int64_t uci_allotment(const ClockInput& in, int r) {
  if (static_cast<__int128>(in.time) + in.increment < 50) return -1;
  if (static_cast<__int128>(in.time) <= static_cast<__int128>(in.increment) * 2)
    return in.increment / 2;
  const __int128 b = base_share(in);
  return clamp64(b + (b / 100) * (20 - r % 40));
}

int64_t uci_ponderhit_allotment(int64_t allotted, int64_t pondered) {
  if (pondered > allotted) return allotted / 2;
  if (allotted < clamp64(static_cast<__int128>(pondered) * 2)) return allotted - pondered / 2;
  return allotted;
}

int64_t uci_allotment_upper_bound(const ClockInput& in) {
  int64_t best = INT64_MIN;
  for (int r = 0; r < 40; r++) {
    const int64_t a = uci_allotment(in, r);
    if (a > best) best = a;
  }
  return best;
}

void stopwatch_sleep(int64_t ms, void (*callback)()) {
  if (ms > 0) {
    constexpr int64_t SATURATION = INT64_MAX / 1000000;
    const auto ns =
        ms >= SATURATION ? std::chrono::nanoseconds::max() : std::chrono::nanoseconds(ms * 1000000);
    std::this_thread::sleep_for(ns);
  }
  callback();
}

void stop_if_still_searching() {
  if (is_in_time_manage_mode.load()) async_is_stop_command_given.store(true);
}

SearchHandle uci_launch_search(const Board* board, uint8_t depth, bool report) {
  {
    std::lock_guard<std::mutex> lock(timer_mutex);
    launch_number.fetch_add(1);
  }
  // Timers of earlier searches have nothing left to stop: wake them so that they end.
  timer_wake.notify_all();
  search_has_limit = depth < DEPTH_UNBOUNDED;
  return search_async_depth(board, depth, report);
}

bool uci_search_has_limit() { return search_has_limit; }

void uci_arm_timer(int64_t deadline_ms, void (*callback)()) {
  const uint64_t armed_for = launch_number.load();
  search_has_limit = true;
  std::thread([deadline_ms, armed_for, callback] {
    constexpr int64_t LONGEST_WAIT = 3600 * 1000;
    std::unique_lock<std::mutex> lock(timer_mutex);
    for (;;) {
      // A timer whose search has been followed by another must not cut that one short.
      if (launch_number.load() != armed_for) return;
      const int64_t left = clamp64(static_cast<__int128>(deadline_ms) - clock_now_ms());
      if (left <= 0) break;
      timer_wake.wait_for(lock, std::chrono::milliseconds(std::min(left, LONGEST_WAIT)));
    }
    lock.unlock();
    if (launch_number.load() == armed_for && async_is_currently_searching.load()) callback();
  }).detach();
}

void uci_cmd_go(char** tokens, int count) {
  if (async_is_currently_searching.load() && !async_is_stop_command_given.load()) {
    printf("info string go ignored: search running\n");
    fflush(stdout);
    return;
  }
  uci_stop_search_and_wait();
  // No search runs now, so a clocked mode still on is stale: a "ponderhit" that raced with the
  // end of its search. Left on, it would cut the next search short (or trip the check below).
  if (is_in_time_manage_mode.load()) {
    is_in_time_manage_mode.store(false);
    allotted_time.store(-1);
    start.store(-1);
  }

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
      launch_number.load() != pondering_launch || is_in_time_manage_mode.load())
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
  uci_arm_timer(deadline_after(begin, a), stop_if_still_searching);
  if (!async_is_currently_searching.load()) {
    // The search ended meanwhile and may have missed the mode; leave no clock behind.
    is_in_time_manage_mode.store(false);
    allotted_time.store(-1);
    start.store(-1);
  }
}
