// What one running search thread owns: its node count and its killer moves; the main search's
// also holds the clock. The stop request that "stop" raises stays shared (search/async.h), and
// so does the transposition table.
#pragma once

#include <atomic>
#include <cstdint>

// A cache line of its own: each thread writes its count at every node.
struct alignas(64) SearchState {
  // Nodes of the current iteration (the main search) or of the whole search (a helper); read
  // by other threads for reports.
  std::atomic<uint64_t> node_count{0};
  // Two killer moves per absolute ply (the history index).
  uint16_t movepick_killer1[256] = {};
  uint16_t movepick_killer2[256] = {};
  // Clocked mode, set by the front end's time management and its timer threads.
  std::atomic<bool> is_in_time_manage_mode{false};
  std::atomic<int64_t> allotted_time{-1};  // ms, -1 when none
  std::atomic<int64_t> start{-1};          // wall clock ms, -1 when none
};

// The main search: the one that reports, on whichever thread runs it.
extern constinit SearchState search_state;

// The state the search on this thread counts and orders with: the main search's, unless this is
// a helper thread, which points it at its own.
extern thread_local constinit SearchState* this_search;

// Search threads, the main one included (1..256): sizes the helper pool and makes one state per
// helper. Only between searches. Returns false when the threads could not be had.
bool search_set_threads(int threads);
int search_thread_count();
// The state of helper `index` (1..search_thread_count() - 1).
SearchState& search_helper_state(int index);

// Node counts for reports and "info": the main search's current iteration plus what the helpers
// searched since it began. With no helpers, the main count alone.
void search_begin_iteration();
uint64_t search_reported_nodes();
// Nodes of every helper since the search began (their counts are zeroed at its start).
uint64_t search_helper_nodes();
