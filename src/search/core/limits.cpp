// The pending limits of the next search and the hand-over of a held answer.
#include "search/core/limits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "board/clock.h"
#include "search/core/searcher.h"

namespace {

SearchLimits pending;

// HeldAnswer as a number: the search moves running to waiting; a release, or the limiter's
// answer deadline, moves either to none.
std::atomic<int> held{static_cast<int>(HeldAnswer::none)};
// The waiting search sleeps on these. Never destroyed: a fatal exit may come while it waits.
std::mutex& held_mutex = *new std::mutex;
std::condition_variable& held_released = *new std::condition_variable;

}  // namespace

void search_limits_set(const SearchLimits& limits) {
  pending = limits;
  held.store(static_cast<int>(limits.hold_answer ? HeldAnswer::running : HeldAnswer::none));
}

SearchLimits search_limits_take() {
  const SearchLimits taken = pending;
  pending = SearchLimits{};
  return taken;
}

unsigned search_keep_listed(uint32_t* root, unsigned n, const SearchLimits& limits) {
  if (limits.root_count == 0) return n;
  unsigned kept = 0;
  for (unsigned i = 0; i < n; i++)
    for (unsigned j = 0; j < limits.root_count; j++)
      if (static_cast<Move>(root[i]) == limits.root_moves[j]) {
        root[kept++] = root[i];
        break;
      }
  return kept;
}

void search_answer_wait() {
  std::unique_lock<std::mutex> lock(held_mutex);
  int expected = static_cast<int>(HeldAnswer::running);
  if (!held.compare_exchange_strong(expected, static_cast<int>(HeldAnswer::waiting))) return;
  constexpr int64_t LONGEST_WAIT = 3600 * 1000;
  while (held.load() != static_cast<int>(HeldAnswer::none)) {
    const int64_t at = search_limiter.answer_deadline();
    const int64_t left = at == INT64_MAX ? LONGEST_WAIT : at - clock_now_ms();
    if (left <= 0) {
      held.store(static_cast<int>(HeldAnswer::none));
      return;
    }
    held_released.wait_for(lock, std::chrono::milliseconds(std::min(left, LONGEST_WAIT)));
  }
}

void search_answer_lower_limit_stop() {
  std::lock_guard<std::mutex> lock(held_mutex);
  if (held.load() == static_cast<int>(HeldAnswer::running))
    async_is_stop_command_given.store(false);
}

HeldAnswer search_answer_release() {
  int was;
  {
    std::lock_guard<std::mutex> lock(held_mutex);
    was = held.exchange(static_cast<int>(HeldAnswer::none));
  }
  held_released.notify_all();
  return static_cast<HeldAnswer>(was);
}
