// Clocked time allotment, timer threads and the launch of background searches.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/core/async.h"
#include "search/core/limits.h"

// The clock inputs of one allotment: the mover's time and increment, the sum of both sides'
// phase counters, the Ponder option and the Move Overhead option.
// The depth of a search that only "stop" or a timer ends.
constexpr uint8_t DEPTH_UNBOUNDED = 128;

struct ClockInput {
  int64_t time;
  int64_t increment;
  unsigned phase;
  bool ponder_enabled;
  int64_t overhead;
};

// Milliseconds granted to a clocked search: -1 when the clock holds less than 50 ms, half the
// increment when the clock holds no more than two increments, otherwise the mover's share
// varied by (20 - r % 40) hundredths; `r` is the next number of an AllotmentRandom (never
// negative).
int64_t uci_allotment(const ClockInput& in, int r);

// The numbers that vary clocked allotments: the sequence of the C library's rand() (glibc's
// additive feedback generator) from `seed`, 1 being the sequence of a program that never calls
// srand. Owned by its user, so that nothing else that draws numbers moves it.
class AllotmentRandom {
 public:
  explicit AllotmentRandom(uint32_t seed = 1);
  int next();  // 0..2^31-1

 private:
  static constexpr int DEGREE = 31, SEPARATION = 3;
  uint32_t state_[DEGREE];
  int front_ = SEPARATION, rear_ = 0;
};

// Milliseconds granted with `moves_to_go` (at least 1) moves left to the next time control:
// the clock and the increments that come before the control, less Move Overhead and 10 ms for
// each of those moves, shared out evenly with up to a quarter more for early moves, and never
// more than nine tenths of the clock less those margins. The short-clock answers (-1, half the increment) are
// uci_allotment's.
int64_t uci_control_allotment(const ClockInput& in, int64_t moves_to_go);

// The largest allotment `uci_allotment` can give for these inputs, over every r.
int64_t uci_allotment_upper_bound(const ClockInput& in);

// The Strong search's hard limit for an allotment `allotted` > 0: up to twice it, as long as
// that stays within a fifth of the clock and three quarters of the increment; never less than
// `allotted`. The Strong search itself ends most moves well before it.
int64_t uci_strong_allotment(const ClockInput& in, int64_t allotted);

// The allotment left after "ponderhit" when `pondered` ms were spent pondering: halved when
// pondering outlasted it, less half the pondering when that took more than half of it.
int64_t uci_ponderhit_allotment(int64_t allotted, int64_t pondered);

// `from` + `ms`, held to the range of int64_t.
int64_t uci_deadline_after(int64_t from, int64_t ms);

// Sleeps `ms` milliseconds (not at all when ms <= 0), then calls `callback`.
void stopwatch_sleep(int64_t ms, void (*callback)());

// Timer callback: stops the search only while the clocked mode is on.
void stop_if_still_searching();

// Starts a background search of `board` under `limits` and returns its handle. Every launch
// gets a new number; a timer armed for it acts only if that search is still the running one.
SearchHandle uci_launch_search(const Board* board, uint8_t depth, bool report,
                               const SearchLimits& limits = SearchLimits{});

// The number of the most recent launch (0 before the first).
uint64_t uci_launch_number();

// Arms a detached timer that calls `callback` at the wall-clock time `deadline_ms`, but only
// while the search of the most recent launch still runs; the next launch ends it early. Arm it
// after the launch: the launch clears the stop flag, so a deadline already passed still ends
// the search at once.
void uci_arm_timer(int64_t deadline_ms, void (*callback)());
