// Clock state shared by the front end's time management, its timer threads and the search.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<bool> is_in_time_manage_mode;
extern std::atomic<int64_t> allotted_time;  // ms, -1 when none
extern std::atomic<int64_t> start;          // wall clock ms, -1 when none

// Ends the clocked mode if it is on: the mode off, no allotment and no start time.
void timecontrol_clear();
