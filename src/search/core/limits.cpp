// The pending limits of the next search and the hand-over of a held answer.
#include "search/core/limits.h"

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
  int expected = static_cast<int>(HeldAnswer::running);
  if (!held.compare_exchange_strong(expected, static_cast<int>(HeldAnswer::waiting))) return;
  while (held.load() != static_cast<int>(HeldAnswer::none))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HeldAnswer search_answer_release() {
  return static_cast<HeldAnswer>(held.exchange(static_cast<int>(HeldAnswer::none)));
}
