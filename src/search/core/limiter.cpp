// The hard and soft stops of a search.
#include "search/core/limiter.h"

#include "board/clock.h"

void Limiter::begin(const LimiterPlan& plan) {
  deadline_.store(plan.deadline);
  answer_deadline_.store(plan.answer_deadline);
  // With watch set, the search polls the clock even without a deadline, so stop_at can still end
  // it midway.
  timed_.store(plan.watch || plan.deadline != INT64_MAX);
}

void Limiter::stop_at(int64_t ms) {
  int64_t now = deadline_.load();
  // A failed exchange reloads now, so a concurrent earlier deadline ends the loop instead of being
  // overwritten.
  while (ms < now && !deadline_.compare_exchange_weak(now, ms)) {
  }
}

bool Limiter::deadline_passed() const {
  if (!timed()) return false;
  const int64_t at = deadline_.load(std::memory_order_relaxed);
  return at != INT64_MAX && clock_now_ms() >= at;
}

bool Limiter::soft_stop_classic() const {
  // The division truncates first: an allotment of 1003 ms gives 250 * 3 = 750, which the elapsed
  // time must exceed.
  return is_in_time_manage_mode.load() &&
         clock_now_ms() - start.load() > (allotted_time.load() / 4) * 3;
}

bool Limiter::soft_stop_stability(double changes, int stable_iterations, int score_drop) const {
  if (!is_in_time_manage_mode.load()) return false;
  const int64_t allotted = allotted_time.load();
  const int64_t elapsed = clock_now_ms() - start.load();
  double scale = 0.7 + changes;
  if (stable_iterations >= 6) scale *= 0.7;
  if (score_drop > 25) scale *= 1.25;
  if (score_drop > 60) scale *= 1.25;
  // The cap keeps the threshold within the allotment: at 1000 ms, changes of 1 and a drop of 70
  // give 2.66, cut to 2.0, so 1000 ms; a steady move with no changes gives 0.49, so 245 ms.
  if (scale > 2.0) scale = 2.0;
  return static_cast<double>(elapsed) > static_cast<double>(allotted) * 0.5 * scale;
}

void Limiter::clear() {
  timed_.store(false);
  deadline_.store(INT64_MAX);
  answer_deadline_.store(INT64_MAX);
  if (!is_in_time_manage_mode.load()) return;
  is_in_time_manage_mode.store(false);
  allotted_time.store(-1);
  start.store(-1);
}

int64_t limiter_stability_hard_limit(const ClockInput& in, int64_t allotted) {
  if (allotted <= 0) return allotted;
  // The wide type keeps extreme clock values from overflowing. With 10000 ms left, increment 1000,
  // no overhead and 2000 allotted, room is 2750, below twice 4000, so 2750 is returned.
  const __int128 room = (static_cast<__int128>(in.time) - in.overhead) / 5 +
                        static_cast<__int128>(in.increment) * 3 / 4;
  const __int128 twice = static_cast<__int128>(allotted) * 2;
  const __int128 hard = twice < room ? twice : room;
  return hard > allotted ? clamp64(hard) : allotted;
}
