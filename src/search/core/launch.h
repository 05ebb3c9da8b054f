// The root launch of either search: the helpers started on the pool's threads, the main search
// run on this one, and the end of the search with its answer line.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/core/limits.h"
#include "search/core/report.h"

// One thread's search of the root, for one side to move: `helper` 0 is the main search, which
// reports when `report`; 1.. are the pool's threads, which search until stopped.
using RootIterate = Move (*)(Board* copy, uint8_t max_depth, bool report,
                             const SearchLimits& limits, int helper);
// The start of either search: takes the limits the front end set, starts every helper on its
// own copy of `board` and runs the main search on this thread. Returns the main search's move;
// the search flags are cleared once it has printed its answer.
Move search_launch(const Board* board, uint8_t max_depth, bool report, RootIterate white,
                   RootIterate black);

// The first step of a thread's search (`helper` as RootIterate has it): the main search sets
// its clock and node budget; every thread starts its deepest ply afresh. Returns the start of
// the search, which reports made without a timed iteration count from.
int64_t search_thread_begin(const SearchLimits& limits, int helper);

// The end of a search on its main thread, for either search: every helper stopped, a held
// answer released, the clocked mode cleared and the stop flag raised, so that the front end
// waits for the answer line. Returns the helpers' nodes. Afterwards nothing may touch the
// table or the threads: the front end may change them as soon as the answer is out.
uint64_t search_end(const SearchLimits& limits);
// The last step of the main search: search_end, its `nodes` and the helpers' added to the
// total, and the "bestmove" line of `result` when `report`. Returns the move played: the
// result's when reporting, else `best_move`.
Move search_finish(const SearchLimits& limits, const SearchResult& result, Move best_move,
                   bool report, uint64_t nodes);

// "go mate N": a mate in `moves` moves (0 for none) ends the search.
inline bool search_mate_limit_reached(const SearchLimits& limits, int moves) {
  return limits.mate > 0 && moves > 0 && moves <= limits.mate;
}

// Nodes counted by every search of this process, for benchmarks.
uint64_t search_total_nodes();
// Adds the nodes of a search to that total.
void search_add_total_nodes(uint64_t nodes);
