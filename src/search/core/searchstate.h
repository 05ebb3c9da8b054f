// What one running search thread owns, whichever search it runs: its node count and its deepest
// ply. Each search keeps the rest of its per-thread state in its own room
// (search/core/perthread.h). The stop flag and the clock are the searcher's
// (search/core/searcher.h), shared by every thread, and so is the transposition table.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/core/searcher.h"

// A cache line of its own: each thread writes its count at every node.
struct alignas(64) SearchState {
  // Nodes of the current iteration (the main search) or of the whole search (a helper); read
  // by other threads for reports.
  std::atomic<uint64_t> node_count{0};
  // Nodes of this search's finished iterations: with node_count the search's running total.
  std::atomic<uint64_t> nodes_before{0};
  // The node count at which the current iteration looks at the budget and the clock again: what
  // the budget leaves it (its share, with helpers), and on a timed main search at most
  // LIMITER_POLL_NODES on. UINT64_MAX with neither.
  uint64_t node_limit = UINT64_MAX;
  // Nodes the whole search may use, every iteration and thread (the main search's only).
  uint64_t node_budget = UINT64_MAX;
  // The deepest ply from the root the search has reached.
  uint8_t seldepth = 0;
  int64_t search_start = 0;  // clock ms (board/clock.h)
};

// The main search: the one that reports, on whichever thread runs it.
extern constinit SearchState search_state;

// The state the search on this thread counts with: the main search's, unless this is a helper
// thread, which points it at its own.
extern thread_local constinit SearchState* this_search;

// One more node of the search on this thread. Only this thread writes its counter, so a plain
// load and store suffice.
inline void search_count_node() {
  std::atomic<uint64_t>& count = this_search->node_count;
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// A node `ply` plies from the root: the deepest ply, for the reports.
inline void search_note_ply(unsigned ply) {
  SearchState& state = *this_search;
  if (ply > state.seldepth) state.seldepth = static_cast<uint8_t>(ply);
}

// Search threads, the main one included (1..256): sizes the helper pool and makes one core
// state per helper (search_set_threads, search/core/searchtype.h, sizes the searches' own states
// with it). Only between searches. Returns false when the threads could not be had.
bool search_states_resize(int threads);
int search_thread_count();
// The state of helper `index` (1..search_thread_count() - 1).
SearchState& search_helper_state(int index);

// Node counts for reports and "info": the main search's current iteration plus what the helpers
// searched since it began. With no helpers, the main count alone.
void search_begin_iteration();
uint64_t search_reported_nodes();
// Nodes of every helper since the search began (their counts are zeroed at its start).
uint64_t search_helper_nodes();
// The running total of this search's nodes: the main search's finished iterations and its
// current one, and the helpers'.
uint64_t search_nodes();

// The hard stop by nodes and by the clock, looked at again when the iteration's node limit is
// reached: true (and the stop flag raised) when the search and its helpers have used up the
// budget, or when the main search of a timed search finds its deadline passed; otherwise the
// limit moves on by the thread's share of what is left, and on a timed main search by
// LIMITER_POLL_NODES at most.
bool search_node_budget_recheck();
// Before the helpers are started on a search with a budget of `nodes` (UINT64_MAX for none):
// zeroed while they sleep, so every count the main search reads is of this search; with a
// budget each helper looks at it too, at its share.
void search_helpers_prepare(uint64_t nodes);
// What the node budget of `limits` leaves the main search's next iteration.
struct SearchLimits;
uint64_t search_iteration_node_limit(const SearchLimits& limits);
// What a thread may search before it looks at the budget again, with `left` nodes left of it.
uint64_t search_node_share(uint64_t left);

// The search's node budget is spent, or its deadline has come: raises the stop flag, as a node
// limit ends the search. Without a budget or a clock (and on helper threads without a budget) the
// iteration's limit is UINT64_MAX, so the first test never fires; reaching it, the main search
// reads the clock and counts the helpers' nodes too, and goes on with what is left of the budget.
inline bool search_node_budget_spent() {
  const SearchState& state = *this_search;
  if (state.node_count.load(std::memory_order_relaxed) < state.node_limit) [[likely]]
    return false;
  return search_node_budget_recheck();
}
