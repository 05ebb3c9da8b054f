// When a search stops. The hard stop ends it at once: "stop" (the stop flag), the node budget
// (search/core/searchstate.h) or the deadline, which the main search looks at every
// LIMITER_POLL_NODES nodes while its search is timed. The soft stop is asked between iterations,
// whether to begin another: Classic's rule (three quarters of the allotment) and the Strong
// search's stability rule are its two policies. All times are milliseconds of board/clock.h's
// monotonic clock. The searcher (search/core/searcher.h) owns the one limiter.
#pragma once

#include <atomic>
#include <cstdint>

// The clock inputs of one allotment: the mover's time and increment, the sum of both sides'
// phase counters, the Ponder option and the Move Overhead option.
struct ClockInput {
  int64_t time;
  int64_t increment;
  unsigned phase;
  bool ponder_enabled;
  int64_t overhead;
};

// The stops a "go" sets for its search before it starts.
struct LimiterPlan {
  int64_t deadline = INT64_MAX;         // the search stops then
  int64_t answer_deadline = INT64_MAX;  // a held answer is released then
  bool watch = false;                   // a deadline may come while it runs ("ponderhit")
  void stop_at(int64_t ms) { deadline = ms < deadline ? ms : deadline; }
};

// How often a timed main search reads the clock: well under a millisecond of either search.
constexpr uint64_t LIMITER_POLL_NODES = 1024;

class Limiter {
 public:
  // The plan of the next search, before it starts (no search runs).
  void begin(const LimiterPlan& plan);
  // A deadline for the running search (the earlier one holds); it must have been started timed.
  void stop_at(int64_t ms);
  // The search is timed: its main search reads the clock.
  bool timed() const { return timed_.load(std::memory_order_relaxed); }
  // The hard stop by the clock: the search is timed and its deadline has come.
  bool deadline_passed() const;
  int64_t deadline() const { return deadline_.load(); }
  int64_t answer_deadline() const { return answer_deadline_.load(); }

  // The soft stops, between iterations, false outside the clocked mode. Classic: more than three
  // quarters of the allotment have passed. Stability: the elapsed time is past half the
  // allotment scaled by 0.7 plus the best move's changes (halved each iteration, one added for
  // each change), shrunk by 0.7 after six iterations with the same move, grown by 1.25 for a
  // score that fell by more than 25 and again by more than 60, the scale never past 2.
  bool soft_stop_classic() const;
  bool soft_stop_stability(double changes, int stable_iterations, int score_drop) const;

  // The end of a search's stops: no deadline, and the clocked mode off if it is on (no
  // allotment and no start time).
  void clear();

  // The clocked mode: on while a clocked search runs; its allotment (the hard limit of its
  // search) and its start, -1 when none. Set by the front end.
  std::atomic<bool> is_in_time_manage_mode{false};
  std::atomic<int64_t> allotted_time{-1};
  std::atomic<int64_t> start{-1};

 private:
  std::atomic<int64_t> deadline_{INT64_MAX};
  std::atomic<int64_t> answer_deadline_{INT64_MAX};
  std::atomic<bool> timed_{false};
};

// The Strong search's hard limit for an allotment `allotted` > 0: up to twice it, as long as
// that stays within a fifth of the clock and three quarters of the increment; never less than
// `allotted`. The Strong search itself ends most moves well before it.
int64_t limiter_stability_hard_limit(const ClockInput& in, int64_t allotted);
