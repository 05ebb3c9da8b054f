// What one running search owns: its node count, its killer moves and its clock. Gathered in one
// object so that each search thread can later have its own; the stop request that "stop" raises
// stays shared (below).
#pragma once

#include <atomic>
#include <cstdint>

struct SearchState {
  // Nodes of the current iteration; read by other threads for reports.
  std::atomic<uint64_t> node_count{0};
  // Nodes of this search's finished iterations: with node_count the search's running total.
  uint64_t nodes_before = 0;
  // The node count at which the current iteration stops: what the node budget leaves it.
  uint64_t node_limit = UINT64_MAX;
  // The deepest ply from the root the search has reached, and the root's history index.
  uint8_t seldepth = 0;
  uint8_t root_index = 0;
  int64_t search_start = 0;  // wall clock ms
  // Two killer moves per absolute ply (the history index).
  uint16_t movepick_killer1[256] = {};
  uint16_t movepick_killer2[256] = {};
  // Clocked mode, set by the front end's time management and its timer threads.
  std::atomic<bool> is_in_time_manage_mode{false};
  std::atomic<int64_t> allotted_time{-1};  // ms, -1 when none
  std::atomic<int64_t> start{-1};          // wall clock ms, -1 when none
};

// The one search of the engine.
extern constinit SearchState search_state;

// Shared by every search: a search runs, and "stop" (or a limit) asked it to end.
extern std::atomic<bool> async_is_currently_searching;
extern std::atomic<bool> async_is_stop_command_given;
