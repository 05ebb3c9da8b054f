// The pending limits of the next search and the hand-over of a held answer.
#include "search/limits.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

SearchLimits pending;

// HeldAnswer as a number: the search moves running to waiting; a release moves either to none.
std::atomic<int> held{static_cast<int>(HeldAnswer::none)};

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

void search_answer_wait() {
  int expected = static_cast<int>(HeldAnswer::running);
  if (!held.compare_exchange_strong(expected, static_cast<int>(HeldAnswer::waiting))) return;
  while (held.load() != static_cast<int>(HeldAnswer::none))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HeldAnswer search_answer_release() {
  return static_cast<HeldAnswer>(held.exchange(static_cast<int>(HeldAnswer::none)));
}
