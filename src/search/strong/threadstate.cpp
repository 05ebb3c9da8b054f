// The Strong search's per-thread state.
#include "search/strong/threadstate.h"

constinit PerThread<StrongThread> strong_threads;
thread_local constinit StrongThread* strong_thread = &strong_threads.main();

// Leaves the main search's accumulators and the states of other threads as they are.
void strong_forget() { strong_history_clear(strong_threads.main().history); }
