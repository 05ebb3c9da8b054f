#include "search/core/searchstate.h"

#include <algorithm>
#include <memory>
#include <new>

#include "search/core/limits.h"
#include "search/core/transpositions.h"
#include "threads/pool.h"

constinit SearchState search_state;

thread_local constinit SearchState* this_search = &search_state;

namespace {

// Index 0 unused; written only between searches, before the pool's threads are woken.
std::unique_ptr<SearchState[]> helper_states;
int helper_count = 0;
// Helper nodes when the main search's current iteration began.
std::atomic<uint64_t> iteration_base{0};

}  // namespace

bool search_states_resize(int threads) {
  const int helpers = threads - 1;
  if (helpers == helper_count) return true;
  // The pool goes first, so no thread is left with a state that is being freed.
  pool_resize_helpers(0);
  helper_states.reset();
  helper_count = 0;
  transpositions_set_writers(1);
  if (helpers <= 0) return true;
  helper_states.reset(new (std::nothrow) SearchState[static_cast<size_t>(helpers) + 1]);
  if (!helper_states) return false;
  const bool made = pool_resize_helpers(helpers);
  helper_count = pool_helpers();
  transpositions_set_writers(helper_count + 1);
  return made;
}

int search_thread_count() { return helper_count + 1; }

SearchState& search_helper_state(int index) { return helper_states[static_cast<size_t>(index)]; }

uint64_t search_helper_nodes() {
  uint64_t sum = 0;
  for (int i = 1; i <= helper_count; i++)
    sum += helper_states[static_cast<size_t>(i)].node_count.load(std::memory_order_relaxed);
  return sum;
}

void search_begin_iteration() {
  search_state.node_count.store(1);
  // The search set the iteration's budget limit just before; a timed search reads the clock
  // sooner.
  if (search_limiter.timed())
    search_state.node_limit = std::min(search_state.node_limit, LIMITER_POLL_NODES);
  if (helper_count > 0) iteration_base.store(search_helper_nodes());
}

uint64_t search_reported_nodes() {
  const uint64_t own = search_state.node_count.load();
  if (helper_count == 0) return own;
  // Read on another thread, the helpers' counts may lag the base the search took.
  const uint64_t now = search_helper_nodes(), base = iteration_base.load();
  return own + (now > base ? now - base : 0);
}

bool search_node_budget_recheck() {
  // Only a search with a budget or a clock comes here: the main one and, with a budget, its
  // helpers.
  SearchState& s = *this_search;
  const uint64_t own = s.node_count.load(std::memory_order_relaxed);
  // Only the main search reads the clock; its stop flag stops the helpers.
  const bool polls = &s == &search_state && search_limiter.timed();
  if (polls && search_limiter.deadline_passed()) {
    async_is_stop_command_given.store(true);
    return true;
  }
  uint64_t limit = UINT64_MAX;
  if (s.node_budget != UINT64_MAX) {
    const uint64_t all = search_state.nodes_before.load(std::memory_order_relaxed) +
                         search_state.node_count.load(std::memory_order_relaxed) +
                         search_helper_nodes();
    if (all >= s.node_budget) {
      async_is_stop_command_given.store(true);
      return true;
    }
    limit = own + search_node_share(s.node_budget - all);
  }
  s.node_limit = polls ? std::min(limit, own + LIMITER_POLL_NODES) : limit;
  return false;
}

void search_helpers_prepare(uint64_t nodes) {
  // The main search's counts of the last search must not reach a helper's budget check before
  // the main search has begun this one.
  search_state.nodes_before.store(0);
  search_state.node_count.store(0);
  for (int i = 1; i <= helper_count; i++) {
    SearchState& h = helper_states[static_cast<size_t>(i)];
    h.node_count.store(0);
    h.node_budget = nodes;
    h.node_limit = nodes == UINT64_MAX ? UINT64_MAX : search_node_share(nodes);
  }
}

uint64_t search_node_share(uint64_t left) {
  // Alone, the search may use all that is left; threads look again at a fraction of their share,
  // so that together they stop close to the budget.
  const uint64_t threads = static_cast<uint64_t>(helper_count + 1);
  return threads == 1 ? left : std::max<uint64_t>(1, left / (2 * threads));
}

uint64_t search_nodes() {
  return search_state.nodes_before + search_state.node_count.load() + search_helper_nodes();
}

uint64_t search_iteration_node_limit(const SearchLimits& limits) {
  if (limits.nodes == UINT64_MAX) return UINT64_MAX;
  // With helpers, the main search's share: it counts theirs when it has used it.
  const uint64_t done = search_state.nodes_before + search_helper_nodes();
  return limits.nodes > done ? search_node_share(limits.nodes - done) : 0;
}
