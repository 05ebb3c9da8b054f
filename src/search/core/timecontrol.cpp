// The clock state that the front end's timers and the search share.
#include "search/core/timecontrol.h"

void timecontrol_clear() {
  if (!search_state.is_in_time_manage_mode.load()) return;
  search_state.is_in_time_manage_mode.store(false);
  search_state.allotted_time.store(-1);
  search_state.start.store(-1);
}
