// The Classic search's per-thread state.
#include "search/classic/threadstate.h"

#include <algorithm>

// Holds the Classic search's state for its threads, points each thread at the main entry to begin
// with, and empties that entry's killers.
constinit PerThread<ClassicThread> classic_threads;
thread_local constinit ClassicThread* classic_thread = &classic_threads.main();

void classic_forget() {
  ClassicThread& t = classic_threads.main();
  std::fill(std::begin(t.movepick_killer1), std::end(t.movepick_killer1), 0);
  std::fill(std::begin(t.movepick_killer2), std::end(t.movepick_killer2), 0);
}
