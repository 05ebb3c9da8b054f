// What one thread of the Strong search keeps besides the core's counts: its quiet-move
// statistics (kept from one search to the next), its network accumulators, one per ply, and
// whether it must finish the iteration it is in.
#pragma once

#include "nnue/evaluate.h"
#include "search/core/perthread.h"
#include "search/strong/history.h"

// Cache lines of its own: the search writes it at its nodes.
struct alignas(64) StrongThread {
  StrongHistory history;
  AccumulatorStack accumulators;
  // While set, the search does not stop for the stop flag or the node budget: the main search's
  // first iteration, so that its answer is always the move of a whole iteration.
  bool finish_iteration = false;
};

extern constinit PerThread<StrongThread> strong_threads;
// The state of the Strong search on this thread: the main search's, unless its root iteration
// runs a helper.
extern thread_local constinit StrongThread* strong_thread;

// Empties the main search's history, for a search that starts from nothing.
void strong_forget();
