// When a search stops. The hard stop ends it at once: "stop" (the stop flag), the node budget
// (search/core/searchstate.h) or the deadline, which the main search looks at every
// LIMITER_POLL_NODES nodes while its search is timed. The soft stop is asked between iterations,
// whether to begin another: Classic's rule (three quarters of the allotment) and the Strong
// search's stability rule are its two policies. All times are milliseconds of board/clock.h's
// monotonic clock.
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

// The stops a "go" sets for its search before it starts: handed over while no search runs.
struct LimiterPlan {
  int64_t deadline = INT64_MAX;         // the search stops then
  int64_t answer_deadline = INT64_MAX;  // a held answer is released then
  bool watch = false;                   // a deadline may come while it runs ("ponderhit")
  void stop_at(int64_t ms) { deadline = ms < deadline ? ms : deadline; }
};

struct Limiter {
  // The clocked mode: on while a clocked search runs; its allotment (the hard limit of its
  // search) and its start, -1 when none.
  std::atomic<bool> is_in_time_manage_mode{false};
  std::atomic<int64_t> allotted_time{-1};
  std::atomic<int64_t> start{-1};
  std::atomic<int64_t> deadline{INT64_MAX};
  std::atomic<int64_t> answer_deadline{INT64_MAX};
  // The main search looks at the deadline.
  std::atomic<bool> timed{false};
};

extern constinit Limiter search_limiter;

// How often a timed main search reads the clock: about a millisecond of the slower search.
constexpr uint64_t LIMITER_POLL_NODES = 1024;

// The plan of the next search, before it starts (no search runs).
void limiter_begin(const LimiterPlan& plan);
// A deadline for the running search (the earlier one holds): it must have been started timed.
void limiter_stop_at(int64_t ms);
// The hard stop by the clock: the search is timed and its deadline has come.
bool limiter_deadline_passed();

// The Strong search's hard limit for an allotment `allotted` > 0: up to twice it, as long as
// that stays within a fifth of the clock and three quarters of the increment; never less than
// `allotted`. The Strong search itself ends most moves well before it.
int64_t limiter_stability_hard_limit(const ClockInput& in, int64_t allotted);

// The soft stops, between iterations, false outside the clocked mode. Classic: more than three
// quarters of the allotment have passed. Stability: the elapsed time is past half the allotment
// scaled by the best move's changes (halved each iteration, one for each change), shrunk by
// 0.7 after six iterations with the same move, grown by 1.25 for a score that fell by more than
// 25 and again by more than 60, and never scaled past 2.
bool limiter_soft_stop_classic();
bool limiter_soft_stop_stability(double changes, int stable_iterations, int score_drop);

// The end of a search's stops: no deadline, and the clocked mode off if it is on (no allotment
// and no start time).
void timecontrol_clear();

// The front end's names for the clocked mode.
inline std::atomic<bool>& is_in_time_manage_mode = search_limiter.is_in_time_manage_mode;
inline std::atomic<int64_t>& allotted_time = search_limiter.allotted_time;
inline std::atomic<int64_t>& start = search_limiter.start;
