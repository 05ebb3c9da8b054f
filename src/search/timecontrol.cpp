// The clock state that the front end's timers and the search share.
#include "search/timecontrol.h"

std::atomic<bool> is_in_time_manage_mode{false};
std::atomic<int64_t> allotted_time{-1};
std::atomic<int64_t> start{-1};

void timecontrol_clear() {
  if (!is_in_time_manage_mode.load()) return;
  is_in_time_manage_mode.store(false);
  allotted_time.store(-1);
  start.store(-1);
}
