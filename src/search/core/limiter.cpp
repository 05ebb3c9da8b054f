// The hard and soft stops of a search.
#include "search/core/limiter.h"

#include "board/clock.h"

constinit Limiter search_limiter;

namespace {

int64_t clamp64(__int128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}

}  // namespace

void limiter_begin(const LimiterPlan& plan) {
  search_limiter.deadline.store(plan.deadline);
  search_limiter.answer_deadline.store(plan.answer_deadline);
  search_limiter.timed.store(plan.watch || plan.deadline != INT64_MAX);
}

void limiter_stop_at(int64_t ms) {
  int64_t now = search_limiter.deadline.load();
  while (ms < now && !search_limiter.deadline.compare_exchange_weak(now, ms)) {
  }
}

bool limiter_deadline_passed() {
  if (!search_limiter.timed.load(std::memory_order_relaxed)) return false;
  const int64_t deadline = search_limiter.deadline.load(std::memory_order_relaxed);
  return deadline != INT64_MAX && clock_now_ms() >= deadline;
}

int64_t limiter_stability_hard_limit(const ClockInput& in, int64_t allotted) {
  if (allotted <= 0) return allotted;
  const __int128 room = (static_cast<__int128>(in.time) - in.overhead) / 5 +
                        static_cast<__int128>(in.increment) * 3 / 4;
  const __int128 twice = static_cast<__int128>(allotted) * 2;
  const __int128 hard = twice < room ? twice : room;
  return hard > allotted ? clamp64(hard) : allotted;
}

bool limiter_soft_stop_classic() {
  return search_limiter.is_in_time_manage_mode.load() &&
         clock_now_ms() - search_limiter.start.load() >
             (search_limiter.allotted_time.load() / 4) * 3;
}

bool limiter_soft_stop_stability(double changes, int stable_iterations, int score_drop) {
  if (!search_limiter.is_in_time_manage_mode.load()) return false;
  const int64_t allotted = search_limiter.allotted_time.load();
  const int64_t elapsed = clock_now_ms() - search_limiter.start.load();
  double scale = 0.7 + changes;
  if (stable_iterations >= 6) scale *= 0.7;
  if (score_drop > 25) scale *= 1.25;
  if (score_drop > 60) scale *= 1.25;
  if (scale > 2.0) scale = 2.0;
  return static_cast<double>(elapsed) > static_cast<double>(allotted) * 0.5 * scale;
}

void timecontrol_clear() {
  search_limiter.timed.store(false);
  search_limiter.deadline.store(INT64_MAX);
  search_limiter.answer_deadline.store(INT64_MAX);
  if (!search_limiter.is_in_time_manage_mode.load()) return;
  search_limiter.is_in_time_manage_mode.store(false);
  search_limiter.allotted_time.store(-1);
  search_limiter.start.store(-1);
}
