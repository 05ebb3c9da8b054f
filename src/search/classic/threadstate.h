// What one thread of the Classic search keeps besides the core's counts: the root it searches
// from, the plies to the mate of the last mate score it returned, and its killer moves.
#pragma once

#include <cstdint>

#include "search/core/perthread.h"

// Cache lines of its own: the search writes it at its nodes.
struct alignas(64) ClassicThread {
  // The root's history index: plies from the root are counted from it.
  uint8_t root_index = 0;
  // Set with each mate score the node or capture search returns: plies from that node to the
  // mate of its line, which the score (counted from the depth left) does not tell.
  uint8_t mate_plies = 0;
  // Two killer moves per absolute ply (the history index).
  uint16_t movepick_killer1[256] = {};
  uint16_t movepick_killer2[256] = {};
};

extern constinit PerThread<ClassicThread> classic_threads;
// The state of the Classic search on this thread: the main search's, unless its root iteration
// runs a helper.
extern thread_local constinit ClassicThread* classic_thread;

// Empties the main search's killers, for a search that starts from nothing.
void classic_forget();
