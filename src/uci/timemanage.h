// Clocked time allotment and the launch of background searches.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/search.h"

// The depth of a search that only "stop" or the clock ends.
constexpr uint8_t DEPTH_UNBOUNDED = 128;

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
// more than nine tenths of the clock less those margins. The short-clock answers (-1, half the
// increment) are uci_allotment's.
int64_t uci_control_allotment(const ClockInput& in, int64_t moves_to_go);

// The largest allotment `uci_allotment` can give for these inputs, over every r.
int64_t uci_allotment_upper_bound(const ClockInput& in);

// The allotment left after "ponderhit" when `pondered` ms were spent pondering: halved when
// pondering outlasted it, less half the pondering when that took more than half of it.
int64_t uci_ponderhit_allotment(int64_t allotted, int64_t pondered);

// `from` + `ms`, held to the range of int64_t.
int64_t uci_deadline_after(int64_t from, int64_t ms);

// Sleeps `ms` milliseconds (not at all when ms <= 0), then calls `callback`.
void stopwatch_sleep(int64_t ms, void (*callback)());

// Stops the search only while the clocked mode is on.
void stop_if_still_searching();

// Starts a background search of `board` under `limits` and the limiter's `plan` (the deadlines
// of this search: a search that runs keeps its own) and returns its handle. Every launch gets a
// new number.
SearchHandle uci_launch_search(const Board* board, uint8_t depth, bool report,
                               const SearchLimits& limits = SearchLimits{},
                               const LimiterPlan& plan = LimiterPlan{});

// The number of the most recent launch (0 before the first).
uint64_t uci_launch_number();
