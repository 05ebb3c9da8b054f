// Clock state shared by the front end's time management, its timer threads and the search. It
// belongs to the search (SearchState); these are the front end's names for it.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/core/searchstate.h"

inline std::atomic<bool>& is_in_time_manage_mode = search_state.is_in_time_manage_mode;
inline std::atomic<int64_t>& allotted_time = search_state.allotted_time;
inline std::atomic<int64_t>& start = search_state.start;

// Ends the clocked mode if it is on: the mode off, no allotment and no start time.
void timecontrol_clear();
