// Clocked time allotment and the launch of background searches.
#include "uci/timemanage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

#include "board/clock.h"
#include "search/search.h"

namespace {

// Number of the most recent launch (the command thread's).
uint64_t launch_number = 0;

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

}  // namespace

AllotmentRandom::AllotmentRandom(uint32_t seed) {
  int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
  state_[0] = static_cast<uint32_t>(word);
  for (int i = 1; i < DEGREE; i++) {
    // 16807 * word modulo 2^31 - 1, without overflow.
    const int64_t hi = word / 127773, lo = word % 127773;
    word = static_cast<int32_t>(16807 * lo - 2836 * hi);
    if (word < 0) word += 2147483647;
    state_[i] = static_cast<uint32_t>(word);
  }
  for (int i = 0; i < 10 * DEGREE; i++) next();
}

int AllotmentRandom::next() {
  state_[front_] += state_[rear_];
  const int result = static_cast<int>(state_[front_] >> 1);
  front_ = front_ + 1 == DEGREE ? 0 : front_ + 1;
  rear_ = rear_ + 1 == DEGREE ? 0 : rear_ + 1;
  return result;
}

int64_t uci_deadline_after(int64_t from, int64_t ms) {
  return clamp64(static_cast<__int128>(from) + ms);
}

int64_t uci_allotment(const ClockInput& in, int r) {
  if (static_cast<__int128>(in.time) + in.increment < 50) return -1;
  if (static_cast<__int128>(in.time) <= static_cast<__int128>(in.increment) * 2)
    return in.increment / 2;
  const __int128 b = base_share(in);
  return clamp64(b + (b / 100) * (20 - r % 40));
}

int64_t uci_control_allotment(const ClockInput& in, int64_t moves_to_go) {
  if (static_cast<__int128>(in.time) + in.increment < 50) return -1;
  if (static_cast<__int128>(in.time) <= static_cast<__int128>(in.increment) * 2)
    return in.increment / 2;
  const __int128 m = moves_to_go < 1 ? 1 : moves_to_go;
  const __int128 margins = (static_cast<__int128>(in.overhead) + 10) * m;
  const __int128 usable = in.time + static_cast<__int128>(in.increment) * (m - 1) - margins;
  // The share grows from 1 at the last move towards 5/4 for many moves left.
  const __int128 share = usable * (4 * (m + 9) + (m - 1)) / (4 * (m + 9) * m);
  // The last moves keep a tenth of the clock against a search that overruns its allotment.
  const __int128 cap = (in.time - margins) * 9 / 10;
  return clamp64(std::min(share, cap));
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

SearchHandle uci_launch_search(const Board* board, uint8_t depth, bool report,
                               const SearchLimits& limits, const LimiterPlan& plan) {
  launch_number++;
  return searcher.start(board, depth, report, limits, plan);
}

uint64_t uci_launch_number() { return launch_number; }
