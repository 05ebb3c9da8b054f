// What one running search owns: its node count, its killer moves and its clock. Gathered in one
// object so that each search thread can later have its own; the stop request that "stop" raises
// stays shared (search/async.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "search/strong_history.h"

struct SearchState {
  // Nodes of the current iteration; read by other threads for reports.
  std::atomic<uint64_t> node_count{0};
  // Two killer moves per absolute ply (the history index).
  uint16_t movepick_killer1[256] = {};
  uint16_t movepick_killer2[256] = {};
  // Clocked mode, set by the front end's time management and its timer threads.
  std::atomic<bool> is_in_time_manage_mode{false};
  std::atomic<int64_t> allotted_time{-1};  // ms, -1 when none
  std::atomic<int64_t> start{-1};          // wall clock ms, -1 when none
  // Quiet-move statistics of the Strong search, kept from one search to the next.
  StrongHistory strong_history;
};

// The one search of the engine.
extern constinit SearchState search_state;
